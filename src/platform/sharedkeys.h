#pragma once
// Keys every screen shares. A figure typed into a number or money box
// replaces the one it shows, however the box was entered: by Tab or Enter, by
// the program, by the focus coming back from a message box, or by the click
// that brings the focus in; a later click, a drag, a double-click or
// Shift+click places the caret or selection as the user made it.
//
// Tab and Shift+Tab move from control to control, whatever has the focus: a multi-line box passes them on (Enter still starts a new
// line there), a list that picks a record is a single stop, and a grid for
// typing rows walks its cells and lets Tab go on from its last cell,
// Shift+Tab back from its first, keeping what was typed in the cell left.
class QObject;

namespace lm {

// Gives a control those keys; other controls are left as they are. The kit
// does this for every control it names (formkit.h). A box is a number box
// when its form's entry rules keep it to figures or when it shows an amount
// ("0.00", "1,895.50").
void GiveSharedKeys(QObject* control);

} // namespace lm
