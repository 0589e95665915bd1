#pragma once
// How many times this program has written a settings file: a change made
// here, which a watch on the settings folder may report only later.
#include <QtGlobal>

namespace lm {

quint64 SettingsWritesInProcess();

} // namespace lm
