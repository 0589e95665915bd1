/*
 * Tests the prospect screen frmProspect end to end on the ReportsEnv database. The covered paths
 * are list filtering by search boxes, adding and deleting, date entry, vehicle matching through
 * frmProspMatch, printing through frmMargin, the notes boxes, the report layout, Tab focus, and
 * two screen instances editing one prospect. SetUp fixes the clock at 12/10/2026 and adds four
 * prospects. Moving the tab from the Editor (index 1) back to the list (index 0) is what saves, so
 * most tests end an edit that way. The match helper reads the modal match screen from a callback
 * armed before the button click.
 */
#include "records/margin.h"
#include "records/prosp.h"
#include "records/prosprules.h"
#include "records/prospmatch.h"
#include "reports_env.h"
#include "screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QMap>
#include <cmath>

namespace {

// Adds four known prospects on top of the ReportsEnv data so list, match and report results can be
// spelled out exactly.
class Prospects : public recordstest::ReportsEnv {
protected:
    void SetUp() override
    {
        ReportsEnv::SetUp();
        // New prospects take this date, so Add fills 12/10/2026.
        clock.setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        // The quote in O'BRIEN is doubled for the SQL literal. JONES has zero year, prices,
        // payments and cash down for the blank-value cases.
        const char* rows[] = {
            "('2026-11-02', 'SMITH', 'JOE', 2019, 'HONDA', 'ACCORD', 15000, 21000, 400, 1000)",
            "('2026-11-05', 'SMALLS', 'ANN', 2020, 'FORD', 'ESCAPE', 18000, 22000, 350, 0)",
            "('2026-11-09', 'O''BRIEN', 'PAT', 2019, 'TOYOTA', 'CAMRY', 9000, 12000, 250, 500)",
            "('2026-11-12', 'JONES', 'KIM', 0, 'CHEVROLET', '', 0, 0, 0, 0)",
        };
        for (const char* r : rows)
            exec(QStringLiteral("Insert Into [Prospects] ([Date], [Last/CoName], [FirstName], [Year], [Make], [Model], [PriceLow], "
                                "[PriceHigh], [Payments], [CashDown]) Values ")
                 + QLatin1String(r));
    }

    // Column 1 of the list grid holds the last or company name, read top to bottom in the order
    // shown.
    QStringList names(frmProspect* p)
    {
        QStringList out;
        for (int i = 0; i < p->dbgProspects->rowCount(); ++i)
            out << p->dbgProspects->item(i, 1)->text();
        return out;
    }

    // The stock numbers the match screen lists for the prospect now in the editor.
    QStringList match(frmProspect* p, QString* info = nullptr, QString* records = nullptr)
    {
        // The callback is armed before the click because the match screen is modal. It copies the
        // grid's stock numbers and the two labels, then closes the screen so the click returns.
        QStringList stock;
        whenModal([&] {
            auto* m = lm::Form<frmProspMatch>();
            for (int i = 0; i < m->dbgMatches->rowCount(); ++i)
                stock << m->dbgMatches->item(i, 1)->text();
            if (info)
                *info = m->panInfo->text();
            if (records)
                *records = m->labRecords->text();
            m->close();
        });
        p->SSCommand1->click();
        return stock;
    }
};

} // namespace

// Typed search text must act only as a value to compare, never as part of the query.
TEST_F(Prospects, SearchBoxesNarrowTheListAndTypedTextIsOnlyAValue)
{
    auto* p = lm::Form<frmProspect>();
    // All four fixture prospects are listed before any filter.
    EXPECT_EQ(p->listedCount(), 4);
    struct Case { const char* name; const char* year; const char* make; const char* range; const char* pmt; QStringList names; };
    // The price box keeps prospects whose low-to-high range holds the amount: 20000 fits SMITH
    // (15000–21000) and SMALLS (18000–22000) but not O'BRIEN. Payments of 300 keep O'BRIEN at 250
    // and JONES at 0. "%" matches no name, and the year text matches nothing.
    const Case cases[] = {
        {"S", "", "", "", "", {"SMITH", "SMALLS"}},
        {"S", "2019", "", "", "", {"SMITH"}},
        {"", "", "TOY", "", "", {"O'BRIEN"}},
        {"O'B", "", "", "", "", {"O'BRIEN"}},            // a quote is part of the name
        {"", "", "", "20000", "", {"SMITH", "SMALLS"}},  // price range holds the amount
        {"", "", "", "", "300", {"O'BRIEN", "JONES"}},  // payments at most
        {"%", "", "", "", "", {}},
        {"", "1 or 1=1", "", "", "", {}},                // letters in a number box select nothing
    };
    for (const Case& c : cases) {
        // Reset before each case so the filters of the previous case do not stack.
        p->cmdReset->click();
        p->txtName->setText(QString::fromLatin1(c.name));
        p->txtYR->setText(QString::fromLatin1(c.year));
        p->txtMK->setText(QString::fromLatin1(c.make));
        p->txtRange->setText(QString::fromLatin1(c.range));
        p->txtPmt->setText(QString::fromLatin1(c.pmt));
        EXPECT_EQ(names(p), c.names) << c.name << c.year << c.make << c.range << c.pmt;
    }
    p->cmdReset->click();
    EXPECT_EQ(p->listedCount(), 4);
}

