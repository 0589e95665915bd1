// Grid cells that hold a figure, on the deal desk's screens: the cell's
// editor opened by Tab from the cell before it, then a key or the wheel that
// goes to another row, or the figure typed over. The screen is closed by its
// own button and the row read back from the file: only typing changed it.
#include "screens_env.h"
#include "lahscreen.h"

#include "cellmoves.h"
#include "typing.h"

#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "deals/lahrates.h"
#include "deals/search.h"
#include "platform/basic.h"
#include "platform/db/datagrid.h"
#include "platform/forms.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>
#include <iterator>

namespace {

using lmtest::CellMove;

// The rate table's columns and their fields, in the grid's order.
const char* const kRateFields[] = {"TermMos", "AH3",  "AH1",  "AH2",  "AH8",  "AH6", "AH7",
                                   "AH4",     "AH5",  "JAH3", "JAH1", "JAH2", "JAH8", "JAH6",
                                   "JAH7",    "JAH4", "JAH5", "SL1",  "JL1",  "SL2",  "JL2"};

class FigureCells : public dealtest::ScreenEnv {
protected:
    void SetUp() override
    {
        ScreenEnv::SetUp();
        mainDb()->execute(
            "Insert Into [Vendors] ([Vend_ID], [VendType], [Name], [Active]) Values (60, 1, 'ACME CREDIT INSURANCE', -1)");
        // Every coverage offered and life on the gross amount: every column shows.
        QStringList flags;
        for (int i = 1; i <= 8; ++i)
            flags << QStringLiteral("[AH%1] = -1, [JAH%1] = -1").arg(i);
        flags << "[SL1] = -1, [JL1] = -1, [SL2] = -1, [JL2] = -1, [Option5] = 0";
        sysDb()->execute(QStringLiteral("Update [General] Set ") + flags.join(", "));
    }
    // Broker 60's terms 12, 24 and 36, every rate 1.5.
    void seedRates()
    {
        mainDb()->execute("Delete From [LAHIns] Where [Co_Link] = 60");
        QStringList sets;
        for (int f = 1; f < int(std::size(kRateFields)); ++f)
            sets << QStringLiteral("[%1] = 1.5").arg(QLatin1String(kRateFields[f]));
        for (int term : {12, 24, 36}) {
            mainDb()->execute("Insert Into [LAHIns] ([Co_Link], [TermMos]) Values (60, ?)", {term});
            mainDb()->execute(QStringLiteral("Update [LAHIns] Set ") + sets.join(", ")
                                  + " Where [Co_Link] = 60 And [TermMos] = ?",
                              {term});
        }
    }
    frmLAHRates* openRates()
    {
        frmLAHRates* f = dealtest::OpenRatesOf(QStringLiteral("ACME CREDIT INSURANCE"));
        lmtest::SettleCells();
        return f;
    }
    // The fields of broker 60's terms, each "term:value", in term order.
    QStringList rates(const char* field)
    {
        QStringList out;
        for (const QVariantList& r :
             mainDb()->query(QStringLiteral("Select [TermMos], [%1] From [LAHIns] Where [Co_Link] = 60 Order By rowid")
                                 .arg(QLatin1String(field)))
                 .rows)
            out << r[0].toString() + ":" + QString::number(double(float(r[1].toDouble())), 'g', 7);
        return out;
    }
};

// The one notice a refused figure gets: its column's caption and range.
void expectRefusedOnce(const lm::ScriptedPrompter& prompts, qsizetype before, const QString& words)
{
    ASSERT_EQ(prompts.shown().size(), before + 1);
    EXPECT_EQ(prompts.last().text, words);
    EXPECT_EQ(prompts.last().title, "Notice");
    EXPECT_EQ(prompts.pending(), 0);
}

// Term 24's cell of each column: what is stored after Done is what was
// there, but for the figure typed over it (a minus typed into a rate or a
// term is not taken: neither is ever below zero). A minus figure pasted, or
// a figure beyond a rate's or a term's, is refused once and not stored.
TEST_F(FigureCells, RatesChangeOnlyByTyping)
{
    for (int column = 0; column < int(std::size(kRateFields)); ++column) {
        const char* field = kRateFields[column];
        const bool term = column == 0;
        for (const lmtest::CellMoveCase& m : lmtest::CellMoves()) {
            SCOPED_TRACE(std::string(field) + ", " + m.name);
            seedRates();
            const QStringList before = rates(field);
            const bool refused = lmtest::RefusedMove(m.move);
            if (refused)
                prompts.answer(lm::vbOK);
            const qsizetype told = prompts.shown().size();
            frmLAHRates* f = openRates();
            lm::DataGrid* grid = f->dbgList;
            ASSERT_EQ(grid->model()->rowCount(), 3);
            // Months is reached by Shift+Tab from the first rate.
            const QModelIndex from = grid->model()->index(1, term ? 1 : column - 1);
            QWidget* editor = lmtest::TabInto(grid, from, term);
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(grid->isAncestorOf(editor));
            EXPECT_EQ(grid->currentIndex().column(), column);
            EXPECT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << editor->metaObject()->className();
            const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
            lmtest::MoveInCell(editor, m.move, term ? "-48" : "-2.25");
            lmtest::ClickOn(f->cmdDone);
            lmtest::SettleCells();
            ASSERT_FALSE(lm::IsLoaded<frmLAHRates>());
            QStringList expected = before;
            if (m.move == CellMove::TypeOver)
                expected[1] = term ? "48:48" : "24:2.25";
            EXPECT_EQ(rates(term ? "TermMos" : field), expected);
            if (refused)
                expectRefusedOnce(prompts, told,
                                  caption + (term ? " must be a figure from 1 to 32,767." : " must be a figure from 0 to 999.9999."));
            else
                EXPECT_EQ(prompts.shown().size(), told);
        }
    }
}

// A rate typed as 0.4 is stored in its single-precision field and shown as
// 0.4, in the grid and in its editor, and again when the screen opens anew.
TEST_F(FigureCells, ARateShowsAsTyped)
{
    seedRates();
    frmLAHRates* f = openRates();
    lm::DataGrid* grid = f->dbgList;
    QWidget* editor = lmtest::TabInto(grid, grid->model()->index(0, 1)); // 14 Day Retro (AH1), term 12
    ASSERT_NE(editor, nullptr);
    lmtest::MoveInCell(editor, CellMove::TypeOver, "0.4");
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "0.4");
    lmtest::ClickOn(f->cmdDone);
    lmtest::SettleCells();
    EXPECT_EQ(mainDb()->scalar("Select [AH1] From [LAHIns] Where [Co_Link] = 60 And [TermMos] = 12").toDouble(),
              double(0.4f));

