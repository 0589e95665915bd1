/*
 * Reads a stored switch from trimmed text: True or False in any case, otherwise a number, which is
 * true when not zero.
 */
#include "platform/truthtext.h"

namespace lm {

std::optional<bool> TruthOfText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return n != 0;
}

} // namespace lm
