/*
 * Lets a screen pick a JPEG, store it as a vehicle's photo and read it back, with every read and
 * write going through lm::OwnFolder on the photo's folder. StorePhoto decodes the chosen file's
 * bytes before it makes any folder or writes anything. ShownPhoto reads through the same folder
 * object. The two refusal helpers let a screen test for a folder that is not a folder of its own
 * and word the message.
 */
#include "inventory/photofile.h"

#include "platform/ownfolder.h"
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

// The source is read into memory once, and the same bytes are both decoded as a check and written,
// so the file written is the one that was checked.
PhotoStore StorePhoto(const QString& chosen, const QString& target)
{
    QFile source(chosen);
    if (!source.open(QIODevice::ReadOnly))
        return PhotoStore::NotAPicture;
    const QByteArray bytes = source.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    // A file that opens but does not decode, such as a renamed text file, gives NotAPicture before
    // the target folder is touched.
    if (QImageReader(&buffer).read().isNull())
        return PhotoStore::NotAPicture;
    const QFileInfo named(target);
    lm::OwnFolder folder(named.path());
    // A failed make is split by refused(): a link, pipe or file under the folder's name gives
    // FolderRefused, and any other failure gives CopyFailed.
    if (!folder.make())
        return folder.refused() ? PhotoStore::FolderRefused : PhotoStore::CopyFailed;
    // Picking the target itself returns Stored with no write. canonicalFilePath is empty for a
    // missing file, so a first store of a new target never matches here.
    if (QFileInfo(chosen).canonicalFilePath() == named.canonicalFilePath())
        return PhotoStore::Stored;
    // The one scratch name of earlier releases, left by a copy killed there.
    folder.removePlainFile(named.fileName() + QStringLiteral(".part"));
    return folder.replaceFile(named.fileName(), bytes) ? PhotoStore::Stored : PhotoStore::CopyFailed;
}

QImage ShownPhoto(const QString& path)
{
    const QFileInfo named(path);
    QByteArray bytes = lm::OwnFolder(named.path()).read(named.fileName());
    // A missing, refused or empty file all give an empty read, and so a null image.
    if (bytes.isEmpty())
        return {};
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the image, so a photo saved sideways with an orientation
    // tag shows upright.
    reader.setAutoTransform(true);
    return reader.read();
}

bool PhotoFolderRefused(const QString& path)
{
    return lm::OwnFolder(QFileInfo(path).path()).refused();
}

QString PhotoFolderRefusedText(const QString& path, const QString& notDone)
{
    const QFileInfo folder(QFileInfo(path).path());
    // For the path "C:/Data/Photos/A1.jpg" this reads "The Photos folder C:\Data\Photos is a link,
    // ..." on Windows.
    return QStringLiteral("The ") + folder.fileName() + QStringLiteral(" folder ")
           + QDir::toNativeSeparators(folder.filePath())
           + QStringLiteral(" is a link, a pipe or a file, not a folder of its own: ") + notDone + QLatin1Char('.');
}

} // namespace inventory
