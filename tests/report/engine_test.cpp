/*
 * Drives the report engine end to end against a small data folder. Most tests write a report
 * definition, seed rows through SQL, fill a ReportRequest, and then either lay it out with
 * BuildReport or run it with RunReport to a PDF, a printer or a preview window. They then read the
 * PDF text back to check what was printed and in what order. The printer probe, printer factory
 * and PDF fallback folder are process-wide hooks, and a test that sets one resets it after its run
 * so later tests see the default. Text fitting is checked on its own at the end.
 */
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "platform/report/textfit.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "reportfixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <gtest/gtest.h>

using namespace lm::report;
using reporttest::MiniDataFolder;
using reporttest::InOrder;
using reporttest::PdfPages;

namespace {

// Definition shared by most tests. Inventory rows are joined to their company and, through a
// second data file, to their window sticker on both stock number and company, then grouped by
// make. The group footer sums Retail without a format, while the footer sums it with a thousands
// format, so a group total reads 17000.50 and the grand total 21,000.50.
const QByteArray kInventoryList = R"(<?xml version="1.0"?>
<report title="Inventory List" size="9">
  <data table="Inventory">
    <join table="Company" on="{Company.Co_ID} = {Inventory.Co_Link}"/>
    <join table="WSticker" file="LOTMARK1.MDB" on="{WSticker.StkNum} = {Inventory.StkNum} and {WSticker.Co_ID} = {Inventory.Co_Link}"/>
  </data>
  <group field="{Inventory.Make}"/>
  <band kind="pageheader" height="0.6">
    <special what="title" x="0" y="0" w="4" h="0.3"/>
    <field ref="{Company.Name}" x="4" y="0" w="3" h="0.3"/>
    <field ref="{Reports.Desc}" x="0" y="0.3" w="1" h="0.25"/>
    <field ref="{Reports.DateFrom}" x="1" y="0.3" w="1.2" h="0.25"/>
    <field ref="{Reports.DateTo}" x="2.2" y="0.3" w="1.2" h="0.25"/>
  </band>
  <band kind="groupheader" height="0.3">
    <text x="0" w="0.7">MAKE</text><field ref="{Inventory.Make}" x="0.8" w="2"/>
  </band>
  <band kind="detail" height="0.25">
    <field ref="{Inventory.StkNum}" x="0.2" w="1"/>
    <field ref="{Inventory.StkDate}" x="1.3" w="1"/>
    <field ref="{Inventory.Retail}" x="2.4" w="1.2" align="right"/>
    <field ref="{WSticker.Price}" x="3.8" w="1.2" align="right"/>
  </band>
  <band kind="groupfooter" height="0.3">
    <text x="0" w="1.2">GROUP TOTAL</text><sum ref="{Inventory.Retail}" x="2.4" w="1.2" align="right"/>
    <count x="4" w="0.5"/>
  </band>
  <band kind="footer" height="0.3">
    <text x="0" w="1.2">GRAND TOTAL</text><sum ref="{Inventory.Retail}" x="2.4" w="1.2" align="right" format="#,##0.00"/>
    <count x="4" w="0.5"/>
  </band>
  <band kind="pagefooter" height="0.3"><special what="pageofpages" x="3" w="2" align="center"/></band>
</report>)";

// Fixture that owns a fresh data folder per test; SetUp seeds it and request() builds the usual
// PDF request against it.
class ReportEngine : public ::testing::Test {
protected:
    // Writes the standard definition and seeds four Inventory rows. Three belong to company 3, one
    // of them with a time part and one with a lower-case make. Z9 belongs to company 0, so a
    // company-3 selection must drop it.
    void SetUp() override
    {
        folder.write(QStringLiteral("invlist.rep"), kInventoryList);
        folder.exec(QStringLiteral("lotmark.mdb"), QStringLiteral(
            "INSERT INTO Inventory VALUES (3, 'A1', 'FORD', '2004-03-01', 5000.5, 1), (3, 'A2', 'CHEVY', '2004-02-10 09:15:00', 4000, 1),"
            " (3, 'A3', 'ford', '2003-12-31', 12000, 1), (0, 'Z9', 'FORD', '2004-01-05', 999, 1);"));
        // Two stickers for A1; only the one whose Co_ID is 3 meets the two-key join, which is why
        // A1 shows 5995.00.
        folder.exec(QStringLiteral("lotmark1.mdb"), QStringLiteral("INSERT INTO WSticker VALUES (3, 'A1', 5995), (0, 'A1', 1);"));
    }

    // Builds a PDF request for the inventory definition; selection and sort are the caller's
    // formulas, and empty means no filter or no extra order.
    ReportRequest request(const QString& selection, const QString& sort = {})
    {
        ReportRequest r;
        r.path = folder.file(QStringLiteral("INVLIST.REP")); // files of the data folder are found whatever their case
        r.title = QStringLiteral("Inventory List of Company 3");
        r.selection = selection;
        r.sort = sort;
        r.dest = Destination::PdfFile;
        r.pdfPath = folder.file(QStringLiteral("out.pdf"));
        // Company 3, the description MTD and the range 2004-03-01 to 2004-03-15, which the page
        // header prints through the Reports fields.
        r.run = RunParams{3, QStringLiteral("MTD"), QDate(2004, 3, 1), QDate(2004, 3, 15)};
        return r;
    }

