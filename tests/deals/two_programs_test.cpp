// The deal editor open on two programs on one data folder, each its own
// process: the other program (this test executable started again, see
// otherprogram.h) changes what the test's program shows, through its own
// deal editor; the test's program then leaves what it typed over it in each
// way the keys and the mouse allow. One refusal is one notice; the rows are
// read back from the files.
#include "screens_env.h"
#include "lahscreen.h"
#include "gonerow.h"
#include "secondprogram.h"
#include "typing.h"

#include "core/info.h"
#include "deals/dealedit.h"
#include "deals/delv.h"
#include "deals/wholesale.h"
#include "deals/dealrecord.h"
#include "deals/lahrates.h"
#include "platform/db/datacontrol.h"
#include "platform/db/recordset.h"
#include "records/sysdata.h"
#include "records/sysdata_lists.h"
#include "platform/db/datagrid.h"
#include "platform/forms.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace {

using lmtest::ClickOn;

void ClickAt(QWidget* w, const QPoint& at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

frmDeals* OpenDeal(const QString& deal, int page)
{
    frmDeals* f = lm::Form<frmDeals>();
    f->Set_CurrentDeal(deal);
    f->show();
    QApplication::setActiveWindow(f);
    f->tabDeal->setCurrentIndex(page);
    QCoreApplication::processEvents();
    return f;
}

// The P-Note entry showing `amount` in the Pick-Ups grid; -1 for none.
int PNoteRow(frmDeals* f, const QString& amount)
{
    for (int r = 0; r < f->dbgPmts->model()->rowCount(); ++r)
        if (f->dbgPmts->model()->index(r, 1).data().toString() == amount)
            return r;
    return -1;
}

// The Amt Due cell of P-Note entry `row` opened and typed over, as a user's
// click into it leaves it; the box stays open for the way it is left.
QLineEdit* TypeIntoAmtDue(frmDeals* f, int row, const char* figure)
{
    QApplication::setActiveWindow(f);
    lm::DataGrid* grid = f->dbgPmts;
    const QModelIndex at = grid->model()->index(row, 1);
    grid->setFocus();
    grid->setCurrentIndex(at);
    grid->edit(at);
    QApplication::processEvents();
    auto* box = qobject_cast<QLineEdit*>(grid->indexWidget(at));
    if (box) {
        box->selectAll();
        QTest::keyClicks(box, figure);
    }
    return box;
}

// The other program's deal editor: deal args[1] opened (turn 1); then its
// step (turn 2), and OK.
int OtherDealEditor(lmtest::Turns& turns, int page, const std::function<void(frmDeals*, lmtest::SecondProgram&)>& step)
{
    lmtest::SecondProgram other(turns);
    lmbas::OptRateBasis = 365;
    if (!turns.next())
        return 1;
    frmDeals* f = OpenDeal(turns.args.value(1), page);
    other.done();
    if (!turns.next())
        return 1;
    step(f, other);
    lmtest::SecondProgram::settle();
    ClickOn(f->cmddone(0));
    turns.report(QStringLiteral("open"), lm::IsLoaded<frmDeals>());
    other.done();
    return turns.next() ? 1 : 0;
}

// Miles Out of the deal's first vehicle typed over with args[2], then Tab.
int OtherTypesMilesOut(lmtest::Turns& turns)
{
    return OtherDealEditor(turns, deals::PageVehicles, [&](frmDeals* f, lmtest::SecondProgram&) {
        QTest::mouseClick(f->txtMiles(0), Qt::LeftButton);
        f->txtMiles(0)->selectAll();
        QTest::keyClicks(f->txtMiles(0), turns.args.value(2));
        QTest::keyClick(f->txtMiles(0), Qt::Key_Tab);
    });
}
const bool milesRegistered = lmtest::RegisterOtherProgram("other-miles", &OtherTypesMilesOut);

// The P-Note entry showing args[2] deleted with Delete, Yes.
int OtherDeletesAPNote(lmtest::Turns& turns)
{
    return OtherDealEditor(turns, deals::PagePickUps, [&](frmDeals* f, lmtest::SecondProgram& other) {
        const int row = PNoteRow(f, turns.args.value(2));
        if (row < 0)
            return turns.fail(QStringLiteral("no P-Note entry shows ") + turns.args.value(2));
        f->dbgPmts->setCurrentIndex(f->dbgPmts->model()->index(row, 1));
        other.notices.answer(lm::vbYes); // Delete this payment entry?
        ClickOn(f->cmdDelPmt);
    });
}
const bool pnoteRegistered = lmtest::RegisterOtherProgram("other-pnote", &OtherDeletesAPNote);

// Comments typed over with args[2].
int OtherTypesAComment(lmtest::Turns& turns)
{
    return OtherDealEditor(turns, deals::PageMisc, [&](frmDeals* f, lmtest::SecondProgram&) {
        QTest::mouseClick(f->txtComment, Qt::LeftButton);
        f->txtComment->selectAll();
        QTest::keyClicks(f->txtComment, turns.args.value(2));
    });
}
const bool commentRegistered = lmtest::RegisterOtherProgram("other-comment", &OtherTypesAComment);

// The other program's P-Notes: the entry of deal args[1] showing args[2]
// deleted (Delete, Yes), OK; then deal args[3]'s Pick-Ups page, Add, its Amt
// Due typed args[4] and Enter, OK (turn 2).
int OtherMovesAPNote(lmtest::Turns& turns)
{
    lmtest::SecondProgram other(turns);
    lmbas::OptRateBasis = 365;
    if (!turns.next())
        return 1;
    frmDeals* f = OpenDeal(turns.args.value(1), deals::PagePickUps);
    other.done();
    if (!turns.next())
        return 1;
    const int row = PNoteRow(f, turns.args.value(2));
    if (row < 0)
        turns.fail(QStringLiteral("no P-Note entry shows ") + turns.args.value(2));
    f->dbgPmts->setCurrentIndex(f->dbgPmts->model()->index(row, 1));
    other.notices.answer(lm::vbYes); // Delete this payment entry?
    ClickOn(f->cmdDelPmt);
    lmtest::SecondProgram::settle();
    ClickOn(f->cmddone(0));
    lmtest::SecondProgram::settle();
    f = OpenDeal(turns.args.value(3), deals::PagePickUps);
    ClickOn(f->cmdAddDue);
    lmtest::SecondProgram::settle();
    if (QLineEdit* box = TypeIntoAmtDue(f, f->dbgPmts->currentIndex().row(), turns.args.value(4).toLatin1().constData()))
        QTest::keyClick(box, Qt::Key_Return);
    else
        turns.fail(QStringLiteral("no Amt Due cell opened on the added entry"));
    lmtest::SecondProgram::settle();
    ClickOn(f->cmddone(0));
    other.done();
    return turns.next() ? 1 : 0;
}
const bool pnoteMovedRegistered = lmtest::RegisterOtherProgram("other-pnote-moved", &OtherMovesAPNote);

// The other program's brokers: nothing open (turn 1); broker
// args[1] deleted in System Data's vendor list (Delete, Yes), which takes its
// rate rows with it; then broker args[2] chosen in LA&H Rate Tables, which
// makes its rate rows (turn 2).
int OtherReplacesABroker(lmtest::Turns& turns)
{
    lmtest::SecondProgram other(turns);
    if (!turns.next())
        return 1;
    other.done();
    if (!turns.next())
        return 1;
    frmSysData* list = lm::Form<frmSysData>();
    list->show();
    QApplication::setActiveWindow(list);
    list->Combo1->setCurrentIndex(records::Vendors);
    emit list->Combo1->activated(records::Vendors);
    list->cmdClear(0)->click();
    lm::Recordset* rs = list->Data1->recordset();
    int row = -1;
    for (int r = 0; rs && r < rs->RecordCount() && row < 0; ++r)
        if (rs->valueAt(r, rs->fieldIndex(QStringLiteral("Vend_ID"))).toString() == turns.args.value(1))
            row = r;
    if (row < 0)
        turns.fail(QStringLiteral("no vendor ") + turns.args.value(1));
    list->dbgList->setCurrentIndex(list->dbgList->model()->index(row, 0));
    other.notices.answer(lm::vbYes); // Delete this vendor record?
    ClickOn(list->cmdDelete);
    lmtest::SecondProgram::settle();
    lm::Unload(list);
    frmLAHRates* rates = dealtest::OpenRatesOf(turns.args.value(2));
    if (rates->shownBroker().isEmpty())
        turns.fail(QStringLiteral("no broker ") + turns.args.value(2));
    lmtest::SecondProgram::settle();
    turns.report(QStringLiteral("shown"), rates->dbgList->model()->rowCount());
    lm::Unload(rates);
    other.done();
    return turns.next() ? 1 : 0;
}
const bool brokerRegistered = lmtest::RegisterOtherProgram("other-broker", &OtherReplacesABroker);

// The other program's deal editor on deal args[1]: its status chosen
// args[2] on the Misc page (between Quote and Pending no question is asked),
// then OK.
int OtherChoosesAStatus(lmtest::Turns& turns)
{
    lmtest::SecondProgram other(turns);
    lm::FakeClock clock;
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 5)));
    lm::setClock(&clock);
    lmbas::OptRateBasis = 365;
    if (!turns.next())
        return 1;
    frmDeals* f = OpenDeal(turns.args.value(1), deals::PageMisc);
    const int at = f->cboStatus->findText(turns.args.value(2));
    if (at < 0)
        turns.fail(QStringLiteral("no status ") + turns.args.value(2));
    f->cboStatus->setCurrentIndex(at);
    emit f->cboStatus->activated(at);
    lmtest::SecondProgram::settle();
    ClickOn(f->cmddone(0));
    other.done();
    lm::setClock(nullptr);
    return turns.next() ? 1 : 0;
}
const bool statusRegistered = lmtest::RegisterOtherProgram("other-status", &OtherChoosesAStatus);