    f = openRates();
    grid = f->dbgList;
    const QModelIndex at = grid->model()->index(0, 2);
    EXPECT_EQ(at.data().toString(), "0.4");
    grid->setFocus();
    grid->setCurrentIndex(at);
    grid->edit(at);
    lmtest::SettleCells();
    auto* box = qobject_cast<QLineEdit*>(grid->indexWidget(at));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "0.4");
    QTest::keyClick(box, Qt::Key_Escape);
    f->cmdDone->click();
    lmtest::SettleCells();
}

// The P-Note entries of deal 6: the amount due, reached by Tab from its due
// date, and the amount received, from its payment date. A minus figure
// pasted, twenty nines or 1e308 is refused once, and the deal's note totals
// stay as stored.
TEST_F(FigureCells, PNoteAmountsChangeOnlyByTyping)
{
    const struct {
        int column;
        const char* field;
        const char* caption;
    } columns[] = {{1, "AmtDue", "Amt Due"}, {3, "Amount", "Amount Recvd"}};
    // The deal's P-Note totals as stored.
    const auto noteTotals = [this] {
        const auto rows = mainDb()->query("Select [PNoteOrig], [PNoteBal] From [DealInfo] Where [Deal_Number] = 6").rows;
        if (rows.empty())
            return QStringList();
        return QStringList{QString::number(rows[0].value(0).toDouble()), QString::number(rows[0].value(1).toDouble())};
    };
    const auto stored = [this](const char* field) {
        QStringList out;
        for (const QVariantList& r : mainDb()->query(QStringLiteral("Select [%1] From [PNotes] Where [Co_Link] = 0 And "
                                                                    "[Deal_ID] = 6 Order By [DueDate]")
                                                         .arg(QLatin1String(field)))
                                         .rows)
            out << QString::number(r[0].toDouble());
        return out;
    };
    for (const auto& c : columns) {
        for (const lmtest::CellMoveCase& m : lmtest::CellMoves()) {
            SCOPED_TRACE(std::string(c.field) + ", " + m.name);
            mainDb()->execute("Delete From [PNotes] Where [Co_Link] = 0 And [Deal_ID] = 6");
            mainDb()->execute("Insert Into [PNotes] ([Co_Link], [Deal_ID], [DueDate], [AmtDue], [Amount]) "
                              "Values (0, 6, '2026-04-01', 77, 70), (0, 6, '2026-05-01', 78, 71), "
                              "(0, 6, '2026-06-01', 79, 72)");
            const QStringList before = stored(c.field);
            const bool refused = lmtest::RefusedMove(m.move);
            if (refused)
                prompts.answer(lm::vbOK);
            const qsizetype told = prompts.shown().size();
            frmDeals* f = lm::Form<frmDeals>();
            f->Set_CurrentDeal(QStringLiteral("6"));
            f->show();
            QApplication::setActiveWindow(f);
            f->tabDeal->setCurrentIndex(deals::PagePickUps);
            lmtest::SettleCells();
            lm::DataGrid* grid = f->dbgPmts;
            ASSERT_EQ(grid->model()->rowCount(), 3);
            QWidget* editor = lmtest::TabInto(grid, grid->model()->index(1, c.column - 1));
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(grid->currentIndex().column(), c.column);
            lmtest::MoveInCell(editor, m.move, "88.5");
            lmtest::ClickOn(f->cmddone(0));
            lmtest::SettleCells();
            ASSERT_FALSE(lm::IsLoaded<frmDeals>());
            QStringList expected = before;
            if (m.move == CellMove::TypeOver)
                expected[1] = "88.5";
            EXPECT_EQ(stored(c.field), expected);
            if (refused) {
                expectRefusedOnce(prompts, told, QStringLiteral("%1 must be a figure from 0 to 99,999,999.99.").arg(c.caption));
                // 77 + 78 + 79 owed, 70 + 71 + 72 paid.
                EXPECT_EQ(noteTotals(), (QStringList{"234", "21"}));
            } else {
                EXPECT_EQ(prompts.shown().size(), told);
            }
        }
    }
}

