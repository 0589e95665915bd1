#pragma once
// Which pictures go to the dealer's web site and under which names: a
// vehicle's picture is the file its DetailImage names in the data folder's
// Photos folder and goes up as the stock number + ".jpg"; the home-page photo
// is Photos/webcars.jpg and keeps its name. A name that would leave either
// folder is refused, never sent.
#include "platform/db/sqlquery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace inventory {

// The vehicles a picture menu entry looks at: the company's retail in-stock
// vehicles, only those whose picture has not gone yet when `onlyNew`.
using PictureQuery = lm::SqlQuery;
PictureQuery PictureVehicles(const QVariant& company, bool onlyNew);

// A picture's name on the host: the stock number + ".jpg"; none when the
// stock number could name another folder or a command.
std::optional<QString> RemotePictureName(const QString& stock);

// One vehicle row as the choice reads it.
struct PictureRow {
    QString stock;
    QVariant detailImage;
};

// Local paths and host names side by side, and the stock numbers refused
// because a name would leave the Photos folder (local or remote).
struct PictureChoice {
    QStringList lstSend;
    QStringList lstStkNum;
    QStringList refused;
};

// GetFilesToSend: every row whose DetailImage is set and whose file exists.
PictureChoice PicturesToSend(const QString& dataPath, const QList<PictureRow>& rows,
                             const std::function<bool(const QString&)>& fileExists);

// The home-page photo's local path (Photos/webcars.jpg) and its host name.
QString HomePagePhoto(const QString& dataPath);
inline const QString kHomePagePhotoName = QStringLiteral("webcars.jpg");

// The message that names the refused vehicles.
QString RefusedPicturesText(const QStringList& stocks);

} // namespace inventory
