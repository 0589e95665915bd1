#pragma once
// frmInvEdit's test of a vehicle identification number against its check digit
// (position 9), as the compact vehicle editor runs it on its VIN and year
// boxes.
#include <QString>

namespace inventory {

// What the test made of a VIN: the text to show (O and Q turned into 0, I
// into 1, surrounding blanks gone), whether the test ran at all (not for an
// empty VIN or a model year before 1980), whether it passed, and the
// message to show when it did not.
struct VinResult {
    QString vin;
    bool tested = false;
    bool passed = true;
    int sum = 0;
    QString message; // empty when nothing is to be shown
};

// The weighted sum of the 17 positions modulo 11 against the check
// character; `year` is the year box's text (empty means unknown, still tested).
VinResult CheckVin(const QString& vinText, const QString& year);

// The VIN and year boxes of the editor that runs the test.
struct VinBoxes {
    QString txtVin;
    QString txtYear;
};

// VinChk: corrects the box, and on a failed test beeps and asks whether the
// user corrects it now (Yes/No, "Vin# Error"); the answer goes to ReturnCode.
// Returns true when the user chose to correct it (the editor then puts the
// focus into the VIN box).
bool VinChk(VinBoxes& boxes);

} // namespace inventory
