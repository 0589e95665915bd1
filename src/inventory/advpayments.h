#pragma once
// The advertised payment of each in-stock vehicle (Amt3), worked out from
// the dealer's payment criteria: the price (cost plus mark-up, or the stored
// retail) over the term and rate the criteria give the vehicle's age.
#include "deals/calc/pmtcriteria.h"
#include "platform/db/database.h"

#include <QVariant>

namespace inventory {

struct PaymentRun {
    int written = 0;        // vehicles whose Amt3 was written
    double lastPayment = 0; // the shared finance value the last one leaves
};

// One vehicle: none when it has no cost (its Amt3 stays).
std::optional<double> AdvertisedPayment(const deals::PaymentCriteria& criteria, int currentYear, double acv,
                                        double costAdjust, double pack, double retail, int modelYear);

// Every in-stock vehicle of the company, in one transaction.
PaymentRun AdvertisedPayments(lm::Database& main, const QVariant& company, const deals::PaymentCriteria& criteria,
                              int currentYear);

} // namespace inventory
