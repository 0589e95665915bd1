#pragma once
// Date boxes take a date typed whole, month, day and year (MMDDYYYY, with or
// without the slashes), however the box was entered: a click anywhere in it,
// Tab, Ctrl+A. The box's own rules still judge what was typed: a date it
// cannot hold is refused as the box refuses it, never shifted into another.
class QWidget;

namespace lm {

// Gives `box` (a QDateTimeEdit, or a line edit masked as a date) that typing.
// Every way into the box (a click, a second click on a box that has the
// focus, Tab, the focus coming back from a message box or a calendar) selects
// its whole date; the first digit typed over the whole date starts at the
// month. A part of the date the user dragged over or double-clicked stays
// selected. Tab and Shift+Tab leave the box as from any other box. Attaching
// twice is harmless.
void TypeWholeDates(QWidget* box);
// Whether `box` has that typing.
bool TypesWholeDates(const QWidget* box);

} // namespace lm
