#pragma once
// Putting a picture the user picks into the data folder's Photos folder: the
// vehicle editor's photo and the website's home-page photo are chosen and
// stored alike; what a cancel or a failure means is each screen's own.
#include <QImage>
#include <QString>

namespace inventory {

// The "Browse to photo..." file dialog; empty when it was cancelled.
QString BrowseToPhoto();

enum class PhotoStore { Stored, NotAPicture, CopyFailed, FolderRefused };

// Copies the picture `chosen` over the photo file `target`, making its folder
// when missing. The earlier photo stays until the new one is whole; choosing
// the file that is already there copies nothing. Only a folder of its own
// takes the copy: with a link, a pipe or a file under the folder's name
// (FolderRefused) nothing is written.
PhotoStore StorePhoto(const QString& chosen, const QString& target);

// The photo at `path` as a screen shows it: only a plain file's own bytes in
// a Photos folder of its own, so a pipe, a folder or a link under the name,
// or a link in place of the shared Photos folder, shows no picture and never
// holds the screen. A null image when none.
QImage ShownPhoto(const QString& path);

// Whether something else than a folder of its own (a link, to nowhere too, a
// pipe or a file) is under the name of the folder of the photo at `path`.
// Nothing is sent from it or written into it then.
bool PhotoFolderRefused(const QString& path);
// The message that says so, naming the folder of the photo at `path`, and
// what was not done: "no picture was sent", "the photo was not stored".
QString PhotoFolderRefusedText(const QString& path, const QString& notDone);

} // namespace inventory
