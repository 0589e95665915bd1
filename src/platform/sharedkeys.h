#pragma once
// Keys every screen shares. A figure typed into a number or money box
// replaces the one it shows, however the box was entered: by Tab or Enter, by
// the program, by the focus coming back from a message box, or by the click
// that brings the focus in; a later click, a drag, a double-click or
// Shift+click places the caret or selection as the user made it. A figure the
// program writes into the box after handing it the focus (a pick that saves,
// pauses, then fills it) is selected too, until the user acts in the box.
//
// Enter on a focused button presses that button.
//
// Tab and Shift+Tab move from control to control, whatever has the focus: a multi-line box passes them on (Enter still starts a new
// line there), a list that picks a record is a single stop, and a grid for
// typing rows walks its cells and lets Tab go on from its last cell,
// Shift+Tab back from its first, keeping what was typed in the cell left.
class QObject;
class QWidget;

namespace lm {

// Gives a control those keys; other controls are left as they are. The kit
// does this for every control it names (formkit.h). A box is a number box by
// what it holds: its form's entry rules keep it to figures, it stores its
// text in a field of numbers, or it shows a figure ("0", "60", "4.90",
// "1,895.50"; in a text field, whose whole numbers are stock numbers and zip
// codes, only an amount or a bare zero).
void GiveSharedKeys(QObject* control);

// Makes a text box a number box whatever it shows: one that holds a figure
// the program fills in itself (a price written as the dealer likes, "6995" as
// well as "$17,295") in a field whose whole numbers would otherwise be taken
// for stock numbers. Its keys are given as GiveSharedKeys gives them.
void HoldsAFigure(QWidget* box);

} // namespace lm
