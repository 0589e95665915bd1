#pragma once
// The words and numbers a stored switch may hold: True, False (any case) or a
// number, true when not zero.

#include <QString>
#include <optional>

namespace lm {

// The switch `text` holds, or nothing when it is neither word nor number.
std::optional<bool> TruthOfText(const QString& text);

} // namespace lm