    MiniDataFolder folder;
};

// Returns the first visible preview among the top-level widgets, or nullptr when none is showing.
// Tests close each preview they open, so the next lookup finds only the new one.
ReportPreview* visiblePreview()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ReportPreview*>(top); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

// The descending Retail sort orders rows inside each group while the groups keep make order: CHEVY
// (A2 at 4000) comes first. The make group is headed by A3's lower-case ford, because A3 at 12000
// precedes A1 at 5000.50. Totals: 12000 + 5000.50 = 17000.50 with count 2, and 4000 + 17000.50 =
// 21,000.50 with count 3.
TEST_F(ReportEngine, RendersSelectedRowsWithGroupsTotalsAndTheRunsOwnRange)
{
    const QString pdf = RunReport(request(QStringLiteral("{Inventory.Co_Link} = 3"), QStringLiteral("-{Inventory.Retail}")));
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(InOrder(pages[0], {"Inventory List of Company 3", "ACE AUTO SALES", "MTD", "03/01/2004", "03/15/2004",
                                   "MAKE", "CHEVY", "A2", "02/10/2004", "4000.00", "GROUP TOTAL", "4000.00", "1",
                                   "MAKE", "ford", "A3", "12/31/2003", "12000.00", "A1", "03/01/2004", "5000.50", "5995.00",
                                   "GROUP TOTAL", "17000.50", "2",
                                   "GRAND TOTAL", "21,000.50", "3", "Page 1 of 1"}));
    // Z9 belongs to company 0, so neither its stock number nor its retail of 999 may reach the
    // page.
    EXPECT_FALSE(pages[0].contains(QLatin1String("Z9")));
    EXPECT_FALSE(pages[0].contains(QLatin1String("999")));
}

// A hundred 0.25 in detail rows cannot fit on one page, so the layout must break. BuildReport's
// page list must match the PDF's pages, each stock number must appear exactly once, and each page
// must carry its own Page n of N.
TEST_F(ReportEngine, BreaksPagesWhereBandsNoLongerFitAndMarginsShrinkThePage)
{
    folder.exec(QStringLiteral("lotmark.mdb"), QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
        " INSERT INTO Inventory SELECT 5, printf('S%03d', i), 'DODGE', '2004-01-01', 100, 1 FROM n;"));
    ReportRequest r = request(QStringLiteral("{Inventory.Co_Link} = 5"), QStringLiteral("+{Inventory.StkNum}"));
    // BuildReport lays the report out without writing a file, so its page count can be set against
    // the PDF that RunReport writes.
    const Document narrow = BuildReport(r);
    const QStringList pages = PdfPages(RunReport(r));
    ASSERT_GT(pages.size(), 1);
    ASSERT_EQ(pages.size(), narrow.pages.size());
    EXPECT_EQ(narrow.rows, 100);
    // Pages are joined so each stock number can be counted across the whole report; a row repeated
    // at a page break would count twice.
    const QString all = pages.join(u'\n');
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(all.count(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
    for (int p = 0; p < pages.size(); ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())));
    // A hundred rows at 100 give 10000.00 in the unformatted group footer and 10,000.00 in the
    // formatted footer, both on the last page.
    EXPECT_TRUE(InOrder(pages.last(), {"S100", "GROUP TOTAL", "10000.00", "100", "GRAND TOTAL", "10,000.00"}));

    // Typed margins are in twips, 1440 to the inch, and a typed value counts one twip less, so
    // these add 3 in at the top and 2 in at the bottom and leave less height per page.
    r.margins.top = 3 * 1440 + 1;
    r.margins.bottom = 2 * 1440 + 1;
    EXPECT_GT(BuildReport(r).pages.size(), narrow.pages.size());
}