// The other program's Mark Deliveries: deal args[1] ticked, Done, Yes.
int OtherDeliversADeal(lmtest::Turns& turns)
{
    lmtest::SecondProgram other(turns);
    lm::FakeClock clock;
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 5)));
    lm::setClock(&clock);
    if (!turns.next())
        return 1;
    frmDelv* f = lm::Form<frmDelv>();
    f->show();
    QApplication::setActiveWindow(f);
    QCoreApplication::processEvents();
    int row = -1;
    for (int r = 0; r < f->grdList->rowCount(); ++r)
        if (f->DealAt(r) == turns.args.value(1))
            row = r;
    if (row < 0)
        turns.fail(QStringLiteral("Mark Deliveries lists no deal ") + turns.args.value(1));
    f->SetMark(row, true);
    other.notices.answer(lm::vbYes); // You have selected 1 deal to be marked as delivered. Ok?
    ClickOn(f->cmdDone);
    other.done();
    lm::setClock(nullptr);
    return turns.next() ? 1 : 0;
}
const bool deliverRegistered = lmtest::RegisterOtherProgram("other-deliver", &OtherDeliversADeal);

// The ways the test's editor is left with the focus in a box: Tab, OK, the
// close box, Esc.
struct Leave {
    const char* name;
    std::function<void(frmDeals*)> leave;
};
std::vector<Leave> LeavesOfABox()
{
    const auto key = [](Qt::Key k) { return [k](frmDeals*) { QTest::keyClick(QApplication::focusWidget(), k); }; };
    return {{"Tab", key(Qt::Key_Tab)},
            {"OK", [](frmDeals* f) { ClickOn(f->cmddone(0)); }},
            {"close box", [](frmDeals* f) { f->close(); }},
            {"Esc", key(Qt::Key_Escape)}};
}

