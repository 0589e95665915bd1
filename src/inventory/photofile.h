#pragma once
// Putting a picture the user picks into the data folder's Photos folder: the
// vehicle editor's photo and the website's home-page photo are chosen and
// stored alike; what a cancel or a failure means is each screen's own.
#include <QImage>
#include <QString>

namespace inventory {

// The "Browse to photo..." file dialog; empty when it was cancelled.
QString BrowseToPhoto();

enum class PhotoStore { Stored, NotAPicture, CopyFailed };

// Copies the picture `chosen` over the photo file `target`, making its folder
// when missing. The earlier photo stays until the new one is whole; choosing
// the file that is already there copies nothing.
PhotoStore StorePhoto(const QString& chosen, const QString& target);

// The photo at `path` as a screen shows it: only a plain file's own bytes,
// so a pipe, a folder or a link under the name in the shared Photos folder
// shows no picture and never holds the screen. A null image when none.
QImage ShownPhoto(const QString& path);

} // namespace inventory
