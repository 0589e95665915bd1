/*
 * Locates shipped resource folders, resolves file names without regard to case, and reads and
 * writes Latin-1 text. Reads go through ReadOwnFile, and writes through ReplaceOwnFile or
 * OpenOwnFile.
 */
#include "platform/files.h"

#include "platform/ownfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lm {

QString ShippedFolder(const QString& name)
{
    // applicationDirPath needs an application object; without one, app is empty and the first two
    // candidates start at the filesystem root.
    const QString app = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QString sub = QStringLiteral("/resources/") + name;
    const QStringList candidates = {app + sub, app + QStringLiteral("/..") + sub,
                                    QStringLiteral(LM_SOURCE_RESOURCES "/") + name};
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir())
            return QDir(c).absolutePath();
    // When no candidate exists, the source-tree path is returned unchecked, so a caller can still
    // get a folder that is not there.
    return candidates.last();
}

namespace {

// The entry of dir called part, ignoring case; "" when there is none.
QString matchEntry(const QDir& dir, const QString& part)
{
    // The exact spelling is tried before the listing, so where "Data" and "data" both exist the
    // given spelling wins.
    if (QFileInfo::exists(dir.filePath(part)))
        return part;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(part, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

} // namespace

QString ResolveFileCI(const QString& folder, const QString& name)
{
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The fallback joins the cleaned parts: "\tips\a.txt" under "/x" gives "/x/tips/a.txt" even
    // when nothing matches.
    const QString fallback = parts.isEmpty() ? folder : QDir(folder).filePath(parts.join(QLatin1Char('/')));
    QDir dir(folder);
    QString path = folder;
    for (const QString& part : parts) {
        // A "." or ".." part stops the case search and gives the fallback, which keeps the part as
        // written.
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return fallback;
        const QString found = matchEntry(dir, part);
        if (found.isEmpty())
            return fallback;
        path = dir.filePath(found);
        dir.setPath(path);
    }
    return path;
}

QString ReadLatin1Text(const QString& path, bool* ok)
{
    return QString::fromLatin1(ReadOwnFile(path, ok));
}

QStringList ReadLatin1Lines(const QString& path, bool* ok)
{
    QString text = ReadLatin1Text(path, ok);
    // An empty or unreadable file gives an empty list, not the single empty line that split would
    // return.
    if (text.isEmpty())
        return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one final line end is dropped: "a\n\n" gives "a" and "".
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

bool WriteLatin1Lines(const QString& path, const QStringList& lines, const QString& lineEnd)
{
    QByteArray data;
    for (const QString& line : lines)
        data += (line + lineEnd).toLatin1();
    return ReplaceOwnFile(path, data);
}

bool AppendLatin1Line(const QString& path, const QString& line, const QString& lineEnd)
{
    QFile file(path);
    if (!OpenOwnFile(file, QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray data = (line + lineEnd).toLatin1();
    // A short write counts as failure, as does a file that cannot be opened.
    return file.write(data) == data.size();
}

} // namespace lm
