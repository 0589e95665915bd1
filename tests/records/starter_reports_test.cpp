// The report menu's starter reports: catalogued once in a data folder, listed
// on their tabs and run from the menu on the sample company; every shipped
// report and form run to PDF on a generated ten-year set, its totals checked
// against SQL and no drawn text wider than its box.
#include "dataset.h"
#include "platform/appversion.h"
#include "platform/basic.h"
#include "platform/settings.h"
#include "platform/report/shipped.h"
#include "core/activecompany.h"
#include "records/e_co.h"
#include "records/e_cust.h"
#include "records/e_vnd.h"
#include "records/reportfilters.h"
#include "records/reports.h"
#include "records/starterreports.h"
#include "records/sysdata.h"
#include "records/sysdata_lists.h"
#include "plantedpipes.h"
#include "reports_env.h"
#include "screenshot.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

using lm::report::Document;
using lm::report::DrawOp;
using reporttest::InOrder;
using reporttest::PdfPages;
using records::frmE_Co;
using records::frmE_Cust;
using records::frmE_Vnd;

namespace {

QString money(double v)
{
    return lm::Format(v, QStringLiteral("#,##0.00"));
}

// The lines of a laid-out report wider than their boxes, measured on their
// own as a 600-dpi page sets them.
QStringList TextsWiderThanTheirBox(const Document& doc)
{
    // A 1×1 image is used only as a paint device whose resolution the font metrics measure
    // against. 23622 dots per metre is 600 dpi, so each horizontal advance comes back in 600ths of
    // an inch. The static is built once and shared by every call.
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(23622); // 600 dpi
        img.setDotsPerMeterY(23622);
        return img;
    }();
    // Collects one message per offending line, so a text op with three lines can add up to three
    // entries.
    QStringList wide;
    for (const lm::report::Page& page : doc.pages)
        for (const DrawOp& op : page.ops) {
            // Only text ops have a width to overflow. Line, rectangle and other ops are passed
            // over.
            if (op.kind != DrawOp::Kind::Text)
                continue;
            // The font is rebuilt from the op's own family, size, bold and italic, so it is
            // measured as the layout asked for it, not as any widget's default.
            QFont f(op.family);
            f.setPointSizeF(op.size);
            f.setBold(op.bold);
            f.setItalic(op.italic);
            const QFontMetricsF m(f, &device);
            // Each line of a multi-line op is measured on its own, because the box bounds every
            // line and not their joined length.
            for (const QString& line : op.text.split(u'\n')) {
                // Converts device pixels to inches at 600 dpi. For example, an advance of 1200
                // pixels is 2.0 inches, compared against a box 1.75 inches wide.
                const double inches = m.horizontalAdvance(line) / 600.0;
                // The 0.002-inch allowance, about 1.2 pixels at 600 dpi, keeps rounding from
                // flagging text that exactly fills its box.
                if (inches > op.rect.width() + 0.002)
                    wide << QStringLiteral("\"%1\" %2 in a box of %3").arg(line).arg(inches).arg(op.rect.width());
            }
        }
    // Empty when every line fits, which is what the tests assert.
    return wide;
}

// What a laid-out report draws nearer than `inches` to an edge of its paper.
QStringList DrawnOutside(const Document& doc, double inches)
{
    // The allowed area is the paper shrunk by `inches` on every side. For example, 8.5 × 11 paper
    // with 0.5 gives 0.5 to 8.0 across and 0.5 to 10.5 down.
    const QRectF inside = QRectF(QPointF(0, 0), doc.paper).adjusted(inches, inches, -inches, -inches);
    QStringList outside;
    for (const lm::report::Page& page : doc.pages)
        for (const DrawOp& op : page.ops) {
            // A line is measured by the rectangle of its two end points, normalized so that a line
            // drawn right to left or bottom to top still has a positive width. Every other op is
            // measured by its rect.
            const QRectF drawn = op.kind == DrawOp::Kind::Line ? QRectF(op.line.p1(), op.line.p2()).normalized() : op.rect;
            // The ten-year test asks for margins of 1 or 721. That is zero or half an inch plus
            // one twip, so a draw can legitimately sit one twip past the limit. The extra 1e-6
            // absorbs floating error.
            const double e = 1.0 / 1440 + 1e-6; // the twip a zero margin runs with
            // Any one edge past the allowed area, beyond the allowance, flags the op. The message
            // records its text and its drawn corners.
            if (drawn.left() < inside.left() - e || drawn.top() < inside.top() - e || drawn.right() > inside.right() + e
                || drawn.bottom() > inside.bottom() + e)
                outside << QStringLiteral("\"%1\" at %2, %3 to %4, %5")
                               .arg(op.text)
                               .arg(drawn.left())
                               .arg(drawn.top())
                               .arg(drawn.right())
                               .arg(drawn.bottom());
        }
    return outside;
}

// The menu has five tabs, numbered 0 to 4. This finds the one whose TypeSub, as
// records::TypeSubOfTab maps it, equals the catalogued value. A TypeSub that no tab shows gives
// -1.
int tabOf(int typeSub)
{
    for (int tab = 0; tab < 5; ++tab)
        if (records::TypeSubOfTab(tab) == typeSub)
            return tab;
    return -1;
}

// Each test starts from the reports environment with the starter reports already catalogued in
// mainDb and copied into the data folder.
class StarterReportsTest : public recordstest::ReportsEnv {
protected:
    void SetUp() override
    {
        // The base setup must run first, since it provides mainDb and the folder the install
        // writes into.
        ReportsEnv::SetUp();
        records::InstallStarterReports(mainDb, folder.path());
    }
    // lmbas::ReportsTab is set before Activate, so that activation shows the wanted tab. Callers
    // Unload the menu when done so the next open starts afresh.
    frmReports* open(int tab)
    {
        lmbas::ReportsTab = tab;
        auto* menu = lm::Form<frmReports>();
        menu->Activate();
        return menu;
    }
    // Makes each grid row current in turn. This relies on labFileName showing the file of the
    // current row. The comparison ignores case, so "INSTOCK.REP" matches "instock.rep". When no
    // row matches, a non-fatal failure is recorded and the menu is left on its last row.
    void choose(frmReports* menu, const QString& file)
    {
        for (int i = 0; i < menu->SSDBGrid1->rowCount(); ++i) {
            menu->SSDBGrid1->setCurrentCell(i, 0);
            if (menu->labFileName->text().compare(file, Qt::CaseInsensitive) == 0)
                return;
        }
        ADD_FAILURE() << "no report " << file.toStdString();
    }
    // A sum over no rows is NULL in SQL, and a null QVariant converts to 0.0. So an empty
    // selection reads as 0, which money prints as 0.00.
    double sum(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toDouble(); }
};

} // namespace

