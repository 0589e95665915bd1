#pragma once
// What a write of a program's settings killed midway leaves behind: Qt's
// save file beside <app>.ini ("<app>.ini.XXXXXX"), in the folder of the
// settings in use.
#include <QString>

namespace lm {

// Removes those of `app`'s own file while no write of it is going on in any
// program; each program's start calls it for its own file, before it tells
// what its settings held. A name of the file's writes that holds no plain
// file (a pipe, a folder, a link) is taken away and noted for that telling.
void RemoveStaleSettingsScratch(const QString& app);

} // namespace lm
