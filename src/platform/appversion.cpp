/*
 * Gives every program of the set one fixed version and a name, and checks the command line for a
 * help or version request. appVersionText formats what appVersion returns. NameProgram sets the
 * application name that ProgramName returns first, so ProgramName falls back to the executable's
 * file name only when it is called before NameProgram or when the name set is empty.
 */
#include "platform/appversion.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace lm {

AppVersion appVersion() { return {1, 0, 0}; }

QString appVersionText()
{
    const AppVersion v = appVersion();
    // With appVersion's {1, 0, 0} this gives "1.0.0".
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
}

QString ProgramName()
{
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty())
        return name;
    // The executable's file name is the last path segment. Where /proc/self/exe does not resolve,
    // canonicalFilePath is empty and so is the name returned.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), -1);
}

void NameProgram(const QString& name)
{
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setOrganizationName(QStringLiteral("Lotmark"));
    QCoreApplication::setApplicationVersion(appVersionText());
}

bool AsksForHelpOrVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // "--" ends the options, so "prog -- -h" is not a help request.
        if (arg == "--")
            return false;
        // Only whole arguments match: "--version=x" or "-hv" do not count. argv[0] is never
        // checked.
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (arg == option)
                return true;
    }
    return false;
}

} // namespace lm
