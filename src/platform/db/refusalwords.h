#pragma once
// A refusal for another workstation's work whose words say what was written
// all the same (the refusals themselves: dberror.h).
#include "platform/errorkit.h"

#include <QString>

namespace lm {

// The same refusal as `refused` (changed or deleted elsewhere), its words
// saying what was saved before it: a box that writes its own row as the user
// leaves it, or another write of the same action. `saved` is a sentence of
// its own ("Miles Out was saved to the vehicle.").
[[noreturn]] void throwRefusalSaving(const RuntimeError& refused, const QString& saved);

} // namespace lm