TEST_F(StarterReportsTest, TheUpgradeCataloguesEachReportOnceAndKeepsTheDealersChoices)
{
    // A dealer who already has some of them: a row of their own, a file of their own, a file lost.
    exec(QStringLiteral("DELETE FROM [Forms] WHERE [FileName] IN ('instock.rep', 'custlist.rep')"));
    // The dealer's row has its own caption, InActive -1 and Left '1.25'. The install must keep all
    // three rather than reset them to the starter values.
    exec(QStringLiteral("INSERT INTO [Forms] ([FileName], [MenuCaption], [Type], [TypeSub], [InActive], [Left]) "
                        "VALUES ('instock.rep', 'MY STOCK', 0, 1, -1, '1.25')"));
    const QDir dir(folder.path());
    // A lost file: emplist.rep is gone from the folder while its catalogue row stays.
    QFile::remove(dir.filePath(QStringLiteral("emplist.rep")));
    {
        // The dealer's own vendor list is saved under an upper-case name, with the lower-case
        // starter copy removed. The install must find it regardless of case and neither overwrite
        // it nor add a second copy.
        QFile own(dir.filePath(QStringLiteral("VENDLIST.REP")));
        QFile::remove(dir.filePath(QStringLiteral("vendlist.rep")));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("<report title=\"Our Vendors\"><data table=\"Vendors\"/></report>");
    }
    // The first run adds exactly one row, the missing custlist.rep. The second run adds none, so
    // running the install repeatedly is harmless.
    EXPECT_EQ(records::InstallStarterReports(mainDb, folder.path()), 1); // custlist.rep only
    EXPECT_EQ(records::InstallStarterReports(mainDb, folder.path()), 0);

    // Still one row for instock.rep: the install did not add a starter row beside the dealer's.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [Forms] WHERE [FileName] = 'instock.rep'")), 1);
    const auto mine = lm::Database::open(folder.mainDb())
                                         ->query(QStringLiteral("SELECT [MenuCaption], [InActive], [Left] FROM [Forms] WHERE [FileName] = 'instock.rep'"))
                                         .rows;
    ASSERT_EQ(mine.size(), 1u);
    // The dealer's caption, inactive flag and margin survive, read back through a fresh connection
    // to the main database.
    EXPECT_EQ(mine[0], (QVariantList{QStringLiteral("MY STOCK"), -1, QStringLiteral("1.25")}));
    // The lost file was written back even though its catalogue row already existed.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("emplist.rep"))));
    // Together with the content check below, this shows the dealer's upper-case file was kept and
    // no starter copy was placed beside it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("vendlist.rep"))));
    QFile own(dir.filePath(QStringLiteral("VENDLIST.REP")));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_TRUE(own.readAll().contains("Our Vendors"));

    // Every tab of the menu but the samples' holds its starter reports.
    const QList<QPair<int, int>> perTab = {{0, 3}, {1, 5}, {2, 3}, {3, 2}};
    for (const auto& [tab, n] : perTab)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [Forms] WHERE [Type] = 0 AND [TypeSub] = ? AND [FileName] NOT LIKE '%.smp'"),
                        {records::TypeSubOfTab(tab)}),
                  n)
            << tab;
}

