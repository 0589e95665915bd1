/*
 * Tests the print dialog (frmMargin), the helpers behind it (MarginTwips, DatePreset,
 * SelectionFor) and frmAux::Print_Report against a throwaway data folder filled with the fixture
 * company. Each test points the lmbas path globals at that folder and installs PDF capture, so
 * printer output lands as PDF files that printed() lists. It also routes message boxes through a
 * scripted prompter whose answers must be queued before the call that shows them. The usual path
 * is FindForm to pick or add the Forms row, then PrintTo, then checks on the captured pages and on
 * the Forms and Reports tables.
 */
#include "core/lmbas.h"
#include "filedb.h"
#include "core/serverlink.h"
#include "datafolder.h"
#include "pdfcapture.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "records/auxilary.h"
#include "records/margin.h"
#include "recordsfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using reporttest::InOrder;
using reporttest::PdfPages;

namespace {

// Fixture shared by the dialog tests; the plain TEST cases above it need no data folder.
class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp ends the test here, so no global below is pointed at a folder
        // that was never built.
        ASSERT_TRUE(df.ok()) << df.error().toStdString();
        reporttest::FillFixtureCompany(df);
        lmbas::DataPath = df.path();
        lmbas::MainDBPath = df.mainDb();
        // Security is off, the user is blank and deal 12 is current by default; a test that needs
        // a security check turns it on itself and restores it.
        lmbas::SecurityOn = 0;
        lmbas::CurrentUser = {};
        lmbas::CurrentDealNum = 12;
        // Installed before any test prints, so every printer run in the test body is written to a
        // PDF that printed() can find.
        pdf.install();
        // Any fault the scripted prompter reports is recorded as a gtest failure in the running
        // test instead of being lost.
        prompts.setFailureHook([](const QString& fault) { ADD_FAILURE() << fault.toStdString(); });
    }

    // The order matters: the dialog is unloaded before capture is removed, and deferred deletions
    // are flushed last, so no widget from this test lives into the next one.
    void TearDown() override
    {
        lm::Unload<frmMargin>();
        pdf.remove();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens its own connection to the main database for each query, so reads see what the dialog
    // has written, including rows committed during the test.
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {})
    {
        lmtest::FileDb db(df.mainDb(), false);
        return db.rows(sql, params);
    }

    // The PDF files the printer fallback wrote, newest last.
    QStringList printed() const { return pdf.printed(); }

    // Returns the first visible report preview among the top-level windows, or null when none is
    // open; tests use the null case to prove no preview was left behind.
    lm::report::ReportPreview* openPreview()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<lm::report::ReportPreview*>(w); p && p->isVisible())
                return p;
        return nullptr;
    }

    // Members are built in declaration order and destroyed in reverse, so the prompter and clock
    // exist before their scoped installers and outlive them.
    lmtest::DataFolder df;
    lmtest::PdfCapture pdf;
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scoped{prompts};
    lm::FakeClock clock;
    lm::ScopedClock scopedClock{clock};
    // What the screens stand on: company 3, vehicle A1, deal 12 in the browser, quote 1.
    CurrentRows current{QStringLiteral("3"), QStringLiteral("A1"), QStringLiteral("12"), QStringLiteral("1")};
};

} // namespace

// MarginTwips multiplies inches by 1440 and adds one; text that is empty or not a number counts as
// zero.
TEST(PrintReportMargins, InchesBecomeTwipsPlusOneHalvesToEven)
{
    // For example "0.25" is 0.25 × 1440 = 360, plus one is 361; "10" gives 14400 + 1 = 14401; the
    // leading space in " 0.5" is accepted and gives 721.
    const std::pair<const char*, int> cases[] = {{"", 1}, {"0", 1}, {"0.25", 361}, {"1", 1441}, {"10", 14401}, {" 0.5", 721}, {"abc", 1}};
    for (const auto& [text, twips] : cases)
        EXPECT_EQ(MarginTwips(QString::fromLatin1(text)), twips) << text;
}

