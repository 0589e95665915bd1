// The account editor worked through its controls on the account of deal 900
// (accounts_env.h: the sample company's stock 1001 sold to customer 1).
#include "accounts/adjusts.h"
#include "accounts/bhph_edit1.h"
#include "accounts/pmthist.h"
#include "accounts/pmtsdue.h"
#include "accounts_env.h"
#include "deals/amort.h"
#include "records/e_cust.h"
#include "focustaking.h"
#include "killatsync.h"
#include "screenshot.h"
#include "typing.h"
#include "cellmoves.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <functional>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>
#include <sqlite3.h>

namespace {

using lmtest::FocusTakingPrompter;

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
    static int checkedStatus(frmBHPH_Edit* f)
    {
        for (int i = 0; i < 4; ++i)
            if (f->optStatus(i)->isChecked())
                return i;
        return -1;
    }
    // The Post Payments tab of a shown, active editor.
    accounts::PostPaymentsPage* openPostPayments()
    {
        auto* f = open();
        f->show();
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f))
            return nullptr;
        f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
        return f->tabPost;
    }
    // On the Post Payments tab as a cashier works it: the date received
    // left, the amount typed and left (which spreads it).
    static void enterPayment(frmBHPH_Edit* f, const QDate& received, const QString& amount)
    {
        accounts::PostPaymentsPage* p = f->tabPost;
        p->dteRcvd->setDate(received);
        p->dteRcvd_LostFocus();
        p->txtAmtRcvd->setText(amount);
        p->txtAmtRcvd_LostFocus();
    }
    // Every figure the editor shows, page by page, read at once.
    static QMap<QString, QString> shownFigures(frmBHPH_Edit* f)
    {
        QMap<QString, QString> out;
        const std::pair<const char*, QWidget*> pages[] = {{"general", f->SSIndexTab1->widget(frmBHPH_Edit::General)},
                                                          {"adjusts", f->tabAdjusts},
                                                          {"post", f->tabPost},
                                                          {"history", f->tabHistory}};
        for (const auto& [name, page] : pages)
            for (QLabel* l : page->findChildren<QLabel*>())
                if (l->objectName().startsWith("lab"))
                    out[QString::fromLatin1(name) + '.' + l->objectName()] = l->text();
        const auto rows = [&out](const char* name, QTableWidget* grid) {
            for (int r = 0; r < grid->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->columnCount(); ++c)
                    cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
                out[QStringLiteral("%1.row%2").arg(QLatin1String(name)).arg(r)] = cells.join('|');
            }
        };
        rows("post", f->tabPost->dbgPost);
        rows("history", f->tabHistory->dbgPmts);
        rows("adjusts", f->tabAdjusts->dbgAdjusts);
        out["post.dteRcvd"] = f->tabPost->dteRcvd->text();
        out["post.txtAmtRcvd"] = f->tabPost->txtAmtRcvd->text();
        out["general.status"] = QString::number(checkedStatus(f));
        return out;
    }
    QString paymentRows()
    {
        return main
            ->scalar("Select Group_Concat([Pmt#] || ':' || Coalesce(substr([Received], 1, 10), '-') || ':' || "
                     "[Total Amount] || ':' || [Principal] || ':' || [Interest] || ':' || [Late Fees] || ':' || "
                     "[Adjustments], ' ') From (Select * From [BHPH_Payments] Where [Deal#] = 900 Order By rowid)")
            .toString();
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
    EXPECT_EQ(ask.maxLength, 10); // the inventory's stock number field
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

// The repossessed vehicle R55 sold on afterwards (deal 11, delivered or still
// pending) is no longer the account's to take out of stock: the undo keeps it
// with its sticker, DMV entry and expense, says so once naming the stock
// number and the deal, and the closure changes all the same, the account
// keeping no repossessed vehicle.
TEST_F(AccountEditor, UndoingARepossessionKeepsTheVehicleADealNames)
{
    const struct {
        const char* name;
        int pending;    // deal 11's state
        int option;     // the closure picked: 1 Write-Off, 0 N/A
        const char* blDate;
        int status;
    } cases[] = {
        {"sold on a delivered deal, then Write-Off", 0, 1, "2026-03-15", accounts::WrittenOff},
        {"on a pending deal, then N/A", -1, 0, "", accounts::Active},
    };
    const auto rows = [&] {
        return QStringList{
            main->scalar("Select Count(*) From [Inventory] Where [Co_Link] = 0 And [StkNum] = 'R55'").toString(),
            sys->scalar("Select Count(*) From [WSticker] Where [Co_ID] = 0 And [StkNum] = 'R55'").toString(),
            sys->scalar("Select Group_Concat([SoldTo]) From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = 'R55'")
                .toString(),
            main->scalar("Select Group_Concat([Amount]) From [VehicleHistory] Where [Co_Link] = 0 And [StkNum] = 'R55'")
                .toString(),
        };
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main->execute("Update [BHPH_Accounts] Set [BLType] = 0, [BLDate] = Null, [BLStk#] = '0' Where [Deal#] = 900");
        auto* f = open();
        prompts.input("R55").answer(lm::vbOK);
        f->SSDBOptSet1(2)->click();
        ASSERT_EQ(stored(900, "BLStk#").toString(), "R55");
        // Sold on to customer 2, its sticker printed and an expense booked.
        main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [DeliveryDate], [Stock#], "
                      "[Stock#T1], [Stock#T2], [Buyer_ID]) Values (0, 11, ?, '2026-03-14', 'R55', '0', '0', 2)",
                      {c.pending});
        sys->execute("Update [DMVRecord] Set [SoldTo] = 2 Where [Co_ID] = 0 And [Stock#] = 'R55'");
        sys->execute("Insert Into [WSticker] ([Co_ID], [StkNum]) Values (0, 'R55')");
        main->execute("Insert Into [VehicleHistory] ([Co_Link], [StkNum], [Date], [Description], [Amount]) "
                      "Values (0, 'R55', '2026-03-14', 'DETAIL', 150)");
        const QStringList before = rows();
        ASSERT_EQ(before, (QStringList{"1", "1", "2", "150"}));

        prompts.clear();
        prompts.answer(lm::vbOK).answer(lm::vbOK);
        f->SSDBOptSet1(c.option)->click();
        ASSERT_EQ(prompts.shown().size(), 2);
        EXPECT_EQ(prompts.shown().at(0).title, "Undo Repossession");
        EXPECT_EQ(prompts.last().text, "The repossessed vehicle, stock# R55, stays in your inventory: deal# 11 names it.");
        EXPECT_EQ(prompts.last().title, "Undo Repossession");
        EXPECT_EQ(prompts.last().style, lm::vbInformation);
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(main->scalar("Select [Stock#] From [DealInfo] Where [Deal_Number] = 11").toString(), "R55");
        EXPECT_EQ(stored(900, "BLType").toInt(), c.option);
        EXPECT_EQ(stored(900, "BLDate").toString().left(10), c.blDate);
        EXPECT_EQ(stored(900, "BLStk#").toString(), "0");
        EXPECT_EQ(stored(900, "Account Status").toInt(), c.status);
        EXPECT_EQ(checkedStatus(f), c.status);
        EXPECT_EQ(f->labBLStk->text(), "0");
        lm::Unload(f);
        main->execute("Delete From [DealInfo] Where [Deal_Number] = 11");
        main->execute("Delete From [VehicleHistory] Where [StkNum] = 'R55'");
        main->execute("Delete From [Inventory] Where [StkNum] = 'R55'");
        sys->execute("Delete From [WSticker] Where [StkNum] = 'R55'");
        sys->execute("Delete From [DMVRecord] Where [Stock#] = 'R55'");
    }
}

// The stock number typed into the Repossession box replaces the blanks it
// proposes, after a click into them as much as straight away.
TEST_F(AccountEditor, RepossessionStockTypedOverTheProposedBlanksIsTaken)
{
    // The real input box; the messages around it scripted.
    struct RealInputBox : lm::ScriptedPrompter {
        QString inputBox(const QString& prompt, const QString& title, const QString& def, int maxLength) override
        {
            return lm::QtPrompter().inputBox(prompt, title, def, maxLength);
        }
    };
    struct Case {
        const char* stock;
        int clickAt; // percent of the box's width; < 0: no click
    } const cases[] = {{"R123", 50}, {"R124", 5}, {"R125", 95}, {"R126", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        main->execute("Update [BHPH_Accounts] Set [BLType] = 0, [BLDate] = Null, [BLStk#] = '0' Where [Deal#] = 900");
        RealInputBox real;
        real.answer(lm::vbOK); // "... was added to your inventory ..."
        lm::ScopedPrompter scoped(real);
        std::function<void()> typeWhenShown = [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                QTimer::singleShot(0, typeWhenShown);
                return;
            }
            auto* edit = box->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            if (c.clickAt >= 0) {
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() * c.clickAt / 100, edit->height() / 2));
                QApplication::processEvents();
            }
            QTest::keyClicks(edit, QString::fromLatin1(c.stock));
            QTest::keyClick(edit, Qt::Key_Return);
        };
        QTimer::singleShot(0, typeWhenShown);
        auto* f = open();
        f->SSDBOptSet1(2)->click();
        EXPECT_EQ(stored(900, "BLStk#").toString(), c.stock);
        EXPECT_EQ(vehicles(c.stock), 1);
        lm::Unload(f);
    }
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
        {"none", nullptr, accounts::Repossess, 0},            // NONE is no vehicle on every screen
        {"NONE", nullptr, accounts::Repossess, 0},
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

