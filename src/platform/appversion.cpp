#include "platform/appversion.h"

namespace lm {

AppVersion appVersion() { return {1, 0, 0}; }

QString appVersionText()
{
    const AppVersion v = appVersion();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
}

} // namespace lm