TEST(PrintDialogPresets, RangesFollowTheCalendar)
{
    struct Case { const char* entry; QDate today; const char* from; const char* to; };
    // "Last Month" from January wraps to December of the year before, and from March 2004 it ends
    // on 02/29 because 2004 is a leap year. "YTD" runs to 12/31 of the year rather than to today,
    // and "ALL" leaves both ends empty.
    const Case cases[] = {
        {"MTD", QDate(2004, 3, 15), "03/01/2004", "03/15/2004"},
        {"Last Month", QDate(2004, 1, 15), "12/01/2003", "12/31/2003"},
        {"Last Month", QDate(2004, 3, 15), "02/01/2004", "02/29/2004"},
        {"YTD", QDate(2004, 3, 15), "01/01/2004", "12/31/2004"},
        {"Last Year", QDate(2004, 3, 15), "01/01/2003", "12/31/2003"},
        {"ALL", QDate(2004, 3, 15), "", ""},
    };
    for (const Case& c : cases) {
        const DateRange r = DatePreset(QString::fromLatin1(c.entry), c.today);
        EXPECT_EQ(r.from, QLatin1String(c.from)) << c.entry << " " << c.today.toString().toStdString();
        EXPECT_EQ(r.to, QLatin1String(c.to)) << c.entry;
    }
}

TEST_F(PrintDialog, EachFileGetsItsSelectionTitleAndSort)
{
    struct Case { const char* file; const char* caption; const char* title; const char* selection; const char* sort; };
    // The file name matches in any case. A caption that equals the file name is replaced by a
    // fixed title for some files, while Prospect.rep keeps it. quote.rep selects the browser's
    // deal 12 and qquote.rep selects quote 1. The spacing inside each selection must match
    // exactly.
    const Case cases[] = {
        {"stktag.rep", "stktag.rep", "Stock Card", "{Inventory.StkNum}= 'A1' and {Inventory.Co_Link} = 3", ""},
        {"STKTAG.REP", "Stock Tag", "Stock Tag", "{Inventory.StkNum}= 'A1' and {Inventory.Co_Link} = 3", ""},
        {"Prospect.rep", "Prospect.rep", "Prospect.rep", "", ""},
        {"quote.rep", "quote.rep", "Finance Quote", "{DealInfo.Deal_Number} =  12", ""},
        {"qquote.rep", "Quick", "Quick", "{DealInfo.Deal_Number} =  1", ""},
        {"amort.rep", "Amortization Schedule", "Amortization Schedule", "{DealInfo.Deal_Number} = 12", ""},
        {"selinvt.rep", "x", "x", "{Inventory.Co_Link}= 3", "+{Inventory.StkDate}"},
        {"credit.rep", "c", "c", "{Company.Co_ID} = 3", ""},
        {"invall.rep", "i", "i", "{BHPH_Accounts.Deal#}>0", ""},
        {"pastdue.rep", "p", "p", "", ""},
    };
    for (const Case& c : cases) {
        const ReportChoice r = SelectionFor(QString::fromLatin1(c.file), QString::fromLatin1(c.caption), current);
        EXPECT_EQ(r.title, QLatin1String(c.title)) << c.file;
        EXPECT_EQ(r.selection, QLatin1String(c.selection)) << c.file;
        EXPECT_EQ(r.sort, QLatin1String(c.sort)) << c.file;
    }
    // a stock number with a quote stays one text; a list without a current row is an error
    current.inventoryStkNum = QStringLiteral("O'B1");
    EXPECT_EQ(SelectionFor(QStringLiteral("keytag.rep"), QStringLiteral("k"), current).selection,
              QStringLiteral("{Inventory.StkNum}= 'O''B1' and {Inventory.Co_Link} = 3"));
    // With no current stock row, SelectionFor throws RuntimeError for a report that needs one.
    current.inventoryStkNum.reset();
    EXPECT_THROW(SelectionFor(QStringLiteral("keytag.rep"), QStringLiteral("k"), current), lm::RuntimeError);
}