TEST_F(Prospects, AddedProspectIsSavedWhenTheEditorIsLeftWithBlankNumbersAsZero)
{
    auto* p = lm::Form<frmProspect>();
    // Yes answers the "Add Record" prompt; Add then switches to the Editor with the date set from
    // the clock.
    prompts.answer(lm::vbYes);
    p->cmdAdd->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Add Record"));
    EXPECT_EQ(p->tabProsp->currentIndex(), 1);
    EXPECT_EQ(p->dteDate->text(), QStringLiteral("12/10/2026"));
    p->txtLast->setText(QStringLiteral("ZELLER"));
    p->txtMake->setText(QStringLiteral("FORD"));
    p->txtPriceL->setText(QStringLiteral("10000"));
    p->txtPriceH->setText(QStringLiteral("25000"));
    // The rep is found by name prefix; the save below expects MORALES to be RepID 2.
    p->dbdRep->setCurrentIndex(p->dbdRep->findText(QStringLiteral("MORALES"), Qt::MatchStartsWith));
    const qint64 id = p->currentID();
    // Leaving the Editor saves: the blank cash down and payments are stored as 0, and the date is
    // stored as ISO.
    p->tabProsp->setCurrentIndex(0);

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [Prospects] WHERE [ID] = ? AND [Last/CoName] = 'ZELLER' AND [CashDown] = 0 "
                                   "AND [Payments] = 0 AND [RepID] = 2 AND [Date] = '2026-12-10'"),
                    {id}),
              1);
    EXPECT_EQ(p->listedCount(), 5);
    EXPECT_EQ(p->currentID(), id); // the list stays on the new prospect
    EXPECT_EQ(p->dbgProspects->item(p->dbgProspects->currentRow(), 1)->text(), QStringLiteral("ZELLER"));

    // Answering No to the delete question keeps all five prospects.
    prompts.answer(lm::vbNo);
    p->cmdDelete->click();
    EXPECT_EQ(p->listedCount(), 5);
    prompts.answer(lm::vbYes);
    p->cmdDelete->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Delete this record?  Are you sure?"));
    EXPECT_EQ(p->listedCount(), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [Prospects] WHERE [ID] = ?"), {id}), 0);
}

