#pragma once
// Masked boxes ("(___) ___-____") are typed from the left: a click anywhere
// in the empty part of the box puts the typing at the first open position,
// so what is typed next is never scattered over the mask or dropped. A
// typed character the mask cannot take is answered with a beep.
class QLineEdit;

namespace lm {

// Gives `box`, a line edit with an input mask, that typing. Attaching twice is harmless.
void TypeFromFirstOpen(QLineEdit* box);

} // namespace lm
