#pragma once
#include <QString>

namespace lm {

// The version every program of the set reports (App.Major, App.Minor, App.Revision).
struct AppVersion {
    int major;
    int minor;
    int revision;
};

AppVersion appVersion();
QString appVersionText(); // "major.minor.revision"

// The running program's name as its main set it (QCoreApplication's
// application name), so the shared pieces name the program they run in;
// the executable's name before anything set it.
QString ProgramName();

// Gives the running program its name, its maker's name and the version, once
// its application object exists.
void NameProgram(const QString& name);

// Whether the command line asks for the help text or the version. Such a run
// prints and ends, so it is answered before the window system is reached: it
// works where there is no display.
bool AsksForHelpOrVersion(int argc, char** argv);

} // namespace lm
