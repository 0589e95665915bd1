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

} // namespace lm
