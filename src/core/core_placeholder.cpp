// The core library starts empty; its modules arrive with the core services.
namespace lmbas_placeholder { int unused = 0; }