TEST_F(StarterReportsTest, EachRunsFromItsTabWithItsPanelsAndTotalsEqualToTheSqlSums)
{
    // Two prospects whose cash down adds 4,000.50 to whatever the sample set already holds. The
    // fractional 2500.5 checks that cents print.
    exec(QStringLiteral("INSERT INTO [Prospects] ([Date], [Last/CoName], [FirstName], [Year], [Make], [Model], [PriceLow], [PriceHigh], "
                        "[CashDown]) VALUES ('2026-08-01', 'NGUYEN', 'LINDA', 2019, 'HONDA', 'CIVIC', 12000, 15000, 1500), "
                        "('2026-08-02', 'OKAFOR', 'JAMES', 0, 'FORD', 'F150', 20000, 26000, 2500.5)"));
    // The sample company is company 0; sales figures are the delivered deals, stock the vehicles in stock.
    const QString stock = QStringLiteral(" FROM [Inventory] WHERE [Co_Link] = 0 AND [InventType] = 1");
    const QString sold = QStringLiteral(" FROM [DealInfo] WHERE [Co_Link] = 0 AND [Pending] = 0");
    // Two sales took deposits besides their cash on delivery, and a lease took a deposit that is none of its cash down.
    exec(QStringLiteral("UPDATE [DealInfo] SET [Deposit] = 500 WHERE [Deal_Number] = (SELECT min([Deal_Number])") + sold + u')');
    exec(QStringLiteral("UPDATE [DealInfo] SET [Deposit] = 1000 WHERE [Deal_Number] = (SELECT max([Deal_Number])") + sold + u')');
    // The lease is the lowest delivered deal still without a deposit, which is a third deal
    // distinct from the two above.
    exec(QStringLiteral("UPDATE [DealInfo] SET [Lease] = 1, [Deposit] = 700 WHERE [Deal_Number] = (SELECT min([Deal_Number])") + sold
         + QStringLiteral(" AND [Deposit] = 0)"));
    // Three deposits prove that the min and max deals differ and that a lease deal was found.
    // Without that, the cash-down total would not exercise the lease exclusion.
    ASSERT_EQ(count(QStringLiteral("SELECT count(*)") + sold + QStringLiteral(" AND [Deposit] > 0")), 3);
    // Cash down is COD plus the deposits of deals that are not leases, with a NULL Lease counted
    // as not a lease. For example, COD 10,000 plus 500 plus 1,000 gives 11,500.00, and the lease's
    // 700 is left out.
    const QString cashDown = money(sum(QStringLiteral("SELECT sum([COD])") + sold)
                                   + sum(QStringLiteral("SELECT sum([Deposit])") + sold + QStringLiteral(" AND coalesce([Lease], 0) = 0")));
    const QString vehicles = QString::number(count(QStringLiteral("SELECT count(*)") + stock));
    // ACV and CostAdjust are coalesced separately, so a vehicle missing one of them still adds the
    // other to the cost.
    const QString stockCost = money(sum(QStringLiteral("SELECT sum(coalesce([ACV], 0) + coalesce([CostAdjust], 0))") + stock));
    const QString stockRetail = money(sum(QStringLiteral("SELECT sum([Retail])") + stock));
    const QString deals = QString::number(count(QStringLiteral("SELECT count(*)") + sold));
    const QString price = money(sum(QStringLiteral("SELECT sum([SellingPrice])") + sold));
    // The Rep1_ID with the most delivered deals. On a tie, whichever group the query returns first
    // is used.
    const QString rep = scalar(QStringLiteral("SELECT [Rep1_ID]") + sold + QStringLiteral(" GROUP BY [Rep1_ID] ORDER BY count(*) DESC LIMIT 1")).toString();
    // Counts a deal for the rep in any of the three rep slots. The rep's id is bound later as the
    // single parameter.
    const QString repSold = sold + QStringLiteral(" AND ? IN ([Rep1_ID], [Rep2_ID], [Rep3_ID])");
    const QString repName = scalar(QStringLiteral("SELECT [LName] FROM [Employees] WHERE [Emp_ID] = ?"), {rep}).toString();

    struct Case {
        const char* file;
        // The four flags are the visibility expected for the sort, dates and rep panels and the
        // filter checkbox. Braces left empty make all four false.
        records::ReportPanels panels; // sort, dates, rep, filter box
        QStringList expected;         // in this order, the totals last
    };
    // Each entry gives the title, then the caption of the totals line, then the totals. They must
    // appear in that order in the printed text.
    const QList<Case> cases = {
        {"instock.rep", {true, false, false, true}, {"IN-STOCK INVENTORY : In-Stock Inventory", "Vehicles", vehicles, stockCost, stockRetail}},
        {"invaging.rep", {true, false, false, true}, {"INVENTORY AGING : In-Stock Inventory", "All Vehicles", vehicles, stockCost, stockRetail}},
        {"floorpln.rep", {true, false, false, true},
         {"FLOOR PLAN LIST", "All Lenders",
          QString::number(count(QStringLiteral("SELECT count(*)") + stock + QStringLiteral(" AND [FlrVend_ID] > 0"))),
          money(sum(QStringLiteral("SELECT sum([OrgFloor])") + stock + QStringLiteral(" AND [FlrVend_ID] > 0"))),
          money(sum(QStringLiteral("SELECT sum([FloorBal])") + stock + QStringLiteral(" AND [FlrVend_ID] > 0")))}},
        {"salesjrn.rep", {true, true, false, true},
         {"SALES JOURNAL : DELIVERED", "Deals", deals, price, money(sum(QStringLiteral("SELECT sum([Allowance])") + sold)),
          cashDown, money(sum(QStringLiteral("SELECT sum([AdminFees])") + sold))}},
        {"vehsold.rep", {true, true, false, true}, {"VEHICLES SOLD : DELIVERED", "Vehicles Sold", deals, price}},
        {"grossprf.rep", {true, true, false, true},
         {"GROSS PROFIT BY DEAL : DELIVERED", "Deals", deals, price,
          money(sum(QStringLiteral("SELECT sum([SellingPrice] - coalesce((SELECT coalesce(i.[ACV], 0) + coalesce(i.[CostAdjust], 0) + "
                                   "coalesce(i.[Pack], 0) FROM [Inventory] i WHERE i.[Co_Link] = d.[Co_Link] AND i.[StkNum] = d.[Stock#]), 0)"
                                   " - coalesce([Allowance], 0) + coalesce((SELECT sum(t.[ACV]) FROM [Inventory] t WHERE t.[Co_Link] = d.[Co_Link]"
                                   " AND t.[StkNum] IN (d.[Stock#T1], d.[Stock#T2])), 0)) FROM [DealInfo] d WHERE [Co_Link] = 0 AND [Pending] = 0")))}},
        {"tradeins.rep", {true, true, false, true},
         {"TRADE-INS RECEIVED : DELIVERED", "Deals",
          QString::number(count(QStringLiteral("SELECT count(*)") + sold + QStringLiteral(" AND ([Stock#T1] <> '0' OR [Stock#T2] <> '0')"))),
          money(sum(QStringLiteral("SELECT sum([Allowance])") + sold + QStringLiteral(" AND ([Stock#T1] <> '0' OR [Stock#T2] <> '0')")))}},
        {"commrep.rep", {true, true, true, true},
         {"COMMISSIONS BY SALES REP : DELIVERED", repName, "Deals", QString::number(count(QStringLiteral("SELECT count(*)") + repSold, {rep.toInt()})),
          money(sum(QStringLiteral("SELECT sum([SellingPrice])") + repSold, {rep.toInt()}))}},
        {"custlist.rep", {}, {"CUSTOMER LIST", "Customers", QString::number(count(QStringLiteral("SELECT count(*) FROM [Customers]")))}},
        {"vendlist.rep", {}, {"VENDOR LIST BY KIND", "All Vendors", QString::number(count(QStringLiteral("SELECT count(*) FROM [Vendors]")))}},
        {"emplist.rep", {}, {"EMPLOYEE LIST", "Employees", QString::number(count(QStringLiteral("SELECT count(*) FROM [Employees] WHERE [Co_Link] = 0")))}},
        {"prosplst.rep", {}, {"PROSPECTS AND WHAT THEY WANT", "Prospects", QString::number(count(QStringLiteral("SELECT count(*) FROM [Prospects]"))),
                              money(sum(QStringLiteral("SELECT sum([CashDown]) FROM [Prospects]")))}},
        {"dmvlist.rep", {}, {"DMV BOOK (TITLE WORK) LIST", "Vehicles",
                             QString::number(sysDb->scalar(QStringLiteral("SELECT count(*) FROM [DMVRecord] WHERE [Co_ID] = 0")).toInt())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromLatin1(c.file);
        // The tab is taken from the report's catalogued TypeSub, so the test follows wherever the
        // install filed the report.
        auto* menu = open(tabOf(scalar(QStringLiteral("SELECT [TypeSub] FROM [Forms] WHERE [FileName] = ?"), {file}).toInt()));
        choose(menu, file);
        // Each panel's visibility after choosing the report must match the case. The negation
        // turns isHidden into shown.
        EXPECT_EQ(!menu->panOpts(0)->isHidden(), c.panels.sort);
        EXPECT_EQ(!menu->panOpts(1)->isHidden(), c.panels.dates);
        EXPECT_EQ(!menu->panOpts(2)->isHidden(), c.panels.rep);
        EXPECT_EQ(!menu->chkFiltered->isHidden(), c.panels.filterBox);
        // The rep panel is filled explicitly, and the rep with the most deals is picked. The row
        // of the rep's text in lstRep is used as the index of cboRep and of ChooseRep, so the two
        // lists are taken to run in step.
        if (c.panels.rep) {
            menu->FillReps();
            const int i = menu->lstRep->findItems(rep, Qt::MatchExactly).isEmpty()
                              ? -1
                              : menu->lstRep->row(menu->lstRep->findItems(rep, Qt::MatchExactly).first());
            // Fatal when the rep is missing, since a rep-less commission run would compare against
            // the wrong total.
            ASSERT_GE(i, 0);
            menu->cboRep->setCurrentIndex(i);
            menu->ChooseRep(i);
        }
        // The text of what the Printer button prints is what the order check reads.
        const QString text = printOne([menu] { menu->cmdPrinter->click(); });
        EXPECT_TRUE(InOrder(text, c.expected)) << text.toStdString();
        // Unloading here makes the next case's open activate a fresh menu on its own tab.
        lm::Unload(menu);
    }
}

// The dealer's own company added on System Data and left chosen, a customer
// and a bank added for it: the customer and vendor lists print every customer
// and vendor, which all the companies share, under that company's name. The
// lists of the company's own vehicles and deals, moved to the System tab,
// where the menu selects no company, still print none of another company's.
TEST_F(StarterReportsTest, AnotherCompanysListsPrintEverySharedCustomerAndVendorAndNoneOfAnotherCompanysVehicles)
{
    // Adds a row on System Data's list through its editor, filled once it is up.
    const auto addOnSysData = [this](int list, const char* editor, const std::function<void()>& fill) {
        // Opens System Data and selects the list. The editor for that list is expected to open
        // modally from the Add/Edit button.
        auto* f = lm::Form<frmSysData>();
        f->show();
        f->Combo1->setCurrentIndex(list);
        // setCurrentIndex alone does not emit activated, which Qt raises only for user choices. So
        // the signal is emitted by hand to load the list.
        emit f->Combo1->activated(list);
        // The Add/Edit click below blocks in the editor's modal loop. This timer runs inside that
        // loop every 10 ms until the named editor is the active modal widget, then fills it once.
        QTimer up;
        QObject::connect(&up, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget(); w && w->objectName() == QLatin1String(editor)) {
                up.stop();
                fill();
            }
        });
        up.start(10);
        f->cmdAddEdit(0)->click();
        // A timer still running means the editor never came up, so fill never ran.
        EXPECT_FALSE(up.isActive()) << editor;
        // Returned so the caller can press Done on System Data when it chooses.
        return f;
    };
    frmSysData* f = addOnSysData(records::Companies, "frmE_Co", [] {
        frmE_Co* e = lm::Form<frmE_Co>();
        e->Text(0)->setText(QStringLiteral("OZARK VALLEY MOTORS"));
        e->cmdDone(0)->click();
    });
    // The OK answer is queued before Done, which raises the prompt announcing the new active
    // company.
    prompts.answer(lm::vbOK);
    f->cmdDone->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("THE NEW ACTIVE COMPANY IS ... OZARK VALLEY MOTORS"));
    // count reads the single value of the query as an int, here the new company's Co_ID. A missing
    // row reads as 0, which the next assertion rejects.
    const int ozark = count(QStringLiteral("SELECT [Co_ID] FROM [Company] WHERE [Name] = 'OZARK VALLEY MOTORS'"));
    ASSERT_GT(ozark, 0);
    // Later reports must print under this company's name, so it must be the active one.
    ASSERT_EQ(core::ActiveCompanyId(), ozark);
    addOnSysData(records::Customers, "frmE_Cust", [] {
        frmE_Cust* e = lm::Form<frmE_Cust>();
        e->Text(0)->setText(QStringLiteral("MARTINEZ"));
        e->Text(1)->setText(QStringLiteral("ANA"));
        e->cmdDone(0)->click();
    });
    addOnSysData(records::Vendors, "frmE_Vnd", [] {
        frmE_Vnd* e = lm::Form<frmE_Vnd>();
        // Kind 2 is the same VendType the lender query below selects. The printed section "Lending
        // Institutes" is expected to hold such vendors.
        e->ChooseKind(2);
        e->Text(1)->setText(QStringLiteral("OZARK COMMUNITY BANK"));
        e->cmdDone(0)->click();
    })->cmdDone->click();
    // The editors store no company with a customer or a vendor.
    EXPECT_EQ(count(QStringLiteral("SELECT [Co_Link] FROM [Customers] WHERE [Last/CoName] = 'MARTINEZ'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT [Co_Link] FROM [Vendors] WHERE [Name] = 'OZARK COMMUNITY BANK'")), 0);
    // The first other customer by name and the first other lender by rowid. The lists must print
    // these rows that existed before, not only the new ones.
    const QString firstCustomer = scalar(QStringLiteral("SELECT [Last/CoName] FROM [Customers] WHERE [Last/CoName] <> 'MARTINEZ' "
                                                        "ORDER BY [Last/CoName] LIMIT 1")).toString();
    const QString firstLender = scalar(QStringLiteral("SELECT [Name] FROM [Vendors] WHERE [VendType] = 2 AND [Name] <> "
                                                      "'OZARK COMMUNITY BANK' ORDER BY rowid LIMIT 1")).toString();
    ASSERT_FALSE(firstCustomer.isEmpty());
    ASSERT_FALSE(firstLender.isEmpty());

    const struct {
        const char* file;
        QStringList expected; // in this order
        const char* added;
    } lists[] = {
        {"custlist.rep", {"CUSTOMER LIST", "OZARK VALLEY MOTORS", firstCustomer, "MARTINEZ", "ANA", "Customers",
                          QString::number(count(QStringLiteral("SELECT count(*) FROM [Customers]")))},
         "MARTINEZ"},
        {"vendlist.rep", {"VENDOR LIST BY KIND", "OZARK VALLEY MOTORS", "Lending Institutes", firstLender, "All Vendors",
                          QString::number(count(QStringLiteral("SELECT count(*) FROM [Vendors]")))},
         "OZARK COMMUNITY BANK"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.file);
        // Tab of TypeSub 3 is where custlist.rep and vendlist.rep sit in the expected catalogue.
        auto* menu = open(tabOf(3));
        choose(menu, QString::fromLatin1(l.file));
        const QString text = printOne([menu] { menu->cmdPrinter->click(); });
        EXPECT_TRUE(InOrder(text, l.expected)) << text.toStdString();
        // The row added through the editor appears in the list, even though the editors stored no
        // company with it.
        EXPECT_TRUE(text.contains(QLatin1String(l.added))) << l.added;
        lm::Unload(menu);
    }

    // The sample company's vehicles and deals are no rows of the new company.
    const struct {
        const char* file;
        const char* total; // the caption of the count
    } own[] = {{"instock.rep", "Vehicles"}, {"invaging.rep", "All Vehicles"}, {"floorpln.rep", "All Lenders"}, {"salesjrn.rep", "Deals"},
               {"vehsold.rep", "Vehicles Sold"}, {"grossprf.rep", "Deals"}, {"tradeins.rep", "Deals"}};
    // Each report is moved onto the tab of TypeSub 3, where the comment above says the menu
    // selects no company. It must still count none of the sample company's rows.
    for (const auto& o : own) {
        SCOPED_TRACE(o.file);
        exec(QStringLiteral("UPDATE [Forms] SET [TypeSub] = 3 WHERE [FileName] = ?"), {QString::fromLatin1(o.file)});
        auto* menu = open(tabOf(3));
        choose(menu, QString::fromLatin1(o.file));
        const QString text = printOne([menu] { menu->cmdPrinter->click(); });
        // The caption must be followed by whitespace and a lone 0. For example, "Deals   0"
        // matches, while "Deals 12" and "Deals 05" do not.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\s+0\\b").arg(QLatin1String(o.total)))))
            << text.toStdString();
        lm::Unload(menu);
    }
}

