#pragma once
// What a figure may be before it reaches a row, however it came into its
// cell or box (typed, pasted, dropped): at least its column's lowest, at most
// the highest its field and the sums built on it carry, and never infinity or
// not-a-number. Every grid that writes figures asks here, so one rule holds
// for all of them.
#include <QString>
#include <optional>

class QObject;

namespace lm {

struct FigureRange {
    double lowest = 0;
    double highest = 0;
    int decimals = 2; // the bounds' decimals in the words of a refusal

    // Whether `figure` may be stored: finite, and within the two bounds.
    bool takes(double figure) const;
    // The narrower of the two ranges (the column's and its field's), the
    // bounds named with this range's decimals.
    FigureRange within(const FigureRange& other) const;
    // "<caption> must be a figure from 0 to 999.9999."
    QString refusal(const QString& caption) const;
};

// A rate (a percent, or a premium per hundred): 0 to 999.9999, which a
// single-precision field keeps to the last digit and which, applied to the
// highest amount, still leaves a sum the money type carries.
FigureRange RateRange();
// An amount of money: 0 (or, `negative`, as far below as above) to
// 99,999,999.99. A deal's or a vehicle's sums of such amounts stay far inside
// what the money type (about 9.2e14) carries.
FigureRange AmountRange(bool negative = false);
// Whatever a field of this type (DbType) holds: a whole number within its
// width, money within the money type, a single or a double that stays finite.
FigureRange FieldRange(int dbType);

// The figure a whole text is: digits, one decimal point, a leading minus,
// and thousands separators where the program writes them ("1,250.00"),
// blanks around it. None for anything else: letters, a second point or
// minus, a tab or a line break inside, "inf", "nan", "1e308", "0x10".
std::optional<double> FigureOfText(const QString& text);
// What a box's or a cell's text stores: its figure, 0 for a blank text, and
// not-a-number (which no range takes, so it is refused in words) for a text
// that is no figure, rather than the figure its first digits would make.
double TypedFigure(const QString& text);

// Tells a refused figure: a beep and the words, once the caller's write has
// ended. One refusal is told once: until its notice has closed, another
// refusal for the same `where` (the next cell of the grid, left as the
// notice takes the focus) is not told again.
void TellFigureRefused(QObject* where, const QString& words);

} // namespace lm