// The definition's own 0.5 in margin is kept from the paper edge, typed margins add to it, and
// negative typed values shift the text up and left.
TEST_F(ReportEngine, AReportsOwnMarginKeepsItClearOfThePaperEdgeAndTypedMarginsAndOffsetsComeOnTop)
{
    QByteArray inset = kInventoryList;
    inset.replace("<report title=\"Inventory List\" size=\"9\">", "<report title=\"Inventory List\" size=\"9\" margin=\"0.5\">");
    folder.write(QStringLiteral("inset.rep"), inset);
    ReportRequest r = request(QStringLiteral("{Inventory.Co_Link} = 3"));
    r.path = folder.file(QStringLiteral("inset.rep"));
    // The page's first text (the title) and its last (the page footer's), in inches from the paper's corner.
    auto corners = [&](const Twips& typed) {
        r.margins = typed;
        const Document doc = BuildReport(r);
        const Page& page = doc.pages.value(0);
        EXPECT_FALSE(page.ops.isEmpty());
        // The first draw op is the title at the page's top left and the last is the page footer,
        // so their corners show where the printable area starts and where the footer sits.
        return std::pair{page.ops.value(0).rect.topLeft(), page.ops.value(page.ops.size() - 1).rect.topLeft()};
    };
    struct Case {
        Twips typed; // left, right, top, bottom
        QPointF first;
        double footer; // the top of the 0.3 in page footer
    };
    // Traced on 11 in paper: a typed 1 is zero, so the title sits at the 0.5 in own margin and the
    // 0.3 in footer at 11 - 0.5 - 0.3 = 10.2. Typed 361 and 721 add 0.25 and 0.5 in, giving (0.75,
    // 1.0), and a bottom of 1441 lifts the footer by 1 in. Typed -359 and -719 move the title to
    // (0.25, 0.0), while a bottom of 1 leaves the footer in place.
    const Case cases[] = {
        {{1, 1, 1, 1}, {0.5, 0.5}, 11 - 0.5 - 0.3},               // the Forms row's zero margins
        {{361, 1, 721, 1441}, {0.75, 1.0}, 11 - 0.5 - 1.0 - 0.3}, // typed margins add on
        {{-359, 1, -719, 1}, {0.25, 0.0}, 11 - 0.5 - 0.3},        // an alignment offset up and left moves the text
    };
    for (const Case& c : cases) {
        const auto [first, footer] = corners(c.typed);
        EXPECT_NEAR(first.x(), c.first.x(), 1e-3);
        EXPECT_NEAR(first.y(), c.first.y(), 1e-3);
        EXPECT_NEAR(footer.y(), c.footer, 1e-3);
    }

    // A 4.5 in margin on each side of the page leaves no printable width, which the build refuses
    // with a RuntimeError.
    folder.write(QStringLiteral("nopaper.rep"), R"(<report margin="4.5"><data table="Inventory"/></report>)");
    r.path = folder.file(QStringLiteral("nopaper.rep"));
    EXPECT_THROW(BuildReport(r), lm::RuntimeError);
}

// The callback receives the count of rows laid out so far and returns whether to go on; a false
// answer ends the build with ReportCancelled.
TEST_F(ReportEngine, CancelStopsTheQueryBeforeItsFirstRowAndTheLayoutBetweenRows)
{
    folder.exec(QStringLiteral("lotmark.mdb"), QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
        " INSERT INTO Inventory SELECT 5, printf('S%05d', i), 'DODGE', '2004-01-01', i, 1 FROM n;"));
    // Sorted on a field no index holds: every row is read before the first comes.
    const ReportRequest r = request(QStringLiteral("{Inventory.Co_Link} = 5"), QStringLiteral("-{Inventory.Retail}"));
    QList<int> asked;
    // A false answer to the very first question must stop the run at once, with no second
    // question.
    EXPECT_THROW(BuildReport(r,
                             [&](int rows) {
                                 asked << rows;
                                 return false;
                             }),
                 lm::report::ReportCancelled);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front(), 0) << "stopped while sorting, before any row was laid out";

    asked.clear();
    // The run goes on while fewer than 128 rows are laid out; the question asked at 128 gets the
    // first false, and no question may follow it.
    EXPECT_THROW(BuildReport(r,
                             [&](int rows) {
                                 asked << rows;
                                 return rows < 128;
                             }),
                 lm::report::ReportCancelled);
    EXPECT_EQ(asked.last(), 128) << "the layout stops at the first question after the answer changed";

    // Going on all the way gives the whole report, and the run after a
    // cancelled one is whole too.
    int last = 0;
    const auto goOn = [&](int rows) {
        last = rows;
        return true;
    };
    // Questions come in steps rather than per row, so the last one may arrive up to eight rows
    // short of the 5000.
    EXPECT_EQ(BuildReport(r, goOn).rows, 5000);
    EXPECT_GE(last, 4992);
    // A plain build after the cancelled ones still reads every row, so a cancel does not cut short
    // the next run.
    EXPECT_EQ(BuildReport(r).rows, 5000);
}