TEST_F(PrintDialog, HandOverAddsAMissingFormsRowOnceAndKeepsAnExistingOne)
{
    frmMargin* dlg = lm::Form<frmMargin>();
    // The first FindForm on an unknown file adds a Forms row with the given caption, margins of
    // "0.00", Type 2 and InActive 0.
    ASSERT_TRUE(dlg->FindForm(QStringLiteral("zz.rep"), QStringLiteral("Zed Report")));
    const int id = dlg->formID();
    const auto added = rows(QStringLiteral("SELECT [MenuCaption], [Left], [Top], [Bottom], [Right], [Type], [InActive] FROM [Forms] WHERE [FileName] = 'zz.rep'"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0], (QVariantList{QStringLiteral("Zed Report"), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                                      QStringLiteral("0.00"), qlonglong(2), qlonglong(0)}));
    EXPECT_EQ(dlg->panPrint->text(), QStringLiteral("Print Zed Report...?"));

    // The same name in upper case finds the existing row: the form ID stays the same, the stored
    // caption wins over the new one and no second row is added.
    ASSERT_TRUE(dlg->FindForm(QStringLiteral("ZZ.REP"), QStringLiteral("Other Caption")));
    EXPECT_EQ(dlg->formID(), id);
    EXPECT_EQ(dlg->labMenuCap->text(), QStringLiteral("Zed Report"));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM [Forms] WHERE [FileName] = 'zz.rep'"))[0][0].toInt(), 1);
}

TEST_F(PrintDialog, PrintsTheVehicleWithTheDialogsMarginsAndRangeAndKeepsThem)
{
    // The clock is fixed at 03/15/2004, so the MTD preset picked on show covers 03/01 to 03/15.
    clock.setNow(QDateTime(QDate(2004, 3, 15), QTime(10, 0)));
    frmMargin* dlg = lm::Form<frmMargin>();
    ASSERT_TRUE(dlg->FindForm(QStringLiteral("stktag.rep"), QStringLiteral("Stock Tag")));
    dlg->show(); // activation picks the first preset
    EXPECT_EQ(dlg->cboDate->currentText(), QStringLiteral("MTD"));
    EXPECT_EQ(dlg->dteFrom->text(), QStringLiteral("03/01/2004"));
    EXPECT_EQ(dlg->dteTo->text(), QStringLiteral("03/15/2004"));
    dlg->txtTop->setText(QStringLiteral("12"));
    // The answer is queued before editingFinished fires because the margin warning is shown inside
    // that handler. A top margin of 12 is clamped to 10.
    prompts.answer(lm::vbOK);
    emit dlg->txtTop->editingFinished();
    EXPECT_EQ(dlg->txtTop->text(), QStringLiteral("10"));
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Margins cannot exceed 10 inches!")});
    dlg->txtTop->setText(QStringLiteral("0.5"));
    // An emptied margin box is filled back with 0 when editing ends.
    dlg->txtLeft->clear();
    emit dlg->txtLeft->editingFinished();
    EXPECT_EQ(dlg->txtLeft->text(), QStringLiteral("0"));

    // Queued for the "Notice" prompt that follows the print.
    prompts.answer(lm::vbOK);
    dlg->PrintTo(1, current);
    ASSERT_EQ(printed().size(), 1);
    const QStringList pages = PdfPages(printed().first());
    ASSERT_EQ(pages.size(), 1);
    // InOrder checks that the texts appear in this order on the page; the missing YUGO shows the
    // selection limited the report to vehicle A1.
    EXPECT_TRUE(InOrder(pages[0], {"ACE AUTO SALES", "A1", "FORD", "TAURUS", "5,000.50"}));
    EXPECT_FALSE(pages[0].contains(QLatin1String("YUGO")));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));

    // Margins are saved as the text that was typed, "0.5" and "0", not reformatted.
    EXPECT_EQ(rows(QStringLiteral("SELECT [Top], [Left] FROM [Forms] WHERE [Form_ID] = ?"), {dlg->formID()})[0],
              (QVariantList{QStringLiteral("0.5"), QStringLiteral("0")}));
    // The shared Reports row keeps the company, the preset name and the range as ISO dates.
    EXPECT_EQ(rows(QStringLiteral("SELECT [ID#], [Desc], [DateFrom], [DateTo] FROM [Reports]"))[0],
              (QVariantList{qlonglong(3), QStringLiteral("MTD"), QStringLiteral("2004-03-01"), QStringLiteral("2004-03-15")}));
}

