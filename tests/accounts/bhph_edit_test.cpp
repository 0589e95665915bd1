// The account editor worked through its controls on the account of deal 900
// (accounts_env.h: the sample company's stock 1001 sold to customer 1).
#include "accounts/bhph_edit1.h"
#include "accounts/pmtsdue.h"
#include "accounts_env.h"
#include "deals/amort.h"
#include "screenshot.h"

#include <QAction>
#include <QTest>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

class AccountEditor : public acctest::AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        sys = lm::Database::open(folder.sysDb());
    }
    void TearDown() override
    {
        sys.reset();
        AccountsEnv::TearDown();
    }
    frmBHPH_Edit* open(int deal = 900)
    {
        auto* f = lm::Form<frmBHPH_Edit>();
        f->Set_CurrentDeal(QString::number(deal));
        return f;
    }
    // Pays the rest of deal 900 (and `extra` of principal more).
    void payOff(double extra = 0)
    {
        pay(900, 3, "2026-03-01", 250, 50, 0, 0);
        pay(900, 4, "2026-03-10", 265 + extra, 35, 25, 30);
    }
    int vehicles(const QString& stock)
    {
        return main->scalar("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock}).toInt();
    }
    int checkedStatus(frmBHPH_Edit* f)
    {
        for (int i = 0; i < 4; ++i)
            if (f->optStatus(i)->isChecked())
                return i;
        return -1;
    }

    lm::DatabasePtr sys;
};

TEST_F(AccountEditor, OpensADealWithoutAccountCreatingRowAndSchedule)
{
    main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [DeliveryDate], [Stock#], [APR], "
                  "[Term], [Payment], [PmtFrequency], [DaysTil1], [SellingPrice], [Buyer_ID], [CoBuyer_ID], "
                  "[Rep1_ID]) Values (0, 901, 0, '2026-01-10', '1002', 12, '6', '172.55', 'Monthly', 30, 1000, 2, 3, 1)");
    auto* f = open(901);
    EXPECT_FALSE(lm::IsLoaded<frmAmort>()); // it built the schedule and closed
    const lm::QueryResult r = main->query("Select [Buyer 1 ID], [Buyer 2 ID], [Account Status], [Rep 1 ID], [BLType] "
                                          "From [BHPH_Accounts] Where [Deal#] = 901");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toInt(), 2);
    EXPECT_EQ(r.rows[0][1].toInt(), 3);
    EXPECT_EQ(r.rows[0][2].toInt(), 0);
    EXPECT_EQ(r.rows[0][3].toInt(), 1);
    EXPECT_EQ(r.rows[0][4].toInt(), 0);
    EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Payments] Where [Deal#] = 901").toInt(), 6);
    EXPECT_EQ(f->labTerm->text(), "6");
    EXPECT_EQ(f->labTotPmts->text(), "1035.30");
    EXPECT_EQ(f->labBalance->text().trimmed().isEmpty(), false);
    EXPECT_EQ(checkedStatus(f), accounts::Active);
    lm::Unload(f);

    // Opened again: nothing more is added.
    open(901);
    EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Accounts] Where [Deal#] = 901").toInt(), 1);
    EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Payments] Where [Deal#] = 901").toInt(), 6);
}