// Boxes outside the grids that feed a stored figure, on deal 6: the Finance
// page's Warranty and the Sales Reps' percents, given the focus as Tab gives
// it. A figure the field or the deal's sums cannot carry, typed or pasted, is
// refused once as the box is left, naming the box and what it takes, and the
// box shows its figure again; OK then stores the figure the box had. A figure
// pasted with the thousands separators the program writes is that figure.
TEST_F(FigureCells, BoxesOutsideTheGridsTakeOnlyWhatTheirFieldsAndTheSumsCarry)
{
    const QString stock = mainDb()->scalar("Select [Stock#] From [DealInfo] Where [Deal_Number] = 6").toString();
    const struct {
        const char* name;
        int page;
        const char* box;
        CellMove move;
        const char* pasted; // pasted whole instead of the move
        bool commission;    // else the deal's row
        const char* field;
        const char* words;  // nullptr: taken
        double taken;
    } cases[] = {
        {"Warranty, twenty nines typed", deals::PageFinance, "txtFI_Warranty", CellMove::TwentyNines, nullptr, false,
         "WarrantySell", "Warranty must be a figure from -99,999,999.99 to 99,999,999.99.", 0},
        {"Warranty, twenty nines pasted", deals::PageFinance, "txtFI_Warranty", CellMove::PasteNines, nullptr, false,
         "WarrantySell", "Warranty must be a figure from -99,999,999.99 to 99,999,999.99.", 0},
        {"Warranty, 1e308 pasted", deals::PageFinance, "txtFI_Warranty", CellMove::PasteHuge, nullptr, false,
         "WarrantySell", "Warranty must be a figure from -99,999,999.99 to 99,999,999.99.", 0},
        {"Warranty, 1,250.00 pasted", deals::PageFinance, "txtFI_Warranty", CellMove::TypeOver, "1,250.00", false,
         "WarrantySell", nullptr, 1250},
        {"Warranty, 12<TAB>5 pasted", deals::PageFinance, "txtFI_Warranty", CellMove::TypeOver, "12\t5", false,
         "WarrantySell", "Warranty must be a figure from -99,999,999.99 to 99,999,999.99.", 0},
        {"first rep's Warr%, 1e308 pasted", deals::PageSalesReps, "txtWarr(0)", CellMove::PasteHuge, nullptr, true,
         "Warr%1", "Warr% must be a figure from 0 to 999.9999.", 0},
        {"second rep's Gross%, twenty nines typed", deals::PageSalesReps, "txtGross(1)", CellMove::TwentyNines, nullptr,
         true, "Gross%2", "Gross% must be a figure from 0 to 999.9999.", 0},
        {"second rep's Gross%, 12.5 typed", deals::PageSalesReps, "txtGross(1)", CellMove::TypeOver, nullptr, true,
         "Gross%2", nullptr, 12.5},
    };
    const auto stored = [this](bool commission, const char* field) {
        return commission
            ? sysDb()->scalar(QStringLiteral("Select [%1] From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 6")
                                  .arg(QLatin1String(field)))
                  .toDouble()
            : mainDb()->scalar(QStringLiteral("Select [%1] From [DealInfo] Where [Co_Link] = 0 And [Deal_Number] = 6")
                                   .arg(QLatin1String(field)))
                  .toDouble();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mainDb()->execute("Update [DealInfo] Set [WarrantySell] = 895 Where [Co_Link] = 0 And [Deal_Number] = 6");
        sysDb()->execute("Delete From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 6");
        sysDb()->execute("Insert Into [Commissions] ([Co_ID], [Deal_ID], [Stock#], [Gross%1], [Warr%1], [Gross%2]) "
                         "Values (0, 6, ?, 25, 10, 5)",
                         {stock});
        const double before = stored(c.commission, c.field);
        if (c.words)
            prompts.answer(lm::vbOK);
        const qsizetype told = prompts.shown().size();
        frmDeals* f = lm::Form<frmDeals>();
        f->Set_CurrentDeal(QStringLiteral("6"));
        f->show();
        QApplication::setActiveWindow(f);
        f->tabDeal->setCurrentIndex(c.page);
        if (c.page == deals::PageFinance)
            f->tabFinance->setCurrentIndex(0);
        lmtest::SettleCells();
        auto* box = f->findChild<QLineEdit*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled() && box->isVisible());
        const QString shown = box->text();
        lmtest::MoveInBox(box, c.move, "12.5", c.pasted ? QString::fromLatin1(c.pasted) : QString());
        if (c.words) {
            expectRefusedOnce(prompts, told, c.words);
            EXPECT_EQ(box->text(), shown);
        }
        lmtest::ClickOn(f->cmddone(0));
        lmtest::SettleCells();
        ASSERT_FALSE(lm::IsLoaded<frmDeals>());
        EXPECT_EQ(stored(c.commission, c.field), c.words ? before : c.taken);
        EXPECT_EQ(prompts.shown().size(), told + (c.words ? 1 : 0));
    }
}

