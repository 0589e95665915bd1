/*
 * Small helpers for the payment calculator screen. They keep its one quote row, work the quote's
 * tax through GetTax, and build the texts for the net trade, the buy rate, the reserve message and
 * the cleared boxes.
 */
#include "deals/calc/quotes.h"

#include "platform/basic.h"

namespace deals {

bool EnsureQuoteRow(lm::Database& sysDb, const QVariant& company)
{
    lm::Transaction t(sysDb);
    // The count and the insert share one transaction, and any existing row means no insert.
    if (sysDb.scalar(QStringLiteral("Select Count(*) From [QQuote]")).toInt() > 0)
        return false;
    sysDb.execute(QStringLiteral("Insert Into [QQuote] ([Deal_Number], [Co_Link]) Values (1, ?)"),
                  {company.isValid() && !company.isNull() ? company : QVariant(0)});
    t.commit();
    return true;
}

QString QuoteNetTrade(const QString& allowance, const QString& payoff)
{
    return lm::Str(lm::Val(allowance) - lm::Val(payoff)).trimmed();
}

void CalcQuoteTax(QuoteBoxes& b, const TaxContext& ctx)
{
    TaxableAmounts a;
    a.sellingPrice = lm::Val(b.txtFI_Sell);
    a.allowance = lm::Val(b.txtFI_Allow);
    a.premiums = lm::Val(b.txtFI_LifePrem) + lm::Val(b.txtFI_AHPrem);
    a.warranty = lm::Val(b.txtFI_Warranty);
    a.otherFin1 = lm::Val(b.txtOth1);
    // The location argument is left empty, and the trimmed tax text goes into the tax box.
    b.txtTaxes = GetTax(QString(), a, ctx).str().trimmed();
}

QString BuyRateText(const QString& answer)
{
    return lm::Str(lm::Val(answer)).trimmed();
}

QString ReserveMessage(const QString& buyRate, const QString& reserveText)
{
    // Two carriage returns separate the lines, and the reserve text is read back as a number.
    return QStringLiteral("Based on a Buy Rate of ") + buyRate + QStringLiteral("%  ...  ") + QStringLiteral("\r\r")
         + QStringLiteral("Finance Reserve = $") + lm::Str(lm::Val(reserveText));
}

void ClearQuoteFigures(QuoteBoxes& b, QString& netTrade)
{
    const QString zero = QStringLiteral("0.00");
    // Thirteen boxes and the net trade text are set to "0.00".
    for (QString* box : {&b.txtFI_LifePrem, &b.txtFI_AHPrem, &b.txtFI_Sell, &b.txtFI_APR, &b.txtFI_Term,
                         &b.txtFI_Warranty, &b.txtFI_Allow, &b.txtPO1, &b.txtFI_CashDeposit, &b.txtOth1, &b.txtTaxes,
                         &b.txtAmtFin, &b.txtFI_MonthlyPayment})
        *box = zero;
    netTrade = zero;
}

} // namespace deals