// The prospect's date is typed with or without slashes and stored as that
// date; emptied, it is stored empty. A text that is no date is refused by
// name when the editor is left: the editor stays, what was typed kept,
// nothing stored.
TEST_F(Prospects, ATypedDateIsStoredAndANonDateIsRefused)
{
    auto* p = lm::Form<frmProspect>();
    prompts.answer(lm::vbYes);
    p->cmdAdd->click();
    const qint64 id = p->currentID();
    // A null stored value means the entry must be refused.
    const struct {
        const char* typed;
        const char* stored; // null: refused
    } cases[] = {
        {"12012026", "2026-12-01"},
        {"1/2/2027", "2027-01-02"},
        {"", nullptr},
        {"DEC 1", nullptr},
        {"13/01/2026", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Read before each case so a refused entry can be shown to leave the stored date
        // unchanged.
        const QVariant before = scalar(QStringLiteral("SELECT [Date] FROM [Prospects] WHERE [ID] = ?"), {id});
        p->tabProsp->setCurrentIndex(1);
        p->dteDate->clear();
        QTest::keyClicks(p->dteDate, QString::fromLatin1(c.typed));
        const qsizetype told = prompts.shown().size();
        // An answer is queued only when a refusal prompt is expected. The empty case shows none
        // and stores NULL.
        if (*c.typed && !c.stored)
            prompts.answer(lm::vbOK);
        p->tabProsp->setCurrentIndex(0);
        const QVariant stored = scalar(QStringLiteral("SELECT [Date] FROM [Prospects] WHERE [ID] = ?"), {id});
        if (!*c.typed) {
            EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
        } else if (c.stored) {
            EXPECT_EQ(stored.toString(), QString::fromLatin1(c.stored));
            EXPECT_EQ(prompts.shown().size(), told);
        } else {
            ASSERT_EQ(prompts.shown().size(), told + 1);
            EXPECT_EQ(prompts.last().text, QStringLiteral("Date must be a date (MM/DD/YYYY), or empty."));
            EXPECT_EQ(p->tabProsp->currentIndex(), 1);
            EXPECT_EQ(p->dteDate->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(stored, before);
        }
    }
    // Left with what is no date, the screen stays open until it is put right.
    prompts.answer(lm::vbOK);
    // The last case left "13/01/2026" in the box, so unloading is refused with a prompt and the
    // screen stays loaded until the date is corrected.
    EXPECT_FALSE(lm::Unload(p));
    EXPECT_TRUE(lm::IsLoaded<frmProspect>());
    p->dteDate->setText(QStringLiteral("12/24/2026"));
    EXPECT_TRUE(lm::Unload(p));
}

TEST_F(Prospects, MatchFindsTheCompanysIncomingAndInStockVehicles)
{
    // Another company's Honda never matches; a delivered one neither.
    exec(QStringLiteral("Insert Into [Inventory] ([Co_Link], [StkNum], [InventType], [Year], [Make], [Model], [Retail]) "
                        "Values (1, 'X1', 1, 2019, 'HONDA', 'ACCORD', 17000)"));
    auto* p = lm::Form<frmProspect>();
    struct Case { const char* year; const char* make; const char* model; const char* low; const char* high; const char* pmts; QStringList stock; };
    // A low price with no high price finds nothing. A make with a quote finds nothing and raises
    // no error.
    const Case cases[] = {
        {"", "HONDA", "", "", "", "", {"1015", "1020"}},          // 1001 is delivered
        {"", "CHEV", "", "", "", "", {"1010", "1016", "1017", "1031"}},
        {"2019", "CHEV", "", "", "", "", {"1010"}},
        {"", "FORD", "", "15000", "22000", "", {"1014", "1021", "1027"}},
        {"", "FORD", "", "15000", "", "", {}},                   // a low price without a high one finds nothing
        {"", "TOYOTA", "", "", "", "", {"1011", "1024", "1032"}}, // incoming too
        {"", "O'", "", "", "", "", {}},
    };
    // min([ID]) is the first prospect inserted; ShowProspect loads it into the Editor boxes that
    // each case overwrites.
    p->ShowProspect(count(QStringLiteral("SELECT min([ID]) FROM [Prospects]")));
    for (const Case& c : cases) {
        p->txtYear->setText(QString::fromLatin1(c.year));
        p->txtMake->setText(QString::fromLatin1(c.make));
        p->txtModel->setText(QString::fromLatin1(c.model));
        p->txtPriceL->setText(QString::fromLatin1(c.low));
        p->txtPriceH->setText(QString::fromLatin1(c.high));
        p->txtPmts->setText(QString::fromLatin1(c.pmts));
        QString info, records;
        QStringList found = match(p, &info, &records);
        // Sorted because only the set of matches is compared, not the order of the grid.
        found.sort();
        EXPECT_EQ(found, c.stock) << c.make << " " << c.low;
        // The record count label and the info text follow the number of matches; the info text's
        // wording is compared exactly as the screen shows it.
        EXPECT_EQ(records, QStringLiteral("Records = %1").arg(c.stock.size()));
        EXPECT_EQ(info, c.stock.isEmpty() ? QStringLiteral("No matches were found in your Inventory for this prospect...")
                                          : QStringLiteral("The following vehicles are potential matches for this propect..."));
    }
    // Match saved the prospect first: the blank payments box is 0.
    EXPECT_EQ(p->txtPmts->text(), QStringLiteral("0.00"));
}

TEST_F(Prospects, PrintListsEveryProspect)
{
    auto* p = lm::Form<frmProspect>();
    // The margin dialog opens modally from the Print button, so its answer is armed first:
    // PrintTo(1) prints, then the dialog is closed.
    const QString text = printOne([&] {
        whenModal([] {
            auto* d = lm::Form<frmMargin>();
            d->PrintTo(1);
            d->close();
        });
        p->cmdPrint->click();
    });
    // Heading, then the rows in the order checked, then the footer caption and the count of 4.
    EXPECT_TRUE(reporttest::InOrder(text, {"PROSPECTING REPORT", "SMITH", "HONDA", "15,000", "21,000", "O'BRIEN", "TOYOTA", "JONES",
                                           "Prospects", "4"}))
        << text.toStdString();
}

TEST_F(Prospects, NotesBoxesTypeCapitalsAndKeepEnterForANewLine)
{
    exec(QStringLiteral("Update [Prospects] Set [VehicleNotes] = 'wants a sunroof', [TradeNotes] = 'dent, left door' "
                        "Where [Last/CoName] = 'SMITH'"));
    auto* p = lm::Form<frmProspect>();
    p->show();
    p->tabProsp->setCurrentIndex(1);
    const qint64 smith = count(QStringLiteral("SELECT [ID] FROM [Prospects] WHERE [Last/CoName] = 'SMITH'"));
    p->ShowProspect(smith);
    // Notes stored before stay as they were.
    EXPECT_EQ(p->txtVehNotes->toPlainText(), QStringLiteral("wants a sunroof"));
    EXPECT_EQ(p->txtTNotes->toPlainText(), QStringLiteral("dent, left door"));

    const struct {
        QPlainTextEdit* box;
        const char* field;
    } boxes[] = {{p->txtVehNotes, "VehicleNotes"}, {p->txtTNotes, "TradeNotes"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.field);
        b.box->clear();
        b.box->setFocus();
        QTest::keyClicks(b.box, QStringLiteral("low miles, 1 owner"));
        // Return adds a line break inside the notes box instead of moving focus, as the focus
        // check below confirms.
        QTest::keyClick(b.box, Qt::Key_Return);
        QTest::keyClicks(b.box, QStringLiteral("call Tue"));
        EXPECT_EQ(b.box->toPlainText(), QStringLiteral("LOW MILES, 1 OWNER\nCALL TUE"));
        EXPECT_EQ(p->focusWidget(), b.box);
    }
    p->tabProsp->setCurrentIndex(0); // leaving the editor saves the prospect
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [Prospects] WHERE [ID] = ? AND [VehicleNotes] = ? "
                                   "AND [TradeNotes] = ?"),
                    {smith, QStringLiteral("LOW MILES, 1 OWNER\nCALL TUE"), QStringLiteral("LOW MILES, 1 OWNER\nCALL TUE")}),
              1);
}

