#pragma once
#include <QString>
#include <array>
#include <optional>

// The dealer's defaults for the payments the stock advertises: per vehicle age
// (0 = current model year or new, 1 to 10 years old) a maximum term and an
// estimated APR, a payment frequency, and whether the price is the cost plus a
// default mark-up or the stored retail. Kept as texts, as typed, in the main
// program's settings section "Defaults".
namespace deals {

inline constexpr int kCriteriaAges = 11;

// Named like the criteria screen's boxes.
struct PaymentCriteria {
    std::array<QString, kCriteriaAges> txtTerm; // "Term0".."Term10"
    std::array<QString, kCriteriaAges> txtRate; // "Rate0".."Rate10"
    QString txtMU;                              // "MarkUp"
    QString labFreq;                            // "Freq"
    int Combo1 = 0;                             // "Pmt Calc": 0 cost plus mark-up, 1 stored retail
    bool txtMUEnabled = true;                   // the mark-up box takes typing only with entry 0

    bool operator==(const PaymentCriteria&) const = default;
};

// Reads the settings; missing keys are empty texts and "Pmt Calc" 0.
PaymentCriteria LoadPaymentCriteria();
// Writes every key back as it stands, without checking it.
void SavePaymentCriteria(const PaymentCriteria& criteria);

// The frequency caption after a click: Monthly -> Weekly -> Biweekly ->
// Monthly; any other caption, an empty one too, becomes "Monthly".
QString NextCriteriaFrequency(const QString& caption);

// What an advertised payment is worked out with for a vehicle of a given age:
// none outside 0-10 years (older, or a model year still to come).
struct AgeTerms {
    double term = 0; // number of payments; a blank text counts as 0
    double apr = 0;
};
std::optional<AgeTerms> TermsForAge(const PaymentCriteria& criteria, int age);
// Payments a year of the criteria's frequency: Weekly 52, Biweekly 26, and 12
// for Monthly and for any other text, a blank one included.
int CriteriaPaymentsPerYear(const QString& frequency);

} // namespace deals
