// The deal editor open on two programs on one data folder, each its own
// process: the other program (this test executable started again, see
// otherprogram.h) changes what the test's program shows, through its own
// deal editor; the test's program then leaves what it typed over it in each
// way the keys and the mouse allow. One refusal is one notice; the rows are
// read back from the files.
#include "screens_env.h"
#include "secondprogram.h"
#include "typing.h"

#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "platform/db/datagrid.h"
#include "platform/forms.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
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

} // namespace
