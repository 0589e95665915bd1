#pragma once
// Small rules of the deal editor's finance, coverage, commission and notes
// panels that need no widgets: the texts of the notes mode, the notes grid's
// column widths, when a coverage choice is refused, which rows a sales
// person list leaves out, and the notices these panels show.
#include "deals/calc/salestax.h"

#include <QString>
#include <array>

namespace deals {

// The notes page by the calculation method (0 promissory note, any other
// value pick-up payments).
struct NotesModeTexts {
    QString tabCaption;  // the page's tab, with its accelerator
    QString explanation; // panCalc
    QString addButton;   // cmdAddDue
    QString gridCaption; // dbgPmts
};
NotesModeTexts NotesMode(int method);

// Column widths of the notes grid in twips: (width - 150) / 4 for the first
// three columns, 375 less for the last.
std::array<int, 4> NoteColumnWidths(int gridTwips);

// The notice shown when a coverage is chosen with no LA&H broker linked.
QString NoBrokerNotice();
// Whether choosing entry `listIndex` of a coverage list is refused: any
// entry but the first ("NONE") needs a broker (a non-zero vendor id).
bool CoverageRefused(int listIndex, const QString& brokerId);

// After "Calculate Tax": tells the user, when no tax line applies to the
// sale, what is missing and where it is entered.
void TellMissingTax(const QString& customerId, const TaxContext& ctx);

// The two other rows of the commission panel, whose people a row's list leaves out.
std::array<int, 2> OtherRepRows(int row);

} // namespace deals