// The buyer's record is System Data's: a cashier with the in-house right
// edits it from here only with that right in full.
TEST_F(AccountEditor, EditingTheBuyerNeedsTheSystemDataRightInFull)
{
    auto customers = [&] {
        QString all;
        for (const QList<QVariant>& row : main->query("Select * From [Customers] Order By rowid").rows)
            for (const QVariant& v : row)
                all += v.toString() + u'|';
        return all;
    };
    const struct {
        const char* rights; // In House in full; System Data is the tenth digit
        bool opens;
    } cases[] = {
        {"000000000200010", false},
        {"000000000000010", false},
        {"000000000100010", true},
    };
    lmbas::SecurityOn = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        lmbas::Set_AccessRights(QString::fromLatin1(c.rights), QStringLiteral("CASHIER"), QStringLiteral("5"));
        auto* f = open();
        f->show();
        const QString before = customers();
        prompts.clear();
        QString caption;
        if (c.opens) {
            QTimer::singleShot(0, [&] {
                QWidget* editor = QApplication::activeModalWidget();
                ASSERT_NE(editor, nullptr);
                caption = editor->windowTitle();
                editor->close();
            });
        } else {
            prompts.answer(lm::vbOK);
        }
        QTest::mouseClick(f->labBuyer, Qt::LeftButton);
        ASSERT_TRUE(f->mnuBuyer->isVisible());
        f->mnuBuyer->hide();
        f->mnuEditB->trigger();
        if (c.opens) {
            EXPECT_EQ(caption, "Edit Customer Record");
            EXPECT_TRUE(prompts.shown().isEmpty());
        } else {
            EXPECT_FALSE(lm::IsLoaded<records::frmE_Cust>());
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.last().title, "Access Denied");
            EXPECT_EQ(customers(), before);
        }
        unloadScreens();
    }
}

