#pragma once
#include "deals/calc/finance.h"
#include "deals/calc/salestax.h"
#include "platform/db/database.h"

#include <QString>
#include <QVariant>

// The payment calculator's own small rules around the shared payment
// calculation (finance.h): its one stored quote, its tax, net trade, reserve
// prompt and clearing.
namespace deals {

// The calculator shows and edits the first QQuote row of the system file; a
// file without one gets it here (quote 1 of the given company), so the screen
// always has a row to edit. Returns whether a row was added.
bool EnsureQuoteRow(lm::Database& sysDb, const QVariant& company);

// "Net Trade": allowance less payoff as a plain number ("1500", "-250.5").
QString QuoteNetTrade(const QString& allowance, const QString& payoff);

// "Calculate Tax": the dealer's own location (no customer), on the price, the
// trade allowance, both premiums, the warranty and the other amount financed.
void CalcQuoteTax(QuoteBoxes& boxes, const TaxContext& ctx);

// The reserve prompt's answer as the buy-rate box keeps it: a number, "0" for
// text that is none.
QString BuyRateText(const QString& answer);
// The reserve message for a buy rate and the reserve figure the payment left.
QString ReserveMessage(const QString& buyRate, const QString& reserveText);

// "Clear": the figures the button zeroes, as the boxes show them. The broker,
// the balloon and the buy rate are not among them.
void ClearQuoteFigures(QuoteBoxes& boxes, QString& netTrade);

} // namespace deals
