#include "inventory/webpics.h"

#include "inventory/invent_rules.h"

namespace inventory {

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
    if (stock.isEmpty() || stock == QLatin1String(".") || stock == QLatin1String(".."))
        return std::nullopt;
    for (const QChar c : stock)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    return stock + QStringLiteral(".jpg");
}

PictureChoice PicturesToSend(const QString& dataPath, const QList<PictureRow>& rows,
                             const std::function<bool(const QString&)>& fileExists)
{
    PictureChoice out;
    for (const PictureRow& row : rows) {
        if (row.detailImage.isNull() || row.detailImage.toString().isEmpty())
            continue;
        const auto local = PhotoPath(dataPath, row.detailImage.toString());
        const auto remote = RemotePictureName(row.stock);
        if (!local || !remote) {
            out.refused << row.stock;
            continue;
        }
        if (local->trimmed().isEmpty() || !fileExists(*local))
            continue;
        out.lstSend << *local;
        out.lstStkNum << *remote;
    }
    return out;
}

QString HomePagePhoto(const QString& dataPath)
{
    return *PhotoPath(dataPath, kHomePagePhotoName);
}

QString RefusedPicturesText(const QStringList& stocks)
{
    return QStringLiteral("The picture of Stock# ") + stocks.join(QStringLiteral(", ")) +
           QStringLiteral(" was not sent: its file name points outside the Photos folder.");
}

} // namespace inventory