// The cashier types the date received whole, however the box was entered;
// leaving it lists the installments due by then (deal 900: 03/01 unpaid,
// 04/01 to come). A date before the last payment (02/01/2026) gets one
// notice per leave and the last payment date back.
TEST_F(AccountEditor, ADateTypedIntoTheReceivedBoxIsTheDateReceived)
{
    FocusTakingPrompter notices;
    notices.setFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    lm::ScopedPrompter scoped(notices);
    accounts::PostPaymentsPage* p = openPostPayments();
    ASSERT_NE(p, nullptr);
    // The next installment's due date, the last payment being earlier.
    EXPECT_EQ(p->dteRcvd->text(), "03/01/2026");
    auto* edit = p->dteRcvd->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);

    // Clicked at a character of "MM/dd/yyyy", or tabbed into.
    const auto clickAt = [&](int character) {
        return [=] {
            const int x = edit->fontMetrics().horizontalAdvance(edit->text().left(character)) + 3;
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
        };
    };
    QWidget* before = p->dteRcvd;
    do
        before = before->previousInFocusChain();
    while (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible() || !before->isEnabled());
    const struct {
        const char* how;
        std::function<void()> enter;
        const char* typed;
        const char* shown;
        int rows; // installments listed
    } cases[] = {
        {"click on the month", clickAt(1), "03102026", "03/10/2026", 1},
        {"click on the day", clickAt(4), "04012026", "04/01/2026", 2},
        {"click on the year", clickAt(8), "03202026", "03/20/2026", 1},
        {"Tab",
         [&] {
             before->setFocus();
             QCoreApplication::processEvents();
             QTest::keyClick(before, Qt::Key_Tab);
         },
         "04152026", "04/15/2026", 2},
        {"Shift+Tab", [&] { QTest::keyClick(p->txtAmtRcvd, Qt::Key_Backtab); }, "02282026", "02/28/2026", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        p->txtAmtRcvd->setFocus();
        QCoreApplication::processEvents();
        c.enter();
        QCoreApplication::processEvents();
        ASSERT_TRUE(p->dteRcvd->hasFocus());
        QTest::keyClicks(p->dteRcvd, c.typed);
        QTest::keyClick(p->dteRcvd, Qt::Key_Tab);
        EXPECT_EQ(p->dteRcvd->text(), c.shown);
        EXPECT_EQ(p->dbgPost->rowCount(), c.rows);
        EXPECT_TRUE(notices.shown().isEmpty());
    }

    // Too early, left by each way out: one notice, the box back on the last
    // payment date with the focus, ready for a new date.
    const struct {
        const char* how;
        std::function<void()> leave;
    } leaves[] = {
        {"Tab", [&] { QTest::keyClick(p->dteRcvd, Qt::Key_Tab); }},
        {"Enter", [&] { QTest::keyClick(p->dteRcvd, Qt::Key_Return); }},
        {"a click on the amount", [&] { QTest::mouseClick(p->txtAmtRcvd, Qt::LeftButton); }},
    };
    for (const auto& l : leaves) {
        SCOPED_TRACE(l.how);
        notices.clear();
        clickAt(8)();
        QTest::keyClicks(p->dteRcvd, "01152026");
        notices.answer(lm::vbOK);
        l.leave();
        QCoreApplication::processEvents();
        ASSERT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(notices.last().title, "NOTICE");
        EXPECT_EQ(notices.last().text,
                  "All payments must be posted in order and you have already posted one or more payments after "
                  "this selected date! Please choose a date that is equal to or greater than 02/01/2026.");
        EXPECT_EQ(p->dteRcvd->text(), "02/01/2026");
        EXPECT_TRUE(p->dteRcvd->hasFocus());
        EXPECT_EQ(p->dbgPost->rowCount(), 1); // the next unpaid installment
        QTest::keyClicks(p->dteRcvd, "03052026");
        EXPECT_EQ(p->dteRcvd->text(), "03/05/2026");
    }
}

// The cashier clicks into the date received (03/01/2026, the next
// installment's), presses Home and types the date the money came, 03/10,
// then Tab, 100 and Enter, and records it. The payment is recorded on 03/10:
// 37 days since the last payment (02/01) at 0.25 a day is 9.25 of interest,
// the rest, 90.75, principal (not 28 days' 7.00 / 93.00 of the date shown
// before).
TEST_F(AccountEditor, ADateTypedAfterHomeIsTheDateThePaymentIsRecordedOn)
{
    FocusTakingPrompter notices;
    notices.setFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    lm::ScopedPrompter scoped(notices);
    accounts::PostPaymentsPage* p = openPostPayments();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->dteRcvd->text(), "03/01/2026");
    auto* edit = p->dteRcvd->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->fontMetrics().horizontalAdvance("0") + 3, edit->height() / 2));
    QCoreApplication::processEvents();
    ASSERT_TRUE(p->dteRcvd->hasFocus());
    QTest::keyClick(p->dteRcvd, Qt::Key_Home);
    QTest::keyClicks(p->dteRcvd, "03102026");
    QTest::keyClick(p->dteRcvd, Qt::Key_Tab);
    ASSERT_TRUE(p->txtAmtRcvd->hasFocus());
    EXPECT_EQ(p->dteRcvd->text(), "03/10/2026");
    QTest::keyClicks(p->txtAmtRcvd, "100");
    QTest::keyClick(p->txtAmtRcvd, Qt::Key_Return);
    QCoreApplication::processEvents();
    lmtest::ClickOn(p->Command1);
    EXPECT_TRUE(notices.shown().isEmpty());
    EXPECT_EQ(paymentRows().section(' ', 2, 2), "3:2026-03-10:100:90.75:9.25:0:0");
}

// Tab from any part of the date received goes on to the amount and Shift+Tab
// back out of the box, as from any other box: the amount typed next is the
// amount, never the year of the date (03/01/2026 stays).
TEST_F(AccountEditor, TabInTheReceivedBoxGoesOnToTheAmount)
{
    accounts::PostPaymentsPage* p = openPostPayments();
    ASSERT_NE(p, nullptr);
    auto* edit = p->dteRcvd->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    for (int character : {1, 4, 8}) { // on the month, the day, the year
        SCOPED_TRACE(character);
        const int x = edit->fontMetrics().horizontalAdvance(edit->text().left(character)) + 3;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
        QCoreApplication::processEvents();
        QTest::keyClick(p->dteRcvd, Qt::Key_Tab);
        ASSERT_TRUE(p->txtAmtRcvd->hasFocus());
        QTest::keyClicks(p->txtAmtRcvd, "491.93");
        EXPECT_EQ(p->txtAmtRcvd->text(), "491.93");
        EXPECT_EQ(p->dteRcvd->text(), "03/01/2026");

        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
        QCoreApplication::processEvents();
        QTest::keyClick(p->dteRcvd, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(p->dteRcvd->hasFocus());
        EXPECT_EQ(p->dteRcvd->text(), "03/01/2026");
    }
}

// As the page's help teaches it: one click on a row's "..." applies the
// money to that row and a second takes it off; an amount typed in the grid
// is entered with Tab (Enter leaves the cell open). Received 03/01/2026:
// installment 3 owes 300.00, adjustments 30.00, late fees 25.00; 28 days at
// 515.00 x 18 % / 365 = 0.25 a day make 7.00 of interest.
TEST_F(AccountEditor, ARowIsAppliedByItsButtonAndATypedAmountEnteredByTab)
{
    accounts::PostPaymentsPage* p = openPostPayments();
    ASSERT_NE(p, nullptr);
    QTableWidget* grid = p->dbgPost;
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(p->txtAmtRcvd->text(), "355.00");
    const auto row = [grid] {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->item(0, c)->text().trimmed();
        return cells.join('|').toStdString();
    };
    const auto click = [grid](int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, column)).center());
    };
    p->ClearAllRows();
    EXPECT_EQ(row(), "...|3|03/01/2026|300.00|0.00|0.00|0.00|0.00|0.00");
    EXPECT_EQ(p->labUnapplied->text().trimmed(), "355");
    click(accounts::post::Apply);
    EXPECT_EQ(row(), "x|3|03/01/2026|300.00|300|30.00|25.00|293.00|7.00");
    EXPECT_EQ(p->labUnapplied->text().trimmed(), "0");
    click(accounts::post::Apply);
    EXPECT_EQ(row(), "...|3|03/01/2026|300.00|0.00|0.00|0.00|0.00|0.00");
    EXPECT_EQ(p->labUnapplied->text().trimmed(), "355");

    click(accounts::post::PrinInt);
    QTest::keyClick(grid, '1'); // opens the cell
    QWidget* cell = QApplication::focusWidget();
    ASSERT_NE(cell, grid);
    QTest::keyClicks(cell, "00");
    QTest::keyClick(cell, Qt::Key_Return);
    EXPECT_EQ(grid->item(0, accounts::post::PrinInt)->text().trimmed(), "0.00");
    EXPECT_EQ(p->labUnapplied->text().trimmed(), "355");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid->item(0, accounts::post::PrinInt)->text().trimmed(), "100");
    EXPECT_EQ(grid->item(0, accounts::post::Principal)->text().trimmed(), "93.00");
    EXPECT_EQ(grid->item(0, accounts::post::Interest)->text().trimmed(), "7.00");
    EXPECT_EQ(p->labUnapplied->text().trimmed(), "255");
}

