#include "records/reportfilters.h"
#include "records/reports.h"
#include "reports_env.h"
#include "damagesweep.h"
#include "focustaking.h"
#include "gonerow.h"
#include "secondprogram.h"
#include "typing.h"
#include "otherworkstation.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

using records::BuildSelection;
using records::FilterLine;
using reporttest::InOrder;

namespace {

int typeOf(const QString&, const QString& field)
{
    if (field == QLatin1String("Retail"))
        return 5;
    if (field == QLatin1String("Year"))
        return 3;
    if (field == QLatin1String("StkDate") || field == QLatin1String("DeliveryDate"))
        return 8;
    return 10;
}

} // namespace

TEST(ReportMenuRules, FileNamesGiveTheKindAndThePanels)
{
    using P = records::ReportPanels;
    struct Case { int tab; const char* file; int sampleKind; bool commission; P panels; };
    const Case cases[] = {
        {4, "INVSTOCK.SMP", 1, false, {true, false, false, false}},
        {4, "psales.smp", 2, false, {true, true, false, false}},
        {4, "COMMSMP.SMP", 2, true, {true, true, true, false}},
        {4, "XOTHER.SMP", 0, false, {}},
        {0, "stock.irt", 0, false, {true, false, false, true}},
        {1, "sales.srt", 0, false, {true, true, false, true}},
        {1, "COMMRPT.SRT", 0, true, {true, true, true, true}},
        {2, "system.yrt", 0, false, {}},
    };
    for (const Case& c : cases) {
        const records::ReportKind k = records::KindOf(QString::fromLatin1(c.file));
        EXPECT_EQ(k.sampleKind, c.sampleKind) << c.file;
        EXPECT_EQ(k.commission, c.commission) << c.file;
        EXPECT_TRUE(records::PanelsFor(c.tab, k) == c.panels) << c.file;
    }
}

TEST(ReportMenuRules, SelectionFromCompanyDefaultsAndSavedLines)
{
    const QString cap = QStringLiteral("STOCK");
    struct Case { int sampleKind, typeSub; bool filtered; QList<FilterLine> lines; const char* selection; const char* title; };
    const Case cases[] = {
        {0, 1, false, {}, "{Inventory.Co_Link} = 3 and {Inventory.InventType} = 1", "STOCK : In-Stock Inventory"},
        {0, 1, true, {}, "{Inventory.Co_Link} = 3 and {Inventory.InventType} = 1", "STOCK : In-Stock Inventory"},
        {0, 1, true, {{0, "{Inventory.Make}", "=", "FORD"}}, "{Inventory.Co_Link} = 3 and {Inventory.Make} ='FORD'", "STOCK"},
        {1, 4, true, {{0, "{Inventory.Retail}", ">", "5000"}}, "{Inventory.Co_Link} = 3 and {Inventory.Retail} >5000", "STOCK"},
        {0, 1, true, {{0, "{Inventory.StkDate}", "=", "03/15/2004"}},
         "{Inventory.Co_Link} = 3 and {Inventory.StkDate} =Date( 2004, 3, 15)", "STOCK"},
        {0, 1, true, {{0, "{Inventory.StkDate}", "=", "soon"}}, "{Inventory.Co_Link} = 3 and {Inventory.StkDate} ='soon'", "STOCK"},
        // a quote stays inside the text; a number field with more than a number in it stays a text
        {0, 1, true, {{0, "{Inventory.Make}", "Like", "O'B*"}}, "{Inventory.Co_Link} = 3 and {Inventory.Make} Like'O''B*'", "STOCK"},
        {0, 1, true, {{0, "{Inventory.Year}", "=", "1 or {Inventory.Co_Link} = 4"}},
         "{Inventory.Co_Link} = 3 and {Inventory.Year} ='1 or {Inventory.Co_Link} = 4'", "STOCK"},
        {2, 4, false, {{0, "{DealInfo.Buyer_LName}", "=", "X"}}, "{DealInfo.Co_Link} = 3 and {DealInfo.Pending} = 0", "STOCK : DELIVERED"},
        {0, 3, true, {{0, "{Company.Name}", "<>", "A"}}, "{Company.Name} <>'A'", "STOCK"},
        {0, 3, false, {}, "", "STOCK"},
    };
    for (const Case& c : cases) {
        const auto r = BuildSelection(QStringLiteral("3"), c.sampleKind, c.typeSub, c.filtered, c.lines, cap, typeOf);
        EXPECT_EQ(r.selection, QLatin1String(c.selection)) << c.selection;
        EXPECT_EQ(r.title, QLatin1String(c.title)) << c.selection;
    }
    // An operator or field the lists never offer is refused as a bad query.
    EXPECT_THROW(BuildSelection("3", 0, 1, true, {{0, "{Inventory.Make}", "= 1 or", "X"}}, cap, typeOf), lm::RuntimeError);
    EXPECT_THROW(BuildSelection("3", 0, 1, true, {{0, "Make", "=", "X"}}, cap, typeOf), lm::RuntimeError);
}