TEST_F(ReportEngine, FailuresCarryTheNumbersCallersTest)
{
    folder.write(QStringLiteral("broken.rep"), "<report><data table=");
    folder.write(QStringLiteral("nofield.rep"),
                 R"(<report><data table="Inventory"/><band kind="detail" height="1"><field ref="{Inventory.Price}"/></band></report>)");
    folder.write(QStringLiteral("notable.rep"), R"(<report><data table="Vehicles"/></report>)");
    struct Case { const char* file; const char* selection; const char* sort; int number; };
    // Each failure must surface as lm::RuntimeError carrying a number. A missing definition gives
    // 53. Malformed XML or a field the table lacks gives kErrBadDefinition, and a table the
    // database lacks gives 3078. Selections or sorts that name an unread table, compare a number
    // with text, dangle, or name a missing field give kErrBadFormula.
    const Case cases[] = {
        {"missing.rep", "", "", 53},
        {"broken.rep", "", "", kErrBadDefinition},
        {"nofield.rep", "", "", kErrBadDefinition},
        {"notable.rep", "", "", 3078},
        {"invlist.rep", "{DealInfo.Deal_Number} = 5", "", kErrBadFormula},  // a table the report does not read
        {"invlist.rep", "{Inventory.Co_Link} = 'x'", "", kErrBadFormula},
        {"invlist.rep", "{Inventory.Co_Link} = 3 and", "", kErrBadFormula},
        {"invlist.rep", "", "+{Inventory.Nope}", kErrBadFormula},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ReportRequest r = request(QString::fromUtf8(c.selection), QString::fromUtf8(c.sort));
        r.path = folder.file(QString::fromUtf8(c.file));
        try {
            RunReport(r);
            ADD_FAILURE() << "no error";
        } catch (const lm::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
        }
    }
    // No failing run may leave an output PDF behind.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("out.pdf"))));

    // A folder that holds only the definition, with none of the data files beside it, must fail
    // with 3024.
    QTemporaryDir empty;
    ReportRequest r = request({});
    r.path = empty.filePath(QStringLiteral("invlist.rep"));
    QFile::copy(folder.file(QStringLiteral("invlist.rep")), r.path);
    try {
        BuildReport(r);
        ADD_FAILURE() << "no error";
    } catch (const lm::RuntimeError& e) {
        EXPECT_EQ(e.number(), 3024);
    }
}

// With no printer reachable, a print request falls back to a PDF in the fallback folder, returns
// its path, and tells the user where it went in a single Notice.
TEST_F(ReportEngine, PrinterWithoutAPrinterSavesAPdfAndSaysWhere)
{
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scoped(prompts);
    // The scripted prompter answers the notice with OK.
    prompts.answer(lm::vbOK);
    QTemporaryDir out;
    // The fallback PDF goes into a temporary folder so the returned path can be checked against
    // it.
    setPdfFallbackFolder(out.path());
    // The probe reports no printer; both hooks are reset right after the run.
    setPrinterProbe([] { return false; });
    ReportRequest r = request(QStringLiteral("{Inventory.Co_Link} = 3"));
    r.dest = Destination::Printer;
    const QString pdf = RunReport(r);
    setPrinterProbe(nullptr);
    setPdfFallbackFolder({});

    ASSERT_TRUE(pdf.startsWith(out.path())) << pdf.toStdString();
    EXPECT_TRUE(PdfPages(pdf).value(0).contains(QLatin1String("GRAND TOTAL")));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
    // The notice names the file with the platform's native separators.
    EXPECT_TRUE(prompts.last().text.contains(QDir::toNativeSeparators(pdf)));
}