TEST_F(PrintDialog, RefusedReportRightPrintsNothingAndOwnerIsNeverAsked)
{
    // The server refuses every report right it is asked for.
    lmbas::FakeChannel server;
    // Every request written to the channel is answered "NO", so any report right asked for is
    // refused.
    server.responder = [](lmbas::FakeChannel& ch, const QByteArray&) { ch.arrive("NO"); };
    lmbas::serverLink().setChannel(&server, lmbas::LinkMode::Tcp);
    // Takes the requests written so far and clears them, so each call sees only new requests. The
    // 0xA7 separator is shown as '|' to keep the expected strings readable.
    const auto asked = [&server] {
        QStringList requests;
        for (const QByteArray& r : std::exchange(server.written, {}))
            requests << QString::fromLatin1(r).replace(QChar(0xA7), u'|');
        return requests;
    };
    // -1 turns security on, which makes PrintTo ask the server for user 5's right to the file.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.UserID = QStringLiteral("5");
    frmMargin* dlg = lm::Form<frmMargin>();
    ASSERT_TRUE(dlg->FindForm(QStringLiteral("stktag.rep"), QStringLiteral("Stock Tag")));
    prompts.answer(lm::vbOK);
    dlg->PrintTo(1, current);
    // Exactly one request is sent, naming the user and the file; the refusal shows "Access Denied"
    // and nothing is printed.
    EXPECT_EQ(asked(), QStringList{QStringLiteral("UserReportAccess|5|stktag.rep|")});
    EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied"));
    EXPECT_TRUE(printed().isEmpty());

    // An owner prints without any request to the server.
    lmbas::CurrentUser.IsOwner = -1;
    prompts.answer(lm::vbOK);
    dlg->PrintTo(1, current);
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(printed().size(), 1);
    // With security off, no request is sent either.
    lmbas::SecurityOn = 0;
    lmbas::CurrentUser.IsOwner = 0;
    prompts.answer(lm::vbOK);
    dlg->PrintTo(1, current);
    EXPECT_TRUE(asked().isEmpty());
    // The channel is detached because server is a local that is destroyed when the test returns.
    lmbas::serverLink().setChannel(nullptr, lmbas::LinkMode::Tcp);
}

TEST_F(PrintDialog, FileNamesFromTheFormsTableStayInTheDataFolder)
{
    // A parent-folder step written with either slash, an absolute path and a subfolder are each
    // refused.
    for (const char* bad : {"../stktag.rep", "..\\stktag.rep", "/etc/passwd", "sub/stktag.rep"}) {
        // Cleared for each name so the one-prompt check counts only this case's Error #52.
        prompts.clear();
        lm::Form<frmMargin>()->FindForm(QString::fromLatin1(bad), QStringLiteral("Bad"));
        prompts.answer(lm::vbOK);
        lm::Form<frmMargin>()->PrintTo(1, current);
        EXPECT_TRUE(printed().isEmpty()) << bad;
        ASSERT_EQ(prompts.shown().size(), 1) << bad;
        EXPECT_EQ(prompts.last().title, QStringLiteral("Error"));
        EXPECT_TRUE(prompts.last().text.contains(QLatin1String("Error #  52"))) << prompts.last().text.toStdString();
    }
}