TEST_F(StarterReportsTest, LongNamesOfTheAccountsSummaryStayInsideTheirColumn)
{
    // A name long enough that it must be cut at its column's box.
    const QString longName = QStringLiteral("MONTGOMERY-WORTHINGTON-FITZGERALD");
    // Two accounts on the sample company's two lowest deal numbers, with fixed paid, owed and
    // balance amounts.
    exec(QStringLiteral("INSERT INTO [BHPH_Accounts] ([Deal#], [TotPaid], [PrinOwed], [Balance]) "
                        "SELECT [Deal_Number], 100, 800, 900 FROM [DealInfo] WHERE [Co_Link] = 0 ORDER BY [Deal_Number] LIMIT 2"));
    // Only the buyers of those account deals are renamed, so the name shows in the accounts
    // summary.
    exec(QStringLiteral("UPDATE [Customers] SET [Last/CoName] = ? WHERE [Cust_ID] IN (SELECT [Buyer_ID] FROM [DealInfo] WHERE "
                        "[Deal_Number] IN (SELECT [Deal#] FROM [BHPH_Accounts]))"),
          {longName});
    ASSERT_GT(count(QStringLiteral("SELECT count(*) FROM [BHPH_Accounts]")), 0);
    // Built straight from the report file, without the menu, so that the laid-out Document can be
    // inspected.
    lm::report::ReportRequest r;
    r.path = QDir(folder.path()).filePath(QStringLiteral("actsum.rep"));
    r.run.company = 0;
    const Document doc = lm::report::BuildReport(r);
    int names = 0;
    for (const DrawOp& op : doc.pages.value(0).ops)
        if (op.kind == DrawOp::Kind::Text && !op.text.isEmpty() && longName.startsWith(op.text)) {
            ++names;
            EXPECT_LT(op.text.size(), longName.size()); // cut at the box, before "Next Due"
        }
    EXPECT_GT(names, 0);
    // Besides truncation, no text anywhere on the report may spill past its box.
    EXPECT_TRUE(TextsWiderThanTheirBox(doc).isEmpty()) << TextsWiderThanTheirBox(doc).join(u'\n').toStdString();
}