// Both window kinds open a preview titled with the request's title and starting on page 1. The
// restricted one hides Print, Export, Zoom and Close, and the full one exports a PDF with as many
// pages as it shows.
TEST_F(ReportEngine, WindowShowsPagesAndTheRestrictedWindowLosesFourButtons)
{
    folder.exec(QStringLiteral("lotmark.mdb"), QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
        " INSERT INTO Inventory SELECT 5, printf('S%03d', i), 'DODGE', '2004-01-01', 100, 1 FROM n;"));
    for (Destination d : {Destination::Window, Destination::RestrictedWindow}) {
        ReportRequest r = request(QStringLiteral("{Inventory.Co_Link} = 5"));
        r.dest = d;
        RunReport(r);
        ReportPreview* w = visiblePreview();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Inventory List of Company 3"));
        const int pages = int(w->document().pages.size());
        EXPECT_EQ(w->labPage->text(), QStringLiteral("Page 1 of %1").arg(pages));
        // Last jumps to the final page, which leaves Next disabled.
        w->cmdLast->click();
        EXPECT_EQ(w->currentPage(), pages - 1);
        EXPECT_FALSE(w->cmdNext->isEnabled());
        const bool restricted = d == Destination::RestrictedWindow;
        // In the restricted window these four are hidden, not just disabled; the full window shows
        // them all.
        for (QWidget* b : std::initializer_list<QWidget*>{w->cmdPrint, w->cmdExport, w->cboZoom, w->cmdClose})
            EXPECT_EQ(b->isHidden(), restricted) << b->objectName().toStdString();
        if (!restricted) {
            lm::ScriptedPrompter prompts;
            lm::ScopedPrompter scoped(prompts);
            const QString exported = folder.file(QStringLiteral("exported.pdf"));
            // The scripted prompter answers Export's save dialog with this path.
            prompts.file(exported);
            w->cmdExport->click();
            EXPECT_EQ(PdfPages(exported).size(), pages);
        }
        w->close();
        // Runs pending deferred deletes, so a preview released on close is gone before the next
        // pass looks for a visible one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The third BuildReport argument receives the document after each step of layout, which lets the
// window open before the last row is placed.
TEST_F(ReportEngine, TheWindowOpensOnTheFirstWholePageAndTakesTheRestAsTheyAreLaidOut)
{
    folder.exec(QStringLiteral("lotmark.mdb"), QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
        " INSERT INTO Inventory SELECT 5, printf('S%04d', i), 'DODGE', '2004-01-01', 100, 1 FROM n;"));
    ReportRequest r = request(QStringLiteral("{Inventory.Co_Link} = 5"), QStringLiteral("+{Inventory.StkNum}"));

    // Pages shown before the end are whole, and their count is not guessed.
    Document first;
    // Keeps the first snapshot with two pages and drops its last page, which may still be filling.
    // It marks the copy unfinished; with 2000 rows this must happen before the final page count.
    const Document all = BuildReport(r, {}, [&](const Document& d) {
        if (first.pages.isEmpty() && d.pages.size() >= 2) {
            first = d;
            first.pages.removeLast();
            first.whole = false;
        }
    });
    ASSERT_FALSE(first.pages.isEmpty());
    ASSERT_LT(first.pages.size(), all.pages.size());
    const QString partial = folder.file(QStringLiteral("partial.pdf"));
    WritePdf(first, partial);
    const QStringList shown = PdfPages(partial);
    // An unfinished document does not guess its total, so its footer reads Page 1 of ... instead.
    EXPECT_TRUE(shown.first().contains(QStringLiteral("Page 1 of ..."))) << shown.first().toStdString();
    EXPECT_TRUE(InOrder(shown.first(), {"S0001", "S0002"}));

    r.dest = Destination::Window;
    RunReport(r);
    ReportPreview* w = visiblePreview();
    ASSERT_NE(w, nullptr);
    // The window opened with at least one page but fewer than the final count, then took the rest.
    // It must end whole, with all 2000 rows, the true total in its label, and Print and Export
    // enabled.
    EXPECT_GE(w->pagesWhenOpened(), 1);
    EXPECT_LT(w->pagesWhenOpened(), all.pages.size()) << "opened before the last row was laid out";
    EXPECT_TRUE(w->document().whole);
    EXPECT_EQ(w->document().pages.size(), all.pages.size());
    EXPECT_EQ(w->document().rows, 2000);
    EXPECT_EQ(w->labPage->text(), QStringLiteral("Page 1 of %1").arg(all.pages.size()));
    EXPECT_TRUE(w->cmdPrint->isEnabled());
    EXPECT_TRUE(w->cmdExport->isEnabled());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// single="true" pairs CreditLink's first row with every Inventory row instead of multiplying rows.
// With two CreditLink rows for company 3, the three company-3 cars still give three rows, each
// beside BuyerID 101, and 102 never shows.
TEST_F(ReportEngine, ASingleRowTableIsReadBesideEveryRowOnce)
{
    folder.exec(QStringLiteral("lotmark.mdb"), QStringLiteral(
        "CREATE TABLE CreditLink (Co_ID INTEGER, BuyerID INTEGER);"
        "INSERT INTO CreditLink VALUES (3, 101), (3, 102);"));
    folder.write(QStringLiteral("credapp.rep"), R"(<report><data table="Inventory"><join table="CreditLink" single="true"/></data>
        <band kind="detail" height="0.3"><field ref="{Inventory.StkNum}" w="1"/><field ref="{CreditLink.BuyerID}" x="1" w="1"/></band></report>)");
    // The selection compares fields of two tables; Z9, of company 0, fails it.
    ReportRequest r = request(QStringLiteral("{Inventory.Co_Link} = {CreditLink.Co_ID}"), QStringLiteral("+{Inventory.StkNum}"));
    r.path = folder.file(QStringLiteral("credapp.rep"));
    const Document doc = BuildReport(r);
    EXPECT_EQ(doc.rows, 3);
    const QString text = PdfPages(RunReport(r)).join(u'\n');
    EXPECT_TRUE(InOrder(text, {"A1", "101", "A2", "101", "A3", "101"}));
    EXPECT_FALSE(text.contains(QLatin1String("102")));
}

// An empty start or end must reach the filter as a bound that lets every dated row through and
// must fail the when test. Neither its caption nor the bound dates 01/01/1000 and 12/31/9999 may
// be printed.
TEST_F(ReportEngine, ARangeWithoutStartOrEndKeepsEveryDatedRowAndHidesItsCaptions)
{
    // The shipped date-range reports' filter and captions.
    folder.write(QStringLiteral("range.rep"), R"rep(<report>
        <data table="Inventory" filter="{Inventory.StkDate} >= {Reports.DateFrom} and {Inventory.StkDate} &lt;= {Reports.DateTo}"/>
        <band kind="pageheader" height="0.3">
          <text w="0.6" when="{Reports.DateFrom} &gt; Date(1000,1,1)">From</text>
          <field ref="{Reports.DateFrom}" x="0.6" w="1" format="mm/dd/yyyy" when="{Reports.DateFrom} &gt; Date(1000,1,1)"/>
          <text x="1.8" w="0.4" when="{Reports.DateTo} &lt; Date(9999,12,31)">To</text>
          <field ref="{Reports.DateTo}" x="2.2" w="1" format="mm/dd/yyyy" when="{Reports.DateTo} &lt; Date(9999,12,31)"/>
        </band>
        <band kind="detail" height="0.3"><field ref="{Inventory.StkNum}" w="1"/></band></report>)rep");
    // Company 3's stock dates, sorted ascending, are A3 2003-12-31, A2 2004-02-10 09:15 and A1
    // 2004-03-01. From 2004-01-01 drops A3, to 2004-02-28 drops A1, and both together keep only
    // A2, whose time of day does not push it out.
    struct Case {
        QDate from, to;
        QStringList shown, left;
    } const cases[] = {
        {{}, {}, {"A3", "A2", "A1"}, {"From", "To", "01/01/1000", "12/31/9999"}},
        {QDate(2004, 1, 1), {}, {"From", "01/01/2004", "A2", "A1"}, {"A3", "To"}},
        {{}, QDate(2004, 2, 28), {"To", "02/28/2004", "A3", "A2"}, {"A1", "From"}},
        {QDate(2004, 1, 1), QDate(2004, 2, 28), {"From", "01/01/2004", "To", "02/28/2004", "A2"}, {"A1", "A3"}},
    };
    for (const Case& c : cases) {
        ReportRequest r = request(QStringLiteral("{Inventory.Co_Link} = 3"), QStringLiteral("+{Inventory.StkDate}"));
        r.path = folder.file(QStringLiteral("range.rep"));
        // ALL is the run's description; only the range differs between cases.
        r.run = RunParams{3, QStringLiteral("ALL"), c.from, c.to};
        const QString text = PdfPages(RunReport(r)).join(u'\n');
        EXPECT_TRUE(InOrder(text, c.shown)) << text.toStdString();
        for (const QString& gone : c.left)
            EXPECT_FALSE(text.contains(gone)) << gone.toStdString() << " in " << text.toStdString();
    }
}

// ChoosePrinter first offers the system default and stores the pick; on Cancel it returns false
// and keeps the earlier pick. The pick survives a new settings store on the same folder, and
// printing then reaches that printer with its copies, on the definition's landscape paper.
TEST_F(ReportEngine, TheChosenPrinterReceivesTheJobOnTheReportsOwnPaperAndTheChoiceSurvivesARestart)
{
    QTemporaryDir config;
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scoped(prompts);
    {
        lm::IniSettingsStore settings(config.path());
        lm::ScopedSettingsStore scopedSettings(settings);
        lm::PrintChoice office;
        office.printer = QStringLiteral("Office Laser");
        office.copies = 2;
        prompts.printChoice(office);
        ASSERT_TRUE(ChoosePrinter());
        EXPECT_EQ(prompts.last().print.printer, QString()); // the system's default was offered
        prompts.cancel();
        EXPECT_FALSE(ChoosePrinter());                      // Cancel keeps the choice
        EXPECT_EQ(prompts.last().print.printer, QStringLiteral("Office Laser"));
        EXPECT_EQ(prompts.last().print.copies, 2);
    }
    // The program starts again: a new store reads the settings file.
    lm::IniSettingsStore restarted(config.path());
    lm::ScopedSettingsStore scopedSettings(restarted);
    const PrinterTarget chosen = ChosenPrinter();
    EXPECT_EQ(chosen.name, QStringLiteral("Office Laser"));
    EXPECT_EQ(chosen.copies, 2);

    // A printer seam: a PDF printer under the chosen name.
    QList<PrinterTarget> received;
    const QString printed = folder.file(QStringLiteral("printed.pdf"));
    setPrinterProbe([] { return true; });
    // The factory records each target it is asked for and hands back a PDF printer under that
    // name, so the printed pages can be read back.
    setPrinterFactory([&](const PrinterTarget& t) {
        received << t;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(printed);
        p->setPrinterName(t.name);
        return p;
    });
    QByteArray wide = kInventoryList;
    // Landscape in the definition turns the page: 612 by 792 points become 792 by 612.
    wide.replace("<report title=\"Inventory List\"", "<report title=\"Inventory List\" orientation=\"landscape\"");
    folder.write(QStringLiteral("wide.rep"), wide);
    ReportRequest r = request(QStringLiteral("{Inventory.Co_Link} = 3"));
    r.path = folder.file(QStringLiteral("wide.rep"));
    r.dest = Destination::Printer;
    const QString result = RunReport(r);
    setPrinterFactory(nullptr);
    setPrinterProbe(nullptr);

    EXPECT_TRUE(result.isEmpty()); // printed, not saved
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].name, QStringLiteral("Office Laser"));
    EXPECT_EQ(received[0].copies, 2);
    EXPECT_TRUE(PdfPages(printed).value(0).contains(QLatin1String("GRAND TOTAL")));
    const QSizeF size = reporttest::PdfPageSize(printed); // the report's own paper, turned
    EXPECT_NEAR(size.width(), 792, 1);
    EXPECT_NEAR(size.height(), 612, 1);
    EXPECT_EQ(prompts.shown().size(), 2); // the two printer dialogs, no notice
}