TEST_F(AccountEditor, GeneralTabShowsTheAccountScreenshot)
{
    main->execute("Update [BHPH_Accounts] Set [Memo] = 'CALLED 3/10, PROMISED TO PAY' Where [Deal#] = 900");
    auto* f = open();
    f->Form_Activate();
    EXPECT_EQ(f->SSIndexTab1->count(), 4);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(f->labDelDate->text(), "12/01/2025");
    EXPECT_EQ(f->labFinanced->text(), "1000.00");
    EXPECT_EQ(f->labAPR->text(), "18.00");
    EXPECT_EQ(f->labPayment->text(), "300.00");
    EXPECT_EQ(f->labTotPmts->text(), "1200.00");
    EXPECT_EQ(f->labStk->text(), "1001");
    EXPECT_EQ(f->labMake->text(), "HONDA");
    EXPECT_EQ(f->labModel->text(), "ACCORD");
    EXPECT_EQ(f->labBuyer->text().contains("ANDERSON"), true);
    EXPECT_EQ(f->labCoBuyer->text(), "");
    EXPECT_EQ(f->labBalance->text(), f->labUTot->text());
    EXPECT_EQ(f->labLastPmt->text(), "02/01/2026");
    EXPECT_EQ(f->labTotAdj->text(), "75.00");
    EXPECT_EQ(f->txtMemo->toPlainText(), "CALLED 3/10, PROMISED TO PAY");
    EXPECT_EQ(checkedStatus(f), accounts::Active);
    EXPECT_TRUE(f->SSDBOptSet1(0)->isChecked());
    // The posting page starts from the next installment's due date.
    EXPECT_EQ(f->tabPost->dteRcvd->date(), QDate(2026, 3, 1));
    EXPECT_TRUE(f->windowTitle().startsWith("Account Details  ("));
    f->resize(980, 700);
    lm::test::SaveScreenshot(f, "bhph-edit");

    // Leaving writes the notes and the figures, also when nothing changed.
    f->txtMemo->setPlainText("NEW NOTE");
    lm::Unload(f);
    EXPECT_EQ(stored(900, "Memo").toString(), "NEW NOTE");
    EXPECT_EQ(stored(900, "PmtsMade").toInt(), 2);
    EXPECT_EQ(lm::GetSetting(lmbas::AppName, "BHPH Edit", "Break Even", "x"), "1");
}

TEST_F(AccountEditor, WriteOffIsRefusedOncePaidOrOverpaid)
{
    auto* f = open();
    f->SSDBOptSet1(1)->click();
    EXPECT_EQ(stored(900, "BLType").toInt(), accounts::WriteOff);
    EXPECT_EQ(stored(900, "BLDate").toString().left(10), "2026-03-15");
    EXPECT_EQ(stored(900, "Account Status").toInt(), accounts::WrittenOff);
    EXPECT_EQ(checkedStatus(f), accounts::WrittenOff);
    f->SSDBOptSet1(0)->click();
    EXPECT_TRUE(stored(900, "BLDate").isNull());
    EXPECT_EQ(checkedStatus(f), accounts::Active);
    lm::Unload(f);

    for (const double extra : {0.0, 40.0}) { // paid exactly, overpaid
        payOff(extra);
        f = open();
        ASSERT_LE(accounts::AccountData.Balance, lm::Currency()) << extra;
        for (const int choice : {1, 2}) {
            const int beeps = prompts.beeps();
            prompts.answer(lm::vbOK);
            f->SSDBOptSet1(choice)->click();
            EXPECT_EQ(prompts.last().text, "This account is already paid in full!");
            EXPECT_EQ(prompts.last().title, "Notice");
            EXPECT_EQ(prompts.last().style, lm::vbInformation);
            EXPECT_EQ(prompts.beeps(), beeps + 1);
            EXPECT_TRUE(f->SSDBOptSet1(0)->isChecked());
            EXPECT_EQ(stored(900, "BLType").toInt(), accounts::NotClosed);
            EXPECT_EQ(checkedStatus(f), accounts::PaidInFull);
        }
        lm::Unload(f);
    }
    EXPECT_EQ(vehicles("1001"), 1);
}