TEST_F(StarterReportsTest, PrinterSetupChoosesThePrinterThatPrintToPrinterSendsTo)
{
    QList<lm::report::PrinterTarget> received;
    const QString printedFile = pdf.out.filePath(QStringLiteral("office.pdf"));
    // The probe reports a printer present, and the factory records each target it is handed. It
    // returns a PDF printer writing to a file, so the output can be read back as text.
    lm::report::setPrinterProbe([] { return true; });
    lm::report::setPrinterFactory([&](const lm::report::PrinterTarget& t) {
        received << t;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(printedFile);
        p->setPrinterName(t.name);
        return p;
    });
    auto* menu = open(0);
    choose(menu, QStringLiteral("instock.rep"));
    // The choice queued for the Printer Setup dialog: a named printer and three copies.
    lm::PrintChoice office;
    office.printer = QStringLiteral("Office Laser");
    office.copies = 3;
    prompts.printChoice(office);
    // Printer Setup is pressed before Printer so that the print must go to the chosen target.
    menu->cmdPrtSU->click();
    menu->cmdPrinter->click();
    // The factory is reset before any assertion can stop the test, so later tests do not print
    // into this file.
    lm::report::setPrinterFactory(nullptr);

    // Exactly one printer was built, with the chosen name and copy count.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].name, QStringLiteral("Office Laser"));
    EXPECT_EQ(received[0].copies, 3);
    EXPECT_TRUE(InOrder(PdfPages(printedFile).join(u'\n'), {"IN-STOCK INVENTORY", "Vehicles"}));
    // The choice was also saved as the program's Printer/Name setting.
    EXPECT_EQ(lm::GetSetting(lm::ProgramName(), QStringLiteral("Printer"), QStringLiteral("Name")), QStringLiteral("Office Laser"));
}