// The chosen printer is used whenever the probe finds it, even with no system default. Otherwise
// the system's own is used, asked for by an empty name. Only with neither does the job become a
// PDF plus one notice.
TEST_F(ReportEngine, PrintGoesToTheChosenPrinterWhenItIsThereElseTheSystemsOwnAndOnlyWithoutEitherToAPdf)
{
    QTemporaryDir config;
    lm::IniSettingsStore settings(config.path());
    lm::ScopedSettingsStore scopedSettings(settings);
    QTemporaryDir out;
    setPdfFallbackFolder(out.path());
    // Saved once for all cases; each case changes only what the probe can reach.
    SaveChosenPrinter({QStringLiteral("Office Laser"), 1});
    QStringList received;
    setPrinterFactory([&](const PrinterTarget& t) {
        received << t.name;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(folder.file(QStringLiteral("printed.pdf")));
        return p;
    });
    struct Case {
        bool chosen, system; // which printers can be reached
        QStringList received;
        bool pdf;
    };
    const Case cases[] = {
        {true, false, {QStringLiteral("Office Laser")}, false}, // no default printer: the chosen one all the same
        {true, true, {QStringLiteral("Office Laser")}, false},
        {false, true, {QString()}, false},                      // the chosen one was removed: the system's own
        {false, false, {}, true},                               // nothing to print on: a PDF, and the user is told
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("chosen %1, system %2").arg(c.chosen).arg(c.system).toStdString());
        lm::ScriptedPrompter prompts;
        lm::ScopedPrompter scoped(prompts);
        if (c.pdf)
            prompts.answer(lm::vbOK);
        // An empty name asks about the system default; any other name is reachable only when it is
        // the saved one and the case allows it.
        setPrinterProbe([&c](const QString& name) { return name.isEmpty() ? c.system : c.chosen && name == QLatin1String("Office Laser"); });
        received.clear();
        ReportRequest r = request(QStringLiteral("{Inventory.Co_Link} = 3"));
        r.dest = Destination::Printer;
        const QString pdf = RunReport(r);
        EXPECT_EQ(received, c.received);
        // A printed job returns an empty path; only the PDF fallback returns one.
        EXPECT_EQ(!pdf.isEmpty(), c.pdf);
        EXPECT_EQ(prompts.shown().size(), c.pdf ? 1 : 0);
        if (c.pdf) {
            EXPECT_TRUE(PdfPages(pdf).value(0).contains(QLatin1String("GRAND TOTAL")));
        }
    }
    setPrinterFactory(nullptr);
    setPrinterProbe(nullptr);
    setPdfFallbackFolder({});
}