class TwoDealEditors : public dealtest::ScreenEnv {
protected:
    // The first column of each row a query gives.
    QStringList firstColumn(const char* sql)
    {
        QStringList out;
        for (const QVariantList& r : mainDb()->query(QString::fromLatin1(sql)).rows)
            out << r.value(0).toString();
        return out;
    }
    void SetUp() override
    {
        ScreenEnv::SetUp();
        lmbas::InstallErrorPolicy();
        lm::setPrompter(&notices);
    }
    void TearDown() override
    {
        unloadScreens();
        notices.clear(); // the answers a step might have needed
        ScreenEnv::TearDown();
    }
    QVariant miles() { return mainDb()->scalar("Select [Miles] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1007'"); }
    // Every box the step may show answered, none left over from the last.
    void answerAll()
    {
        notices.clear();
        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
    }
    // The test's editor, left after the notice: still open, the next ✕ closes
    // it with nothing more told.
    void closedUntold(frmDeals* f)
    {
        const auto told = notices.shown().size();
        if (lm::IsLoaded<frmDeals>())
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(lm::IsLoaded<frmDeals>());
        EXPECT_EQ(notices.shown().size(), told);
    }
    QVariant comment() { return mainDb()->scalar("Select [Comments] From [DealInfo] Where [Deal_Number] = 7"); }
    // Types `text` over what a box of the test's editor shows.
    static void typeOver(QWidget* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->selectAll();
        QTest::keyClicks(box, text);
    }
    QStringList titles() const
    {
        QStringList t;
        for (const auto& p : notices.shown())
            t << p.title;
        return t;
    }

    lmtest::ModalBoxPrompter notices;
};

// Deal 7 open on both programs, its vehicle 1007 read at 112,000 miles. The
// other program types Miles Out 55555 and Tab (stored), then OK. The test's
// program types 12345 over the 112000 it shows and leaves the box by Tab, OK,
// the close box or Esc: "Record Changed" once, 55,555 stays stored.
TEST_F(TwoDealEditors, MilesOutTypedOverTheOthersFigureIsToldOnceHoweverTheEditorIsLeft)
{
    for (const auto& w : LeavesOfABox()) {
        SCOPED_TRACE(w.name);
        mainDb()->execute("Update [Inventory] Set [Miles] = 112000 Where [Co_Link] = 0 And [StkNum] = '1007'");
        frmDeals* f = OpenDeal(QStringLiteral("7"), deals::PageVehicles);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_EQ(f->txtMiles(0)->text(), "112000");
        lmtest::OtherProgram other("other-miles", {df.path(), QStringLiteral("7"), QStringLiteral("55555")});
        ASSERT_TRUE(other.turn()); // its editor open on deal 7
        ASSERT_TRUE(other.turn()); // its Miles Out, Tab, OK
        EXPECT_EQ(other.seen("notices"), "0");
        EXPECT_EQ(other.seen("open"), "false");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(miles(), 55555);

        answerAll();
        QApplication::setActiveWindow(f);
        QTest::mouseClick(f->txtMiles(0), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), f->txtMiles(0));
        f->txtMiles(0)->selectAll();
        QTest::keyClicks(f->txtMiles(0), "12345");
        w.leave(f);
        lmtest::SecondProgram::settle();
        EXPECT_EQ(titles(), QStringList{"Record Changed"});
        if (lm::IsLoaded<frmDeals>()) {
            EXPECT_EQ(f->txtMiles(0)->text(), "55555");
        }
        ASSERT_NO_FATAL_FAILURE(closedUntold(f));
        EXPECT_EQ(miles(), 55555);
    }
}

// Deal 6 open on both programs on its Pick-Ups page, a P-Note entry of
// 77.00. The other program deletes the entry (Delete, Yes) and closes by OK.
// The test's program types 88 into the entry's amount and leaves the cell by
// Tab or Enter: "Record Deleted" once, nothing of 77 or 88 is stored, and the
// next ✕ closes untold.
TEST_F(TwoDealEditors, APNoteDeletedByTheOtherIsToldOnceHoweverItsCellIsLeft)
{
    const struct {
        const char* name;
        Qt::Key key;
    } leaves[] = {{"Tab", Qt::Key_Tab}, {"Enter", Qt::Key_Return}};
    const auto entries = [this](const char* amount) {
        return mainDb()->scalar("Select Count(*) From [PNotes] Where [Co_Link] = 0 And [Deal_ID] = 6 And [AmtDue] = ?",
                                {QString::fromLatin1(amount).toDouble()})
            .toInt();
    };
    for (const auto& w : leaves) {
        SCOPED_TRACE(w.name);
        mainDb()->execute("Insert Into [PNotes] ([Co_Link], [Deal_ID], [DueDate], [AmtDue]) Values (0, 6, '2026-04-01', 77)");
        frmDeals* f = OpenDeal(QStringLiteral("6"), deals::PagePickUps);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        const int row = PNoteRow(f, QStringLiteral("77.00"));
        ASSERT_GE(row, 0);
        lmtest::OtherProgram other("other-pnote", {df.path(), QStringLiteral("6"), QStringLiteral("77.00")});
        ASSERT_TRUE(other.turn()); // its editor open on deal 6
        ASSERT_TRUE(other.turn()); // the entry deleted, OK
        EXPECT_EQ(other.seen("titles"), "Delete Record");
        EXPECT_EQ(other.seen("open"), "false");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(entries("77"), 0);

        answerAll();
        QLineEdit* box = TypeIntoAmtDue(f, row, "88");
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, w.key);
        lmtest::SecondProgram::settle();
        EXPECT_EQ(titles(), QStringList{"Record Deleted"});
        ASSERT_NO_FATAL_FAILURE(closedUntold(f));
        EXPECT_EQ(entries("77"), 0);
        EXPECT_EQ(entries("88"), 0);
    }
}

