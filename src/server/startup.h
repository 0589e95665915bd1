#pragma once

#include <QString>

namespace lmserver {

// Where bfn.mdb and lmserver.log live: the program's folder when it can be
// written, else the user's data folder for LMServer. The folder that already
// holds bfn.mdb keeps it (the user's first); a program folder left read-only
// hands its copy over, so a fresh security database is never made while an
// old one exists.
QString SecurityFolder(const QString& programFolder, bool programWritable, const QString& userFolder);

// The whole program: picks a desktop or headless application, starts the
// server (a second copy ends at once) and runs until Stop Service.
int ServerMain(int argc, char** argv);

} // namespace lmserver