// Calculated fields build on each other. Days counts from the stock date to the faked now, Band
// sorts Days into up to 30, up to 60 and over, Marked scales Retail by the inventory type, and
// Weeks divides Days by 7 to two places.
TEST_F(ReportEngine, CalculatedFieldsAddDaysAndBandsAndRefuseWhatTheyCannotRead)
{
    // Now is fixed at 2004-03-31 10:00, so the day counts do not depend on the real date.
    lm::FakeClock fake(QDateTime(QDate(2004, 3, 31), QTime(10, 0)));
    lm::ScopedClock scopedClock(fake);
    folder.write(QStringLiteral("aging.rep"), R"rep(<?xml version="1.0"?>
<report title="Aging" size="9">
  <data table="Inventory">
    <calc name="Days" expr="days({Inventory.StkDate})"/>
    <calc name="Band" expr="band({Calc.Days}, 30, 60)"/>
    <calc name="Marked" expr="({Inventory.Retail} - 1000) * 2 / {Inventory.InventType}"/>
    <calc name="Weeks" expr="round({Calc.Days} / 7, 2)"/>
  </data>
  <group field="{Calc.Band}"/>
  <band kind="groupheader" height="0.3">
    <text x="0" w="2" when="{Calc.Band} = 1">UP TO 30</text><text x="0" w="2" when="{Calc.Band} = 2">UP TO 60</text>
    <text x="0" w="2" when="{Calc.Band} = 3">OVER 60</text>
  </band>
  <band kind="detail" height="0.25">
    <field ref="{Inventory.StkNum}" x="0.2" w="1"/><field ref="{Calc.Days}" x="1.3" w="0.6" format="0"/>
    <field ref="{Calc.Marked}" x="2" w="1.5" align="right" format="#,##0.00"/>
    <field ref="{Calc.Weeks}" x="3.6" w="1" align="right" format="0.00"/>
  </band>
  <band kind="groupfooter" height="0.3"><sum ref="{Calc.Marked}" x="2" w="1.5" align="right" format="#,##0.00"/></band>
</report>)rep");
    // Z9's inventory type becomes 0, so its Marked divides by zero, must print nothing, and must
    // add nothing to the group sum.
    folder.exec(QStringLiteral("lotmark.mdb"), QStringLiteral("UPDATE Inventory SET InventType = 0 WHERE StkNum = 'Z9';"));
    ReportRequest r = request({});
    r.path = folder.file(QStringLiteral("aging.rep"));
    // With no selection all four rows are read. Marked for A1 is (5000.5 - 1000) * 2 / 1 =
    // 8,001.00, for A2 6,000.00 and for A3 22,000.00. Band puts 30 in 1, 50 in 2, and 91 and 86 in
    // 3, so A3 and Z9 share OVER 60, whose sum stays 22,000.00. Weeks turns 30 / 7 = 4.2857 into
    // 4.29 and 86 / 7 = 12.2857 into 12.29.
    const QString text = PdfPages(RunReport(r)).join(u'\n');
    // A1 30 days, A2 50 days, A3 91 days, Z9 86 days (divided by 0: nothing); whole days
    // divided into weeks keep their fractions, rounded to two decimals
    EXPECT_TRUE(InOrder(text, {"UP TO 30", "A1", "30", "8,001.00", "4.29", "8,001.00", "UP TO 60", "A2", "50", "6,000.00",
                               "7.14", "6,000.00", "OVER 60", "A3", "91", "22,000.00", "13.00", "Z9", "86", "12.29",
                               "22,000.00"}))
        << text.toStdString();

    // A calc that names a field the table lacks counts as a broken definition, not a formula
    // error.
    folder.write(QStringLiteral("badcalc.rep"),
                 R"(<report><data table="Inventory"><calc name="X" expr="{Inventory.Price} + 1"/></data></report>)");
    r.path = folder.file(QStringLiteral("badcalc.rep"));
    try {
        BuildReport(r);
        ADD_FAILURE() << "no error";
    } catch (const lm::RuntimeError& e) {
        EXPECT_EQ(e.number(), kErrBadDefinition);
    }
}

