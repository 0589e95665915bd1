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

// Local paths and host names side by side, the stock numbers refused
// because a name would leave the Photos folder (local or remote), and the
// stock numbers and file names of the pictures left out because their file
// is no plain file.
struct PictureChoice {
    QStringList lstSend;
    QStringList lstStkNum;
    QStringList refused;
    QStringList leftOut;
    QStringList leftOutFiles;
};

// What is under a picture's name in the Photos folder: only a plain file's
// own bytes go to the host; a link (which would send whatever it points
// at), a pipe or a folder is left out and named.
enum class PictureFile { None, Plain, NotPlain };
// The entry at `path` as it is, its name matched regardless of case.
PictureFile PictureFileAt(const QString& path);

// GetFilesToSend: every row whose DetailImage is set and whose file exists.
PictureChoice PicturesToSend(const QString& dataPath, const QList<PictureRow>& rows,
                             const std::function<PictureFile(const QString&)>& fileAt);

// The home-page photo's local path (Photos/webcars.jpg) and its host name.
QString HomePagePhoto(const QString& dataPath);
inline const QString kHomePagePhotoName = QStringLiteral("webcars.jpg");

// The message that names the refused vehicles.
QString RefusedPicturesText(const QStringList& stocks);
// The message that names the vehicles whose picture was left out, and their
// files; the home-page photo's when `stocks` is empty.
QString LeftOutPicturesText(const QStringList& stocks, const QStringList& files);

} // namespace inventory
