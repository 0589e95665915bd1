#include "platform/report/shipped.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lm::report {

namespace {

// The data folder's name of a shipped file: the prospecting report is kept
// as prosp.rep here and installed as the Prospect.rep its Forms row and the
// prospects screen print.
QString InstalledName(const QString& shipped)
{
    if (shipped.compare(QLatin1String("prosp.rep"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Prospect.rep");
    return shipped;
}

} // namespace

QString ShippedReportsFolder()
{
    return ShippedFolder(QStringLiteral("reports"));
}

int InstallShippedReports(const QString& dataFolder)
{
    const QDir from(ShippedReportsFolder());
    const QDir to(dataFolder);
    QStringList present;
    for (const QString& f : to.entryList(QDir::Files))
        present << f.toLower();
    int copied = 0;
    // Sample reports of the report menu come as .smp files beside the .rep ones.
    for (const QString& f : from.entryList({QStringLiteral("*.rep"), QStringLiteral("*.smp")}, QDir::Files)) {
        const QString name = InstalledName(f);
        if (present.contains(name.toLower()))
            continue;
        if (QFile::copy(from.filePath(f), to.filePath(name)))
            ++copied;
    }
    return copied;
}

} // namespace lm::report