// As the deal editor was met: twenty nines typed key by key, or pasted, into
// Warranty, then Tab (refused once, the box shows the warranty again), then
// C.O.D. 1000, A.P.R. 18 and Term 36 typed, and OK. The editor
// closes having saved what it shows: the deal's row holds the figures typed
// and the warranty it had, never the figures stored before the typing.
TEST_F(FigureCells, ARefusedWarrantyLeavesTheRestOfTheTypingToBeSaved)
{
    for (const CellMove move : {CellMove::TwentyNines, CellMove::PasteNines}) {
        SCOPED_TRACE(move == CellMove::TwentyNines ? "typed" : "pasted");
        mainDb()->execute("Update [DealInfo] Set [WarrantySell] = 895, [COD] = 0, [APR] = 0, [Term] = 0 Where "
                          "[Co_Link] = 0 And [Deal_Number] = 6");
        prompts.clear();
        frmDeals* f = lm::Form<frmDeals>();
        f->Set_CurrentDeal(QStringLiteral("6"));
        f->show();
        QApplication::setActiveWindow(f);
        f->tabDeal->setCurrentIndex(deals::PageFinance);
        f->tabFinance->setCurrentIndex(0);
        lmtest::SettleCells();
        const QString warranty = f->txtFI_Warranty->text();
        prompts.answer(lm::vbOK);
        const qsizetype told = prompts.shown().size();
        lmtest::MoveInBox(f->txtFI_Warranty, move, {});
        expectRefusedOnce(prompts, told, "Warranty must be a figure from -99,999,999.99 to 99,999,999.99.");
        EXPECT_EQ(f->txtFI_Warranty->text(), warranty);
        lmtest::MoveInBox(f->txtFI_COD, CellMove::TypeOver, "1000");
        lmtest::MoveInBox(f->txtFI_APR, CellMove::TypeOver, "18");
        lmtest::MoveInBox(f->txtFI_Term, CellMove::TypeOver, "36");
        prompts.clear();
        lmtest::ClickOn(f->cmddone(0));
        lmtest::SettleCells();
        ASSERT_FALSE(lm::IsLoaded<frmDeals>());
        EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.last().text.toStdString();
        const auto rows = mainDb()
                              ->query("Select [WarrantySell], [COD], [APR], [Term] From [DealInfo] Where "
                                      "[Co_Link] = 0 And [Deal_Number] = 6")
                              .rows;
        ASSERT_EQ(rows.size(), 1u);
        const QVariantList& row = rows[0];
        EXPECT_EQ(row[0].toDouble(), 895);
        EXPECT_EQ(row[1].toDouble(), 1000);
        EXPECT_EQ(row[2].toDouble(), 18);
        EXPECT_EQ(row[3].toInt(), 36);
        prompts.clear();
    }
}