// Deal 7 open on both programs, Comments stored as "STORED", its vehicle
// 1007 at 112,000 miles. The other program stores Miles Out 70002. The
// test's program types Comments "A MIXED" on the Misc page, then goes to
// Miles Out (leaving the vehicle box saves the deal, the comment with it),
// types 13131 over the figure it read, and leaves by Tab, OK, the close box
// or Esc: one "Record Changed", which says the deal's earlier save stays and
// nothing else was saved, and it is so: the screen shows the stored comment
// and 70,002, and the next close writes nothing more.
TEST_F(TwoDealEditors, MilesOutRefusedWhileADealBoxHoldsTypingLeavesNothingTypedToStore)
{
    for (const auto& w : LeavesOfABox()) {
        SCOPED_TRACE(w.name);
        mainDb()->execute("Update [Inventory] Set [Miles] = 112000 Where [Co_Link] = 0 And [StkNum] = '1007'");
        mainDb()->execute("Update [DealInfo] Set [Comments] = 'STORED' Where [Deal_Number] = 7");
        frmDeals* f = OpenDeal(QStringLiteral("7"), deals::PageMisc);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_EQ(f->txtMiles(0)->text(), "112000");
        lmtest::OtherProgram other("other-miles", {df.path(), QStringLiteral("7"), QStringLiteral("70002")});
        ASSERT_TRUE(other.turn());
        ASSERT_TRUE(other.turn());
        EXPECT_EQ(other.seen("notices"), "0");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(miles(), 70002);

        answerAll();
        QApplication::setActiveWindow(f);
        typeOver(f->txtComment, "A MIXED");
        ClickAt(f->tabDeal->tabBar(), f->tabDeal->tabBar()->tabRect(deals::PageVehicles).center());
        ASSERT_EQ(f->tabDeal->currentIndex(), deals::PageVehicles);
        typeOver(f->txtMiles(0), "13131");
        ASSERT_EQ(QApplication::focusWidget(), f->txtMiles(0));
        // Leaving the vehicle box for Miles Out saved the deal.
        ASSERT_EQ(comment(), "A MIXED");
        w.leave(f);
        lmtest::SecondProgram::settle();
        ASSERT_EQ(titles(), QStringList{"Record Changed"});
        EXPECT_TRUE(notices.last().text.contains("The changes saved with the deal before this stay saved. None of "
                                                 "your other changes were saved"))
            << notices.last().text.toStdString();
        ASSERT_TRUE(lm::IsLoaded<frmDeals>());
        EXPECT_EQ(f->txtMiles(0)->text(), "70002");
        EXPECT_EQ(f->txtComment->text(), "A MIXED");
        ASSERT_NO_FATAL_FAILURE(closedUntold(f));
        EXPECT_EQ(miles(), 70002);
        EXPECT_EQ(comment(), "A MIXED");
    }
}

// Deal 7 open on both programs, its commission row storing Gross% 44 for
// Sales Rep (1). The test's program types 55 there and Tab; the other
// program stores Comments "B C4". The test's program types Comments "A C4"
// and leaves by OK or the close box: one "Record Changed"; the screen shows
// "B C4" and 44, and the Sales Reps page, which saves the deal, stores 44.
// With Miles Out typed too, leaving the vehicle box for it saved the deal
// (55 with it) and leaving Miles Out wrote 13131: the notice says both stay.
TEST_F(TwoDealEditors, TheDealRefusedWhileACommissionBoxHoldsTypingShowsAndKeepsTheStoredRow)
{
    const struct {
        const char* name;
        std::function<void(frmDeals*)> leave;
        const char* milesTyped; // nullptr: left as read
        const char* saying;
        double gross; // stored, and shown after the notice
    } leaves[] = {
        {"OK", [](frmDeals* f) { ClickOn(f->cmddone(0)); }, nullptr, "None of your changes were saved", 44},
        {"close box", [](frmDeals* f) { f->close(); }, nullptr, "None of your changes were saved", 44},
        {"OK with Miles Out typed", [](frmDeals* f) { ClickOn(f->cmddone(0)); }, "13131",
         "Miles Out was saved to the vehicle. The changes saved with the deal before this stay saved. None of "
         "your other changes were saved",
         55},
        {"close box with Miles Out typed", [](frmDeals* f) { f->close(); }, "13131",
         "Miles Out was saved to the vehicle. The changes saved with the deal before this stay saved. None of "
         "your other changes were saved",
         55},
    };
    const auto gross = [this] {
        return sysDb()->scalar("Select [Gross%1] From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 7");
    };
    for (const auto& w : leaves) {
        SCOPED_TRACE(w.name);
        mainDb()->execute("Update [Inventory] Set [Miles] = 112000 Where [Co_Link] = 0 And [StkNum] = '1007'");
        mainDb()->execute("Update [DealInfo] Set [Comments] = 'STORED' Where [Deal_Number] = 7");
        sysDb()->execute("Delete From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 7");
        sysDb()->execute("Insert Into [Commissions] ([Co_ID], [Deal_ID], [Stock#], [Rep_ID1], [Gross%1]) "
                         "Values (0, 7, '1007', 2, 44)");
        frmDeals* f = OpenDeal(QStringLiteral("7"), deals::PageSalesReps);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        answerAll();
        typeOver(f->txtGross(0), "55");
        QTest::keyClick(f->txtGross(0), Qt::Key_Tab);
        ASSERT_EQ(gross(), 44);

        lmtest::OtherProgram other("other-comment", {df.path(), QStringLiteral("7"), QStringLiteral("B C4")});
        ASSERT_TRUE(other.turn());
        ASSERT_TRUE(other.turn());
        EXPECT_EQ(other.seen("notices"), "0");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(comment(), "B C4");

        QApplication::setActiveWindow(f);
        if (w.milesTyped) {
            ClickAt(f->tabDeal->tabBar(), f->tabDeal->tabBar()->tabRect(deals::PageVehicles).center());
            typeOver(f->txtMiles(0), w.milesTyped);
        }
        ClickAt(f->tabDeal->tabBar(), f->tabDeal->tabBar()->tabRect(deals::PageMisc).center());
        ASSERT_EQ(f->tabDeal->currentIndex(), deals::PageMisc);
        typeOver(f->txtComment, "A C4");
        w.leave(f);
        lmtest::SecondProgram::settle();
        ASSERT_EQ(titles(), QStringList{"Record Changed"});
        EXPECT_TRUE(notices.last().text.contains(w.saying)) << notices.last().text.toStdString();
        ASSERT_TRUE(lm::IsLoaded<frmDeals>());
        EXPECT_EQ(f->txtComment->text(), "B C4");
        EXPECT_EQ(f->txtGross(0)->text().toDouble(), w.gross);
        EXPECT_EQ(miles(), w.milesTyped ? 13131 : 112000);

        // The Sales Reps page saves the deal: nothing typed before the notice goes.
        ClickAt(f->tabDeal->tabBar(), f->tabDeal->tabBar()->tabRect(deals::PageSalesReps).center());
        lmtest::SecondProgram::settle();
        EXPECT_EQ(titles(), QStringList{"Record Changed"});
        EXPECT_EQ(gross(), w.gross);
        EXPECT_EQ(comment(), "B C4");
        ASSERT_NO_FATAL_FAILURE(closedUntold(f));
        EXPECT_EQ(gross(), w.gross);
        EXPECT_EQ(comment(), "B C4");
    }
}