// A report's file in the shared folder replaced by a pipe, or by a link to a
// report of someone else's: neither is the report's definition, and Print to
// Screen says it cannot read it instead of waiting or showing the other one.
TEST_F(StarterReportsTest, APipeOrALinkUnderAReportsFileIsNoDefinition)
{
    // The starter copy is saved elsewhere first. The link case points at that copy, which is a
    // readable report, so only the fact that it is a link can make it refused.
    const QString file = QDir(folder.path()).filePath(QStringLiteral("instock.rep"));
    QTemporaryDir elsewhere;
    const QString theirs = elsewhere.filePath(QStringLiteral("theirs.rep"));
    ASSERT_TRUE(QFile::copy(file, theirs));
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a link");
        // Removes the previous pass's file, pipe or link before planting the next one.
        ASSERT_TRUE(QFile::remove(file));
        // Scoped per pass, so each planted pipe belongs only to its own run.
        lmtest::PlantedPipes pipes;
        if (pipe)
            ASSERT_TRUE(pipes.plant(file));
        else
            ASSERT_TRUE(QFile::link(theirs, file));
        auto* menu = open(0);
        choose(menu, QStringLiteral("instock.rep"));
        // OK is queued for the error prompt that Print to Screen is expected to raise.
        prompts.answer(lm::vbOK);
        menu->cmdScreen->click();
        // The message names the file and is followed by a carriage return before any further
        // detail.
        EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Path/File access error: instock.rep\r")))
            << prompts.last().text.toStdString();
        // The pipe was never waited on, so reading the definition did not block on it.
        EXPECT_FALSE(pipes.waited());
        lm::Unload(menu);
    }
}

TEST_F(StarterReportsTest, AReportWindowOpenedFromTheModalMenuExportsWhileTheMenuIsOpen)
{
    auto* menu = open(0);
    const QString exported = pdf.out.filePath(QStringLiteral("exported.pdf"));
    bool ran = false;
    // Runs once the menu's modal loop is up. Everything the test does with the report window
    // happens while the menu is modal.
    whenModal([&] {
        ran = true;
        choose(menu, QStringLiteral("instock.rep")); // showing the menu chose its first report
        menu->cmdScreen->click();
        lm::report::ReportPreview* preview = nullptr;
        // Takes a visible report window from the top-level widgets. If there are several, the last
        // one found is used.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<lm::report::ReportPreview*>(w); p && p->isVisible())
                preview = p;
        if (!preview) {
            ADD_FAILURE() << "no report window";
        } else {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
            // A click as the window system delivers it: a window blocked by the modal menu drops it.
            prompts.file(exported);
            // The button's centre is mapped to window coordinates, and the click goes through the
            // window handle. This way Qt's modal blocking applies exactly as for a real click.
            const QPoint at = preview->cmdExport->mapTo(preview, preview->cmdExport->rect().center());
            QTest::mouseClick(preview->windowHandle(), Qt::LeftButton, {}, at);
            EXPECT_TRUE(QFile::exists(exported));
            // No queued answer is left, so the export consumed its file prompt.
            EXPECT_EQ(prompts.pending(), 0);
        }
        // Done ends the menu's modal loop, letting ShowModal below return.
        menu->cmdDone->click();
    });
    lm::ShowModal(menu);
    // Proves the modal callback ran, and so the checks inside it were made.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(InOrder(PdfPages(exported).join(u'\n'), {"IN-STOCK INVENTORY", "Vehicles"}));
}

TEST_F(StarterReportsTest, ScreenshotsOfTheReportMenusTabs)
{
    // One screenshot name per tab, indexed by tab number 0 to 4.
    const char* names[] = {"reports-menu-inventory", "reports-menu-sales", "reports-menu-system", "reports-menu-other",
                           "reports-menu-samples"};
    for (int tab = 0; tab < 5; ++tab) {
        auto* menu = open(tab);
        // Each tab must list at least one report before its picture is saved.
        EXPECT_GT(menu->reportCount(), 0) << tab;
        lm::test::SaveScreenshot(menu, QString::fromLatin1(names[tab]));
        lm::Unload(menu);
    }
}

// ---- the ten-year set

namespace {

// One generated data folder is shared by every test of the suite. The statics live from
// SetUpTestSuite to TearDownTestSuite.
class TenYearSet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        folder = dir->filePath(QStringLiteral("data"));
        lmbench::DatasetOptions o;
        o.years = 10;
        // A scale of 0.01 keeps ten years of history while generating a fraction of the rows.
        o.scale = 0.01; // a small ten-year set, so the suite stays quick
        o.end = QDate(2026, 6, 30);
        QString error;
        // On failure, ready stays false. The test then fails at its first assertion instead of
        // running on a partial folder.
        ready = lmbench::GenerateDataFolder(folder, o, nullptr, &error);
        if (!ready) {
            ADD_FAILURE() << error.toStdString();
            return;
        }
        // Shipped reports are installed first, and then the starter catalogue goes into the
        // folder's lotmark.mdb.
        lm::report::InstallShippedReports(folder);
        records::InstallStarterReports(lm::Database::open(QDir(folder).filePath(QStringLiteral("lotmark.mdb"))), folder);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the generated folder with it.
        delete dir;
        dir = nullptr;
    }
    // Each call opens a new connection to a database file in the generated folder.
    static lm::DatabasePtr db(const char* file) { return lm::Database::open(QDir(folder).filePath(QString::fromLatin1(file))); }

    static QTemporaryDir* dir;
    static QString folder;
    static bool ready;
};

QTemporaryDir* TenYearSet::dir = nullptr;
QString TenYearSet::folder;
bool TenYearSet::ready = false;

} // namespace

