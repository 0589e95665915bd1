#include "inventory/advpayments.h"

#include "deals/calc/annuity.h"
#include "platform/basic.h"

namespace inventory {

std::optional<double> AdvertisedPayment(const deals::PaymentCriteria& c, int currentYear, double acv,
                                        double costAdjust, double pack, double retail, int modelYear)
{
    const double cost = acv + costAdjust + pack;
    if (cost <= 1)
        return std::nullopt;
    const double price = c.Combo1 != 0 ? retail : cost + lm::Val(c.txtMU);
    const auto terms = deals::TermsForAge(c, currentYear - modelYear);
    if (!terms || terms->apr == 0 || terms->term == 0)
        return 0.0;
    const double rate = terms->apr / 100 / deals::CriteriaPaymentsPerYear(c.labFreq);
    return deals::PMT(rate, terms->term, -price, 0, 0).value_or(0);
}

PaymentRun AdvertisedPayments(lm::Database& main, const QVariant& company, const deals::PaymentCriteria& criteria,
                              int currentYear)
{
    PaymentRun run;
    const lm::QueryResult rows = main.query(
        QStringLiteral("Select rowid, [ACV], [CostAdjust], [Pack], [Retail], [Year] From [Inventory] "
                       "Where [Co_Link] = ? And [InventType] = 1 Order By rowid"),
        {company});
    lm::Transaction t(main);
    for (const QVariantList& r : rows.rows) {
        const auto payment = AdvertisedPayment(criteria, currentYear, r.at(1).toDouble(), r.at(2).toDouble(),
                                               r.at(3).toDouble(), r.at(4).toDouble(), r.at(5).toInt());
        if (!payment)
            continue;
        main.execute(QStringLiteral("Update [Inventory] Set [Amt3] = ? Where rowid = ?"), {*payment, r.at(0)});
        ++run.written;
        run.lastPayment = *payment;
    }
    t.commit();
    return run;
}

} // namespace inventory