// Deal 6 open on both programs on its Pick-Ups page: entries of 450.00
// (paid), 400.00 and 200.00. The test's program adds an entry of its own,
// 77.00; the other program deletes the 450.00 entry and closes by OK,
// storing the deal's totals. The test's program types 66 into the deleted
// entry's amount and leaves the cell by a click on the grid's empty area,
// Tab or Enter: "Record Deleted" once, no "Record Changed" over the totals
// the program keeps; they show the stored entries' sums, 400 + 200 + 77 =
// 677.00 with nothing paid, and the next close stores them with the deal.
TEST_F(TwoDealEditors, AnOwnPNoteAddedBeforeTheCellIsLeftGivesOneNoticeAndTheStoredTotals)
{
    const auto key = [](Qt::Key k) {
        return [k](frmDeals*, QWidget* box) { QTest::keyClick(box, k); };
    };
    const struct {
        const char* name;
        std::function<void(frmDeals*, QWidget*)> leave;
    } leaves[] = {
        {"click on the grid's empty area",
         [](frmDeals* f, QWidget*) {
             QWidget* area = f->dbgPmts->viewport();
             ClickAt(area, QPoint(area->width() / 2, area->height() - 4));
         }},
        {"Tab", key(Qt::Key_Tab)},
        {"Enter", key(Qt::Key_Return)},
    };
    const auto entries = [this] {
        QStringList amounts;
        for (const QVariantList& row :
             mainDb()->query("Select [AmtDue] From [PNotes] Where [Co_Link] = 0 And [Deal_ID] = 6 Order By [AmtDue]").rows)
            amounts << QString::number(row.value(0).toDouble());
        return amounts.join(u' ');
    };
    for (const auto& w : leaves) {
        SCOPED_TRACE(w.name);
        mainDb()->execute("Delete From [PNotes] Where [Deal_ID] = 6");
        mainDb()->execute("Insert Into [PNotes] ([Co_Link], [Deal_ID], [DueDate], [Amount], [AmtDue]) Values "
                          "(0, 6, '2026-12-04', 450, 450), (0, 6, '2026-12-18', 0, 400), (0, 6, '2027-01-02', 0, 200)");
        mainDb()->execute("Update [DealInfo] Set [PNoteOrig] = 1050, [PNoteBal] = 600 Where [Deal_Number] = 6");
        frmDeals* f = OpenDeal(QStringLiteral("6"), deals::PagePickUps);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        answerAll();

        // Its own entry: Add, the date's cell passed, 77 into the amount.
        ClickOn(f->cmdAddDue);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), "77");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(entries(), "77 200 400 450");
        ASSERT_TRUE(titles().isEmpty());
        const int row = PNoteRow(f, QStringLiteral("450.00"));
        ASSERT_GE(row, 0);

        lmtest::OtherProgram other("other-pnote", {df.path(), QStringLiteral("6"), QStringLiteral("450.00")});
        ASSERT_TRUE(other.turn());
        ASSERT_TRUE(other.turn());
        EXPECT_EQ(other.seen("titles"), "Delete Record");
        EXPECT_EQ(other.seen("open"), "false");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(entries(), "77 200 400");

        QLineEdit* box = TypeIntoAmtDue(f, row, "66");
        ASSERT_NE(box, nullptr);
        w.leave(f, box);
        lmtest::SecondProgram::settle();
        EXPECT_EQ(titles(), QStringList{"Record Deleted"});
        ASSERT_TRUE(lm::IsLoaded<frmDeals>());
        EXPECT_EQ(f->labOrigAmt->text(), "677.00");
        EXPECT_EQ(f->labBalance->text(), "677.00");
        ASSERT_NO_FATAL_FAILURE(closedUntold(f));
        EXPECT_EQ(entries(), "77 200 400");
        EXPECT_EQ(mainDb()->scalar("Select [PNoteOrig] From [DealInfo] Where [Deal_Number] = 6").toDouble(), 677);
        EXPECT_EQ(mainDb()->scalar("Select [PNoteBal] From [DealInfo] Where [Deal_Number] = 6").toDouble(), 677);
    }
}

// A grid of the deal screens on a row the other program deleted, its place
// given to a row of another record through the other's own screens: the
// rows of both records are read back by place.
struct GoneRowGrid {
    const char* grid;
    const char* other; // its routine
    QStringList args;
    QString seed; // the rows before, written by hand
    // The gone row in its table, and the record (by its owner field) whose
    // new row takes its place.
    const char *table, *gone, *owner, *taker;
    std::function<lm::DataGrid*()> open;
    // The gone row the grid shows: the last one shown, or one not last.
    std::function<int(lm::DataGrid*, bool last)> goneRow;
    int column;
    const char* rows;     // what both records' rows are read back as
    QStringList expected; // after the other's change, and after the test's typing
    int shownAfter;       // the rows the grid shows, read again
    // For a gone row not last: a row shown below it, added to the seed, and
    // what the rows are then (empty: the seed has one).
    QString below;
    QStringList expectedBelow;
    // The other's routine's arguments when the row that takes the place is
    // the gone row's owner's, with the same figure, and what the rows are
    // then; none where the screens make no such row.
    QStringList sameOwnerArgs = {};
    QStringList expectedSameOwner = {};
    // Rows holding what the user types on after the notice (99.99, the date
    // 12/05/2026).
    const char* typedOn = "Select 0";
};

