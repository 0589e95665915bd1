// The deal editor beside another workstation on the same files (the shared
// connection writes as the other workstation does): the sold vehicle's
// miles, rows made for a deal that is gone, and a close refused by another
// workstation's change.
#include "screens_env.h"

#include "focustaking.h"

#include "core/info.h"
#include "deals/deal_delete.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "records/billing.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class DealElsewhere : public dealtest::ScreenEnv {
protected:
    void SetUp() override
    {
        ScreenEnv::SetUp();
        lmbas::InstallErrorPolicy();
    }
    frmDeals* shown(int deal, int page)
    {
        frmDeals* f = lm::Form<frmDeals>();
        f->Set_CurrentDeal(QString::number(deal));
        f->show();
        QApplication::setActiveWindow(f);
        f->tabDeal->setCurrentIndex(page);
        QCoreApplication::processEvents();
        return f;
    }
    void gone()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(lm::IsLoaded<frmDeals>());
    }
    QVariant miles(const char* stock)
    {
        return mainDb()->scalar("Select [Miles] From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock});
    }
    int count(const lm::DatabasePtr& db, const char* sql) { return db->scalar(QString::fromLatin1(sql)).toInt(); }
    // The vehicle's rows gone from under the deal the editor shows, which
    // names it (the vehicle delete itself keeps a vehicle a deal names).
    void vehicleGone(const char* stock)
    {
        mainDb()->execute("Delete From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock});
        sysDb()->execute("Delete From [DMVRecord] Where [Co_ID] = 0 And [Stock#] = ?", {stock});
    }
    QStringList titles() const { return titles(prompts); }
    static QStringList titles(const lm::ScriptedPrompter& shownBy)
    {
        QStringList t;
        for (const auto& p : shownBy.shown())
            t << p.title;
        return t;
    }
    // The ways out of a box of the editor: Tab, OK, the close box, Esc.
    struct Leave {
        const char* name;
        std::function<void(frmDeals*)> leave;
    };
    static QList<Leave> leaves()
    {
        const auto key = [](Qt::Key k) { return [k](frmDeals*) { QTest::keyClick(QApplication::focusWidget(), k); }; };
        return {{"Tab", key(Qt::Key_Tab)},
                {"OK", [](frmDeals* f) { click(f->cmddone(0)); }},
                {"close box", [](frmDeals* f) { f->close(); }},
                {"Esc", key(Qt::Key_Escape)}};
    }
    // Every box the step may show answered, none left over from the last.
    static void answerAll(lmtest::ModalBoxPrompter& notices)
    {
        notices.clear();
        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
    }
    static void click(QPushButton* button)
    {
        // As the mouse does it: the button takes the focus on the press.
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

// Deal 7 sells 1007, read with 112000 miles. Miles Out left as read writes
// nothing, so another workstation's later figure stands; a figure typed over
// a figure another workstation stored since is refused with the same-field
// notice, whichever way the box is left, and the box then shows the stored
// miles, so the next OK closes without writing; typed with no one else
// writing, it is stored; the vehicle deleted elsewhere is told and not made
// again.
TEST_F(DealElsewhere, MilesOutWritesOnlyAFigureTypedOverTheOneItShowed)
{
    const struct {
        const char* name;
        QVariant theirs;       // stored by the other workstation after the editor read 112000; Null: nothing
        bool deleted;          // the other workstation deleted 1007 instead
        const char* typed;     // nullptr: a click into the box and nothing typed
        bool leaveByOk;        // else Tab
        const char* notice;    // nullptr: none
        QVariant stored;       // the vehicle's miles afterwards
        const char* shownAfter;
    } cases[] = {
        {"left unchanged", 77777, false, nullptr, false, nullptr, 77777, "112000"},
        {"typed over theirs, Tab", 55555, false, "12345", false, "Record Changed", 55555, "55555"},
        {"typed over theirs, OK", 55555, false, "12345", true, "Record Changed", 55555, "55555"},
        {"typed their figure", 55555, false, "55555", false, nullptr, 55555, "55555"},
        {"typed, no one else", QVariant(), false, "12345", false, nullptr, 12345, "12345"},
        {"typed, vehicle deleted", QVariant(), true, "12345", false, "Record Deleted", QVariant(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mainDb()->execute("Update [Inventory] Set [Miles] = 112000 Where [Co_Link] = 0 And [StkNum] = '1007'");
        frmDeals* f = shown(7, deals::PageVehicles);
        ASSERT_EQ(f->txtMiles(0)->text(), "112000");
        if (c.deleted)
            vehicleGone("1007");
        else if (!c.theirs.isNull())
            mainDb()->execute("Update [Inventory] Set [Miles] = ? Where [Co_Link] = 0 And [StkNum] = '1007'",
                              {c.theirs});
        prompts.clear();
        if (c.notice)
            prompts.answer(lm::vbOK);
        QTest::mouseClick(f->txtMiles(0), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), f->txtMiles(0));
        if (c.typed) {
            f->txtMiles(0)->selectAll();
            QTest::keyClicks(f->txtMiles(0), QString::fromLatin1(c.typed));
        }
        if (c.leaveByOk)
            click(f->cmddone(0));
        else
            QTest::keyClick(f->txtMiles(0), Qt::Key_Tab);
        ASSERT_EQ(prompts.shown().size(), c.notice ? 1 : 0);
        if (c.notice) {
            EXPECT_EQ(prompts.last().title, c.notice);
        }
        EXPECT_EQ(miles("1007"), c.stored);
        if (c.leaveByOk && c.notice) {
            // The editor stays on the stored figure; the next OK closes it.
            ASSERT_TRUE(lm::IsLoaded<frmDeals>());
        }
        EXPECT_EQ(f->txtMiles(0)->text(), c.shownAfter);
        click(f->cmddone(0));
        ASSERT_NO_FATAL_FAILURE(gone());
        EXPECT_EQ(prompts.shown().size(), c.notice ? 1 : 0);
        EXPECT_EQ(miles("1007"), c.stored);
        EXPECT_EQ(count(mainDb(), "Select Count(*) From [Inventory] Where [StkNum] = '1007'"), c.deleted ? 0 : 1);
    }
}

// Miles Out typed over a figure another workstation stored since, and the
// editor then left by Tab, OK, its close box or Esc, with message boxes that
// run modal and take the focus as the program's do: "Record Changed" is told
// once; the other workstation's figure stays; an editor that stayed open on
// it closes at the next ✕ or Esc with nothing more told or written.
TEST_F(DealElsewhere, MilesOutRefusedIsToldOnceHoweverTheEditorIsLeft)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    for (const Leave& w : leaves()) {
        SCOPED_TRACE(w.name);
        mainDb()->execute("Update [Inventory] Set [Miles] = 112000 Where [Co_Link] = 0 And [StkNum] = '1007'");
        frmDeals* f = shown(7, deals::PageVehicles);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        mainDb()->execute("Update [Inventory] Set [Miles] = 55555 Where [Co_Link] = 0 And [StkNum] = '1007'");
        answerAll(notices);
        QTest::mouseClick(f->txtMiles(0), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), f->txtMiles(0));
        f->txtMiles(0)->selectAll();
        QTest::keyClicks(f->txtMiles(0), "12345");
        w.leave(f);
        QCoreApplication::processEvents();
        EXPECT_EQ(notices.messages().size(), 1) << notices.messages().join(u'|').toStdString();
        EXPECT_EQ(titles(notices), QStringList{"Record Changed"});
        EXPECT_EQ(miles("1007"), 55555);
        if (lm::IsLoaded<frmDeals>()) {
            EXPECT_EQ(f->txtMiles(0)->text(), "55555");
            f->close();
        }
        ASSERT_NO_FATAL_FAILURE(gone());
        EXPECT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(miles("1007"), 55555);
    }
    notices.clear();
}

// A vendor slot, which keeps its link as soon as it is left, changed over a
// lender another workstation linked since, and the slot or the editor left by
// Tab, OK, its close box or Esc, message boxes run modal:
// "Record Changed" is told once and the other workstation's lender stays.
TEST_F(DealElsewhere, AVendorSlotRefusedIsToldOnceHoweverTheEditorIsLeft)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    for (const Leave& w : leaves()) {
        SCOPED_TRACE(w.name);
        frmDeals* f = shown(7, deals::PageVendors);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        lm::DataCombo* lender = f->dbcVendors(0);
        const QVariant before = lender->BoundText();
        int pick = -1;
        for (int i = 0; i < lender->count() && pick < 0; ++i)
            if (lender->itemData(i).isValid() && lender->itemData(i) != before && lender->itemData(i).toInt() != 0)
                pick = i;
        ASSERT_GE(pick, 0);
        const QVariant theirs = lender->itemData((pick + 1) % lender->count()) == before
                                    ? lender->itemData((pick + 2) % lender->count())
                                    : lender->itemData((pick + 1) % lender->count());
        mainDb()->execute("Update [DealInfo] Set [Bank_ID] = ? Where [Co_Link] = 0 And [Deal_Number] = 7", {theirs});
        answerAll(notices);
        lender->setFocus();
        lender->setCurrentIndex(pick);
        w.leave(f);
        QCoreApplication::processEvents();
        EXPECT_EQ(notices.messages().size(), 1) << notices.messages().join(u'|').toStdString();
        EXPECT_EQ(titles(notices), QStringList{"Record Changed"});
        EXPECT_EQ(mainDb()->scalar("Select [Bank_ID] From [DealInfo] Where [Deal_Number] = 7"), theirs);
        if (lm::IsLoaded<frmDeals>())
            f->close();
        ASSERT_NO_FATAL_FAILURE(gone());
        EXPECT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(mainDb()->scalar("Select [Bank_ID] From [DealInfo] Where [Deal_Number] = 7"), theirs);
        mainDb()->execute("Update [DealInfo] Set [Bank_ID] = ? Where [Co_Link] = 0 And [Deal_Number] = 7", {before});
    }
    notices.clear();
}

// The deal deleted on another workstation while the editor shows it: Add on
// the Pick-Ups page makes no note, Billing>> does not go on to Billing (it
// would show another deal), OK closes; the deletion is told once in all.
TEST_F(DealElsewhere, ADealDeletedElsewhereTakesNoNoteAndGoesNotOnToBilling)
{
    frmDeals* f = shown(7, deals::PagePickUps);
    deals::DealRows(mainDb(), sysDb(), 0).Delete_Deal("7"); // the other workstation
    prompts.answer(lm::vbOK);
    click(f->cmdAddDue);
    EXPECT_EQ(count(mainDb(), "Select Count(*) From [PNotes] Where [Deal_ID] = 7"), 0);
    f->tabDeal->setCurrentIndex(deals::PageMisc);
    // Should Billing come up waiting, it is closed, so the test goes on.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->objectName() == "frmBilling") {
            ADD_FAILURE() << "Billing opened after the deal was deleted";
            lm::Unload(w);
        }
    });
    guard.start(50);
    click(f->cmddone(1));
    guard.stop();
    EXPECT_FALSE(lm::IsLoaded<frmBilling>());
    ASSERT_TRUE(lm::IsLoaded<frmDeals>());
    click(f->cmddone(0));
    ASSERT_NO_FATAL_FAILURE(gone());
    EXPECT_EQ(titles(), QStringList{"Record Deleted"});
    EXPECT_EQ(count(mainDb(), "Select Count(*) From [PNotes] Where [Deal_ID] = 7"), 0);
    EXPECT_EQ(count(mainDb(), "Select Count(*) From [DealInfo] Where [Deal_Number] = 7"), 0);
    EXPECT_EQ(count(sysDb(), "Select Count(*) From [Commissions] Where [Deal_ID] = 7"), 0);
}