TEST_F(Prospects, ReportKeepsPaymentsApartFromTheRepAndLeavesNoYearBlank)
{
    // Every prospect gets rep 2, so each prospect row ends with MORALES.
    exec(QStringLiteral("Update [Prospects] Set [RepID] = 2"));
    lm::report::ReportRequest r;
    r.path = QDir(lmbas::DataPath).filePath(QStringLiteral("Prospect.rep"));
    r.sort = QStringLiteral("+{Prospects.Last/CoName}");
    const lm::report::Document doc = lm::report::BuildReport(r);
    ASSERT_EQ(doc.pages.size(), 1);
    // Each row's texts from left to right, and where the payments end and the rep begins.
    QMap<double, QList<lm::report::DrawOp>> rows;
    for (const lm::report::DrawOp& op : doc.pages[0].ops)
        if (op.kind == lm::report::DrawOp::Kind::Text)
            rows[op.rect.top()] << op;
    int checked = 0;
    double yearAt = -1;
    QStringList jones;
    QList<double> jonesAt;
    for (QList<lm::report::DrawOp>& row : rows) {
        // Sorted left to right so index order matches reading order, and neighbours can be
        // compared by position.
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.rect.left() < b.rect.left(); });
        QStringList texts;
        for (const auto& op : row)
            texts << op.text;
        const qsizetype pmts = texts.indexOf(QStringLiteral("Pmts"));
        const qsizetype rep = texts.indexOf(QStringLiteral("Rep"));
        const qsizetype morales = texts.indexOf(QStringLiteral("MORALES"));
        // In the heading row, at least 0.1 units lie between the end of "Pmts" and the start of
        // "Rep".
        if (pmts >= 0 && rep >= 0) {
            EXPECT_GE(row[rep].rect.left() - row[pmts].rect.right(), 0.1);
            ++checked;
        }
        // A position above 0 makes sure a preceding text exists to compare with.
        if (morales > 0) {
            // The payments are the text before the rep's name.
            EXPECT_GE(row[morales].rect.left() - row[morales - 1].rect.right(), 0.1) << texts.join('|').toStdString();
            ++checked;
        }
        // SMITH's 2019 marks where the year column starts, the reference for JONES below.
        if (texts.contains(QStringLiteral("SMITH")))
            yearAt = row[texts.indexOf(QStringLiteral("2019"))].rect.left();
        if (texts.contains(QStringLiteral("JONES"))) {
            jones = texts;
            for (const auto& op : row)
                jonesAt << op.rect.left();
        }
    }
    // JONES wants a CHEVROLET of no particular year: nothing prints in the year's place.
    ASSERT_GT(yearAt, 0);
    EXPECT_TRUE(jones.contains(QStringLiteral("CHEVROLET"))) << jones.join('|').toStdString();
    // No text in the JONES row may start within 0.01 of the year column, since year 0 must print
    // nothing there.
    for (int i = 0; i < jonesAt.size(); ++i)
        EXPECT_GT(std::abs(jonesAt[i] - yearAt), 0.01) << jones[i].toStdString();
    // One heading row and four prospect rows each pass one gap check.
    EXPECT_EQ(checked, 5); // the headings and the four prospects
}

