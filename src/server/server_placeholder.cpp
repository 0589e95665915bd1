// The server library starts empty; its modules arrive with the server program.
namespace lmserver_placeholder { int unused = 0; }
