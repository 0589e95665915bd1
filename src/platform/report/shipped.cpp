#include "platform/report/shipped.h"
#include "platform/files.h"
#include "platform/ownfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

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

QStringList ShippedFiles(const QDir& from)
{
    // Sample reports of the report menu come as .smp files beside the .rep ones.
    return from.entryList({QStringLiteral("*.rep"), QStringLiteral("*.smp")}, QDir::Files);
}

// The earlier versions of each installed name, by their SHA-256 (hex).
QHash<QString, QSet<QByteArray>> EarlierVersions(const QDir& from)
{
    QHash<QString, QSet<QByteArray>> earlier;
    for (const QString& line : ReadLatin1Lines(from.filePath(QStringLiteral("earlier.sha256")))) {
        if (line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 2)
            earlier[parts[1].toLower()].insert(parts[0].toLatin1().toLower());
    }
    return earlier;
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
    for (const QString& f : ShippedFiles(from)) {
        const QString name = InstalledName(f);
        if (present.contains(name.toLower()))
            continue;
        if (QFile::copy(from.filePath(f), to.filePath(name)))
            ++copied;
    }
    return copied;
}

int UpdateShippedReports(const QString& dataFolder)
{
    const QDir from(ShippedReportsFolder());
    const QHash<QString, QSet<QByteArray>> earlier = EarlierVersions(from);
    int replaced = 0;
    for (const QString& f : ShippedFiles(from)) {
        const QString name = InstalledName(f);
        const auto versions = earlier.constFind(name.toLower());
        if (versions == earlier.cend())
            continue;
        const QString path = ResolveFileCI(dataFolder, name);
        bool ok = false;
        const QByteArray held = ReadOwnFile(path, &ok);
        if (!ok || !versions->contains(QCryptographicHash::hash(held, QCryptographicHash::Sha256).toHex()))
            continue;
        bool read = false;
        const QByteArray current = ReadOwnFile(from.filePath(f), &read);
        if (read && current != held && ReplaceOwnFile(path, current))
            ++replaced;
    }
    return replaced;
}

} // namespace lm::report