// The same, started as it was met: Deal Records → Add New, a buyer, a
// vehicle and the in-house lender picked, then twenty nines typed into
// Warranty and Tab (refused once), C.O.D. 1000, A.P.R. 18, Term 36, Calculate
// Tax and OK. The new deal's row holds the picks, every figure typed, no
// warranty, and the tax the screen showed.
TEST_F(FigureCells, ANewDealWithARefusedWarrantySavesEverythingElseTyped)
{
    sysDb()->execute("Insert Into [Taxes] ([State], [SellRate]) Values ('MO', 5)"); // the buyer's state
    frmSearch* records = lm::Form<frmSearch>();
    records->Form_Activate();
    QString taxShown;
    qsizetype told = -1;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        frmDeals* f = lm::Form<frmDeals>();
        f->show();
        QApplication::setActiveWindow(f);
        f->tabDeal->setCurrentIndex(deals::PageVehicles);
        f->dbcVehicles->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        f->dbcVehicles->lineEdit()->selectAll();
        QTest::keyClicks(f->dbcVehicles->lineEdit(), "1010");
        f->txtMiles(0)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        for (const auto& [box, text] : {std::pair<QComboBox*, const char*>{f->dbcBuyers(0), "BAKER, MARIA"},
                                        std::pair<QComboBox*, const char*>{f->dbcVendors(0), "IN-HOUSE FINANCE"}}) {
            int i = box->findText(QString::fromLatin1(text));
            while (i < 0 && box->model()->canFetchMore({})) {
                box->model()->fetchMore({});
                i = box->findText(QString::fromLatin1(text));
            }
            if (i < 0) {
                ADD_FAILURE() << text;
                continue;
            }
            box->setCurrentIndex(i);
            emit box->activated(i);
        }
        f->tabDeal->setCurrentIndex(deals::PageFinance);
        f->tabFinance->setCurrentIndex(0);
        lmtest::SettleCells();
        prompts.answer(lm::vbOK);
        told = prompts.shown().size();
        lmtest::MoveInBox(f->txtFI_Warranty, CellMove::TwentyNines, {});
        lmtest::MoveInBox(f->txtFI_COD, CellMove::TypeOver, "1000");
        lmtest::MoveInBox(f->txtFI_APR, CellMove::TypeOver, "18");
        lmtest::MoveInBox(f->txtFI_Term, CellMove::TypeOver, "36");
        f->Command1(0)->click();
        lmtest::SettleCells();
        taxShown = f->txtTaxFin(0)->text();
        lmtest::ClickOn(f->cmddone(0));
        lmtest::SettleCells();
        closed = !lm::IsLoaded<frmDeals>();
    });
    records->cmdAdd->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed);
    ASSERT_GE(told, 0);
    ASSERT_EQ(prompts.shown().size(), told + 1);
    EXPECT_EQ(prompts.shown().at(told).text, "Warranty must be a figure from -99,999,999.99 to 99,999,999.99.");
    const QString deal = records->CurrentDeal();
    const auto rows = mainDb()
                          ->query("Select [Buyer_ID], [Stock#], [Bank_ID], [WarrantySell], [COD], [APR], [Term], "
                                  "[TaxFin] From [DealInfo] Where [Co_Link] = 0 And [Deal_Number] = ?",
                                  {deal})
                          .rows;
    ASSERT_EQ(rows.size(), 1u);
    const QVariantList& row = rows[0];
    EXPECT_EQ(row[0].toInt(), 2);
    EXPECT_EQ(row[1].toString(), "1010");
    EXPECT_EQ(row[2].toInt(), 20);
    EXPECT_EQ(row[3].toDouble(), 0);
    EXPECT_EQ(row[4].toDouble(), 1000);
    EXPECT_EQ(row[5].toDouble(), 18);
    EXPECT_EQ(row[6].toInt(), 36);
    EXPECT_GT(row[7].toDouble(), 0);
    EXPECT_NEAR(row[7].toDouble(), lm::Val(QString(taxShown).remove(u',')), 0.001);
    lm::Unload(records);
}