TEST(ReportMenuRules, SortRepAndDeliveryClauses)
{
    EXPECT_EQ(records::SortField(0, "{Inventory.StkNum}", "ASC"), QStringLiteral("+{Inventory.StkNum}"));
    for (const char* order : {"DESC", "Desc", ""})
        EXPECT_EQ(records::SortField(1, "{DealInfo.Stock#}", QString::fromLatin1(order)), QStringLiteral("-{DealInfo.Stock#}")) << order;
    for (int tab : {2, 3, 4})
        EXPECT_EQ(records::SortField(tab, "{Inventory.StkNum}", "ASC"), QString());

    EXPECT_EQ(records::CommissionSelection("{DealInfo.Co_Link} = 3", "2"),
              QStringLiteral("{DealInfo.Co_Link} = 3 and {EmpComm.Emp_ID} = 2 and ({DealInfo.Rep1_ID}={EmpComm.Emp_ID} or "
                             "{DealInfo.Rep2_ID} = {EmpComm.Emp_ID} or {DealInfo.Rep3_ID} = {EmpComm.Emp_ID})"));
    EXPECT_TRUE(records::CommissionSelection(" ", "7").startsWith(QLatin1String("{EmpComm.Emp_ID} = 7 and (")));

    EXPECT_EQ(records::DeliveryDateClauses(1, QDate(2004, 3, 1), QDate(2004, 3, 15)),
              QStringLiteral(" and {DealInfo.DeliveryDate} >= Date(2004,03,01) and {DealInfo.DeliveryDate} <= Date(2004,03,15)"));
    EXPECT_EQ(records::DeliveryDateClauses(1, {}, {}), QString());
    EXPECT_EQ(records::DeliveryDateClauses(4, QDate(2004, 3, 1), QDate(2004, 3, 15)), QString());
}

