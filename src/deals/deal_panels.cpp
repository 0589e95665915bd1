/*
 * Widget-free helpers for the deal editor's panels. Each function maps its input straight to
 * texts, widths, a refusal flag or row indices, with no shared state and no call order. Only
 * TellMissingTax has an effect: it shows a message box when MissingTaxMessage returns text.
 */
#include "deals/deal_panels.h"

#include "platform/basic.h"
#include "platform/prompter.h"

namespace deals {

NotesModeTexts NotesMode(int method)
{
    if (method == 0)
        return {QStringLiteral("&P-Note"), QStringLiteral("Use this setting to track a Promissory or side note."),
                QStringLiteral("&Add P-Note"), QStringLiteral("Promissory Note")};
    return {QStringLiteral("&Pick-Ups"),
            QStringLiteral("Use this setting to indicate Pick-Up payments which will be reflected in the financing."),
            QStringLiteral("&Add Pick-Up Pmt"), QStringLiteral("Pick-Up Payments")};
}

std::array<int, 4> NoteColumnWidths(int gridTwips)
{
    // Example: a 4150-twip grid gives (4150 - 150) / 4 = 1000, so the widths are 1000, 1000, 1000
    // and 625; integer division drops any remainder.
    const int w = (gridTwips - 150) / 4;
    return {w, w, w, w - 375};
}

QString NoBrokerNotice()
{
    return QStringLiteral(
        "The system cannot calculate Insurance because you have not selected a LA&H Broker on the Vendors tab!");
}

bool CoverageRefused(int listIndex, const QString& brokerId)
{
    // An id whose Val is 0 counts as no broker; entry 0 is never refused, whatever the broker.
    return listIndex > 0 && lm::Val(brokerId) == 0;
}

void TellMissingTax(const QString& customerId, const TaxContext& ctx)
{
    if (const QString why = MissingTaxMessage(customerId, ctx); !why.isEmpty())
        lm::MsgBox(why, lm::vbInformation, QStringLiteral("Calculate Tax"));
}

std::array<int, 2> OtherRepRows(int row)
{
    // Any row other than 0 or 1, negative ones included, is treated as row 2.
    switch (row) {
    case 0: return {1, 2};
    case 1: return {0, 2};
    default: return {0, 1};
    }
}

} // namespace deals