// Deal 6's P-Note (or pick-up) entries 100.00 (place 1) and 77.00 (place 3,
// the table's highest), deal 7's 200.00 (place 2): the other deletes the
// 77.00 and adds 55.55 to deal 7, at place 3. With deal 6's 300.00 below the
// 77.00 (place 4), the new entry takes place 5. Broker 60's LA&H rows (its
// term 36 at AH1 3.5): the other deletes broker 60 in System Data (its 85
// rows go) and chooses broker 61 in LA&H Rate Tables, whose 85 new rows take
// the freed places, none with a rate; every row shown is gone. The other
// adds deal 6 an entry of 77.00 itself: it takes place 3 with no due date.
// A broker's rate rows go only with the broker, whose number no broker is
// given again, so no row of the same broker takes a freed place.
std::vector<GoneRowGrid> GoneRowGrids()
{
    // The one grid of a deal's notes in its two modes (the deal's TaxRate1).
    const auto notes = [](const char* name, int mode, const char* caption) -> GoneRowGrid {
        return {name, "other-pnote-moved", {"6", "77.00", "7", "55.55"},
                QStringLiteral("Update [DealInfo] Set [TaxRate1] = %1 Where [Co_Link] = 0 And [Deal_Number] In (6, 7); "
                               "Delete From [PNotes]; Insert Into [PNotes] (rowid, [Co_Link], [Deal_ID], [DueDate], [AmtDue]) "
                               "Values (1, 0, 6, '2026-03-01', 100), (2, 0, 7, '2026-03-15', 200), (3, 0, 6, '2026-04-01', 77)")
                    .arg(mode),
                "PNotes", "[Deal_ID] = 6 And [AmtDue] = 77", "Deal_ID", "7",
                [caption] {
                    frmDeals* f = OpenDeal(QStringLiteral("6"), deals::PagePickUps);
                    EXPECT_EQ(f->fraPmts->title(), QString::fromLatin1(caption));
                    return f->dbgPmts;
                },
                [](lm::DataGrid* g, bool) {
                    for (int r = 0; r < g->model()->rowCount(); ++r)
                        if (g->model()->index(r, 1).data().toString() == "77.00")
                            return r;
                    return -1;
                },
                1, "Select [Deal_ID] || ':' || rowid || ':' || [AmtDue] From [PNotes] Order By rowid",
                {"6:1:100", "7:2:200", "7:3:55.55"}, 1,
                QStringLiteral("Insert Into [PNotes] (rowid, [Co_Link], [Deal_ID], [DueDate], [AmtDue]) "
                               "Values (4, 0, 6, '2026-05-01', 300)"),
                {"6:1:100", "7:2:200", "6:4:300", "7:5:55.55"},
                {"6", "77.00", "6", "77.00"},
                {"6:1:100", "7:2:200", "6:3:77"},
                "Select Count(*) From [PNotes] Where [DueDate] Like '2026-12-05%' Or 99.99 In ([AmtDue], [Amount])"};
    };
    return {
        notes("P-Notes", 0, "Promissory Note"),
        notes("Pick-ups", 1, "Pick-Up Payments"),
        {"LA&H rates", "other-broker", {"60", "BETA LIFE"}, "Delete From [LAHIns] Where [Co_Link] In (60, 61); Delete From [Vendors] Where [Vend_ID] = 60; "
         "Insert Into [Vendors] ([Vend_ID], [VendType], [Name], [Active]) Values (60, 1, 'ACME CREDIT INSURANCE', -1)",
         "LAHIns", "[Co_Link] = 60 And [TermMos] = 36", "Co_Link", "61",
         [] {
             frmLAHRates* f = dealtest::OpenRatesOf(QStringLiteral("ACME CREDIT INSURANCE"));
             lm::Database::open(lmbas::MainDBPath)
                 ->execute("Update [LAHIns] Set [AH1] = 3.5 Where [Co_Link] = 60 And [TermMos] = 36");
             f->Data2->Refresh();
             return f->dbgList;
         },
         [](lm::DataGrid* g, bool last) {
             if (last)
                 return g->model()->rowCount() - 1;
             for (int r = 0; r < g->model()->rowCount(); ++r)
                 if (g->model()->index(r, 0).data().toString() == "36")
                     return r;
             return -1;
         },
         2,
         "Select [Co_Link] || ':' || Count(*) || ':' || Sum([AH1] <> 0) || ':' || (Max(rowid) - Min(rowid)) "
         "From [LAHIns] Where [Co_Link] In (60, 61) Group By [Co_Link]",
         {"61:85:0:84"}, 0, QString(), {"61:85:0:84"}, {}, {},
         "Select Count(*) From [LAHIns] Where [TermMos] = 99 Or 99.99 In (Round([AH1], 2), Round([AH2], 2), Round([SL1], 2))"},
    };
}

// The test's program, its grid still showing the gone rows, double-clicks
// the figure cell of the gone row (77.00; term 36's AH1), Ctrl+A, types 88.88
// and leaves the cell by Enter, Tab or a click away: "Record Deleted" once,
// no row of either record changed, no cell in edit, and the grid read again
// without the gone rows.
TEST_F(TwoDealEditors, AFigureTypedOnARowTheOtherDeletedLandsInNoRow)
{
    mainDb()->executeScript(QStringLiteral(
        "Insert Into [Vendors] ([Vend_ID], [VendType], [Name], [Active]) Values (61, 1, 'BETA LIFE', -1);"));
    const auto rows = [this](const char* sql) { return firstColumn(sql); };
    for (const GoneRowGrid& g : GoneRowGrids()) {
        for (const lmtest::RowLeaveCase& w : lmtest::RowLeaves()) {
            SCOPED_TRACE(std::string(g.grid) + ", " + w.name);
            mainDb()->executeScript(g.seed);
            lm::DataGrid* grid = g.open();
            QPointer<QWidget> window = grid->window();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            const int row = g.goneRow(grid, false);
            ASSERT_GE(row, 0);
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(row == 0 ? 1 : 0, g.column)); // the user comes from another row
            const QVariant place = mainDb()->scalar(QStringLiteral("Select rowid From [%1] Where %2").arg(g.table, g.gone));

            lmtest::OtherProgram other(g.other, QStringList{df.path()} + g.args);
            ASSERT_TRUE(other.turn()); // its screen open
            ASSERT_TRUE(other.turn()); // the row deleted, another record's added
            EXPECT_EQ(other.seen("titles"), "Delete Record");
            EXPECT_TRUE(other.end());
            ASSERT_EQ(rows(g.rows), g.expected);
            ASSERT_EQ(mainDb()->scalar(QStringLiteral("Select [%1] From [%2] Where rowid = ?").arg(g.owner, g.table), {place}).toString(),
                      g.taker);

            answerAll();
            ASSERT_TRUE(lmtest::TypeIntoShownRow(grid, row, g.column, QStringLiteral("88.88"), w.leave));
            lmtest::ExpectToldGoneOnce(notices.shown());
            EXPECT_EQ(rows(g.rows), g.expected);
            ASSERT_TRUE(window);
            EXPECT_FALSE(lmtest::CellInEdit(grid));
            EXPECT_EQ(grid->model()->rowCount(), g.shownAfter);
            unloadScreens();
        }
    }
}