namespace {

// Picks the report whose file name is given on the menu's current tab; false
// when it lists none.
bool ChooseReport(frmReports* menu, const QString& file)
{
    for (int i = 0; i < menu->SSDBGrid1->rowCount(); ++i) {
        menu->SSDBGrid1->setCurrentCell(i, 0);
        if (menu->labFileName->text().compare(file, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The other program's report menu on the sales tab: report args[1] chosen
// (turn 1); its filter lines shown, the line of value args[2] clicked and
// deleted; report args[3] chosen, its filter set up (Yes), the first field
// and "=" chosen and args[4] typed into the value box (turn 2). When args[3]
// is args[1], a line is added to it instead (Add Row).
int OtherMovesAFilterLine(lmtest::Turns& turns)
{
    lmtest::SecondProgram other(turns);
    if (!turns.next())
        return 1;
    lmbas::ReportsTab = 1;
    auto* menu = lm::Form<frmReports>();
    menu->Activate();
    menu->show();
    QApplication::setActiveWindow(menu);
    if (!ChooseReport(menu, turns.args.value(1)))
        turns.fail(QStringLiteral("no report ") + turns.args.value(1));
    other.done();
    if (!turns.next())
        return 1;
    menu->chkFiltered->click();
    QTableWidget* grid = menu->dbgQuery;
    int line = -1;
    for (int r = 0; r < grid->rowCount() && line < 0; ++r)
        if (grid->item(r, 2) && grid->item(r, 2)->text() == turns.args.value(2))
            line = r;
    if (line < 0)
        turns.fail(QStringLiteral("no filter line of ") + turns.args.value(2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(line, 2)).center());
    lmtest::ClickOn(menu->cmdXRow);
    if (turns.args.value(3) == turns.args.value(1)) {
        lmtest::ClickOn(menu->cmdAdd);
    } else {
        if (!ChooseReport(menu, turns.args.value(3)))
            turns.fail(QStringLiteral("no report ") + turns.args.value(3));
        other.notices.answer(lm::vbYes); // Setup Report Filters?
        menu->chkFiltered->click();
    }
    lmtest::SecondProgram::settle();
    menu->cboField->setCurrentIndex(0);
    menu->cboOperator->setCurrentIndex(menu->cboOperator->findText(QStringLiteral("=")));
    QTest::mouseClick(menu->cboValue->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(menu->cboValue->lineEdit(), turns.args.value(4));
    lmtest::SecondProgram::settle();
    lm::Unload(menu);
    other.done();
    return turns.next() ? 1 : 0;
}
const bool filterLineRegistered = lmtest::RegisterOtherProgram("other-filter-line", &OtherMovesAFilterLine);

class ReportMenu : public recordstest::ReportsEnv {
protected:
    // Every filter line by place: its report and its value.
    QStringList storedLines()
    {
        QStringList out;
        for (const QVariantList& r : mainDb->query(QStringLiteral("SELECT rowid, [RptName], [Value] FROM [Queries] ORDER BY rowid")).rows)
            out << r[0].toString() + ":" + r[1].toString() + ":" + r[2].toString();
        return out;
    }
    // Every filter line by place, all it holds.
    QStringList wholeLines()
    {
        QStringList out;
        for (const QVariantList& r :
             mainDb->query(QStringLiteral("SELECT rowid, [RptName], [Field], [Operator], [Value] FROM [Queries] ORDER BY rowid")).rows)
            out << r[0].toString() + ":" + r[1].toString() + ":" + r[2].toString() + ":" + r[3].toString() + ":" + r[4].toString();
        return out;
    }
    frmReports* open(int tab)
    {
        lmbas::ReportsTab = tab;
        auto* menu = lm::Form<frmReports>();
        menu->Activate();
        return menu;
    }
    // Picks the report whose file name is given on the current tab.
    void choose(frmReports* menu, const QString& file)
    {
        if (!ChooseReport(menu, file))
            ADD_FAILURE() << "no report " << file.toStdString();
    }
    // The sales tab shown with the report's filter lines, as its tick shows them.
    frmReports* showFilters(const QString& file)
    {
        auto* menu = open(1);
        menu->show();
        QApplication::setActiveWindow(menu);
        choose(menu, file);
        menu->chkFiltered->click();
        return menu;
    }
    void pickRep(frmReports* menu, const QString& name)
    {
        menu->FillReps();
        const int i = menu->cboRep->findText(name, Qt::MatchContains);
        ASSERT_GE(i, 0) << name.toStdString();
        menu->cboRep->setCurrentIndex(i);
        menu->ChooseRep(i);
    }
};

} // namespace

TEST_F(ReportMenu, SampleTabListsTheShippedReportsAndAnEmptyTabFallsBackToInventory)
{
    auto* menu = open(4);
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Reports Menu  (SAMPLE AUTO SALES)"));
    EXPECT_EQ(menu->tabReports->currentIndex(), 4);
    ASSERT_EQ(menu->reportCount(), 3);
    EXPECT_EQ(menu->SSDBGrid1->item(0, 0)->text(), QStringLiteral("SAMPLE COMMISSION REPORT"));

    exec(QStringLiteral("UPDATE [Forms] SET [InActive] = -1 WHERE [TypeSub] = 4"));
    menu->Activate();
    EXPECT_EQ(menu->tabReports->currentIndex(), 0);
    EXPECT_EQ(menu->reportCount(), 0);

    // The Reports row exists for the company, and Done sets the tab back.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [Reports]")), 1);
    lmbas::ReportsTab = 1;
    menu->cmdDone->click();
    EXPECT_EQ(lmbas::ReportsTab, 4);
}

TEST_F(ReportMenu, EverySampleReportPrintsItsRowsAndTotals)
{
    struct Case {
        const char* file;
        const char* preset;    // date range entry
        const char* from;      // typed dates, when no preset
        const char* to;
        const char* rep;       // sales rep, when the report asks for one
        QStringList expected;  // in this order
        QStringList absent;
    };
    const Case cases[] = {
        {"invstock.smp", "ALL", "", "", "",
         {"SAMPLE INVENTORY REPORT : In-Stock Inventory", "SAMPLE AUTO SALES", "1006", "HYUNDAI", "13,295.00", "1031",
          "Vehicles", "25", "404,600.00", "542,175.00"},
         {"1001", "1029", "1032"}},
        {"psales.smp", "ALL", "", "", "",
         {"SAMPLE SALES REPORT : DELIVERED", "ANDERSON", "19,095.00", "KELLER", "Deals", "6", "111,875.00", "84,700.00", "995.00"},
         {"GARCIA", "HUGHES", "JENKINS", "From"}},
        {"psales.smp", "", "08/01/2026", "08/31/2026", "",
         {"From", "08/01/2026", "To", "08/31/2026", "ANDERSON", "BAKER", "CARTER", "EVANS", "Deals", "4", "77,880.00"},
         {"FOSTER", "KELLER"}},
        {"commsmp.smp", "ALL", "", "", "MORALES",
         {"SAMPLE COMMISSION REPORT : DELIVERED", "Sales Person", "ANGELA", "MORALES", "ANDERSON", "CARTER", "FOSTER", "Deals", "3",
          "73,685.00"},
         {"BAKER", "EVANS", "KELLER"}},
        {"commsmp.smp", "ALL", "", "", "WALSH", {"KAREN", "WALSH", "Deals", "4", "88,580.00"}, {"EVANS", "KELLER"}},
    };
    auto* menu = open(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        choose(menu, QString::fromLatin1(c.file));
        if (*c.preset) {
            menu->cboDate->setCurrentIndex(menu->cboDate->findText(QString::fromLatin1(c.preset)));
        } else {
            menu->dteFrom->setText(QString::fromLatin1(c.from));
            menu->dteTo->setText(QString::fromLatin1(c.to));
        }
        if (*c.rep)
            pickRep(menu, QString::fromLatin1(c.rep));
        const QString text = printOne([menu] { menu->cmdPrinter->click(); });
        EXPECT_TRUE(InOrder(text, c.expected)) << text.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
    }
    // The range of the last print is the shared Reports row's.
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Desc] FROM [Reports]")).toString(), QStringLiteral("ALL"));
}

// The range typed into From and To, with or without slashes, is the
// report's range; an empty end is no bound, and an end that is no date is
// refused by name before anything prints, what was typed kept.
TEST_F(ReportMenu, ATypedRangeIsTheReportsRangeAndANonDateIsRefused)
{
    struct Case {
        const char* from;
        const char* to;
        const char* refused; // the notice, when the range is refused
        QStringList expected;
        QStringList absent;
    };
    const Case cases[] = {
        {"08012026", "08312026", "", {"From", "08/01/2026", "To", "08/31/2026", "ANDERSON", "EVANS", "Deals", "4"}, {"FOSTER", "KELLER"}},
        {"08/01/2026", "8/31/2026", "", {"From", "08/01/2026", "To", "08/31/2026", "ANDERSON", "EVANS", "Deals", "4"}, {"FOSTER", "KELLER"}},
        {"", "08312026", "", {"ANDERSON", "EVANS", "Deals", "4"}, {"FOSTER", "KELLER"}},
        {"AUG 1", "08312026", "From must be a date (MM/DD/YYYY), or empty.", {}, {}},
        {"08012026", "08/32/2026", "To must be a date (MM/DD/YYYY), or empty.", {}, {}},
    };
    auto* menu = open(4);
    choose(menu, QStringLiteral("psales.smp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        for (const auto& [box, typed] : {std::pair{menu->dteFrom, c.from}, std::pair{menu->dteTo, c.to}}) {
            box->clear();
            QTest::keyClicks(box, QString::fromLatin1(typed));
        }
        if (*c.refused) {
            const qsizetype prints = printed().size();
            prompts.answer(lm::vbOK);
            menu->cmdPrinter->click();
            EXPECT_EQ(prompts.last().text, QString::fromLatin1(c.refused));
            EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
            EXPECT_EQ(printed().size(), prints);
            // The refused end keeps what was typed (a date at the other end is put in its form).
            EXPECT_EQ((c.refused[0] == 'F' ? menu->dteFrom : menu->dteTo)->text(),
                      QString::fromLatin1(c.refused[0] == 'F' ? c.from : c.to));
            continue;
        }
        const QString text = printOne([menu] { menu->cmdPrinter->click(); });
        EXPECT_TRUE(InOrder(text, c.expected)) << text.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
        EXPECT_EQ(menu->dteTo->text(), QStringLiteral("08/31/2026"));
    }
}

TEST_F(ReportMenu, CommissionReportWithoutARepRefusesToPrint)
{
    auto* menu = open(4);
    choose(menu, QStringLiteral("commsmp.smp"));
    EXPECT_FALSE(menu->panOpts(2)->isHidden());
    pickRep(menu, QStringLiteral("NONE"));
    prompts.answer(lm::vbOK);
    menu->cmdPrinter->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("You Must Choose A Sales Rep To Run This Report!"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(ReportMenu, SavedFilterWithAQuoteAndADateRangeRoundTripsAndSelectsItsDeal)
{
    exec(QStringLiteral("UPDATE [DealInfo] SET [Buyer_LName] = ? WHERE [Deal_Number] = 3"), {QStringLiteral("O'NEIL")});
    // A sales report of the company's own, on the sales tab.
    exec(QStringLiteral("INSERT INTO [Forms] ([FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES ('psales.smp', 'MY SALES', 0, 2, 0)"));
    auto* menu = open(1);
    choose(menu, QStringLiteral("psales.smp"));
    EXPECT_FALSE(menu->chkFiltered->isHidden());

    prompts.answer(lm::vbYes);
    menu->chkFiltered->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Setup Report Filters"));
    auto line = [menu](const char* field, const char* op, const QString& value) {
        menu->cboField->setCurrentIndex(menu->cboField->findText(QString::fromLatin1(field)));
        menu->cboOperator->setCurrentIndex(menu->cboOperator->findText(QString::fromLatin1(op)));
        menu->cboValue->setEditText(value);
        menu->SaveCurrentLine();
    };
    line("{DealInfo.Buyer_LName}", "Like", QStringLiteral("O'N*"));
    menu->cmdAdd->click();
    line("{DealInfo.DeliveryDate}", ">=", QStringLiteral("08/01/2026"));
    menu->cmdAdd->click();
    line("{DealInfo.DeliveryDate}", "<=", QStringLiteral("08/31/2026"));
    lm::Unload(menu);

    // Stored as typed, read back by a new menu.
    menu = open(1);
    choose(menu, QStringLiteral("psales.smp"));
    ASSERT_EQ(menu->dbgQuery->rowCount(), 3);
    EXPECT_EQ(menu->dbgQuery->item(0, 2)->text(), QStringLiteral("O'N*"));
    EXPECT_EQ(menu->dbgQuery->item(2, 2)->text(), QStringLiteral("08/31/2026"));
    menu->chkFiltered->click();
    ASSERT_TRUE(menu->chkFiltered->isChecked());
    const QString text = printOne([menu] { menu->cmdPrinter->click(); });
    EXPECT_EQ(menu->selection(),
              QStringLiteral("{DealInfo.Co_Link} = 0 and {DealInfo.Buyer_LName} Like'O''N*' and {DealInfo.DeliveryDate} >=Date( 2026, 8, 1)"
                             " and {DealInfo.DeliveryDate} <=Date( 2026, 8, 31)"));
    EXPECT_TRUE(InOrder(text, {"MY SALES", "O'NEIL", "26,195.00", "Deals", "1"})) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("ANDERSON")));

    // Deleting the lines clears the box; no line is made when the question is answered No.
    for (int i = 0; i < 3; ++i)
        menu->cmdXRow->click();
    EXPECT_FALSE(menu->chkFiltered->isChecked());
    prompts.answer(lm::vbNo);
    menu->chkFiltered->click();
    EXPECT_FALSE(menu->chkFiltered->isChecked());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [Queries]")), 0);
}

TEST_F(ReportMenu, SalesTabAddsTheDeliveryRangeAfterTheFilters)
{
    clock.setNow(QDateTime(QDate(2026, 8, 15), QTime(9, 0)));
    exec(QStringLiteral("INSERT INTO [Forms] ([FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES ('psales.smp', 'MY SALES', 0, 2, 0)"));
    auto* menu = open(1);
    choose(menu, QStringLiteral("psales.smp"));
    menu->cboDate->setCurrentIndex(menu->cboDate->findText(QStringLiteral("MTD")));
    emit menu->cboDate->activated(menu->cboDate->currentIndex());
    EXPECT_EQ(menu->dteFrom->text(), QStringLiteral("08/01/2026"));
    menu->cboSort->setCurrentIndex(menu->cboSort->findText(QStringLiteral("{DealInfo.Buyer_LName}")));
    menu->cboOrder->setCurrentIndex(0);
    const QString text = printOne([menu] { menu->cmdPrinter->click(); });
    EXPECT_EQ(menu->selection(), QStringLiteral("{DealInfo.Co_Link} = 0 and {DealInfo.Pending} = 0 and {DealInfo.DeliveryDate} >= "
                                                "Date(2026,08,01) and {DealInfo.DeliveryDate} <= Date(2026,08,15)"));
    EXPECT_EQ(menu->sortField(), QStringLiteral("+{DealInfo.Buyer_LName}"));
    EXPECT_TRUE(InOrder(text, {"ANDERSON", "BAKER", "Deals", "2"})) << text.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT [DateTo] FROM [Reports]")).toString(), QStringLiteral("2026-08-15"));
}

TEST_F(ReportMenu, ScreenshotOfTheSampleReports)
{
    auto* menu = open(4);
    choose(menu, QStringLiteral("commsmp.smp"));
    lm::test::SaveScreenshot(menu, QStringLiteral("reports-menu"));
}

// A filter line another workstation deleted, its place given to another
// report's line, picked in the grid and its value typed over, a key at a
// time as each is written: the refusal is told once at the first key, the
// lines are read again with none chosen, and the keys typed after the notice
// go into no line, neither the report's other line nor the other report's.
TEST_F(ReportMenu, AValueTypedIntoALineGoneFromItsPlaceLandsInNoOtherLine)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    exec(QStringLiteral("INSERT INTO [Forms] ([FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES ('psales.smp', 'MY SALES', 0, 2, 0)"));
    exec(QStringLiteral("INSERT INTO [Queries] ([RptName], [Field], [Operator], [Value]) VALUES "
                        "('psales.smp', '{DealInfo.Buyer_LName}', 'Like', 'A1'), ('psales.smp', '{DealInfo.Buyer_LName}', 'Like', 'B2')"));
    const qint64 place = scalar(QStringLiteral("SELECT max(rowid) FROM [Queries]")).toLongLong();
    auto* menu = showFilters(QStringLiteral("psales.smp"));
    ASSERT_EQ(menu->dbgQuery->rowCount(), 2);
    lmtest::OtherWorkstation(folder.mainDb(),
                             QStringLiteral("DELETE FROM [Queries] WHERE rowid = %1; INSERT INTO [Queries] ([RptName], "
                                            "[Field], [Operator], [Value]) VALUES ('other.smp', '{DealInfo.Stock#}', '=', 'C3')")
                                 .arg(place));
    ASSERT_EQ(scalar(QStringLiteral("SELECT [RptName] FROM [Queries] WHERE rowid = %1").arg(place)).toString(), "other.smp");
    const auto lines = [this] {
        QStringList out;
        for (const QVariantList& r : mainDb->query(QStringLiteral("SELECT [RptName], [Value] FROM [Queries] ORDER BY rowid")).rows)
            out << r[0].toString() + ":" + r[1].toString();
        return out;
    };
    const QStringList stored = lines();

    notices.clear();
    for (int i = 0; i < 3; ++i)
        notices.answer(lm::vbOK);
    QTableWidget* grid = menu->dbgQuery;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
    ASSERT_EQ(menu->cboValue->currentText(), "B2");
    menu->cboValue->setFocus();
    menu->cboValue->lineEdit()->selectAll();
    QTest::keyClicks(menu->cboValue->lineEdit(), "9999");
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(notices.messages().size(), 1) << notices.messages().join(u'|').toStdString();
    for (const lm::PromptRecord& shown : notices.shown())
        EXPECT_EQ(shown.title, "Record Deleted");
    EXPECT_EQ(lines(), stored);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 2)->text(), "A1");
    lm::Unload(menu);
    notices.clear();
}

// The report menu on both programs, MY SALES (psales.smp) chosen, its filter
// lines A1 (place 1) and B2 (place 2, the table's highest). The other program
// deletes the B2 line and sets up a filter of MY STOCK (pstock.smp), whose
// first line takes place 2, its value C3 typed. The test's program, still
// showing both lines, double-clicks B2's Value, clicks into the value box,
// Ctrl+A, types 9999 and leaves the box by Enter, Tab or a click away:
// "Record Deleted" once, neither report's lines changed, the lines read
// again with A1 alone.
TEST_F(ReportMenu, AValueTypedIntoALineTheOtherDeletedLandsInNoLine)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    exec(QStringLiteral("INSERT INTO [Forms] ([FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES "
                        "('psales.smp', 'MY SALES', 0, 2, 0), ('pstock.smp', 'MY STOCK', 0, 2, 0)"));
    const auto lines = [this] { return storedLines(); };
    const QStringList after = {"1:psales.smp:A1", "2:pstock.smp:C3"};
    for (const lmtest::RowLeaveCase& w : lmtest::RowLeaves()) {
        SCOPED_TRACE(w.name);
        exec(QStringLiteral("DELETE FROM [Queries]"));
        exec(QStringLiteral("INSERT INTO [Queries] (rowid, [RptName], [Field], [Operator], [Value]) VALUES "
                            "(1, 'psales.smp', '{DealInfo.Buyer_LName}', 'Like', 'A1'), "
                            "(2, 'psales.smp', '{DealInfo.Buyer_LName}', 'Like', 'B2')"));
        notices.clear();
        auto* menu = showFilters(QStringLiteral("psales.smp"));
        ASSERT_EQ(menu->dbgQuery->rowCount(), 2);

        lmtest::OtherProgram other("other-filter-line", {folder.path(), "psales.smp", "B2", "pstock.smp", "C3"});
        ASSERT_TRUE(other.turn()); // its menu on MY SALES
        ASSERT_TRUE(other.turn()); // B2 deleted, MY STOCK's line typed
        EXPECT_EQ(other.seen("titles"), "Setup Report Filters");
        EXPECT_TRUE(other.end());
        ASSERT_EQ(lines(), after);

        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        ASSERT_TRUE(lmtest::TypeIntoShownRow(menu->dbgQuery, 1, 2, QStringLiteral("9999"), w.leave,
                                             menu->cboValue->lineEdit()));
        lmtest::ExpectToldGoneOnce(notices.shown());
        EXPECT_EQ(lines(), after);
        ASSERT_EQ(menu->dbgQuery->rowCount(), 1);
        EXPECT_EQ(menu->dbgQuery->item(0, 2)->text(), "A1");
        lm::Unload(menu);
    }
    notices.clear();
}

