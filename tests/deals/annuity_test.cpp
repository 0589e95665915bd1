#include <gtest/gtest.h>

#include "deals_support.h"

#include "deals/calc/annuity.h"

#include <cmath>

using namespace deals;

namespace {

struct Loan {
    double rate, nper, pv, fv;
    int timing;
};

// Each case solves for the payment and checks that every other function recovers
// the value it started from.
const Loan kLoans[] = {
    {0.01, 36, -10000, 0, 0},          // monthly car loan
    {0.01, 36, -10000, 5000, 1},       // balloon, payments in advance
    {0.0025, 36, -20000, 12000, 1},    // lease-like residual
    {0.12 / 52, 156, -15000, 0, 0},    // weekly
    {0.0, 60, -6000, 0, 0},            // zero rate
    {0.0, 24, -6000, 1000, 1},         // zero rate with balloon
    {1e-7, 48, -9000, 0, 0},           // rate close to zero
    {0.25, 12, -1000, 0, 0},           // very high rate
};

} // namespace

TEST(Annuity, FunctionsInvertEachOther)
{
    for (const Loan& l : kLoans) {
        SCOPED_TRACE(testing::Message() << "rate " << l.rate << " n " << l.nper << " timing " << l.timing);
        const auto p = PMT(l.rate, l.nper, l.pv, l.fv, l.timing);
        ASSERT_TRUE(p);
        EXPECT_GT(*p, 0);
        EXPECT_NEAR(*PV(l.rate, l.nper, *p, l.fv, l.timing), l.pv, 1e-6);
        EXPECT_NEAR(*FV(l.rate, l.nper, *p, l.pv, l.timing), l.fv, 1e-6);
        EXPECT_NEAR(*NPER(l.rate, *p, l.pv, l.fv, l.timing), l.nper, 1e-7);
        const auto r = RATE(l.nper, *p, l.pv, l.fv, l.timing, 0.005);
        ASSERT_TRUE(r);
        EXPECT_NEAR(*r, l.rate, 1e-9);
    }
}

TEST(Annuity, KnownPayments)
{
    EXPECT_NEAR(*PMT(0.01, 36, -10000), 332.1430981, 1e-6);
    EXPECT_NEAR(*PMT(0.0, 60, -6000), 100.0, 1e-12);
    // Payments in advance are the end-of-period payment discounted by one period.
    EXPECT_NEAR(*PMT(0.01, 36, -10000, 0, 1), 332.1430981 / 1.01, 1e-6);
}

TEST(Annuity, RateFromAPoorGuessStillSolves)
{
    const double p = *PMT(0.015, 72, -25000);
    for (double guess : {0.9, -0.5, 0.0, 5.0}) {
        const auto r = RATE(72, p, -25000, 0, 0, guess);
        ASSERT_TRUE(r) << "guess " << guess;
        EXPECT_NEAR(*r, 0.015, 1e-9);
    }
}

TEST(Annuity, ReportsFailureWhenThereIsNoAnswer)
{
    EXPECT_FALSE(PMT(0.01, 0, -1000));           // zero term
    EXPECT_FALSE(PMT(-1.0, 12, -1000));          // a rate of -100 %
    EXPECT_FALSE(RATE(36, 0, 10000, 0));         // no payment pays nothing back
    EXPECT_FALSE(RATE(36, -100, -10000, 0));     // both flows the same way
    EXPECT_FALSE(RATE(0, -100, 1000, 0));
    EXPECT_FALSE(NPER(0.01, 50, -10000, 0));     // payment below the interest never repays
    EXPECT_FALSE(NPER(0.0, 0, -10000, 0));
}
