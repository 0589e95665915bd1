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

} // namespace lm