// As above, the cell brought to the gone row by the keys: the cell before
// the figure's on the row above clicked, Tab, then Down (onto the last row
// shown, or onto one with a row below it), Page Down or Ctrl+End (onto the
// last row; Left then to the figure's column), 77.77 typed and Enter.
// "Record Deleted" once, no row of either record changed, neither the row
// left nor one the reading put under the cell, and no cell in edit.
TEST_F(TwoDealEditors, AFigureTypedAfterTheKeysTookTheCellToARowTheOtherDeletedLandsInNoRow)
{
    mainDb()->executeScript(QStringLiteral(
        "Insert Into [Vendors] ([Vend_ID], [VendType], [Name], [Active]) Values (61, 1, 'BETA LIFE', -1);"));
    const auto rows = [this](const char* sql) { return firstColumn(sql); };
    for (const GoneRowGrid& g : GoneRowGrids()) {
        for (const lmtest::RowArriveCase& w : lmtest::RowArrivals()) {
            if (w.sameOwner && g.sameOwnerArgs.isEmpty())
                continue;
            SCOPED_TRACE(std::string(g.grid) + ", " + w.name);
            mainDb()->executeScript(g.seed);
            if (!w.last && !g.below.isEmpty())
                mainDb()->executeScript(g.below);
            const QStringList expected = w.sameOwner ? g.expectedSameOwner : w.last ? g.expected : g.expectedBelow;
            lm::DataGrid* grid = g.open();
            QPointer<QWidget> window = grid->window();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            const int row = g.goneRow(grid, w.last);
            ASSERT_GE(row, 1);
            ASSERT_EQ(row == grid->model()->rowCount() - 1, w.last);
            if (w.another)
                lmtest::StartOnAnotherRow(grid, row - 1, g.column);

            lmtest::OtherProgram other(g.other, QStringList{df.path()} + (w.sameOwner ? g.sameOwnerArgs : g.args));
            ASSERT_TRUE(other.turn()); // its screen open
            ASSERT_TRUE(other.turn()); // the row deleted, another added
            EXPECT_TRUE(other.end());
            ASSERT_EQ(rows(g.rows), expected);

            answerAll();
            lmtest::ArriveAndType(grid, row - 1, g.column, w.way, QStringLiteral("77.77"));
            lmtest::ExpectToldGoneOnce(notices.shown());
            EXPECT_EQ(rows(g.rows), expected);
            ASSERT_TRUE(window);
            EXPECT_FALSE(lmtest::CellInEdit(grid));
            EXPECT_FALSE(grid->currentIndex().isValid());

            lmtest::TypeOnAfterTheNotice(grid);
            EXPECT_EQ(rows(g.rows), expected);
            EXPECT_EQ(mainDb()->scalar(g.typedOn).toInt(), 0);
            ASSERT_TRUE(window);
            // The LA&H rates (the grid with no same-broker case) show no row
            // after the notice, and the keys go on to the broker list, where
            // Enter chooses a broker and shows its rows.
            if (!g.sameOwnerArgs.isEmpty()) {
                EXPECT_EQ(notices.shown().size(), 1);
                EXPECT_FALSE(grid->currentIndex().isValid());
            }
            unloadScreens();
        }
    }
}

// Deal 7 pending (due 12/02/2026, vehicle 1007 in stock), read by the
// test's program in Mark Deliveries (listing deals 6, 7 and 9) or in its
// deal editor. The other program turns deal 7 into a quote in its deal
// editor (stored Pending -2; 1007 stays in stock). The test's program then
// ticks deal 7 and Done, Yes, or chooses Delivered in the editor's status
// and Yes: one "Record Changed", and deal 7 stays the other's quote with
// 1007 in stock; nothing else is told.
TEST_F(TwoDealEditors, ADealTheOtherTurnedIntoAQuoteIsNotDelivered)
{
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    const auto db = mainDb();
    const auto field = [&db](const char* sql) { return db->scalar(QString::fromLatin1(sql)).toInt(); };
    const struct {
        const char* name;
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> deliver;
        QStringList titles;
        QString told;
    } ways[] = {
        {"Mark Deliveries",
         [] {
             frmDelv* f = lm::Form<frmDelv>();
             f->show();
             QApplication::setActiveWindow(f);
             QCoreApplication::processEvents();
             EXPECT_EQ(f->grdList->rowCount(), 3);
             EXPECT_EQ(f->DealAt(1), "7");
             return f;
         },
         [](QWidget* w) {
             auto* f = static_cast<frmDelv*>(w);
             f->SetMark(1, true);
             ClickOn(f->cmdDone);
         },
         {"Verification", "Record Changed"},
         "Deal #7 was changed or deleted on another workstation after this list read it and is no longer pending, so "
         "it was not marked as delivered. Nothing was written for it."},
        {"the deal editor's status",
         [] { return OpenDeal(QStringLiteral("7"), deals::PageMisc); },
         [](QWidget* w) {
             auto* f = static_cast<frmDeals*>(w);
             const int at = f->cboStatus->findText("Delivered");
             f->cboStatus->setCurrentIndex(at);
             emit f->cboStatus->activated(at);
             QCoreApplication::processEvents();
             EXPECT_EQ(f->cboStatus->currentText(), "Quote");
         },
         {"Status Change", "Record Changed"},
         "The status of this deal was changed on another workstation after this screen read it. The status was not "
         "changed and no vehicle was moved.\r\rThe screen now shows the deal as it is stored: change the status "
         "again if it is still needed."},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        db->execute("Update [DealInfo] Set [Pending] = -1, [Int3] = 0 Where [Deal_Number] = 7");
        ASSERT_EQ(field("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1007'"), 1);
        QWidget* screen = w.open();

        lmtest::OtherProgram other("other-status", {df.path(), "7", "Quote"});
        ASSERT_TRUE(other.turn());
        EXPECT_EQ(other.seen("notices"), "0");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(field("Select [Pending] From [DealInfo] Where [Deal_Number] = 7"), -2);

        notices.clear();
        notices.answer(lm::vbYes).answer(lm::vbOK);
        w.deliver(screen);
        EXPECT_EQ(titles(), w.titles);
        EXPECT_EQ(notices.last().text, w.told);
        EXPECT_EQ(field("Select [Pending] From [DealInfo] Where [Deal_Number] = 7"), -2);
        EXPECT_EQ(field("Select [Int3] From [DealInfo] Where [Deal_Number] = 7"), 0);
        EXPECT_EQ(field("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1007'"), 1);
        unloadScreens();
    }
}