// As above, the line reached by the keys: A1's Operator clicked, Tab to its
// Value, then Down (onto B2, the last line shown; with D4 below it, at place
// 3, MY STOCK's line takes place 4), Page Down or Ctrl+End, then a click into
// the value box, Ctrl+A, 9999 and Enter: "Record Deleted" once, no report's
// lines changed, the lines read again without B2. Where the other adds MY
// SALES a line itself, its value B2 typed, the new line takes place 2: only
// its field and operator tell it from the B2 shown. The user then types
// 99.99 and Enter, 12052026 and Enter before picking a line: none of it
// reaches a line.
TEST_F(ReportMenu, AValueTypedAfterTheKeysTookTheCellToALineTheOtherDeletedLandsInNoLine)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    exec(QStringLiteral("INSERT INTO [Forms] ([FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES "
                        "('psales.smp', 'MY SALES', 0, 2, 0), ('pstock.smp', 'MY STOCK', 0, 2, 0)"));
    const auto lines = [this] { return storedLines(); };
    for (const lmtest::RowArriveCase& w : lmtest::RowArrivals()) {
        SCOPED_TRACE(w.name);
        exec(QStringLiteral("DELETE FROM [Queries]"));
        exec(QStringLiteral("INSERT INTO [Queries] (rowid, [RptName], [Field], [Operator], [Value]) VALUES "
                            "(1, 'psales.smp', '{DealInfo.Buyer_LName}', 'Like', 'A1'), "
                            "(2, 'psales.smp', '{DealInfo.Buyer_LName}', 'Like', 'B2')"));
        if (!w.last)
            exec(QStringLiteral("INSERT INTO [Queries] (rowid, [RptName], [Field], [Operator], [Value]) VALUES "
                                "(3, 'psales.smp', '{DealInfo.Buyer_LName}', 'Like', 'D4')"));
        const QStringList after = w.sameOwner ? QStringList{"1:psales.smp:A1", "2:psales.smp:B2"}
                                  : w.last    ? QStringList{"1:psales.smp:A1", "2:pstock.smp:C3"}
                                              : QStringList{"1:psales.smp:A1", "3:psales.smp:D4", "4:pstock.smp:C3"};
        const QStringList taker = w.sameOwner ? QStringList{"psales.smp", "B2"} : QStringList{"pstock.smp", "C3"};
        notices.clear();
        auto* menu = showFilters(QStringLiteral("psales.smp"));
        ASSERT_EQ(menu->dbgQuery->rowCount(), w.last ? 2 : 3);
        if (w.another)
            lmtest::StartOnAnotherRow(menu->dbgQuery, 0, 2);

        lmtest::OtherProgram other("other-filter-line", QStringList{folder.path(), "psales.smp", "B2"} + taker);
        ASSERT_TRUE(other.turn()); // its menu on MY SALES
        ASSERT_TRUE(other.turn()); // B2 deleted, a line typed
        EXPECT_TRUE(other.end());
        ASSERT_EQ(lines(), after);
        const QStringList whole = wholeLines();

        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        lmtest::ArriveAndType(menu->dbgQuery, 0, 2, w.way, QStringLiteral("9999"), menu->cboValue->lineEdit());
        lmtest::ExpectToldGoneOnce(notices.shown());
        EXPECT_EQ(lines(), after);
        EXPECT_EQ(wholeLines(), whole);
        QStringList shown;
        for (int r = 0; r < menu->dbgQuery->rowCount(); ++r)
            shown << menu->dbgQuery->item(r, 2)->text();
        EXPECT_EQ(shown, w.sameOwner ? (QStringList{"A1", "B2"}) : w.last ? QStringList{"A1"} : (QStringList{"A1", "D4"}));
        EXPECT_FALSE(menu->dbgQuery->currentIndex().isValid());

        // The keys go on to the value box, whose Enter is the menu's own: no
        // line is current, so none of them is written into a line.
        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        lmtest::TypeOnAfterTheNotice(menu->dbgQuery);
        notices.clear();
        EXPECT_EQ(wholeLines(), whole);
        EXPECT_FALSE(menu->dbgQuery->currentIndex().isValid());
        lm::Unload(menu);
    }
    notices.clear();
}

