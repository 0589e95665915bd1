/*
 * Decides which vehicle pictures and which home-page photo are handed to the site transfer, and
 * builds the messages for those held back. PictureVehicles gives the SQL that picks the vehicles.
 * PicturesToSend then turns each row into a local path via PhotoPath and a host name via
 * RemotePictureName, and asks fileAt what kind of entry the path is. Plain files fill lstSend and
 * lstStkNum at the same index, so the two lists stay paired. The text functions phrase a single
 * picture and several pictures differently.
 */
#include "inventory/webpics.h"

#include "inventory/invent_rules.h"
#include "platform/files.h"
#include "platform/scratchfiles.h"

#include <QFileInfo>

namespace inventory {

// The company goes in as a bound parameter; onlyNew adds the unsent-only condition.
PictureQuery PictureVehicles(const QVariant& company, bool onlyNew)
{
    PictureQuery q;
    q.sql = QStringLiteral("Select * From [Inventory] Where [Co_Link] = ? and [InventType] = 1 And [Ret/Wsl] = 'RETAIL'");
    if (onlyNew)
        q.sql += QStringLiteral(" and [ImageSent] = 0");
    q.params << company;
    return q;
}

std::optional<QString> RemotePictureName(const QString& stock)
{
    // Stock "A12" becomes "A12.jpg"; empty, "." and ".." are rejected because they would name no
    // file or a folder.
    if (stock.isEmpty() || stock == QLatin1String(".") || stock == QLatin1String(".."))
        return std::nullopt;
    for (const QChar c : stock)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    return stock + QStringLiteral(".jpg");
}

PictureFile PictureFileAt(const QString& path)
{
    const QFileInfo named(path);
    // The name is matched regardless of case within its folder. An own file is Plain; a link, even
    // one pointing nowhere, or any other existing entry is NotPlain; nothing at all is None.
    const QString entry = lm::ResolveFileCI(named.path(), named.fileName());
    if (lm::IsOwnFile(entry))
        return PictureFile::Plain;
    return lm::IsLink(entry) || QFileInfo::exists(entry) ? PictureFile::NotPlain : PictureFile::None;
}

PictureChoice PicturesToSend(const QString& dataPath, const QList<PictureRow>& rows,
                             const std::function<PictureFile(const QString&)>& fileAt)
{
    PictureChoice out;
    // For rows A (picture present), B (null DetailImage) and C (file missing), only A ends up in
    // lstSend; B and C are skipped without any message.
    for (const PictureRow& row : rows) {
        if (row.detailImage.isNull() || row.detailImage.toString().isEmpty())
            continue;
        const auto local = PhotoPath(dataPath, row.detailImage.toString());
        const auto remote = RemotePictureName(row.stock);
        // A failure of either name refuses the row; this check runs before any file is looked at.
        if (!local || !remote) {
            out.refused << row.stock;
            continue;
        }
        if (local->trimmed().isEmpty())
            continue;
        const PictureFile file = fileAt(*local);
        if (file == PictureFile::None)
            continue;
        if (file == PictureFile::NotPlain) {
            out.leftOut << row.stock;
            out.leftOutFiles << QFileInfo(*local).fileName();
            continue;
        }
        out.lstSend << *local;
        out.lstStkNum << *remote;
    }
    return out;
}

QString HomePagePhoto(const QString& dataPath)
{
    // The fixed home-page photo name goes through the same PhotoPath as a vehicle picture.
    return *PhotoPath(dataPath, kHomePagePhotoName);
}

QString RefusedPicturesText(const QStringList& stocks)
{
    return QStringLiteral("The picture of Stock# ") + stocks.join(QStringLiteral(", ")) +
           QStringLiteral(" was not sent: its file name points outside the Photos folder.");
}

QString LeftOutPicturesText(const QStringList& stocks, const QStringList& files)
{
    // Singular or plural is decided by the number of files: stocks {A, B} with files {a.jpg,
    // b.jpg} give "The pictures of Stock# A, B were not sent: a.jpg, b.jpg in the Photos folder
    // are links, …".
    const bool one = files.size() == 1;
    const QString whose = stocks.isEmpty() ? QStringLiteral("Your Home page photo was not sent: ")
                                           : (one ? QStringLiteral("The picture of Stock# ")
                                                  : QStringLiteral("The pictures of Stock# "))
                                                 + stocks.join(QStringLiteral(", "))
                                                 + (one ? QStringLiteral(" was not sent: ")
                                                        : QStringLiteral(" were not sent: "));
    return whose + files.join(QStringLiteral(", ")) + QStringLiteral(" in the Photos folder ")
           + (one ? QStringLiteral("is a link, a pipe or a folder, not a plain file.")
                  : QStringLiteral("are links, pipes or folders, not plain files."));
}

} // namespace inventory