// Rows of a deal's vehicle or of the deal itself are not made once it is
// gone: the DMV control number of the sold vehicle deleted elsewhere, and a
// deal opened from a list that still showed it (its commission row).
TEST_F(DealElsewhere, NoRowIsMadeForAVehicleOrDealDeletedElsewhere)
{
    frmDeals* f = shown(7, deals::PageVehicles);
    vehicleGone("1007");
    ASSERT_EQ(count(sysDb(), "Select Count(*) From [DMVRecord] Where [Stock#] = '1007'"), 0);
    prompts.answer(lm::vbOK);
    f->mnuVehicleDMV->trigger();
    EXPECT_EQ(titles(), QStringList{"Record Deleted"});
    EXPECT_EQ(count(sysDb(), "Select Count(*) From [DMVRecord] Where [Stock#] = '1007'"), 0);
    click(f->cmddone(0));
    ASSERT_NO_FATAL_FAILURE(gone());

    prompts.clear();
    deals::DealRows(mainDb(), sysDb(), 0).Delete_Deal("6");
    prompts.answer(lm::vbOK);
    f = shown(6, deals::PageBuyers);
    EXPECT_EQ(titles(), QStringList{"Record Deleted"});
    EXPECT_EQ(count(sysDb(), "Select Count(*) From [Commissions] Where [Deal_ID] = 6"), 0);
    click(f->cmddone(0));
    ASSERT_NO_FATAL_FAILURE(gone());
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(count(mainDb(), "Select Count(*) From [DealInfo] Where [Deal_Number] = 6"), 0);
}

