#pragma once
#include "platform/currency.h"

#include <QString>
#include <QVector>
#include <optional>

// Sales tax of a deal from the dealer's tax lines.
namespace deals {

struct DealFinanceBoxes;

// One line of the tax table; rates in percent, FlatRate and Text1 (the cap of the
// local tax) are amounts.
struct TaxLine {
    QString State;
    std::optional<QString> County; // none or blank: the whole state
    double SellRate = 0, LahRate = 0, WarrRate = 0, AdminRate = 0, TitleRate = 0, UCCRate = 0, VSIRate = 0,
           OtherRate = 0, Rate1 = 0, GapRate = 0;
    double FlatRate = 0;
    double Rate2 = 0; // local tax percent
    double Text1 = 0; // local tax cap
    bool Allow = false; // tax the price less the trade allowance
};

struct TaxLocation {
    QString state;
    QString county;
};

// The tax lines in table order and the customers' locations.
class TaxSource {
public:
    virtual ~TaxSource() = default;
    virtual QVector<TaxLine> taxLines() const = 0;
    virtual std::optional<TaxLocation> customerLocation(int custId) const = 0;
};

struct TaxContext {
    const TaxSource* source = nullptr;
    TaxLocation company; // the active company's state and county
};

// The amounts a retail deal is taxed on.
struct TaxableAmounts {
    double sellingPrice = 0, allowance = 0, premiums = 0, warranty = 0, docFees = 0, titleFees = 0, ucc = 0,
           vsi = 0, otherFin1 = 0, otherFin2 = 0, gap = 0;
};

// The buyer's location when the customer id names one, else the company's.
TaxLocation taxLocation(const QString& customerId, const TaxContext& ctx);

// Why a tax comes out as nothing: names the location that has no tax line and
// where the lines are entered; empty when a line applies.
QString MissingTaxMessage(const QString& customerId, const TaxContext& ctx);

// Retail sales tax, rounded to cents; 0 when no line matches.
lm::Currency RetailTax(const QString& customerId, const TaxableAmounts& amounts, const TaxContext& ctx);

// Lease tax on the payments, "#####0.00".
QString PaymentTax(const QString& customerId, double payment, int term, const TaxContext& ctx);

// The deal editor's "Calculate Tax": index 0 fills the Buy page's taxes box, any
// other the Lease page's. The screen saves the deal before and runs the payment
// after; a box too large to read raises lm::RuntimeError for the error kit.
void CalcTax(int index, DealFinanceBoxes& boxes, const QString& customerId, const TaxContext& ctx);

} // namespace deals