TEST_F(Prospects, ScreenshotOfTheProspects)
{
    auto* p = lm::Form<frmProspect>();
    // Saves an image of the screen in its starting state, with no checks.
    lm::test::SaveScreenshot(p, QStringLiteral("prosp"));
}

// Tab walks through a prospect's boxes, the notes too, and stores nothing
// typed: no TAB lands in the notes.
TEST_F(Prospects, TabWalksThroughTheNotesWithoutTypingIntoThem)
{
    auto* p = lm::Form<frmProspect>();
    p->show();
    // The window is made active so Tab key events move real keyboard focus.
    QApplication::setActiveWindow(p);
    const qint64 smith = count(QStringLiteral("SELECT [ID] FROM [Prospects] WHERE [Last/CoName] = 'SMITH'"));
    p->tabProsp->setCurrentIndex(1);
    p->ShowProspect(smith);
    for (QPlainTextEdit* notes : {p->txtVehNotes, p->txtTNotes}) {
        // Focus is given with the matching reason before each key, so both Tab and Backtab start
        // from inside the notes box.
        notes->setFocus(Qt::TabFocusReason);
        QTest::keyClick(notes, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), notes) << notes->objectName().toStdString();
        notes->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(notes, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(QApplication::focusWidget(), notes) << notes->objectName().toStdString();
    }
    p->tabProsp->setCurrentIndex(0); // leaving the editor saves the prospect
    // Char(9) is the tab character; the save must store no tab in either notes field.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [Prospects] WHERE [ID] = ? AND (Instr([VehicleNotes], Char(9)) "
                                   "OR Instr([TradeNotes], Char(9)))"),
                    {smith}),
              0);
}