// The comment changed on another workstation since the editor read it, and
// changed here too: OK or the close box says so and the editor stays,
// showing their comment; the next close goes through and keeps it.
TEST_F(DealElsewhere, ACloseRefusedForAnotherWorkstationsChangeStaysOnTheStoredDeal)
{
    const std::pair<const char*, std::function<void(frmDeals*)>> closes[] = {
        {"OK", [](frmDeals* f) { click(f->cmddone(0)); }},
        {"close box", [](frmDeals* f) { f->close(); }},
    };
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        frmDeals* f = shown(7, deals::PageMisc);
        const QString theirs = QStringLiteral("THEIRS %1").arg(how);
        mainDb()->execute("Update [DealInfo] Set [Comments] = ? Where [Co_Link] = 0 And [Deal_Number] = 7", {theirs});
        f->txtComment->setFocus();
        f->txtComment->selectAll();
        QTest::keyClicks(f->txtComment, "MINE");
        prompts.clear();
        prompts.answer(lm::vbOK);
        close(f);
        ASSERT_TRUE(lm::IsLoaded<frmDeals>());
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, "Record Changed");
        EXPECT_EQ(f->txtComment->text(), theirs);
        EXPECT_EQ(mainDb()->scalar("Select [Comments] From [DealInfo] Where [Deal_Number] = 7").toString(), theirs);
        close(f);
        ASSERT_NO_FATAL_FAILURE(gone());
        EXPECT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(mainDb()->scalar("Select [Comments] From [DealInfo] Where [Deal_Number] = 7").toString(), theirs);
    }
}

} // namespace