TEST_F(PrintDialog, TheRunPrintsItsOwnCompanyAndRangeNotTheSharedRow)
{
    // The shared row is seeded with company 4 and a 2001 YTD range that differ from the run's own
    // values.
    reporttest::ExecSql(df.mainDb(), QStringLiteral("DELETE FROM [Reports]; INSERT INTO [Reports] ([ID#], [Desc], [DateFrom], [DateTo])"
                                                    " VALUES (4, 'YTD', '2001-01-01', '2001-12-31');"));
    QFile f(QDir(df.path()).filePath(QStringLiteral("range.rep")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The report's page header prints the four Reports fields, so the PDF shows which company and
    // range the run used.
    f.write(R"(<report><data table="Company"/><band kind="pageheader" height="0.5">
      <field ref="{Reports.ID#}" w="0.5"/><field ref="{Reports.Desc}" x="1" w="1"/>
      <field ref="{Reports.DateFrom}" x="2" w="1"/><field ref="{Reports.DateTo}" x="3" w="1"/></band></report>)");
    f.close();
    const QString path = lmbas::GetFilePath(QStringLiteral("\\range.rep"));
    // Company 3, MTD, 03/01/2004 to 03/15/2004, given to the first run only.
    const lm::report::RunParams mine{3, QStringLiteral("MTD"), QDate(2004, 3, 1), QDate(2004, 3, 15)};

    // Two answers are queued, one for each run's prompt.
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    EXPECT_EQ(lm::Form<frmAux>()->Print_Report(path, {}, {}, {}, QStringLiteral("1"), {}, {}, {}, {}, mine), 0);
    // Without run parameters, the report reads whatever the shared row holds: 4, YTD and 2001.
    EXPECT_EQ(lm::Form<frmAux>()->Print_Report(path, {}, {}, {}, QStringLiteral("1"), {}, {}, {}, {}), 0);
    const QStringList files = printed();
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(InOrder(PdfPages(files[0]).value(0), {"3", "MTD", "03/01/2004", "03/15/2004"}));
    EXPECT_TRUE(InOrder(PdfPages(files[1]).value(0), {"4", "YTD", "01/01/2001", "12/31/2001"}));
}

TEST_F(PrintDialog, TheDialogPrintsForTheActiveCompanyWhateverTheSharedRowLastHeld)
{
    // Another workstation (or an earlier company) left its number in the shared row.
    reporttest::ExecSql(df.mainDb(), QStringLiteral("DELETE FROM [Reports]; INSERT INTO [Reports] ([ID#], [Desc], [DateFrom], [DateTo])"
                                                    " VALUES (4, 'MTD', '2004-03-01', '2004-03-15');"));
    QFile f(QDir(df.path()).filePath(QStringLiteral("range.rep")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<report><data table="Company"/><band kind="pageheader" height="0.5">
      <field ref="{Reports.ID#}" w="0.5"/><field ref="{Reports.Desc}" x="1" w="1"/></band></report>)");
    f.close();
    frmMargin* dlg = lm::Form<frmMargin>();
    ASSERT_TRUE(dlg->FindForm(QStringLiteral("range.rep"), QStringLiteral("Range")));
    // The stored MTD range is shown as is; the preset is not recomputed from the clock.
    dlg->show(); // the row's preset is shown, so no preset runs
    EXPECT_EQ(dlg->dteFrom->text(), QStringLiteral("03/01/2004"));

    prompts.answer(lm::vbOK);
    dlg->PrintTo(1, current);
    ASSERT_EQ(printed().size(), 1);
    // The print uses the active company 3, not the 4 left in the row, and writes 3 back into the
    // row.
    EXPECT_TRUE(InOrder(PdfPages(printed().first()).value(0), {"3", "MTD"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT [ID#] FROM [Reports]"))[0][0].toInt(), 3);
}

// A range typed without slashes is the range the report reads; one that is
// no date is refused by name and nothing prints.
TEST_F(PrintDialog, ATypedRangeIsKeptAsDatesAndANonDateIsRefused)
{
    clock.setNow(QDateTime(QDate(2004, 3, 15), QTime(10, 0)));
    frmMargin* dlg = lm::Form<frmMargin>();
    ASSERT_TRUE(dlg->FindForm(QStringLiteral("stktag.rep"), QStringLiteral("Stock Tag")));
    dlg->show();
    // Types through key events so the box's own input handling runs, as when a user types.
    const auto type = [](QLineEdit* box, const char* typed) {
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(typed));
    };
    // Eight digits without slashes are read as MM/DD/YYYY. The empty To box is stored as NULL, and
    // the From box is shown again with slashes.
    type(dlg->dteFrom, "02012004");
    type(dlg->dteTo, "");
    prompts.answer(lm::vbOK);
    dlg->PrintTo(1, current);
    ASSERT_EQ(printed().size(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT [DateFrom], [DateTo] FROM [Reports]"))[0],
              (QVariantList{QStringLiteral("2004-02-01"), QVariant()}));
    EXPECT_EQ(dlg->dteFrom->text(), QStringLiteral("02/01/2004"));

    // "3/45/2004" has no valid day, so it is refused by the field's name. The PDF count stays 1
    // and the box keeps what was typed.
    type(dlg->dteTo, "3/45/2004");
    prompts.answer(lm::vbOK);
    dlg->PrintTo(1, current);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Date Range To must be a date (MM/DD/YYYY), or empty."));
    EXPECT_EQ(printed().size(), 1);
    EXPECT_EQ(dlg->dteTo->text(), QStringLiteral("3/45/2004"));
}

TEST_F(PrintDialog, AFailingReportIsToldOnceAndItsNumberReturned)
{
    frmAux* aux = lm::Form<frmAux>();
    prompts.answer(lm::vbOK);
    // A missing report file returns error 53 and shows one Error prompt.
    EXPECT_EQ(aux->Print_Report(lmbas::GetFilePath(QStringLiteral("\\nosuch.rep")), QStringLiteral("T"), {}, {}, QStringLiteral("0"), {}, {}, {}, {}), 53);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.last().text.contains(QLatin1String("Error #  53 was generated by ")));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Error"));

    prompts.clear();
    prompts.answer(lm::vbOK);
    // A selection naming an unknown table returns 515 with its own message, and no preview window
    // is left open.
    EXPECT_EQ(aux->Print_Report(lmbas::GetFilePath(QStringLiteral("\\stktag.rep")), QStringLiteral("T"), QStringLiteral("{Nope.X} = 1"), {},
                                QStringLiteral("0"), {}, {}, {}, {}),
              515);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Invalid Report Query!  Please Try Again"));
    EXPECT_EQ(openPreview(), nullptr);
}

TEST_F(PrintDialog, ScreenDestinationsOpenTheWindowUnderItsTitle)
{
    frmAux* aux = lm::Form<frmAux>();
    const QString path = lmbas::GetFilePath(QStringLiteral("\\keytag.rep"));
    const QString sel = QStringLiteral("{Inventory.Co_Link} = 3");
    // Destinations 0, 2 and 9 all open the preview window; only 0 shows its Print button.
    for (const char* dest : {"0", "2", "9"}) {
        ASSERT_EQ(aux->Print_Report(path, {}, sel, {}, QString::fromLatin1(dest), {}, {}, {}, {}), 0);
        lm::report::ReportPreview* w = openPreview();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("LOTMARK Reports"));
        EXPECT_EQ(w->document().pages.size(), 3); // one key tag a vehicle of company 3
        EXPECT_EQ(w->cmdPrint->isHidden(), QByteArray(dest) != "0") << dest;
        w->close();
        // The closed window is deleted before the next destination opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // No destination shows any prompt.
    EXPECT_TRUE(prompts.shown().isEmpty());
}
