/*
 * Drives the LA&H Rate Tables screen against a seeded main database, which has a broker combo,
 * four MOB rate boxes, a grid of term rows and coverage options. Each test opens the screen with
 * open(), picks brokers with choose() as a user would, and types into the boxes or the grid. It
 * then calls done(), so that the edits are saved before the test reads LAHIns and General back
 * directly. A broker's boxes must show its own values again after the user switches away and back.
 */
#include "screens_env.h"

#include "deals/calc/lahtables.h"
#include "deals/lahrates.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/db/recordsetmodel.h"
#include "screenshot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kAcme = QStringLiteral("ACME CREDIT INSURANCE");
// The sample data's broker, whose Vend_ID 3 shows in lstInfo.
const QString kDealers = QStringLiteral("DEALERS CREDIT LIFE & DISABILITY");

// Two active brokers besides ones the list leaves out; ACME (60) has a short
// table of its own with MOB rates, the sample's broker (3) none yet.
class RateTables : public dealtest::ScreenEnv {
protected:
    void SetUp() override
    {
        ScreenEnv::SetUp();
        // ACME's term 24 row goes in before term 12, so the grid's term order is checked, not the
        // insert order. The list must keep only 60 and the sample broker, leaving out inactive 61,
        // nameless 62 and 63 of another vendor type.
        mainDb()->executeScript(QStringLiteral(
            "Insert Into [Vendors] ([Vend_ID], [VendType], [Name], [Active]) Values"
            " (60, 1, 'ACME CREDIT INSURANCE', -1), (61, 1, 'ZZ RETIRED BROKER', 0), (62, 1, '', -1),"
            " (63, 2, 'A BANK', -1);"
            "Insert Into [LAHIns] ([Co_Link], [TermMos], [SL5], [JL5], [SL4], [JL4], [AH1]) Values"
            " (60, 24, 0.5, 0.6, 0.7, 0.8, 2.5), (60, 12, 0.1, 0.2, 0.3, 0.4, 1.5);"));
    }
    frmLAHRates* open()
    {
        frmLAHRates* f = lm::Form<frmLAHRates>();
        f->show();
        return f;
    }
    void choose(frmLAHRates* f, const QString& name)
    {
        const int i = f->cboLAH->findText(name);
        ASSERT_GE(i, 0);
        f->cboLAH->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, the user's signal the screen acts on, so
        // the test emits it to load the broker as a real pick would.
        emit f->cboLAH->activated(i);
    }
    QStringList boxes(frmLAHRates* f)
    {
        QStringList texts;
        for (int i = 0; i < 4; ++i)
            texts << f->txtRate(i)->text();
        return texts;
    }
    void typeBoxes(frmLAHRates* f, const QStringList& texts)
    {
        for (int i = 0; i < 4; ++i)
            f->txtRate(i)->setText(texts[i]);
    }
    // The MOB fields of a broker's first row.
    QList<double> mobRow(int broker)
    {
        const lm::QueryResult r = mainDb()->query(
            "Select [SL5], [JL5], [SL4], [JL4] From [LAHIns] Where [Co_Link] = ? Order By [TermMos] Limit 1", {broker});
        QList<double> v;
        // Each field passes through float so that it compares equal to the float literals the
        // tests expect; front() needs the broker to have at least one row.
        for (const QVariant& x : r.rows.front())
            v << double(float(x.toDouble()));
        return v;
    }
    void done(frmLAHRates* f)
    {
        f->cmdDone->click();
        // The deferred delete is flushed so that IsLoaded sees the screen gone after Done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(lm::IsLoaded<frmLAHRates>());
    }
};

TEST_F(RateTables, ListsActiveBrokersAndGivesANewBrokerItsTableWhenFirstChosen)
{
    frmLAHRates* f = open();
    ASSERT_EQ(f->cboLAH->count(), 2);
    EXPECT_EQ(f->cboLAH->itemText(0), kAcme);
    EXPECT_EQ(f->cboLAH->itemText(1), kDealers);
    EXPECT_EQ(f->lstInfo->item(1)->text(), "3");
    EXPECT_EQ(f->cboLAH->currentText(), kAcme); // the first is chosen at once
    EXPECT_EQ(f->dbgList->model()->rowCount(), 2);
    EXPECT_EQ(f->dbgList->model()->index(0, 0).data().toInt(), 12); // in term order

    choose(f, kDealers);
    EXPECT_EQ(f->shownBroker(), "3");
    // A new table runs from term 1 to term 85, one row per month.
    ASSERT_EQ(f->dbgList->model()->rowCount(), 85);
    EXPECT_EQ(f->dbgList->model()->index(0, 0).data().toInt(), 1);
    EXPECT_EQ(f->dbgList->model()->index(84, 0).data().toInt(), 85);
    // Chosen again, it is not given a second table.
    choose(f, kAcme);
    choose(f, kDealers);
    EXPECT_EQ(mainDb()->scalar("Select Count(*) From [LAHIns] Where [Co_Link] = 3").toInt(), 85);
    // Add_LAHTable gives false when the broker already has rows.
    EXPECT_FALSE(deals::Add_LAHTable(*mainDb(), "3"));
}

