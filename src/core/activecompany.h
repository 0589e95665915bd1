#pragma once
// The active company as the shared form shows it (the form is loaded when it
// is not): the number as its box holds it, and as a whole number.
#include <QString>

class frmInfo;

namespace core {

QString ActiveCompanyText();
// The number of the active company; 0 when its box holds no number.
int ActiveCompanyId();

// The shared form for a routine that works on the active company. A repair
// offered on a damaged database closes it, and it cannot open again while
// the damage is there; a screen kept open works on after that, so its next
// use opens the files again (the damage met then is met by that use).
// Null only when the form is not loaded for the program's own reasons: its
// end, which closes the shared form before the screens.
frmInfo* SharedForm();
// The shared form has been closed for a repair: its next use loads it. And
// it has opened again, or the program is ending: no use loads it any more
// on the repair's account.
void SharedFormClosedForRepair();
void SharedFormSettled();

} // namespace core