TEST_F(TenYearSet, EveryShippedReportAndFormRunsToPdfWithItsTotalsAndNoTextWiderThanItsBox)
{
    ASSERT_TRUE(ready);
    const lm::DatabasePtr main = db("lotmark.mdb");
    // The lowest Co_ID is the company every selection and total below is scoped to.
    const int co = main->scalar(QStringLiteral("SELECT [Co_ID] FROM [Company] ORDER BY [Co_ID] LIMIT 1")).toInt();
    const QString c = QString::number(co);
    auto sql = [&](const QString& q, const QVariantList& p = {}) { return main->scalar(q, p); };
    // The first in-stock vehicle, the first delivered deal and the first account by rowid. Their
    // ids feed the single-record forms.
    const QString vehicle = sql(QStringLiteral("SELECT [StkNum] FROM [Inventory] WHERE [Co_Link] = ? AND [InventType] = 1 ORDER BY rowid LIMIT 1"), {co}).toString();
    const QString deal = sql(QStringLiteral("SELECT [Deal_Number] FROM [DealInfo] WHERE [Co_Link] = ? AND [Pending] = 0 ORDER BY rowid LIMIT 1"), {co}).toString();
    const QString account = sql(QStringLiteral("SELECT a.[Deal#] FROM [BHPH_Accounts] a JOIN [DealInfo] d ON d.[Deal_Number] = a.[Deal#] "
                                               "WHERE d.[Co_Link] = ? ORDER BY a.rowid LIMIT 1"), {co}).toString();
    ASSERT_FALSE(vehicle.isEmpty());
    ASSERT_FALSE(deal.isEmpty());
    ASSERT_FALSE(account.isEmpty());

    // The selections the screens hand over.
    const QString byVehicle = QStringLiteral("{Inventory.StkNum}= '%1'").arg(vehicle);
    const QString byDeal = QStringLiteral("{DealInfo.Deal_Number} = ") + deal;
    const QString byAccount = QStringLiteral("{DealInfo.Deal_Number} = ") + account;
    const QString stockSel = QStringLiteral("{Inventory.Co_Link} = %1 and {Inventory.InventType} = 1").arg(c);
    const QString soldSel = QStringLiteral("{DealInfo.Co_Link} = %1 and {DealInfo.Pending} = 0").arg(c);
    const QString rep = sql(QStringLiteral("SELECT [Rep1_ID] FROM [DealInfo] WHERE [Co_Link] = ? AND [Pending] = 0 GROUP BY [Rep1_ID] "
                                           "ORDER BY count(*) DESC LIMIT 1"), {co}).toString();
    // Files absent from this map run with a default-constructed selection.
    const QHash<QString, QString> selections = {
        {"buyguide.rep", byVehicle}, {"bos.rep", byVehicle}, {"dmvbook.rep", byVehicle}, {"jkt_in.rep", byVehicle},
        {"keytag.rep", byVehicle}, {"internal.rep", byVehicle}, {"stkcrd.rep", byVehicle}, {"stktag.rep", byVehicle},
        {"vehicle.rep", byVehicle},
        {"wsticker.rep", QStringLiteral("{Company.Co_ID} = %1 and {Inventory.StkNum} = '%2'").arg(c, vehicle)},
        {"selinvt.rep", QStringLiteral("{Inventory.Co_Link}= ") + c}, {"retldetl.rep", QStringLiteral("{Inventory.Co_Link}= ") + c},
        {"quote.rep", byDeal}, {"quote1.rep", byDeal}, {"qquote.rep", byDeal}, {"recap.rep", byDeal}, {"amort.rep", byDeal},
        {"billsale.rep", byDeal},
        {"pmthist.rep", byAccount}, {"pmtrct.rep", byAccount}, {"acctdet.rep", byAccount}, {"ageone.rep", byAccount},
        {"colone.rep", byAccount}, {"coupon.rep", byAccount}, {"invone.rep", byAccount},
        {"invall.rep", QStringLiteral("{BHPH_Accounts.Deal#}>0")},
        {"instock.rep", stockSel}, {"invaging.rep", stockSel}, {"floorpln.rep", stockSel}, {"invstock.smp", stockSel},
        {"salesjrn.rep", soldSel}, {"vehsold.rep", soldSel}, {"grossprf.rep", soldSel}, {"tradeins.rep", soldSel}, {"psales.smp", soldSel},
        {"commrep.rep", records::CommissionSelection(soldSel, rep)}, {"commsmp.smp", records::CommissionSelection(soldSel, rep)},
    };

    const QString stock = QStringLiteral(" FROM [Inventory] WHERE [Co_Link] = %1 AND [InventType] = 1").arg(c);
    const QString sold = QStringLiteral(" FROM [DealInfo] WHERE [Co_Link] = %1 AND [Pending] = 0").arg(c);
    const QString repSold = sold + QStringLiteral(" AND %1 IN ([Rep1_ID], [Rep2_ID], [Rep3_ID])").arg(rep);
    // n prints a plain count and nn the same count with thousands separators. For example, 1234
    // prints as "1234" and "1,234". The .smp samples are expected to use the plain form.
    auto n = [&](const QString& q) { return QString::number(sql(q).toLongLong()); };
    auto nn = [&](const QString& q) { return lm::Format(sql(q).toDouble(), QStringLiteral("#,##0")); };
    auto m = [&](const QString& q) { return money(sql(q).toDouble()); };
    const QString accounts = QStringLiteral(" FROM [BHPH_Accounts] a JOIN [DealInfo] d ON d.[Deal_Number] = a.[Deal#] WHERE d.[Co_Link] = ") + c;
    // For each report, the strings expected in order on its last page. The caption comes first
    // where there is one.
    const QHash<QString, QStringList> totals = {
        {"instock.rep", {"Vehicles", nn("SELECT count(*)" + stock), m("SELECT sum(coalesce(ACV, 0) + coalesce(CostAdjust, 0))" + stock),
                         m("SELECT sum(Retail)" + stock)}},
        {"invaging.rep", {"All Vehicles", nn("SELECT count(*)" + stock), m("SELECT sum(coalesce(ACV, 0) + coalesce(CostAdjust, 0))" + stock),
                          m("SELECT sum(Retail)" + stock)}},
        {"floorpln.rep", {"All Lenders", nn("SELECT count(*)" + stock + " AND FlrVend_ID > 0"), m("SELECT sum(OrgFloor)" + stock + " AND FlrVend_ID > 0"),
                          m("SELECT sum(FloorBal)" + stock + " AND FlrVend_ID > 0")}},
        {"invstock.smp", {"Vehicles", n("SELECT count(*)" + stock), m("SELECT sum(ACV)" + stock), m("SELECT sum(Retail)" + stock)}},
        {"salesjrn.rep", {"Deals", nn("SELECT count(*)" + sold), m("SELECT sum(SellingPrice)" + sold), m("SELECT sum(Allowance)" + sold),
                          money(sql("SELECT sum(COD)" + sold).toDouble() + sql("SELECT sum(Deposit)" + sold + " AND coalesce(Lease, 0) = 0").toDouble()),
                          m("SELECT sum(AdminFees)" + sold), m("SELECT sum(TitleFee)" + sold),
                          m("SELECT sum(TaxFin)" + sold)}},
        {"vehsold.rep", {"Vehicles Sold", nn("SELECT count(*)" + sold), m("SELECT sum(SellingPrice)" + sold)}},
        {"grossprf.rep", {"Deals", nn("SELECT count(*)" + sold), m("SELECT sum(SellingPrice)" + sold)}},
        {"tradeins.rep", {"Deals", nn("SELECT count(*)" + sold + " AND ([Stock#T1] <> '0' OR [Stock#T2] <> '0')"),
                          m("SELECT sum(Allowance)" + sold + " AND ([Stock#T1] <> '0' OR [Stock#T2] <> '0')")}},
        {"psales.smp", {"Deals", n("SELECT count(*)" + sold), m("SELECT sum(SellingPrice)" + sold)}},
        {"commrep.rep", {"Deals", nn("SELECT count(*)" + repSold), m("SELECT sum(SellingPrice)" + repSold)}},
        {"commsmp.smp", {"Deals", n("SELECT count(*)" + repSold), m("SELECT sum(SellingPrice)" + repSold)}},
        {"custlist.rep", {"Customers", nn("SELECT count(*) FROM Customers")}},
        {"vendlist.rep", {"All Vendors", nn("SELECT count(*) FROM Vendors")}},
        {"emplist.rep", {"Employees", nn("SELECT count(*) FROM Employees WHERE Co_Link = " + c)}},
        {"prosplst.rep", {"Prospects", nn("SELECT count(*) FROM Prospects"), m("SELECT sum(CashDown) FROM Prospects")}},
        {"dmvlist.rep", {"Vehicles", lm::Format(db("lotmark1.mdb")->scalar(QStringLiteral("SELECT count(*) FROM DMVRecord WHERE Co_ID = ") + c).toDouble(),
                                                QStringLiteral("#,##0"))}},
        {"actsum.rep", {"Accounts", n("SELECT count(*)" + accounts), m("SELECT sum(a.TotPaid)" + accounts), m("SELECT sum(a.PrinOwed)" + accounts),
                        m("SELECT sum(a.Balance)" + accounts)}},
        {"receive.rep", {m("SELECT sum(a.Balance)" + accounts + " AND a.Balance > 0")}},
    };

    lm::report::RunParams run;
    run.company = co;
    // Descriptions ALL and dates from year 100 to 9999 let no description or date filter drop rows
    // from the totals.
    run.desc = QStringLiteral("ALL");
    run.from = QDate(100, 1, 1);
    run.to = QDate(9999, 12, 31);
    const QDir shipped(lm::report::ShippedReportsFolder());
    int ran = 0;
    // Every .rep and .smp file in the shipped folder is run, and each file is traced on failure.
    for (QString file : shipped.entryList({QStringLiteral("*.rep"), QStringLiteral("*.smp")}, QDir::Files)) {
        SCOPED_TRACE(file.toStdString());
        // The file is looked up and run under its installed name, so its selection and totals keys
        // use that name too.
        if (file == QLatin1String("prosp.rep"))
            file = QStringLiteral("Prospect.rep"); // the name it is installed under
        lm::report::ReportRequest r;
        r.path = QDir(folder).filePath(file);
        r.selection = selections.value(file);
        r.run = run;
        // The report menu's reports print with the half-inch margins of their Forms rows; every other
        // report and form with the rows' zero margins, and keeps half an inch from the paper's edges itself.
        const bool starter = std::any_of(records::StarterReports().cbegin(), records::StarterReports().cend(),
                                         [&](const records::StarterReport& s) { return file == QLatin1String(s.file); });
        // 721 and 1 are half an inch and zero in twips (720 to the inch), each plus one twip. That
        // twip is what DrawnOutside allows for.
        const int margin = starter ? 721 : 1;
        r.margins = {margin, margin, margin, margin};
        // A report that throws records a failure with the error number and description, and the
        // loop goes on to the next file.
        try {
            const Document doc = lm::report::BuildReport(r);
            ASSERT_GT(doc.pages.size(), 0);
            const QStringList wide = TextsWiderThanTheirBox(doc);
            EXPECT_TRUE(wide.isEmpty()) << wide.join(u'\n').toStdString();
            // Every report must keep half an inch clear of each paper edge, whether the margin or
            // the report itself provides it.
            const QStringList outside = DrawnOutside(doc, 0.5);
            EXPECT_TRUE(outside.isEmpty()) << outside.join(u'\n').toStdString();
            const QString pdf = QDir(dir->path()).filePath(file + QStringLiteral(".pdf"));
            lm::report::WritePdf(doc, pdf);
            const QStringList pages = PdfPages(pdf);
            // The PDF written must have one page per laid-out page.
            EXPECT_EQ(pages.size(), doc.pages.size());
            if (totals.contains(file)) {
                // Totals are checked only on the last page, where they are printed.
                EXPECT_TRUE(InOrder(pages.value(pages.size() - 1), totals.value(file))) << pages.value(pages.size() - 1).toStdString();
            }
            ++ran;
        } catch (const lm::RuntimeError& e) {
            ADD_FAILURE() << e.number() << " " << e.description().toStdString();
        }
    }
    // At least 51 files must complete without an exception, so a shrunken shipped folder fails
    // here.
    EXPECT_GE(ran, 51);
}
