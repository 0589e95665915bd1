#pragma once
#include "core/lmbas_finance.h"

#include <QString>
#include <array>
#include <optional>

// The payment roll: for a desired payment, the selling price, APR, term, trade
// allowance, C.O.D. or balloon that alone would give it.
namespace deals {

enum RollRow { RollSellingPrice, RollAPR, RollTerm, RollAllowance, RollCOD, RollBalloon, RollRows };

// The opener's boxes the roll reads when it opens (the deal editor's C.O.D. box or
// the payment calculator's cash-deposit box) and the payment box shown as old.
struct RollOpener {
    QString sellingPrice, apr, term, allowance, cod, balloon, payment, daysTil;
};

struct RollScreen {
    QString labOld;
    QString txtNew;
    // grdRoll: column 0 the row name, 1 "Before Roll", 2 "After Roll", 3 "Difference".
    std::array<std::array<QString, 4>, RollRows> grdRoll;
    bool cmdOkEnabled = false;
    // Working values taken when the roll opens.
    RollOpener kept;
    double balloon = 0;
    double rollOddDaysInt = 0;
};

// Fills the grid from the opener (Init_FGrid / Init_QGrid).
void Init_Grid(RollScreen& screen, const RollOpener& opener, const lmbas::FinanceValues& fv, int rateBasis);

// Recalculates the grid for the payment in txtNew.
void Roll_Fin(RollScreen& screen, const lmbas::FinanceValues& fv);

// OK: the row's solved text to write into the opener's box of that row; none when
// no row (or a row outside the grid) is chosen.
std::optional<QString> Roll_Choice(const RollScreen& screen, int currentRow);

} // namespace deals
