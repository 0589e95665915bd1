// The repair library starts empty; its modules arrive with the repair program.
namespace repair_placeholder { int unused = 0; }