// The paste table of the grids: each text pasted whole into the P-Note
// grid's Amount Recvd and an LA&H rate, then Enter and the screen's own
// close. Only a text that is one figure all through is stored, as that
// figure; any other is refused once and the stored figure stays.
TEST_F(FigureCells, APastedTextIsAFigureOnlyWhenTheWholeTextIsOne)
{
    for (const lmtest::PastedText& p : lmtest::PastedTexts()) {
        const bool refused = std::isnan(p.figure);
        {
            SCOPED_TRACE(std::string("Amount Recvd, ") + p.name);
            mainDb()->execute("Delete From [PNotes] Where [Co_Link] = 0 And [Deal_ID] = 6");
            mainDb()->execute("Insert Into [PNotes] ([Co_Link], [Deal_ID], [DueDate], [AmtDue], [Amount]) "
                              "Values (0, 6, '2026-04-01', 1000, 70), (0, 6, '2026-05-01', 600, 71)");
            if (refused)
                prompts.answer(lm::vbOK);
            const qsizetype told = prompts.shown().size();
            frmDeals* f = lm::Form<frmDeals>();
            f->Set_CurrentDeal(QStringLiteral("6"));
            f->show();
            QApplication::setActiveWindow(f);
            f->tabDeal->setCurrentIndex(deals::PagePickUps);
            lmtest::SettleCells();
            lm::DataGrid* grid = f->dbgPmts;
            ASSERT_EQ(grid->model()->rowCount(), 2);
            QWidget* editor = lmtest::TabInto(grid, grid->model()->index(0, 2));
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(grid->currentIndex().column(), 3);
            lmtest::PasteInto(editor, QString::fromLatin1(p.text));
            QTest::keyClick(editor, Qt::Key_Return);
            lmtest::SettleCells();
            lmtest::ClickOn(f->cmddone(0));
            lmtest::SettleCells();
            ASSERT_FALSE(lm::IsLoaded<frmDeals>());
            EXPECT_EQ(mainDb()->scalar("Select [Amount] From [PNotes] Where [Co_Link] = 0 And [Deal_ID] = 6 And "
                                       "[DueDate] = '2026-04-01'")
                          .toDouble(),
                      refused ? 70 : p.figure);
            // The note's totals: 1000 + 600 owed, less what was received.
            const double paid = (refused ? 70 : p.figure) + 71;
            EXPECT_EQ(mainDb()->scalar("Select [PNoteBal] From [DealInfo] Where [Deal_Number] = 6").toDouble(),
                      1600 - paid);
            if (refused)
                expectRefusedOnce(prompts, told, "Amount Recvd must be a figure from 0 to 99,999,999.99.");
            else
                EXPECT_EQ(prompts.shown().size(), told);
        }
        {
            SCOPED_TRACE(std::string("14 Day Retro, ") + p.name);
            seedRates();
            // 1,250.00 is a figure, but beyond a rate's.
            const bool taken = !refused && p.figure <= 999.9999;
            if (!taken)
                prompts.answer(lm::vbOK);
            const qsizetype told = prompts.shown().size();
            frmLAHRates* f = openRates();
            lm::DataGrid* grid = f->dbgList;
            QWidget* editor = lmtest::TabInto(grid, grid->model()->index(0, 1)); // 14 Day Retro (AH1), term 12
            ASSERT_NE(editor, nullptr);
            const QString caption = grid->model()->headerData(2, Qt::Horizontal).toString();
            lmtest::PasteInto(editor, QString::fromLatin1(p.text));
            QTest::keyClick(editor, Qt::Key_Return);
            lmtest::SettleCells();
            lmtest::ClickOn(f->cmdDone);
            lmtest::SettleCells();
            ASSERT_FALSE(lm::IsLoaded<frmLAHRates>());
            EXPECT_EQ(rates("AH1").value(0), taken ? QStringLiteral("12:%1").arg(p.figure) : QStringLiteral("12:1.5"));
            if (taken)
                EXPECT_EQ(prompts.shown().size(), told);
            else {
                ASSERT_EQ(prompts.shown().size(), told + 1);
                EXPECT_EQ(prompts.last().text, caption + " must be a figure from 0 to 999.9999.");
            }
        }
    }
}

} // namespace
