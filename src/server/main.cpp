/*
 * Runs the server through ServerMain and returns its exit code.
 */
#include "server/startup.h"

int main(int argc, char** argv)
{
    return lmserver::ServerMain(argc, argv);
}