// A damaged database met at any statement of a report's printing, from the
// Print button of the Reports Menu: the repair is offered ("Repair
// Database?", No) and no box of the report's own ("Error") stands for it.
TEST_F(ReportMenu, ADamagedDatabaseMetAsAReportPrintsIsOfferedForRepairAndToldNoOtherWay)
{
    lmtest::DamageSweep sweep;
    frmReports* menu = nullptr;
    const auto ready = [&] {
        menu = open(4);
        menu->show();
        choose(menu, QStringLiteral("invstock.smp"));
        menu->cboDate->setCurrentIndex(menu->cboDate->findText(QStringLiteral("ALL")));
    };
    ready();
    const auto press = [&](bool armed) {
        prompts.clear();
        prompts.answer(armed ? lm::vbNo : lm::vbOK); // the question, or the printer's notice
        QTest::mouseClick(menu->cmdPrinter, Qt::LeftButton);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<lm::report::ReportPreview*>(w))
                w->close();
    };
    const int statements = sweep.run(press, [&](int) {
        QStringList titles;
        for (const lm::PromptRecord& shown : prompts.shown())
            titles << shown.title;
        EXPECT_EQ(titles, QStringList{QStringLiteral("Repair Database?")}) << prompts.messages().join(u'|').toStdString();
        if (!lm::IsLoaded<frmReports>())
            ready();
    });
    EXPECT_GT(statements, 0);
    EXPECT_EQ(sweep.repairs, 0); // each answered No
    prompts.clear();
}