// Two workstations with the Editor open on one prospect. Leaving the tab
// writes only what was typed there: the other's change stays. A field both
// typed is refused where it is left last, that screen then shows the
// prospect as stored and stays on the Editor, and leaving again goes through.
TEST_F(Prospects, TwoWorkstationsOnOneProspectKeepEachOthersChanges)
{
    const qint64 smith = count(QStringLiteral("SELECT [ID] FROM [Prospects] WHERE [Last/CoName] = 'SMITH'"));
    // Reads the stored value of one numeric field of SMITH's row.
    const auto stored = [&](const char* field) {
        return scalar(QStringLiteral("SELECT [%1] FROM [Prospects] WHERE [ID] = ?").arg(QLatin1String(field)), {smith}).toDouble();
    };
    // Selecting all, deleting and typing goes through key events, so the screen sees the field as
    // typed by the user.
    const auto retype = [](QLineEdit* box, const char* text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(text));
    };
    auto* w1 = lm::Form<frmProspect>();
    // A second screen instance on the same database plays the other workstation.
    frmProspect w2;
    for (frmProspect* w : {w1, &w2}) {
        w->ShowProspect(smith);
        w->tabProsp->setCurrentIndex(1);
        ASSERT_EQ(w->txtPmts->text(), QStringLiteral("400.00"));
    }
    const qsizetype told = prompts.shown().size();

    // w2 saves payments of 777. w1, which typed nothing, leaves without overwriting it, shows
    // 777.00 afterwards and gives no prompt.
    retype(w2.txtPmts, "777");
    w2.tabProsp->setCurrentIndex(0);
    EXPECT_EQ(stored("Payments"), 777);
    w1->tabProsp->setCurrentIndex(0); // changed nothing
    EXPECT_EQ(stored("Payments"), 777);
    EXPECT_EQ(w1->txtPmts->text(), QStringLiteral("777.00"));
    EXPECT_EQ(prompts.shown().size(), told);

    // Cash Down typed on both: the one left first is kept.
    for (frmProspect* w : {w1, &w2})
        w->tabProsp->setCurrentIndex(1);
    // w1 types cash down and make; w2 types cash down too and leaves first, so its 2000 is stored.
    retype(w1->txtDown, "1500");
    retype(w1->txtMake, "ACURA");
    retype(w2.txtDown, "2000");
    w2.tabProsp->setCurrentIndex(0);
    prompts.answer(lm::vbOK);
    // Because cash down was typed on both screens, w1's save is refused with "Record Changed". w1
    // stays on the Editor and shows the stored prospect, so its ACURA is discarded as well.
    w1->tabProsp->setCurrentIndex(0);
    ASSERT_EQ(prompts.shown().size(), told + 1);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Record Changed"));
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("This prospect was changed on another workstation")))
        << prompts.last().text.toStdString();
    EXPECT_EQ(w1->tabProsp->currentIndex(), 1);
    EXPECT_EQ(w1->txtDown->text(), QStringLiteral("2000.00"));
    EXPECT_EQ(w1->txtMake->text(), QStringLiteral("HONDA"));
    EXPECT_EQ(stored("CashDown"), 2000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Make] FROM [Prospects] WHERE [ID] = ?"), {smith}).toString(), QStringLiteral("HONDA"));
    // Leaving again with nothing new typed goes through without a prompt.
    w1->tabProsp->setCurrentIndex(0);
    EXPECT_EQ(w1->tabProsp->currentIndex(), 0);
    EXPECT_EQ(prompts.shown().size(), told + 1);
    w1->tabProsp->setCurrentIndex(1);
    // Typing again after the reload is saved, and the payments from the other screen stay 777.
    retype(w1->txtDown, "1500");
    w1->tabProsp->setCurrentIndex(0);
    EXPECT_EQ(stored("CashDown"), 1500);
    EXPECT_EQ(stored("Payments"), 777);
    EXPECT_EQ(prompts.shown().size(), told + 1);
}

// A prospect deleted on another workstation while this Editor shows it:
// leaving the tab, Match or Done says so when something was typed, writes
// nothing and makes no row again; the screen can be left.
TEST_F(Prospects, AProspectDeletedElsewhereIsToldAndNotWrittenAgain)
{
    const auto id = [&](const char* name) {
        return count(QStringLiteral("SELECT [ID] FROM [Prospects] WHERE [Last/CoName] = ?"), {QString::fromLatin1(name)});
    };
    const QString notice = QStringLiteral("This prospect was deleted on another workstation. Your changes to it could not be saved.");
    auto* w1 = lm::Form<frmProspect>();
    frmProspect w2;
    // Each way of leaving the Editor is tried on a different prospect: the tab, the Match button
    // (SSCommand1) and Done.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"JONES", [w1] { w1->tabProsp->setCurrentIndex(0); }},
        {"SMALLS", [w1] { w1->SSCommand1->click(); }},
        {"SMITH", [w1] { w1->cmdDone->click(); }},
    };
    // Counts the prospects left as each case deletes one.
    int left = 4;
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        const qint64 gone = id(name);
        w1->ShowProspect(gone);
        w1->tabProsp->setCurrentIndex(1);
        // One typed letter counts as a change, so leaving must report the deletion.
        QTest::keyClicks(w1->txtModel, QStringLiteral("x"));
        w2.ShowProspect(gone);
        // Yes answers w2's delete question, which removes the row w1 is still showing.
        prompts.answer(lm::vbYes);
        w2.cmdDelete->click();
        const qsizetype told = prompts.shown().size();
        prompts.answer(lm::vbOK);
        leave();
        ASSERT_EQ(prompts.shown().size(), told + 1);
        EXPECT_EQ(prompts.last().text, notice);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Record Deleted"));
        // One prompt is shown, the count drops by one, and no row with the old ID or name comes
        // back.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [Prospects]")), --left);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [Prospects] WHERE [ID] = ? OR [Last/CoName] = ?"),
                        {gone, QString::fromLatin1(name)}),
                  0);
    }
    // After the Done case the screen unloads even though its prospect was gone.
    EXPECT_FALSE(lm::IsLoaded<frmProspect>());
}
