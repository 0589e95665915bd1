// The accounts list's print menu: each report of the menu printed to PDF
// through the print dialog with the account's figures (deal 900 of
// accounts_env.h, refreshed first), the items of missing files hidden, the
// Forms row added on a first print, and the amortization schedule.
#include "accounts/bhph.h"
#include "bhph_env.h"
#include "platform/basic.h"
#include "printdialog.h"

#include <QAction>
#include <QFile>
#include <QMenu>

namespace {

class BHPHReports : public acctest::BHPHEnv {
protected:
    void SetUp() override
    {
        BHPHEnv::SetUp();
        info()->Save_AllAccountData(false);
        list = lm::Form<frmBHPH>();
        list->Form_Activate();
        list->txtDeal->setText("900");
        list->Fetch_Deals();
    }
    QString printItem(const QString& item)
    {
        return printOne([&] {
            lmtest::PrintTheDialogWhenShown();
            list->menuItem(item)->trigger();
        });
    }
    frmBHPH* list = nullptr;
};

TEST_F(BHPHReports, EveryReportPrintsTheAccountsFigures)
{
    struct Case {
        const char* item;
        QStringList inOrder;
        QStringList absent;
    };
    // Deal 900: 1,000.00 financed, two of four installments paid (620.00
    // with 20.00 of adjustments), 515.00 principal owed, installment 3
    // (due 03/01/2026) unpaid and 280.00 past due, 655.00 owed in all, a
    // payoff of 525.50; company 1's account 902 never prints.
    const Case cases[] = {
        {"mnuSummary", {"ACCOUNTS SUMMARY", "EVANS", "900", "ANDERSON", "03/01/2026", "620.00", "515.00", "655.00"}, {"902"}},
        {"mnuAge1", {"AGING REPORT (ALL ACCOUNTS)", "900", "ANDERSON", "02/01/2026", "03/01/2026", "280.00"}, {"902"}},
        {"mnuBreak", {"BREAK EVEN ANALYSIS", "900", "ANDERSON", "515.00"}, {"902"}},
        {"mnuCollect1", {"ANDERSON", "Account #", "900", "past due", "Amount Past Due", "280.00"}, {"902", "EVANS"}},
        {"mnuInvoice", {"INVOICE", "Account #", "900", "ANDERSON", "300.00", "03/01/2026", "515.00", "525.50"}, {"902"}},
        {"mnuPastDue", {"PAST DUE ACCOUNTS", "900", "ANDERSON", "03/01/2026", "25.00", "280.00"}, {"902", "EVANS"}},
        {"mnuReceive", {"IN-HOUSE RECEIVABLES", "900", "ANDERSON", "515.00", "85.00", "25.00", "30.00", "655.00"}, {"902", "EVANS"}},
        {"mnuDetail", {"ACCOUNT DETAILS", "900", "ANDERSON", "1001", "Principal", "1,000.00", "485.00", "515.00", "200.00", "525.50"},
         {}},
        {"mnuAge", {"CUSTOMER ACCOUNT AGING", "900", "ANDERSON", "3", "03/01/2026", "250.00", "4", "04/01/2026", "265.00"},
         {"01/01/2026"}},
        {"mnuCollect", {"Account #", "900", "past due", "Amount Past Due"}, {}},
        {"mnuBook", {"PAYMENT COUPON", "ANDERSON", "900", "03/01/2026", "300.00", "PAYMENT COUPON", "04/01/2026"},
         {"01/01/2026"}},
        {"mnuInvoice1", {"INVOICE", "900", "ANDERSON", "300.00", "03/01/2026", "515.00"}, {}},
        {"mnuPmtHist", {"PAYMENT HISTORY", "900", "ANDERSON", "01/01/2026", "240.00", "02/01/2026", "245.00", "620.00",
                        "515.00"},
         {}},
        {"mnuReceipt", {"PAYMENT RECEIPT", "02/01/2026", "ANDERSON", "900", "245.00", "55.00", "320.00", "515.00"},
         {"240.00"}},
    };
    for (const Case& c : cases) {
        const QString text = printItem(QLatin1String(c.item));
        EXPECT_TRUE(reporttest::InOrder(text, c.inOrder)) << c.item << "\n" << text.toStdString();
        for (const QString& no : c.absent)
            EXPECT_FALSE(text.contains(no)) << c.item << " shows " << no.toStdString();
        EXPECT_EQ(lmbas::CurrentDealNum, 900) << c.item;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(BHPHReports, MissingFilesHideTheirItemsAndAFirstPrintAddsTheFormsRow)
{
    // Only the payment history (and the amortization, never hidden) in the folder.
    for (const accounts::ReportItem& r : accounts::ReportItems())
        if (QLatin1String(r.file) != QLatin1String("pmthist.rep") && QLatin1String(r.file) != QLatin1String("amort.rep"))
            QFile::remove(lmbas::GetFilePath(QStringLiteral("\\") + QLatin1String(r.file)));
    list->HideMissingReports();
    QStringList shown;
    for (const accounts::ReportItem& r : accounts::ReportItems())
        if (list->menuItem(QLatin1String(r.name))->isVisible())
            shown << QLatin1String(r.name);
    EXPECT_EQ(shown, (QStringList{"mnuAmort", "mnuPmtHist"}));
    // A file put back later keeps its item hidden while the screen is loaded.
    QFile::copy(lmbas::GetFilePath("\\pmthist.rep"), lmbas::GetFilePath("\\actsum.rep"));
    list->HideMissingReports();
    EXPECT_FALSE(list->menuItem("mnuSummary")->isVisible());

    // Without its Forms row a report gets one with the caption handed over and no margins.
    main->execute("Delete From [Forms] Where [FileName] = 'pmthist.rep'");
    const QString text = printItem("mnuPmtHist");
    EXPECT_TRUE(reporttest::InOrder(text, {"Payment History", "900", "620.00"})) << text.toStdString();
    const lm::QueryResult row = main->query(
        "Select [MenuCaption], [Left], [Top], [Bottom], [Right], [Type], [InActive] From [Forms] Where [FileName] = 'pmthist.rep'");
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0][0].toString(), "Payment History");
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(row.rows[0][c].toDouble(), 0) << c;
    EXPECT_EQ(row.rows[0][5].toInt(), 2);
    EXPECT_EQ(row.rows[0][6].toInt(), 0);
}

TEST_F(BHPHReports, AmortizationOnlyForFinancedDeals)
{
    const QString text = printItem("mnuAmort");
    EXPECT_TRUE(reporttest::InOrder(text, {"AMORTIZATION SCHEDULE", "Deal #", "900", "300.00"})) << text.toStdString();

    main->execute("Update [DealInfo] Set [Payment] = 0 Where [Deal_Number] = 900");
    list->Fetch_Deals();
    prompts.answer(lm::vbOK);
    list->menuItem("mnuAmort")->trigger();
    EXPECT_EQ(prompts.last().text, "Amortization Schedules can only be printed on financed deals!");
    EXPECT_EQ(prompts.last().title, "Notice");

    main->execute("Update [DealInfo] Set [Payment] = 300 Where [Deal_Number] = 900");
    list->Fetch_Deals();
    QFile::remove(lmbas::GetFilePath("\\amort.rep"));
    prompts.answer(lm::vbOK);
    list->Print_Amort();
    EXPECT_TRUE(prompts.last().text.startsWith("The Amortization Schedule is a free report that you can order today!"));
}

} // namespace
