#include "inventory/photofile.h"

#include "platform/ownfiles.h"
#include "platform/prompter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace inventory {

QString BrowseToPhoto()
{
    lm::FileDialogOptions options;
    options.title = QStringLiteral("Browse to photo...");
    options.fileName = QStringLiteral("*.jpg");
    options.defaultExt = QStringLiteral(".jpg");
    options.filter = QStringLiteral("JPEG Images (*.jpg)|*.jpg");
    return lm::OpenFileDialog(options);
}

PhotoStore StorePhoto(const QString& chosen, const QString& target)
{
    if (QImageReader(chosen).read().isNull())
        return PhotoStore::NotAPicture;
    if (QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return PhotoStore::Stored;
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(chosen, part))
        return PhotoStore::CopyFailed;
    QFile::remove(target);
    if (!QFile::rename(part, target))
        return PhotoStore::CopyFailed;
    return PhotoStore::Stored;
}

QImage ShownPhoto(const QString& path)
{
    QByteArray bytes = lm::ReadOwnFile(path);
    if (bytes.isEmpty())
        return {};
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace inventory