namespace {

// A close the user asks for whose save meets an error of the file that is
// no other workstation's work (a trigger of the test's own stands for a
// full disk): OK, Billing, the close box and Esc each leave the editor up
// with the comment typed, told once why nothing was saved; nothing is
// written. Once the cause is gone the next OK writes what the editor shows.
TEST_F(DealElsewhere, AClosingSaveThatFailsKeepsTheTypingTellsOnceAndTheNextCloseWritesIt)
{
    const std::pair<const char*, std::function<void(frmDeals*)>> closes[] = {
        {"OK", [](frmDeals* f) { click(f->cmddone(0)); }},
        {"Billing", [](frmDeals* f) { click(f->cmddone(1)); }},
        {"close box", [](frmDeals* f) { f->close(); }},
        {"Esc", [](frmDeals*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    };
    const auto stored = [this] {
        return mainDb()->scalar("Select [Comments] From [DealInfo] Where [Co_Link] = 0 And [Deal_Number] = 7").toString();
    };
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        const QString before = stored();
        frmDeals* f = shown(7, deals::PageMisc);
        f->txtComment->setFocus();
        f->txtComment->selectAll();
        const QString typed = QStringLiteral("KEPT %1").arg(QString::fromLatin1(how).toUpper());
        QTest::keyClicks(f->txtComment, typed);
        mainDb()->execute("Create Trigger [DiskFull] Before Update On [DealInfo] Begin "
                          "Select Raise(Abort, 'The disk is full.'); End");
        prompts.clear();
        prompts.answer(lm::vbOK);
        close(f);
        QCoreApplication::processEvents();
        ASSERT_TRUE(lm::IsLoaded<frmDeals>());
        EXPECT_TRUE(f->isVisible());
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, "Changes Not Saved");
        EXPECT_TRUE(prompts.last().text.startsWith("Your changes were not saved.")) << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.contains("The disk is full.")) << prompts.last().text.toStdString();
        EXPECT_EQ(f->txtComment->text(), typed);
        EXPECT_EQ(stored(), before);

        mainDb()->execute("Drop Trigger [DiskFull]");
        click(f->cmddone(0));
        ASSERT_NO_FATAL_FAILURE(gone());
        EXPECT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(stored(), typed);
    }
}

} // namespace