// FitToBox cuts a plain text to a prefix that fits, shrinks a right-aligned figure's size without
// cutting it, and leaves a fitting text alone. A word-wrapped text is split into newline-separated
// lines, with a word too long for the box broken inside, and the wrap flag is cleared.
TEST(TextFit, ALongNameIsCutAtItsBoxAFigureIsSetSmallerAndAWrappedTextBreaksInside)
{
    // Builds a 9 pt Helvetica draw op in a 0.45 in tall box, with the width in the units TextWidth
    // measures.
    auto op = [](const QString& text, double width, int flags = 0) {
        DrawOp o;
        o.text = text;
        o.rect = QRectF(1, 1, width, 0.45);
        o.family = QStringLiteral("Helvetica");
        o.size = 9;
        o.flags = flags;
        return o;
    };
    DrawOp name = op(QStringLiteral("MONTGOMERY-WORTHINGTON ENTERPRISES INCORPORATED"), 1.1);
    FitToBox(name);
    EXPECT_TRUE(QStringLiteral("MONTGOMERY-WORTHINGTON ENTERPRISES INCORPORATED").startsWith(name.text));
    EXPECT_GT(name.text.size(), 5);
    EXPECT_LE(TextWidth(name, name.text), 1.1);

    // The figure at 9 pt is wider than 0.75, so it must come out smaller but whole.
    DrawOp figure = op(QStringLiteral("123,456,789.00"), 0.75, Qt::AlignRight);
    FitToBox(figure);
    EXPECT_EQ(figure.text, QStringLiteral("123,456,789.00")); // never cut
    EXPECT_LT(figure.size, 9);
    EXPECT_LE(TextWidth(figure, figure.text), 0.75);

    DrawOp shortText = op(QStringLiteral("FORD"), 1.1);
    FitToBox(shortText);
    EXPECT_EQ(shortText.text, QStringLiteral("FORD"));
    EXPECT_EQ(shortText.size, 9);

    // The last word has no spaces and is wider than 1.2, so it must be broken inside to keep every
    // line within the box.
    DrawOp note = op(QStringLiteral("ONE OWNER, NEW TIRES AND BRAKES, EXTENDEDWARRANTYAVAILABLEONREQUEST"), 1.2, Qt::TextWordWrap);
    FitToBox(note);
    EXPECT_FALSE(note.flags & Qt::TextWordWrap);
    const QStringList lines = note.text.split(u'\n');
    EXPECT_GE(lines.size(), 2);
    for (const QString& l : lines)
        EXPECT_LE(TextWidth(note, l), 1.2) << l.toStdString();
    EXPECT_TRUE(lines.first().startsWith(QLatin1String("ONE OWNER")));
}
