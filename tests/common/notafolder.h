#pragma once
// What may stand under the name of a folder the program keeps for itself in
// the shared folder instead of the folder: the cases every such folder's
// tests walk, planted the same way.
#include "plantedpipes.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace lmtest {

enum class NotAFolder { Link, Dangling, Pipe, File };

struct NotAFolderCase {
    const char* what;
    NotAFolder kind;
};

inline constexpr NotAFolderCase kNotAFolderCases[] = {{"a link to a folder outside", NotAFolder::Link},
                                                      {"a link to nowhere", NotAFolder::Dangling},
                                                      {"a pipe", NotAFolder::Pipe},
                                                      {"a file", NotAFolder::File}};

// Takes away whatever is under `path` (a link goes as a link, before anything
// walks it) and plants `kind` there: a link to `outside` or to a name in it
// that does not exist, a pipe watched by `pipes`, or a file holding `text`.
inline bool plantNotAFolder(NotAFolder kind, const QString& path, const QString& outside, PlantedPipes& pipes,
                            const QByteArray& text = QByteArrayLiteral("not a folder"))
{
    QFile::remove(path);
    QDir(path).removeRecursively();
    switch (kind) {
    case NotAFolder::Link: return QFile::link(outside, path);
    case NotAFolder::Dangling: return QFile::link(QDir(outside).filePath(QStringLiteral("gone")), path);
    case NotAFolder::Pipe: return pipes.plant(path);
    case NotAFolder::File: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
    }
    return false;
}

} // namespace lmtest
