#pragma once
// What a write of a program's settings killed midway leaves behind: Qt's
// save file beside <app>.ini ("<app>.ini.XXXXXX"), in the folder of the
// settings in use.
#include <QString>

namespace lm {

// Removes those of `app`'s own file while no write of it is going on in any
// program; the start calls it, as it clears the data folder's scratch.
void RemoveStaleSettingsScratch(const QString& app);

} // namespace lm
