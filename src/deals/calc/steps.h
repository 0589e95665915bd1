#pragma once
#include "platform/basic.h"

#include <QString>

// Small pieces the deal calculations share.
namespace deals::steps {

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
