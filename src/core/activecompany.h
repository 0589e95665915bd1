#pragma once
// The active company as the shared form shows it (the form is loaded when it
// is not): the number as its box holds it, and as a whole number.
#include <QString>

namespace core {

QString ActiveCompanyText();
// The number of the active company; 0 when its box holds no number.
int ActiveCompanyId();

} // namespace core
