#pragma once
// Tab and Shift+Tab move from control to control on every screen, whatever
// has the focus: a multi-line box passes them on (Enter still starts a new
// line there), a list that picks a record is a single stop, and a grid for
// typing rows walks its cells and lets Tab go on from its last cell,
// Shift+Tab back from its first, keeping what was typed in the cell left.
class QObject;

namespace lm {

// Gives a control those keys; other controls are left as they are. The kit
// does this for every control it names (formkit.h).
void PassTabOn(QObject* control);

} // namespace lm
