#include "platform/appversion.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace lm {

AppVersion appVersion() { return {1, 0, 0}; }

QString appVersionText()
{
    const AppVersion v = appVersion();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
}

QString ProgramName()
{
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty())
        return name;
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), -1);
}

} // namespace lm