TEST_F(AccountEditor, RepossessionTakesTheVehicleBackAndUndoRemovesIt)
{
    auto* f = open();
    prompts.input("  r55 ").answer(lm::vbOK);
    f->SSDBOptSet1(2)->click();
    const lm::PromptRecord& ask = prompts.shown().at(prompts.shown().size() - 2);
    EXPECT_EQ(ask.kind, lm::PromptKind::Input);
    EXPECT_EQ(ask.title, "Repossession");
    EXPECT_EQ(ask.defaultText, QString(10, ' '));
    EXPECT_TRUE(ask.text.endsWith("\r\rEnter the new Stock# for the repossessed vehicle?"));
    EXPECT_EQ(prompts.last().text, "2019 HONDA ACCORD was added to your inventory as stock# R55!");
    EXPECT_EQ(prompts.last().title, "Vehicle Added");
    EXPECT_EQ(vehicles("R55"), 1);
    EXPECT_EQ(sys->scalar("Select Count(*) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = 'R55'").toInt(), 1);
    EXPECT_EQ(stored(900, "BLStk#").toString(), "R55");
    EXPECT_EQ(stored(900, "Account Status").toInt(), accounts::Repossession);
    EXPECT_EQ(f->labBLStk->text(), "R55");

    // A new "As Of" date moves the vehicle's stock date with it.
    f->SSDateCombo1->setDate(QDate(2026, 3, 12));
    f->SSDateCombo1_CloseUp();
    EXPECT_EQ(main->scalar("Select [StkDate] From [Inventory] Where [StkNum] = 'R55'").toString().left(10),
              "2026-03-12");
    EXPECT_EQ(stored(900, "BLDate").toString().left(10), "2026-03-12");

    // Cancel keeps it; OK on Write-Off removes the vehicle.
    prompts.answer(lm::vbCancel);
    f->SSDBOptSet1(1)->click();
    EXPECT_EQ(prompts.last().title, "Undo Repossession");
    EXPECT_EQ(prompts.last().style, lm::vbExclamation + lm::vbOKCancel);
    EXPECT_TRUE(f->SSDBOptSet1(2)->isChecked());
    EXPECT_EQ(vehicles("R55"), 1);
    prompts.answer(lm::vbOK);
    f->SSDBOptSet1(1)->click();
    EXPECT_EQ(vehicles("R55"), 0);
    EXPECT_EQ(stored(900, "BLStk#").toString(), "0");
    EXPECT_EQ(stored(900, "BLType").toInt(), accounts::WriteOff);
    EXPECT_EQ(stored(900, "BLDate").toString().left(10), "2026-03-15");
    EXPECT_EQ(checkedStatus(f), accounts::WrittenOff);
}

TEST_F(AccountEditor, RepossessionAnswersThatAddNoVehicle)
{
    struct Case {
        const char* typed;
        const char* message; // nullptr: none
        int blType;
        int beeps;
    } const cases[] = {
        {"", nullptr, accounts::NotClosed, 0},                // Cancel
        {"   ", nullptr, accounts::Repossess, 1},             // blanks: beep
        {"0", nullptr, accounts::Repossess, 0},               // no vehicle taken back
        {"1002", "This stock# is already in use!  Please enter a different stock#.", accounts::Repossess, 0},
    };
    const int before = main->scalar("Select Count(*) From [Inventory]").toInt();
    for (const Case& c : cases) {
        main->execute("Update [BHPH_Accounts] Set [BLType] = 0, [BLDate] = Null Where [Deal#] = 900");
        auto* f = open();
        const int beeps = prompts.beeps();
        prompts.input(c.typed);
        if (c.message)
            prompts.answer(lm::vbOK);
        f->SSDBOptSet1(2)->click();
        if (c.message) {
            EXPECT_EQ(prompts.last().text, c.message);
            EXPECT_EQ(prompts.last().title, "Note");
        }
        EXPECT_EQ(prompts.beeps() - beeps, c.beeps) << c.typed;
        EXPECT_EQ(stored(900, "BLType").toInt(), c.blType) << c.typed;
        EXPECT_EQ(stored(900, "BLStk#").toString(), "0") << c.typed;
        EXPECT_EQ(checkedStatus(f), c.blType == accounts::Repossess ? accounts::Repossession : accounts::Active);
        lm::Unload(f);
    }
    EXPECT_EQ(main->scalar("Select Count(*) From [Inventory]").toInt(), before);
}

