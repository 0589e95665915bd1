#pragma once

namespace lmserver {

// The whole program: picks a desktop or headless application, starts the
// server (a second copy ends at once) and runs until Stop Service.
int ServerMain(int argc, char** argv);

} // namespace lmserver
