#include "platform/report/shipped.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lm::report {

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
        if (present.contains(f.toLower()))
            continue;
        if (QFile::copy(from.filePath(f), to.filePath(f)))
            ++copied;
    }
    return copied;
}

} // namespace lm::report