// An amount pasted or typed into the posting grid that no amount applied is
// (below zero, twenty nines, 1e308), entered by Tab: told once, and the
// cell, the row and the unapplied rest stay as they were.
TEST_F(AccountEditor, APostingCellTakesOnlyAnAmount)
{
    accounts::PostPaymentsPage* p = openPostPayments();
    ASSERT_NE(p, nullptr);
    QTableWidget* grid = p->dbgPost;
    ASSERT_EQ(grid->rowCount(), 1);
    p->ClearAllRows();
    const auto row = [grid] {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->item(0, c)->text().trimmed();
        return cells.join('|').toStdString();
    };
    const std::string cleared = row();
    EXPECT_EQ(cleared, "...|3|03/01/2026|300.00|0.00|0.00|0.00|0.00|0.00");
    const struct {
        const char* how;
        int column;
        std::function<void(QWidget*)> enter;
        const char* words;
    } cases[] = {
        {"a minus amount pasted into Prin & Int", accounts::post::PrinInt,
         [](QWidget* cell) { lmtest::PasteInto(cell, "-100"); }, "Prin & Int must be a figure from 0 to 99,999,999.99."},
        {"twenty nines typed into Adjusts", accounts::post::Adjusts,
         [](QWidget* cell) { QTest::keyClicks(cell, QString(20, QLatin1Char('9'))); },
         "Adjusts must be a figure from 0 to 99,999,999.99."},
        {"1e308 pasted into Lates", accounts::post::Lates, [](QWidget* cell) { lmtest::PasteInto(cell, "1e308"); },
         "Lates must be a figure from 0 to 99,999,999.99."},
        {"two figures a line apart pasted into Prin & Int", accounts::post::PrinInt,
         [](QWidget* cell) { lmtest::PasteInto(cell, "5\n7"); }, "Prin & Int must be a figure from 0 to 99,999,999.99."},
        {"inf pasted into Adjusts", accounts::post::Adjusts, [](QWidget* cell) { lmtest::PasteInto(cell, "inf"); },
         "Adjusts must be a figure from 0 to 99,999,999.99."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        prompts.answer(lm::vbOK);
        const qsizetype told = prompts.shown().size();
        grid->setFocus();
        grid->setCurrentCell(0, c.column);
        grid->editItem(grid->item(0, c.column));
        QWidget* cell = QApplication::focusWidget();
        ASSERT_NE(cell, grid);
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        c.enter(cell);
        QTest::keyClick(cell, Qt::Key_Tab);
        lmtest::SettleCells();
        ASSERT_EQ(prompts.shown().size(), told + 1);
        EXPECT_EQ(prompts.last().text, c.words);
        EXPECT_EQ(prompts.pending(), 0);
        EXPECT_EQ(row(), cleared);
        EXPECT_EQ(p->labUnapplied->text().trimmed().toDouble(), 355);
    }

    // A thousands separator as the program writes it is part of the figure:
    // 1,250.00 applied is 7.00 of interest (as above) and 1,243.00 of principal.
    grid->setFocus();
    grid->setCurrentCell(0, accounts::post::PrinInt);
    grid->editItem(grid->item(0, accounts::post::PrinInt));
    QWidget* cell = QApplication::focusWidget();
    ASSERT_NE(cell, grid);
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    lmtest::PasteInto(cell, "1,250.00");
    QTest::keyClick(cell, Qt::Key_Tab);
    lmtest::SettleCells();
    EXPECT_EQ(grid->item(0, accounts::post::PrinInt)->text().trimmed(), "1250.00");
    EXPECT_EQ(grid->item(0, accounts::post::Principal)->text().trimmed(), "1243.00");
    EXPECT_EQ(grid->item(0, accounts::post::Interest)->text().trimmed(), "7.00");
}

// Enter in Amt Received goes on to the grid, and the amount is spread as it
// is when the box is left by Tab: the same rows and the same unapplied rest.
TEST_F(AccountEditor, EnterInTheAmountReceivedMovesToTheGridAndAppliesTheAmountAsTabDoes)
{
    accounts::PostPaymentsPage* p = openPostPayments();
    ASSERT_NE(p, nullptr);
    QTableWidget* grid = p->dbgPost;
    const auto shown = [p, grid] {
        QStringList cells{p->txtAmtRcvd->text(), p->labUnapplied->text().trimmed()};
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << grid->item(r, c)->text().trimmed();
        return cells.join('|').toStdString();
    };
    const auto typeAndLeave = [p](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        p->txtAmtRcvd->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClicks(p->txtAmtRcvd, "120");
        QTest::keyClick(p->txtAmtRcvd, key, modifiers);
        QCoreApplication::processEvents();
    };
    typeAndLeave(Qt::Key_Tab, Qt::NoModifier);
    const std::string byTab = shown();
    EXPECT_NE(byTab.find("120.00|"), std::string::npos) << byTab;

    const struct {
        const char* how;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        p->txtAmtRcvd->setText("355");
        p->txtAmtRcvd_LostFocus();
        ASSERT_NE(shown(), byTab);
        typeAndLeave(c.key, c.modifiers);
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_EQ(shown(), byTab);
    }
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

// A payment recorded in the editor shows at once on every page: the figures
// worked by hand, the stored row and a fresh opening all agree.
TEST_F(AccountEditor, ARecordedPaymentRefreshesEveryPage)
{
    auto* f = open();
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
    EXPECT_EQ(f->labPastDue->text(), "280.00"); // #3 not yet paid
    enterPayment(f, QDate(2026, 3, 15), "355");
    f->tabPost->Command1->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(paymentRows().section(' ', 2, 2), "3:2026-03-15:355:289.5:10.5:25:30");

    // By hand: 42 days of interest at 0.25 (10.50), the rest of 300.00 to
    // principal (289.50): 225.50 of principal owed, 74.50 of the scheduled
    // interest, no fees; the next installment, #4 on 4/1, takes the
    // principal and 17 days at 0.11.
    const QMap<QString, QString> shown = shownFigures(f);
    const std::pair<const char*, const char*> expected[] = {
        {"general.labBalance", "300.00"},   {"general.labPO", "225.50"},        {"general.labTotPO", "225.50"},
        {"general.labUnpaidLate", "0.00"},  {"general.labUnpaidAdjust", "0.00"}, {"general.labCPrin", "774.50"},
        {"general.labCInt", "125.50"},      {"general.labCLate", "25.00"},      {"general.labCAdjust", "50.00"},
        {"general.labCTot", "975.00"},      {"general.labUPrin", "225.50"},     {"general.labUInt", "74.50"},
        {"general.labUTot", "300.00"},      {"general.labPastDue", "0.00"},     {"general.labLastPmt", "03/15/2026"},
        {"general.labPmtMade", "3"},        {"general.labPmtLeft", "1"},        {"general.labMissed", "0"},
        {"general.status", "0"},            {"adjusts.labTotAdj", "75.00"},     {"post.labAdjusts", "0.00"},
        {"post.labLateFees", "0.00"},       {"post.labLastPmt", "03/15/2026"},  {"post.dteRcvd", "04/01/2026"},
        {"post.labTotDue", "227.37"},       {"post.labPastDue", "0.00"},        {"history.labBalance", "300.00"},
        {"history.labPO", "225.50"},        {"history.labTotPO", "225.50"},     {"history.labUnpaidLate", "0.00"},
        {"history.labCPrin", "774.50"},     {"history.labUTot", "300.00"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(shown.value(name).trimmed(), value) << name;
    EXPECT_EQ(shown.value("post.row0").section('|', 1, 3), "4|04/01/2026|227.37");
    EXPECT_EQ(shown.value("history.row2").section('|', 4, 5), "03/15/2026|355.00");

    // The stored row says the same.
    EXPECT_EQ(stored(900, "Balance").toDouble(), 300.0);
    EXPECT_EQ(stored(900, "CurrentPO").toDouble(), 225.5);
    EXPECT_EQ(stored(900, "PmtsMade").toInt(), 3);
    EXPECT_EQ(stored(900, "LastPmtDate").toString().left(10), "2026-03-15");

    // Opened afresh, every page shows what it showed after the payment.
    lm::Unload(f);
    f = open();
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
    EXPECT_EQ(shownFigures(f), shown);
}

TEST_F(AccountEditor, AfterAPaymentScreenshot)
{
    auto* f = open();
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
    enterPayment(f, QDate(2026, 3, 15), "355");
    f->tabPost->Command1->click();
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::General);
    f->resize(980, 700);
    lm::test::SaveScreenshot(f, "bhph-edit-after-payment");
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::History);
    lm::test::SaveScreenshot(f, "bhph-edit-history-after-payment");
}

// A late charge deleted after it was paid leaves the late fees owed below
// zero; a payment with nothing for late fees still posts.
TEST_F(AccountEditor, ADeletedPaidLateChargeDoesNotLockTheAccount)
{
    pay(900, 3, "2026-03-01", 250, 50, 25, 0); // #3 paid with the 25.00 late charge
    auto* f = open();
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::Adjustments);
    f->tabAdjusts->dbgAdjusts->setCurrentCell(1, accounts::AAmount);
    prompts.answer(lm::vbYes);
    f->tabAdjusts->SSCommand2->click();
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
    EXPECT_EQ(f->tabPost->labLateFees->text().trimmed(), "-25.00");
    EXPECT_EQ(f->labUnpaidLate->text().trimmed(), "-25.00");

    // #4 alone: 265.00 + 30.00 of adjustments - 25.00; 14 days at 0.13.
    enterPayment(f, QDate(2026, 3, 15), "270.00");
    EXPECT_EQ(f->tabPost->labUnapplied->text(), "0");
    f->tabPost->Command1->click(); // no message: the scripted prompter fails any
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(paymentRows().section(' ', 3, 3), "4:2026-03-15:270:263.18:1.82:0:5");
    // 1.82 of principal, 33.18 of interest, 25.00 of adjustments, -25.00 of late fees.
    EXPECT_EQ(f->labBalance->text().trimmed(), "35.00");
}

// Two workstations post to one account: the second finds the rows changed
// inside its write, writes nothing, says so and shows the new amounts due.
TEST_F(AccountEditor, TwoWorkstationsPostingToOneAccount)
{
    const QString notice = "This account was changed on another workstation. Its amounts due have been refreshed; "
                           "please apply the payment again.";
    auto* f = open(); // workstation D
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
    enterPayment(f, QDate(2026, 3, 15), "355");

    // Workstation C, on its own connection, is writing 100.00 on #3 (42 days
    // of interest and the rest to principal) when D records; D waits for
    // C's write lock and reads the rows once it has the lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(folder.mainDb()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "Update [BHPH_Payments] Set [Received] = '2026-03-15', [Total Amount] = 100, "
                           "[Principal] = 89.5, [Interest] = 10.5 Where [Deal#] = 900 And [Pmt#] = 3",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    struct Other {
        sqlite3* db;
        int waits = 0;
    } state{other};
    sqlite3_busy_handler(
        main->handle(),
        [](void* p, int) {
            auto* o = static_cast<Other*>(p);
            if (o->waits++ == 0)
                sqlite3_exec(o->db, "COMMIT", nullptr, nullptr, nullptr);
            return o->waits < 100 ? 1 : 0;
        },
        &state);
    prompts.answer(lm::vbOK);
    f->tabPost->Command1->click();
    main->setBusyTimeout(5000);
    sqlite3_close(other);
    EXPECT_GE(state.waits, 1);
    EXPECT_EQ(prompts.last().text, notice);
    EXPECT_EQ(prompts.last().title, "NOTICE");
    EXPECT_EQ(prompts.last().style, lm::vbInformation);
    // C's row alone; the editor shows #3 with 200.00 left and C's payment.
    EXPECT_EQ(paymentRows().section(' ', 2, 2), "3:2026-03-15:100:89.5:10.5:0:0");
    EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Payments] Where [Deal#] = 900").toInt(), 4);
    EXPECT_EQ(f->labLastPmt->text(), "03/15/2026");
    EXPECT_EQ(f->tabPost->dbgPost->item(0, 1)->text(), "3");
    EXPECT_EQ(f->tabPost->dbgPost->item(0, 3)->text(), "200.00");

    // Applied again on the same day: no interest is charged a second time.
    enterPayment(f, QDate(2026, 3, 15), "150.00");
    f->tabPost->Command1->click();
    EXPECT_EQ(paymentRows().section(' ', 4, 4), "3:2026-03-15:150:150:0:0:0");
    EXPECT_EQ(f->labUPrin->text().trimmed(), "275.50"); // 515 - 89.50 - 150

    // Two editor windows on one account: the one that posts second is refused the same way.
    auto second = std::make_unique<frmBHPH_Edit>();
    second->Set_CurrentDeal("900");
    second->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
    enterPayment(second.get(), QDate(2026, 3, 20), "50.00");
    enterPayment(f, QDate(2026, 3, 20), "50.00");
    f->tabPost->Command1->click();
    const QString afterFirst = accountTables();
    prompts.answer(lm::vbOK);
    second->tabPost->Command1->click();
    EXPECT_EQ(prompts.last().text, notice);
    EXPECT_EQ(accountTables(), afterFirst);
    EXPECT_EQ(second->labLastPmt->text(), "03/20/2026");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// Two workstations on one account: one leaves Account Details open while the
// other closes the account, pays it off or writes a note. Done on the first,
// which changed nothing, keeps the other's work.
TEST_F(AccountEditor, DoneKeepsWhatAnotherWorkstationChanged)
{
    const QString note = "12/15 CALLED - PROMISED PAYMENT FRIDAY";
    struct Case {
        const char* what;
        std::function<void()> elsewhere;
        const char* stored; // BLType/BLStk#/Account Status/Memo
    };
    const Case cases[] = {
        {"repossessed",
         [this] {
             frmBHPH_Edit other; // the other workstation's editor
             other.Set_CurrentDeal("900");
             prompts.input("R1006").answer(lm::vbOK);
             other.SSDBOptSet1(2)->click();
             ASSERT_EQ(prompts.last().title, "Vehicle Added");
             other.queryUnload(lm::UnloadMode::Code);
         },
         "2/R1006/2/"},
        {"noted",
         [&] { main->execute("Update [BHPH_Accounts] Set [Memo] = ? Where [Deal#] = 900", {note}); },
         "0/0/0/12/15 CALLED - PROMISED PAYMENT FRIDAY"},
        {"paid in full",
         [this] {
             payOff();
             frmBHPH_Edit other;
             other.Set_CurrentDeal("900");
             other.queryUnload(lm::UnloadMode::Code);
             ASSERT_EQ(stored(900, "Account Status").toInt(), accounts::PaidInFull);
         },
         "0/0/1/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* f = open();
        c.elsewhere();
        const int shown = prompts.shown().size();
        f->cmdDone->click();
        EXPECT_FALSE(lm::IsLoaded<frmBHPH_Edit>());
        EXPECT_EQ(prompts.shown().size(), shown);
        EXPECT_EQ(main->scalar("Select Coalesce([BLType], 0) || '/' || Coalesce([BLStk#], '0') || '/' || "
                               "Coalesce([Account Status], 0) || '/' || Coalesce([Memo], '') "
                               "From [BHPH_Accounts] Where [Deal#] = 900")
                      .toString(),
                  c.stored);
        if (QString(c.what) == "repossessed") {
            EXPECT_EQ(stored(900, "BLDate").toString().left(10), "2026-03-15");
            EXPECT_EQ(vehicles("R1006"), 1);
        }
        // Put back for the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main->execute("Delete From [Inventory] Where [StkNum] = 'R1006'");
        main->execute("Update [BHPH_Accounts] Set [BLType] = 0, [BLDate] = Null, [BLStk#] = '0', "
                      "[Account Status] = 0, [Memo] = Null Where [Deal#] = 900");
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// A change made here to what another workstation changed since is refused
// with the notice; the editor then shows the account as stored, and Done
// closes it.
TEST_F(AccountEditor, AChangeOverAnotherWorkstationsIsRefusedWithTheNotice)
{
    const QString notice = "This account was changed on another workstation. Your change was not saved; the screen "
                           "now shows the account as it is stored. Make your change again if it is still needed.";
    // Both changed the notes.
    auto* f = open();
    f->show();
    QTest::keyClicks(f->txtMemo, "LEFT MESSAGE");
    main->execute("Update [BHPH_Accounts] Set [Memo] = 'PROMISED FRIDAY' Where [Deal#] = 900");
    prompts.answer(lm::vbOK);
    f->cmdDone->click();
    EXPECT_EQ(prompts.last().text, notice);
    EXPECT_EQ(prompts.last().title, "NOTICE");
    ASSERT_TRUE(lm::IsLoaded<frmBHPH_Edit>());
    EXPECT_EQ(stored(900, "Memo").toString(), "PROMISED FRIDAY");
    EXPECT_EQ(f->txtMemo->toPlainText(), "PROMISED FRIDAY");
    const int shown = prompts.shown().size();
    f->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmBHPH_Edit>());
    EXPECT_EQ(prompts.shown().size(), shown);
    EXPECT_EQ(stored(900, "Memo").toString(), "PROMISED FRIDAY");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The other wrote the account off; this one then chooses Repossess: no
    // vehicle is taken back and the write-off stays.
    f = open();
    main->execute("Update [BHPH_Accounts] Set [BLType] = 1, [BLDate] = '2026-03-10', [Account Status] = 3 "
                  "Where [Deal#] = 900");
    const int stock = main->scalar("Select Count(*) From [Inventory]").toInt();
    prompts.answer(lm::vbOK);
    f->SSDBOptSet1(2)->click();
    EXPECT_EQ(prompts.last().text, notice);
    EXPECT_EQ(prompts.pending(), 0); // no stock number was asked for
    EXPECT_TRUE(f->SSDBOptSet1(1)->isChecked());
    EXPECT_EQ(f->SSDateCombo1->text(), "03/10/2026");
    EXPECT_EQ(checkedStatus(f), accounts::WrittenOff);
    EXPECT_EQ(main->scalar("Select Count(*) From [Inventory]").toInt(), stock);
    f->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmBHPH_Edit>());
    EXPECT_EQ(stored(900, "BLType").toInt(), accounts::WriteOff);
    EXPECT_EQ(stored(900, "BLDate").toString().left(10), "2026-03-10");
    EXPECT_EQ(stored(900, "Account Status").toInt(), accounts::WrittenOff);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// An "As Of" date that is no date: Done, Esc and the close box each name the
// box once and keep the editor with what was typed; a date it can take is
// stored when the editor closes.
TEST_F(AccountEditor, AnImpossibleAsOfDateKeepsTheEditorOpen)
{
    auto* f = open();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->SSDBOptSet1(1)->click();
    ASSERT_EQ(stored(900, "BLDate").toString().left(10), "2026-03-15");
    f->SSDateCombo1->clear();
    QTest::keyClicks(f->SSDateCombo1, "02302026");
    const QString typed = f->SSDateCombo1->text();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Done", [f] { f->cmdDone->click(); }},
        {"Esc", [f] { QTest::keyClick(f, Qt::Key_Escape); }},
        {"close box", [f] { f->close(); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        const int shown = prompts.shown().size();
        prompts.answer(lm::vbOK);
        close();
        QCoreApplication::processEvents();
        ASSERT_TRUE(lm::IsLoaded<frmBHPH_Edit>());
        EXPECT_TRUE(f->isVisible());
        ASSERT_EQ(prompts.shown().size(), shown + 1);
        EXPECT_EQ(prompts.last().text, "As Of must be a date from 01/01/1800 to 12/31/9999.");
        EXPECT_EQ(f->SSDateCombo1->text(), typed);
        EXPECT_EQ(stored(900, "BLDate").toString().left(10), "2026-03-15");
    }
    f->SSDateCombo1->clear();
    QTest::keyClicks(f->SSDateCombo1, "03102026");
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_FALSE(lm::IsLoaded<frmBHPH_Edit>());
    EXPECT_EQ(stored(900, "BLDate").toString().left(10), "2026-03-10");
    EXPECT_EQ(stored(900, "BLType").toInt(), accounts::WriteOff);
}

// Two workstations on one account, the first on Payment History. What it
// learns of the other's payment, from Record Payment's notice or from a
// delete, shows in its history grid; a delete of an entry the other has paid
// since it was read deletes nothing and tells so, and the range actions ask
// about the grid as it is stored.
TEST_F(AccountEditor, PaymentHistoryDeletesNoPaymentItsGridDidNotShow)
{
    const QString notice = "This account was changed on another workstation. Your change was not saved; the screen "
                           "now shows the account as it is stored. Make your change again if it is still needed.";
    const auto rowOf = [](frmBHPH_Edit* f, int pmtNo) {
        QTableWidget* grid = f->tabHistory->dbgPmts;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == QString::number(pmtNo))
                return r;
        return -1;
    };
    const auto received = [&](frmBHPH_Edit* f, int pmtNo) {
        const int r = rowOf(f, pmtNo);
        return r < 0 ? QString("none") : f->tabHistory->dbgPmts->item(r, accounts::HReceived)->text();
    };
    const auto postElsewhere = [&](const char* amount) {
        frmBHPH_Edit other;
        other.Set_CurrentDeal("900");
        other.SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
        enterPayment(&other, QDate(2026, 3, 15), amount);
        other.tabPost->Command1->click();
    };
    auto* f = open();
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
    enterPayment(f, QDate(2026, 3, 15), "100.00");
    ASSERT_EQ(received(f, 3), "");

    // Record Payment refused: the history grid shows the other's payment too.
    postElsewhere("355");
    ASSERT_EQ(paymentRows().section(' ', 2, 2), "3:2026-03-15:355:289.5:10.5:25:30");
    prompts.answer(lm::vbOK);
    f->tabPost->Command1->click();
    EXPECT_EQ(prompts.last().title, "NOTICE");
    EXPECT_EQ(received(f, 3), "03/15/2026");

    // The other pays #4 while this grid shows it unpaid: deleting it clears nothing.
    f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::History);
    f->tabHistory->dbgPmts->setCurrentCell(rowOf(f, 4), 0);
    ASSERT_EQ(received(f, 4), "");
    postElsewhere("100");
    const QString paid = paymentRows();
    ASSERT_EQ(paid.section(' ', 3, 3).section(':', 1, 1), "2026-03-15");
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    f->tabHistory->SSCommand3->click();
    EXPECT_EQ(prompts.last().text, notice);
    EXPECT_EQ(paymentRows(), paid);
    EXPECT_EQ(received(f, 4), "03/15/2026");
    EXPECT_EQ(f->tabHistory->rows().at(std::size_t(f->tabHistory->dbgPmts->currentRow())).p.pmtNo, 4);
    // Shown paid now, it is deleted as asked.
    prompts.answer(lm::vbYes);
    f->tabHistory->SSCommand3->click();
    EXPECT_EQ(prompts.last().text, "Delete this payment entry?  Are you sure?");
    EXPECT_EQ(paymentRows().section(' ', 3, 3), "4:-:0:0:0:0:0");
    EXPECT_EQ(received(f, 4), "");

    // A range action asks about the grid read again, the other's payment in it.
    postElsewhere("100");
    f->tabHistory->dbgPmts->setCurrentCell(rowOf(f, 3), 0);
    prompts.answer(lm::vbNo);
    f->tabHistory->mnuTDelete->trigger();
    EXPECT_EQ(prompts.last().text, "Delete payment entries ( 3 Through  4)?  Are you sure?");
    EXPECT_EQ(received(f, 4), "03/15/2026");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// Write-Off killed at each of its syncs and read from another path: the
// account is either as it was or written off with the status that goes with
// it, never closed and still listed "Active".
TEST_F(AccountEditor, AWriteOffKilledAtAnySyncKeepsClosureAndStatusTogether)
{
    const auto closure = [](const QString& folder) {
        const lm::DatabasePtr m = lm::Database::open(QDir(folder).filePath(QStringLiteral("lotmark.mdb")));
        return m->scalar("Select Coalesce([BLType], 0) || '/' || Coalesce([Account Status], 0) From [BHPH_Accounts] "
                         "Where [Deal#] = 900")
            .toString();
    };
    // The schedule and the account's figures are written at the first
    // opening: done here, so each run's Write-Off is its only write.
    open();
    lm::Unload<frmBHPH_Edit>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    info();
    QTemporaryDir scratch;
    const auto runs = lmtest::KillAtEverySync(folder.path(), scratch.path(), [this](const QString& copy) {
        lm::UnloadAll();
        lm::Unload<frmInfo>();
        lmbas::DataPath = copy;
        lmbas::MainDBPath = QDir(copy).filePath(QStringLiteral("lotmark.mdb"));
        lmbas::SysDBPath = QDir(copy).filePath(QStringLiteral("lotmark1.mdb"));
        open()->SSDBOptSet1(accounts::WriteOff)->click();
        if (!errors.isEmpty())
            throw std::runtime_error("not written off");
    }, closure);
    EXPECT_TRUE(lmtest::WholeBeforeOrAfter(runs, closure(folder.path())));
    EXPECT_EQ(runs.back().state, "1/3");
}

// The account deleted on another workstation while Account Details shows
// it: what was changed here is told lost, nothing is written, no row is
// made again, and the editor closes.
TEST_F(AccountEditor, AnAccountDeletedElsewhereIsToldAndNotWrittenAgain)
{
    const QString notice = "This account was deleted on another workstation. Your changes to it could not be saved.";
    const auto deleteElsewhere = [this] {
        for (const char* table : {"BHPH_Payments", "BHPH_Adjusts", "BHPH_Accounts"})
            main->execute(QStringLiteral("Delete From [%1] Where [Deal#] = 900").arg(QLatin1String(table)));
    };
    const auto rows = [this] {
        return main->scalar("Select (Select Count(*) From [BHPH_Accounts]) || '/' || (Select Count(*) From [BHPH_Payments]) "
                            "|| '/' || (Select Count(*) From [BHPH_Adjusts])")
            .toString();
    };
    const int stock = main->scalar("Select Count(*) From [Inventory]").toInt();
    struct Way {
        const char* what;
        std::function<void(frmBHPH_Edit*)> before; // on the account still stored
        std::function<void(frmBHPH_Edit*)> act;
    };
    const auto nothing = [](frmBHPH_Edit*) {};
    const Way ways[] = {
        {"notes, then Done", nothing,
         [](frmBHPH_Edit* f) {
             QTest::keyClicks(f->txtMemo, "CALLED");
             f->cmdDone->click();
         }},
        {"Repossess", nothing, [](frmBHPH_Edit* f) { f->SSDBOptSet1(accounts::Repossess)->click(); }},
        {"Write-Off", nothing, [](frmBHPH_Edit* f) { f->SSDBOptSet1(accounts::WriteOff)->click(); }},
        {"adjustment added", nothing, [](frmBHPH_Edit* f) { f->tabAdjusts->SSCommand1->click(); }},
        {"history entry deleted", nothing,
         [](frmBHPH_Edit* f) {
             f->tabHistory->dbgPmts->setCurrentCell(0, 0);
             f->tabHistory->SSCommand3->click();
         }},
        {"payment recorded",
         [](frmBHPH_Edit* f) {
             f->SSIndexTab1->setCurrentIndex(frmBHPH_Edit::PostPayments);
             enterPayment(f, QDate(2026, 3, 15), "100.00");
         },
         [](frmBHPH_Edit* f) { f->tabPost->Command1->click(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        auto* f = open();
        f->show();
        way.before(f);
        deleteElsewhere();
        const int shown = prompts.shown().size();
        prompts.answer(lm::vbOK);
        way.act(f);
        ASSERT_EQ(prompts.shown().size(), shown + 1);
        EXPECT_EQ(prompts.last().text, notice);
        EXPECT_EQ(rows(), "0/0/0");
        EXPECT_EQ(main->scalar("Select Count(*) From [Inventory]").toInt(), stock);
        // Left without a word more, whatever was tried.
        if (lm::IsLoaded<frmBHPH_Edit>())
            f->cmdDone->click();
        EXPECT_FALSE(lm::IsLoaded<frmBHPH_Edit>());
        EXPECT_EQ(prompts.shown().size(), shown + 1);
        EXPECT_EQ(rows(), "0/0/0");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Put back for the next way.
        main->execute("Insert Into [BHPH_Accounts] ([Deal#], [Buyer 1 ID]) Values (900, 1)");
        addSchedule(900);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// Amt Received as the cashier meets it: a minus figure or 1e308 pasted,
// or twenty nines typed, then Enter. No amount received is below nothing or
// beyond what an amount may be: told once, the box shows the 355.00 it was
// entered on and the installment is spread from that; Record Payment records
// 355.00 on 03/01/2026: 28 days at 515.00 x 18 % / 365 = 0.25 a day make 7.00
// of interest, the other 293.00 of the 300.00 principal, 25.00 late fees and
// 30.00 adjustments.
class AmountReceived : public AccountEditor, public testing::WithParamInterface<lmtest::CellMoveCase> {};

TEST_P(AmountReceived, IsRefusedOnceAndTheAmountItShowedIsRecorded)
{
    accounts::PostPaymentsPage* p = openPostPayments();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->txtAmtRcvd->text(), "355.00");
    prompts.answer(lm::vbOK);
    p->txtAmtRcvd->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    switch (GetParam().move) {
    case lmtest::CellMove::PasteMinus: lmtest::PasteInto(p->txtAmtRcvd, "-5"); break;
    case lmtest::CellMove::PasteHuge: lmtest::PasteInto(p->txtAmtRcvd, "1e308"); break;
    default:
        p->txtAmtRcvd->selectAll();
        QTest::keyClicks(p->txtAmtRcvd, QString(20, QLatin1Char('9')));
        break;
    }
    QTest::keyClick(p->txtAmtRcvd, Qt::Key_Return);
    lmtest::SettleCells();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text, "Amt Received must be a figure from 0 to 99,999,999.99.");
    EXPECT_EQ(p->txtAmtRcvd->text(), "355.00");
    EXPECT_EQ(p->labUnapplied->text().trimmed().toDouble(), 0);
    lmtest::ClickOn(p->Command1);
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(paymentRows().section(' ', 2, 2), "3:2026-03-01:355:293:7:25:30");
}

INSTANTIATE_TEST_SUITE_P(AmtReceived, AmountReceived,
                         testing::Values(lmtest::CellMoveCase{"a minus pasted", lmtest::CellMove::PasteMinus},
                                         lmtest::CellMoveCase{"1e308 pasted", lmtest::CellMove::PasteHuge},
                                         lmtest::CellMoveCase{"twenty nines typed", lmtest::CellMove::TwentyNines}),
                         [](const testing::TestParamInfo<lmtest::CellMoveCase>& info) {
                             switch (info.param.move) {
                             case lmtest::CellMove::PasteMinus: return std::string("MinusPasted");
                             case lmtest::CellMove::PasteHuge: return std::string("HugePasted");
                             default: return std::string("TwentyNinesTyped");
                             }
                         });

} // namespace

// The editor opens in its notes: Tab and Shift+Tab go on to the other
// controls, and a close after them stores the notes as they were.
TEST_F(AccountEditor, TabLeavesTheNotesAndStoresNoTabInThem)
{
    main->execute("Update [BHPH_Accounts] Set [Memo] = 'CALLED 3/10' Where [Deal#] = 900");
    auto* f = open();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->txtMemo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->txtMemo, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), f->txtMemo);
    f->txtMemo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->txtMemo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), f->txtMemo);
    lm::Unload(f);
    EXPECT_EQ(stored(900, "Memo").toString(), "CALLED 3/10");
}