// A new pending deal in the test's editor, its Stock Number list dropped
// down (the in-stock vehicles, 1006 among them). The other program delivers
// deal 6 in Mark Deliveries, so 1006 is sold. The test's program clicks
// 1006 in its still open list: "Record Changed" once, naming 1006; the box
// keeps no vehicle and the list, read again, no longer offers 1006. OK then
// stores the deal with no vehicle: no deal but 6 stands on 1006.
TEST_F(TwoDealEditors, AVehicleTheOtherSoldIsRefusedFromTheOpenList)
{
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    const auto db = mainDb();
    const QString deal = lm::Form<frmInfo>()->NewDeal(-1).trimmed();
    ASSERT_FALSE(deal.isEmpty());
    frmDeals* f = OpenDeal(deal, deals::PageVehicles);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->dbcVehicles->setFocus();
    f->dbcVehicles->showPopup();
    QCoreApplication::processEvents();
    auto* list = qobject_cast<QAbstractItemView*>(f->dbcVehicles->view());
    ASSERT_TRUE(list && list->isVisible());
    ASSERT_GE(f->dbcVehicles->findText("1006"), 0);

    lmtest::OtherProgram other("other-deliver", {df.path(), "6"});
    ASSERT_TRUE(other.turn());
    EXPECT_EQ(other.seen("titles"), "Verification");
    EXPECT_TRUE(other.end());
    ASSERT_EQ(db->scalar("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1006'").toInt(), 2);

    answerAll();
    const QModelIndex at = list->model()->index(f->dbcVehicles->findText("1006"), f->dbcVehicles->modelColumn());
    list->scrollTo(at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(), QStringList{"Record Changed"});
    EXPECT_TRUE(notices.last().text.startsWith("Stock# 1006 was sold or taken out of stock on another workstation"));
    EXPECT_NE(f->labStk->text(), "1006");
    f->dbcVehicles->showPopup();
    QCoreApplication::processEvents();
    EXPECT_LT(f->dbcVehicles->findText("1006"), 0);
    f->dbcVehicles->hidePopup();
    QCoreApplication::processEvents();

    ClickOn(f->cmddone(0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lm::IsLoaded<frmDeals>());
    EXPECT_EQ(titles(), QStringList{"Record Changed"});
    EXPECT_EQ(db->scalar("Select Group_Concat([Deal_Number]) From [DealInfo] Where [Co_Link] = 0 And [Stock#] = '1006'")
                  .toString(),
              "6");
    EXPECT_EQ(db->scalar("Select [Pending] From [DealInfo] Where [Deal_Number] = 6").toInt(), 0);
}

// The test's wholesale wizard holds a batch of 1006 (in stock, deal 6's
// pending vehicle, its deposit noted) for customer 11 at 5,000.00. The other program delivers
// deal 6 in Mark Deliveries, so 1006 is sold. Process: "Record Changed"
// once, naming 1006; no deal is made and the batch waits as it was.
TEST_F(TwoDealEditors, AWholesaleBatchOfAVehicleTheOtherSoldMakesNoDeal)
{
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    const auto db = mainDb();
    frmWholesale* f = lm::Form<frmWholesale>();
    f->Form_Activate();
    ASSERT_TRUE(f->FindVehicle("1006"));
    notices.answer(lm::vbOK); // the deposit on deal 6
    f->cmdAdd->click();
    notices.clear();
    f->SetPrice(0, "5000");
    f->ChooseBuyer(11);
    ASSERT_EQ(f->batch().size(), 1);
    const int deals = db->scalar("Select Count(*) From [DealInfo]").toInt();

    lmtest::OtherProgram other("other-deliver", {df.path(), "6"});
    ASSERT_TRUE(other.turn());
    EXPECT_TRUE(other.end());
    ASSERT_EQ(db->scalar("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = '1006'").toInt(), 2);

    answerAll();
    f->cmdProcess->click();
    EXPECT_EQ(titles(), QStringList{"Record Changed"});
    EXPECT_TRUE(notices.last().text.startsWith("Stock# 1006 was sold or taken out of stock on another workstation"));
    EXPECT_EQ(db->scalar("Select Count(*) From [DealInfo]").toInt(), deals);
    EXPECT_EQ(db->scalar("Select Group_Concat([Deal_Number]) From [DealInfo] Where [Co_Link] = 0 And [Stock#] = '1006'")
                  .toString(),
              "6");
    EXPECT_EQ(f->batch().size(), 1);
    notices.clear();
    notices.answer(lm::vbYes); // leave the batch unprocessed
    unloadScreens();
}

} // namespace