TEST_F(AccountEditor, FailedRepossessionLeavesAccountAndStockAsTheyWere)
{
    auto* f = open();
    const QString before = accountTables();
    const int stock = main->scalar("Select Count(*) From [Inventory]").toInt();
    main->execute("Create Trigger [fail] Before Update On [BHPH_Accounts] Begin Select Raise(Abort, 'locked'); End");
    prompts.input("R77").answer(lm::vbOK);
    f->SSDBOptSet1(2)->click();
    main->execute("Drop Trigger [fail]");
    EXPECT_EQ(prompts.last().text, "Unable to add vehicle to inventory!");
    EXPECT_EQ(prompts.last().title, "Error");
    EXPECT_EQ(accountTables(), before);
    EXPECT_EQ(main->scalar("Select Count(*) From [Inventory]").toInt(), stock);
    EXPECT_EQ(sys->scalar("Select Count(*) From [DMVRecord] Where [Stock#] = 'R77'").toInt(), 0);
    EXPECT_TRUE(f->SSDBOptSet1(0)->isChecked());
}

TEST_F(AccountEditor, AgreementNotesAndBuyerRecords)
{
    auto* f = open();
    f->SSMonth1->setSelectedDate(QDate(2026, 3, 20));
    f->SSIndexTab2->setCurrentIndex(1);
    f->mnuAgreePart->trigger();
    EXPECT_EQ(f->txtMemo->toPlainText(),
              "* Talked to JAMES on 03/15/2026 - customer agrees to make partial payment by 03/20/2026.");
    EXPECT_EQ(f->SSIndexTab2->currentIndex(), 0);
    f->mnuAgreePO->trigger();
    EXPECT_TRUE(f->txtMemo->toPlainText().endsWith(
        "03/20/2026.\n* Talked to JAMES on 03/15/2026 - customer agrees to payoff loan by 03/20/2026."));
    EXPECT_TRUE(f->row().memo.contains("03/20/2026.\r\n* Talked"));

    // No co-buyer: nothing to edit.
    const int beeps = prompts.beeps();
    f->mnuEditC->trigger();
    EXPECT_EQ(prompts.beeps(), beeps + 1);
}

TEST_F(AccountEditor, ReadOnlyUserCannotCloseTheAccount)
{
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.InHouse = 0;
    auto* f = open();
    f->Form_Activate();
    EXPECT_TRUE(f->windowTitle().endsWith("   [READ ONLY]"));
    EXPECT_FALSE(f->SSDBOptSet1(1)->isEnabled());
    EXPECT_FALSE(f->txtMemo->isEnabled());
    EXPECT_FALSE(f->tabPost->Command1->isEnabled());

    // Hidden costs: the adjustments and posting tabs are refused.
    lmbas::CurrentUser.HideCost = 1;
    for (const int tab : {frmBHPH_Edit::Adjustments, frmBHPH_Edit::PostPayments}) {
        const int beeps = prompts.beeps();
        prompts.answer(lm::vbOK);
        f->SSIndexTab1->setCurrentIndex(tab);
        EXPECT_EQ(f->SSIndexTab1->currentIndex(), frmBHPH_Edit::General);
        EXPECT_EQ(prompts.beeps(), beeps + 1);
    }
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::History);
    EXPECT_EQ(f->SSIndexTab1->currentIndex(), frmBHPH_Edit::History);
}

TEST_F(AccountEditor, NotesKeepTheirCaseAndLineBreaks)
{
    auto* f = open();
    f->show();
    QTest::keyClicks(f->txtMemo, "paid cash");
    EXPECT_EQ(f->txtMemo->toPlainText(), "paid cash");
    QTest::keyClick(f->txtMemo, Qt::Key_Return);
    EXPECT_EQ(f->txtMemo->toPlainText(), "paid cash\n");
    EXPECT_EQ(f->row().memo, "paid cash\r\n");
}

} // namespace