TEST_F(RateTables, TwoBrokersEditedAndSwitchedKeepTheirOwnRates)
{
    frmLAHRates* f = open();
    EXPECT_EQ(boxes(f), (QStringList{"0.1", "0.2", "0.3", "0.4"})); // ACME's lowest term
    typeBoxes(f, {"0.15", "0.25", "0.35", "0.45"});
    f->dbgList->model()->setData(f->dbgList->model()->index(0, 2), 1.75); // 14 Day Retro (AH1), term 12

    choose(f, kDealers);
    EXPECT_EQ(boxes(f), (QStringList{"0", "0", "0", "0"})); // a new table, not ACME's
    typeBoxes(f, {"0.9", "1.1", "1.2", "1.3"});

    choose(f, kAcme);
    EXPECT_EQ(boxes(f), (QStringList{"0.15", "0.25", "0.35", "0.45"}));
    choose(f, kDealers);
    EXPECT_EQ(boxes(f), (QStringList{"0.9", "1.1", "1.2", "1.3"}));
    done(f);

    EXPECT_EQ(mobRow(60), (QList<double>{0.15f, 0.25f, 0.35f, 0.45f}));
    EXPECT_EQ(mobRow(3), (QList<double>{0.9f, 1.1f, 1.2f, 1.3f}));
    EXPECT_FLOAT_EQ(mainDb()->scalar("Select [AH1] From [LAHIns] Where [Co_Link] = 60 And [TermMos] = 12").toFloat(), 1.75f);
    // Only one row anywhere holds 1.75, so the grid edit reached ACME's term 12 row and no other.
    EXPECT_EQ(mainDb()->scalar("Select Count(*) From [LAHIns] Where [AH1] = 1.75").toInt(), 1);
    // Only the first row carries the MOB rates.
    EXPECT_FLOAT_EQ(mainDb()->scalar("Select [SL5] From [LAHIns] Where [Co_Link] = 60 And [TermMos] = 24").toFloat(), 0.5f);
}

TEST_F(RateTables, AMobBoxLeftEmptyHoldsTheSmallestRate)
{
    frmLAHRates* f = open();
    // Empty or blank text becomes .0001, a leading zero is dropped, and more than four decimals
    // are rounded, as 1.23456 becomes 1.2346.
    const std::pair<QString, QString> cases[] = {{"", ".0001"}, {"  ", ".0001"}, {"0.45", ".45"}, {"1.23456", "1.2346"}};
    for (const auto& [typed, shown] : cases) {
        f->txtRate(0)->setText(typed);
        // The focus-out is sent straight to the box, since the box never held the focus.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(f->txtRate(0), &out);
        EXPECT_EQ(f->txtRate(0)->text(), shown) << typed.toStdString();
    }
    f->txtRate(1)->setText("");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(f->txtRate(1), &out);
    done(f);
    // The emptied second box is saved as .0001, not zero.
    EXPECT_FLOAT_EQ(float(mobRow(60)[1]), 0.0001f);
}

TEST_F(RateTables, CoverageOptionsAndPremiumBasisShapeTheGrid)
{
    frmLAHRates* f = open();
    // Life premiums on the gross amount: life columns shown, MOB boxes closed.
    f->optINS->findChild<QAbstractButton*>("optINS(1)")->click();
    // optINS(1) disables the MOB rate frame and shows grid column 17, and optINS(0) undoes both.
    EXPECT_FALSE(f->fraRates->isEnabled());
    EXPECT_FALSE(f->dbgList->isColumnHidden(17));
    f->optINS->findChild<QAbstractButton*>("optINS(0)")->click();
    EXPECT_TRUE(f->fraRates->isEnabled());
    EXPECT_TRUE(f->dbgList->isColumnHidden(17));

    // "Single 7 Day Retro" (AH3, the grid's second column) is no longer sold.
    f->SSIndexTab1->setCurrentIndex(1);
    EXPECT_FALSE(f->dbgList->isColumnHidden(1));
    // The second button of the first yes/no group on the second tab hides the grid's second column
    // and writes 0 to General's AH3.
    f->ssoptYN(0)->findChild<QAbstractButton*>("ssoptYN(0)(1)")->click();
    f->SSIndexTab1->setCurrentIndex(0);
    EXPECT_TRUE(f->dbgList->isColumnHidden(1));
    EXPECT_EQ(sysDb()->scalar("Select [AH3] From [General]").toInt(), 0);
    done(f);
    // With optINS(0) as the last choice, General's Option5 reads -1 once the screen is done.
    EXPECT_EQ(sysDb()->scalar("Select [Option5] From [General]").toInt(), -1);
}

TEST_F(RateTables, Screenshot)
{
    frmLAHRates* f = open();
    choose(f, kDealers);
    typeBoxes(f, {".35", ".6", ".42", ".7"});
    lm::test::SaveScreenshot(f, "lah-rate-tables");
}

} // namespace
