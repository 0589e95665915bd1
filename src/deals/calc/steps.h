#pragma once
#include "platform/basic.h"

#include <QString>
#include <exception>

// Small pieces the deal calculations share.
namespace deals::steps {

// Runs one step of a calculation that never stops: a step that raises (a number
// too large to read, an overflow) is skipped and whatever it would have set keeps
// its value.
template <typename F>
inline void run(F&& step) noexcept
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

inline const QString kMoney7 = QStringLiteral("######0.00");
inline const QString kMoney6 = QStringLiteral("#####0.00");
inline const QString kDate = QStringLiteral("mm/dd/yyyy");

// A number written with a pattern and read back, as the screens round amounts by
// writing them into a box.
inline double rounded(double value, const QString& pattern)
{
    return lm::Val(lm::Format(value, pattern));
}

// Int(100 × (x + 0.005)) / 100: rounds a positive amount to cents.
inline double round2(double x)
{
    return lm::Int(100.0 * (x + 0.005)) / 100.0;
}

} // namespace deals::steps
