// The deal record as the editor sees it: the binding tables against the
// file's own fields, and the small rules (status texts, pages, captions,
// read-only) as tables of cases.
#include "core/schema.h"
#include "datafolder.h"
#include "deals/dealrecord.h"
#include "platform/db/database.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Collects the table's field names as the open file's definition lists them, so the checks below
// compare against the file and not against the bindings.
QStringList columns(lm::Database& db, const QString& table)
{
    QStringList names;
    for (const auto& f : db.tableDef(table)->fields)
        names << f.name;
    return names;
}

TEST(DealRecord, EveryDealFieldIsBoundOrKnownToBeKeptForOthers)
{
    lmtest::DataFolder df(false);
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    auto main = lm::Database::open(df.mainDb());
    auto sys = lm::Database::open(df.sysDb());

    QSet<QString> bound;
    for (const auto& f : deals::DealFields())
        bound.insert(f.field);
    // Each column must be in exactly one of the two lists: a column both bound and listed as kept
    // for others fails, and so does one in neither.
    for (const QString& column : columns(*main, QStringLiteral("DealInfo")))
        EXPECT_TRUE(bound.contains(column) != deals::DealFieldsNotShown().contains(column)) << column.toStdString();
    // and nothing is bound that the file does not have
    const QStringList deal = columns(*main, QStringLiteral("DealInfo"));
    for (const QString& field : bound)
        EXPECT_TRUE(deal.contains(field)) << field.toStdString();
    const QStringList commission = columns(*sys, QStringLiteral("Commissions"));
    for (const auto& f : deals::CommissionFields())
        EXPECT_TRUE(commission.contains(f.field)) << f.field.toStdString();
    // Every commission field is found among the columns, so equal counts leave no column unbound
    // unless a field is listed twice.
    EXPECT_EQ(deals::CommissionFields().size(), commission.size());

    // one box shows one field only
    QSet<QString> controls;
    // A control named twice would mean one box shows two fields, so the second sighting fails.
    for (const auto& f : deals::DealFields()) {
        EXPECT_FALSE(controls.contains(f.control)) << f.control.toStdString();
        controls.insert(f.control);
    }
}

TEST(DealRecord, StatusTextsAndChoices)
{
    const struct {
        const char* pending;
        const char* text;
    } cases[] = {{"-2", "Quote"}, {"-1", "Pending"}, {"0", "Delivered"}, {"1", ""}, {"", ""}, {"X", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(deals::StatusOfLabel(c.pending), c.text) << c.pending;
    EXPECT_EQ(deals::DealTypeText(true), "Wholesale");
    EXPECT_EQ(deals::DealTypeText(false), "Retail");
    EXPECT_EQ(deals::RecourseText(true), "Yes");
    EXPECT_FALSE(deals::RecourseFromChoice(0));
    EXPECT_TRUE(deals::RecourseFromChoice(1));
    EXPECT_FALSE(deals::WholesaleFromType(0));
    EXPECT_TRUE(deals::WholesaleFromType(1));
}

TEST(DealRecord, EachPageHasItsOwnRunOfPositionsAndEnterWrapsWithinIt)
{
    QSet<int> seen;
    int pages = 0;
    for (int page = 0; page < deals::PageCount; ++page)
        for (int sub = 0; sub < (page == deals::PageFinance ? 2 : 1); ++sub) {
            ++pages;
            const deals::EnterRange r = deals::PageRange(page, sub);
            ASSERT_LE(r.first, r.last) << page;
            for (int p = r.first; p <= r.last; ++p) {
                EXPECT_FALSE(seen.contains(p)) << p;
                seen.insert(p);
            }
            EXPECT_EQ(deals::FirstControl(page, sub), deals::PageFields(page, sub).front());
            // From the last position of a run, Enter goes back to the run's first.
            EXPECT_EQ(deals::NextPosition(r.last, page, sub), r.first);
            // Checked only for runs longer than one, since first + 1 would otherwise lie outside
            // the run.
            if (r.last > r.first) {
                EXPECT_EQ(deals::NextPosition(r.first, page, sub), r.first + 1);
            }
        }
    // PageCount pages plus the finance page's second run give 8, so seven pages are walked.
    EXPECT_EQ(pages, 8);
    EXPECT_EQ(deals::FirstControl(deals::PageBuyers, 0), "dbcBuyers(0)");
    EXPECT_EQ(deals::FirstControl(deals::PageFinance, deals::FinanceLease), "txtMSRP");
    EXPECT_EQ(deals::FirstControl(deals::PageMisc, 0), "cboStatus");
    EXPECT_EQ(deals::FirstControl(deals::PageSalesReps, 0), "cboRep(0)");
    EXPECT_EQ(deals::HelpTopic(deals::PageFinance, deals::FinanceLease), 4780);
    EXPECT_EQ(deals::HelpTopic(deals::PageMisc, 0), 4790);
    // A page outside the range, here -1, has no help topic and yields 0.
    EXPECT_EQ(deals::HelpTopic(-1, 0), 0);
}

TEST(DealRecord, FeeCaptionsRemindersAndVendorSlots)
{
    EXPECT_EQ(deals::DefaultCaption(200), "Doc Fees");
    EXPECT_EQ(deals::DefaultCaption(205), "V.S.I. Prem");
    EXPECT_EQ(deals::DefaultCaption(210), "Admin Fees");
    EXPECT_EQ(deals::DefaultCaption(211), "Setup Fee");
    // 199 and 212 lie just outside the captioned numbers 200 to 211 and get no default caption.
    EXPECT_EQ(deals::DefaultCaption(199), "");
    EXPECT_EQ(deals::DefaultCaption(212), "");
    EXPECT_EQ(deals::ReminderText(1), "Don't forget to update the mileage!");
    EXPECT_EQ(deals::ReminderText(7), "Are the commission percentages correct?");
    // Reminder 8 has no text of its own, unlike 1 and 7.
    EXPECT_EQ(deals::ReminderText(8), "");
    EXPECT_EQ(deals::VendorFocusControl(0), "txtBuyRate");
    EXPECT_EQ(deals::VendorFocusControl(5), "txtLife");
    // The vendor's name is set in brackets, and the two lines are split by carriage returns.
    EXPECT_EQ(deals::MissingRatesMessage("ACME"),
              "The insurance rates have not been entered for (ACME).\r\rYou must either select a different LA&H "
              "Broker or enter the current rates for this vendor by clicking 'Utilities' then 'Edit LA&H Rates' "
              "from the main menu!");
}

} // namespace
