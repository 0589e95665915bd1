#include "damagedfiles.h"
#include "datafolder.h"
#include "earlierreports.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "platform/report/engine.h"
#include "platform/report/shipped.h"
#include "recordsfixture.h"
#include "screenshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using namespace lm::report;
using reporttest::FillFixtureCompany;
using reporttest::InOrder;
using reporttest::PdfPages;

namespace {

struct FormCase {
    const char* file;
    const char* selection;
    const char* sort;
    QStringList expected; // in this order
    QStringList absent;
    int pages;
};

const QString kVehicleA1 = QStringLiteral("{Inventory.StkNum}= 'A1' and {Inventory.Co_Link} = 3");

// The first page of a form as it prints, looked at (a picture of the gallery).
void SavePrintedPage(const Document& doc, const QString& name, const QString& title)
{
    QImage page((doc.paper * 90).toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(painter, doc, 0, 90, 90);
    painter.end();
    QLabel view;
    view.setWindowTitle(title);
    view.setPixmap(QPixmap::fromImage(page));
    view.setFixedSize(page.size());
    lm::test::SaveScreenshot(&view, name);
}

} // namespace

TEST(ShippedReports, EveryFormOfThePrintDialogRendersItsRowsOnTheFixtureCompany)
{
    lmtest::DataFolder df;
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    // A new data folder already holds every shipped definition; installing again replaces none.
    for (const char* f : {"stktag.rep", "stkcrd.rep", "keytag.rep", "buyguide.rep", "jkt_in.rep", "dmvbook.rep", "internal.rep",
                          "vehicle.rep", "bos.rep", "wsticker.rep", "selinvt.rep", "retldetl.rep", "quote.rep", "quote1.rep",
                          "qquote.rep", "recap.rep", "amort.rep", "forms.rep"})
        EXPECT_TRUE(QFile::exists(QDir(df.path()).filePath(QLatin1String(f)))) << f;
    EXPECT_EQ(InstallShippedReports(df.path()), 0);
    FillFixtureCompany(df);
    // Deal 12 took a deposit as well as cash on delivery: the paperwork's cash down is both.
    reporttest::ExecSql(df.mainDb(), QStringLiteral("UPDATE DealInfo SET Deposit = 250 WHERE Deal_Number = 12;"
                                                     "UPDATE DealInfo SET MFactor = 0.00125, [Residual%] = 45, OrigFee = 300, "
                                                     "TaxFin = 100, AdminFees = 50 WHERE Deal_Number = 13;"));

    const FormCase cases[] = {
        {"stktag.rep", "", "", {"ACE AUTO SALES", "A1", "2001", "FORD", "TAURUS", "RED", "45000", "1FAFP55U01A000001", "03/01/2004", "5,000.50"}, {"YUGO"}, 1},
        {"stkcrd.rep", "", "", {"A1", "03/01/2004", "2001", "FORD", "TAURUS", "3,000.00", "50.00", "100.00", "5,000.50", "5,200.00"}, {"YUGO"}, 1},
        {"keytag.rep", "", "", {"A1", "2001", "FORD", "TAURUS", "RED"}, {"YUGO"}, 1},
        {"buyguide.rep", "", "", {"BUYERS GUIDE", "FORD", "TAURUS", "2001", "1FAFP55U01A000001", "A1", "ACE AUTO SALES", "100 MAIN ST"}, {"YUGO"}, 1},
        {"jkt_in.rep", "", "", {"A1", "FORD", "1FAFP55U01A000001", "JOHN SELLER"}, {"YUGO"}, 1},
        {"dmvbook.rep", "", "", {"ACE AUTO SALES", "D-123", "CTL-77", "03/01/2004", "A1", "45000", "FORD"}, {"YUGO"}, 1},
        {"internal.rep", "", "", {"ACE AUTO SALES", "A1", "45000", "FORD", "TAURUS", "WORK TO BE DONE"}, {"YUGO"}, 1},
        {"vehicle.rep", "", "", {"A1", "FORD", "03/02/2004", "R100", "DETAIL", "150.00", "03/05/2004", "R101", "TIRES", "320.25",
                                 "Total Expenses", "470.25", "Page 1 of 1"}, {"BRAKES", "YUGO"}, 1},
        {"bos.rep", "", "", {"ACE AUTO SALES", "D-123", "JOHN SELLER", "03/01/2004", "FORD", "1FAFP55U01A000001", "3,000.00"}, {"YUGO"}, 1},
        {"billsale.rep", "{DealInfo.Deal_Number} =  12", "", {"BILL OF SALE", "12,500.00", "1,000.00", "Cash Down", "750.00"}, {}, 1},
        {"wsticker.rep", "{Company.Co_ID} = 3 and {Inventory.StkNum} = 'A1'", "",
         {"ACE AUTO SALES", "2001", "FORD", "TAURUS", "A1", "AIR CONDITIONING", "CD PLAYER", "POWER STEERING", "ONE OWNER", "19", "28", "$5,995"},
         {"HOVERCRAFT", "ASK FOR OUR BEST PRICE", "YUGO"}, 1},
        {"wsticker.rep", "{Company.Co_ID} = 3 and {Inventory.StkNum} = 'A2'", "", {"CHEVY", "ASK FOR OUR BEST PRICE"}, {"$4,500", "AIR CONDITIONING"}, 1},
        {"selinvt.rep", "{Inventory.Co_Link}= 3", "+{Inventory.StkDate}",
         {"ACE AUTO SALES", "A3", "DODGE", "12,000.00", "A1", "FORD", "AC, CD, PW", "5,000.50", "Vehicles", "2", "17,000.50"}, {"A2", "YUGO"}, 1},
        // the marked vehicles, in stock or not (A2 is in stock but not marked)
        {"retldetl.rep", "{Inventory.Co_Link}= 3", "-{Inventory.StkDate}",
         {"A1", "03/01/2004", "3,000.00", "5,000.50", "A3", "12/31/2003", "9,000.00", "12,000.00", "Vehicles", "2", "12,000.00", "50.00",
          "300.00", "17,000.50", "17,700.00"},
         {"A2", "YUGO"}, 1},
        {"quote.rep", "{DealInfo.Deal_Number} =  12", "",
         {"ACE AUTO SALES", "Finance Quote", "JANE", "DOE", "12", "2003", "DODGE", "NEON", "A3", "12,500.00", "1,000.00", "Cash Down", "750.00", "9.90", "48", "310.55"}, {}, 1},
        // the capitalized cost reduction is cash down + net trade - the security deposit (0 + 0 - 300.00)
        {"quote1.rep", "{DealInfo.Deal_Number} =  13", "",
         {"Lease Quote", "RICHARD", "ROE", "13", "CHEVY", "20,000.00", "4,200.00", "Security Deposit", "300.00",
          "Capitalized Cost Reduction", "-300.00", "9,000.00", "36", "199.99"},
         {"Acquisition Fee"}, 1},
        {"qquote.rep", "{DealInfo.Deal_Number} =  1", "", {"ACE AUTO SALES", "Finance Quote", "8,000.00", "7.50", "36", "248.85"}, {}, 1},
        {"recap.rep", "{DealInfo.Deal_Number} =  12", "",
         {"Deal Recap", "12", "Delivered", "03/10/2004", "JANE", "DOE", "A3", "DODGE", "BOB", "SMITH", "12,500.00", "Cash Down", "750.00",
          "APR", "9.90", "310.55"},
         {"RICHARD", "Delivery Date", "Rate Factor"}, 1},
        // a pending lease: its delivery date, and its lease terms in place of the APR; the net
        // capitalized cost is price 4,200.00 + fees 50.00 + tax 100.00 + the security deposit 300.00
        {"recap.rep", "{DealInfo.Deal_Number} =  13", "",
         {"Deal Recap", "13", "Delivery Date", "03/12/2004", "RICHARD", "Term", "36", "199.99", "Rate Factor", "0.00125", "Residual %",
          "45.00", "L.E.V.", "9,000.00", "Security Deposit", "300.00", "Net Cap Cost", "4,650.00"},
         {"APR", "Delivered", "FMCC-Chart%"}, 1},
        // the recap of every ticked pending deal, one page each
        {"recap.rep", "{DealInfo.Pending}=-1 and {DealInfo.Int3}=-1", "", {"13", "RICHARD", "Page 1 of 2", "14", "JANE", "Page 2 of 2"}, {"DODGE"}, 2},
        {"amort.rep", "{DealInfo.Deal_Number} = 12", "",
         {"Amortization Schedule", "JANE", "DOE", "12", "9.90", "48", "310.55", "1", "04/10/2004", "91.67", "218.88", "10,781.12", "2", "05/10/2004",
          "88.94", "221.61", "10,559.51", "Totals", "180.61", "440.49"}, {}, 1},
        // The catalogue with the in-house account reports runs onto a second page.
        {"forms.rep", "", "", {"Forms & Report List", "PRINT DIALOG FORMS AND REPORTS", "forms.rep", "FORMS & REPORT LIST", "stkcrd.rep"}, {}, 2},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.file);
        ReportRequest r;
        r.path = QDir(df.path()).filePath(QString::fromLatin1(c.file).toUpper());
        r.title = QString();
        r.selection = *c.selection ? QString::fromUtf8(c.selection) : kVehicleA1;
        if (QByteArray(c.file) == "forms.rep")
            r.selection.clear();
        r.sort = QString::fromUtf8(c.sort);
        r.dest = Destination::PdfFile;
        r.pdfPath = QDir(df.path()).filePath(QStringLiteral("out.pdf"));
        try {
            const QString pdf = RunReport(r);
            const QStringList pages = PdfPages(pdf);
            const QSizeF size = reporttest::PdfPageSize(pdf);
            const QByteArray f(c.file);
            const QSizeF expected = f == "selinvt.rep" || f == "retldetl.rep" ? QSizeF(792, 612)
                                  : f == "keytag.rep"                          ? QSizeF(252, 144)
                                                                               : QSizeF(612, 792);
            EXPECT_NEAR(size.width(), expected.width(), 1);
            EXPECT_NEAR(size.height(), expected.height(), 1);
            EXPECT_EQ(pages.size(), c.pages);
            const QString all = pages.join(u'\n');
            EXPECT_TRUE(InOrder(all, c.expected));
            for (const QString& a : c.absent)
                EXPECT_FALSE(all.contains(a)) << a.toStdString() << " in:\n" << all.toStdString();
        } catch (const lm::RuntimeError& e) {
            ADD_FAILURE() << e.number() << " " << e.description().toStdString();
        }
    }
    ReportRequest lease;
    lease.path = QDir(df.path()).filePath(QStringLiteral("recap.rep"));
    lease.selection = QStringLiteral("{DealInfo.Deal_Number} = 13");
    SavePrintedPage(BuildReport(lease), QStringLiteral("recap-lease"), QStringLiteral("Deal Recap of a lease, as printed"));
}

// ---- the bill of sale adds up

namespace {

// The lines of a form's first page: the texts that share a line, left to right.
QList<QStringList> FormLines(const Document& doc)
{
    QMap<int, QMap<double, QString>> lines; // hundredths of an inch down, then across
    for (const DrawOp& op : doc.pages.value(0).ops)
        if (op.kind == DrawOp::Kind::Text && !op.text.isEmpty())
            lines[qRound(op.rect.y() * 100)].insert(op.rect.x(), op.text);
    QList<QStringList> out;
    for (const auto& line : lines)
        out << line.values();
    return out;
}

// A deal's form as printed; nothing (a failure told) when it does not build.
std::optional<Document> PrintedDealForm(const lmtest::DataFolder& df, const char* file, const char* deal)
{
    ReportRequest r;
    r.path = QDir(df.path()).filePath(QLatin1String(file));
    r.selection = QStringLiteral("{DealInfo.Deal_Number} = ") + QLatin1String(deal);
    try {
        return BuildReport(r);
    } catch (const lm::RuntimeError& e) {
        ADD_FAILURE() << e.number() << " " << e.description().toStdString();
        return std::nullopt;
    }
}

// One figure as printed: "Less" marks what is taken off.
struct Figure {
    QString caption;
    QString amount;
    bool less = false;
    bool operator==(const Figure&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Figure& f)
{
    return os << (f.less ? "Less " : "") << f.caption.toStdString() << " " << f.amount.toStdString();
}

double Amount(const QString& printed)
{
    return QString(printed).remove(u',').toDouble();
}

struct BillCase {
    const char* deal;
    QList<Figure> figures; // from the selling price down, in the printed order
    Figure balance;
    QStringList lines;     // other lines that must be printed, each as "text | text ..."
    QStringList absent;
};

} // namespace

TEST(ShippedReports, TheBillOfSaleAddsUpToItsBalanceForAFinancedACashAndALeaseDeal)
{
    lmtest::DataFolder df;
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    FillFixtureCompany(df);
    // The dealer renamed the first fee caption and cleared the third: the deal editor then shows its default.
    reporttest::ExecSql(df.sysDb(), QStringLiteral("UPDATE General SET Label1 = 'Dealer Fee', Label3 = NULL;"));
    reporttest::ExecSql(df.mainDb(), QStringLiteral(
        "INSERT INTO Vendors (Vend_ID, Co_Link, VendType, Name) VALUES (60, 3, 2, 'FIRST STATE BANK'), (61, 3, 2, 'AUTO CREDIT CO');"
        "INSERT INTO Inventory (Co_Link, StkNum, Year, Make, Model, VIN, InventType) VALUES"
        " (3, 'T7', 2015, 'HONDA', 'CIVIC', '2HGFB2F50FH000007', 0), (3, 'T8', 2010, 'FORD', 'F150', '1FTFW1EV0AF000008', 0);"
        // financed, with a trade: the figures of the deal editor's Buy page
        "INSERT INTO DealInfo (Deal_Number, Co_Link, Pending, Lease, Buyer_ID, [Stock#], [Stock#T1], Bank_ID, SellingPrice, Allowance,"
        " PayOff1, PayOff2, Deposit, COD, WarrantySell, AdminFees, TitleFee, UCC, OtherFin1, OtherFin2, VSI, GapIns, TaxFin, LifePrem,"
        " AHPrem, TaxRate1, PNoteOrig, APR, Term, Payment, DeliveryDate) VALUES"
        " (20, 3, 0, 0, 100, 'A3', 'T7', 60, 6995, 2500, 0, 0, 500, 1000, 0, 199, 14.5, 0, 0, 0, 0, 0, 245.88, 0, 0, 0, 0,"
        "  6.9, 36, 106.5, '2004-03-20'),"
        // cash, with a trade still owed on and pick-ups for part of the cash down; a lender left on the row
        " (21, 3, 0, 0, 101, 'A1', 'T8', 60, 4000, 1000, 400, 0, 1000, 2000, 0, 199, 14.5, 0, 0, 0, 0, 0, 280, 0, 0,"
        "  1, 300, 0, 0, 0, '2004-03-21');"
        // a lease: its own page's figures; its deposit is no part of its cash down
        "INSERT INTO DealInfo (Deal_Number, Co_Link, Pending, Lease, Buyer_ID, [Stock#], Bank_ID, SellingPrice, SetUpFee, SoftAdds,"
        " HardAdds, WarrantySell, GapIns, AdminFees, TitleFee, TaxFin, OrigFee, Allowance, PayOff1, PayOff2, Deposit, COD, UCC, Term,"
        " Payment, ResidualValue, DeliveryDate) VALUES"
        " (22, 3, 0, 1, 101, 'A2', 60, 20000, 595, 250, 800, 1200, 400, 199, 14.5, 1200, 300, 0, 0, 0, 700, 2000, 0, 36, 399.99, 12000,"
        "  '2004-03-22');"
        "UPDATE DealInfo SET Trade1Lien_ID = 61 WHERE Deal_Number = 21;"));

    const BillCase cases[] = {
        // 6,995.00 + 199.00 + 14.50 + 245.88 - 2,500.00 - (500.00 + 1,000.00) = 3,454.38
        {"20",
         {{"Selling Price", "6,995.00"}, {"Warranty", "0.00"}, {"Dealer Fee", "199.00"}, {"Title Fees", "14.50"}, {"U.C.C. Chrg", "0.00"},
          {"Other Fin (1)", "0.00"}, {"Other Fin (2)", "0.00"}, {"VSI Prem", "0.00"}, {"Gap Sell", "0.00"}, {"Taxes Financed", "245.88"},
          {"Life Prem", "0.00"}, {"A&H Prem", "0.00"}, {"Payoff Trade 1", "0.00"}, {"Payoff Trade 2", "0.00"},
          {"Trade Allow", "2,500.00", true}, {"Cash Down", "1,500.00", true}},
         {"Amt Financed", "3,454.38"},
         {"Trade (1) | T7 | 2015 | HONDA | CIVIC", "VIN | 2HGFB2F50FH000007", "Amt Financed | 3,454.38 | Lienholder | FIRST STATE BANK"},
         {"Balance Due", "Net Cap Cost", "Pick-Ups", "Trade (2)"}},
        // 4,000.00 + 199.00 + 14.50 + 280.00 + 400.00 - 1,000.00 - 3,000.00 - 300.00 = 593.50
        {"21",
         {{"Selling Price", "4,000.00"}, {"Warranty", "0.00"}, {"Dealer Fee", "199.00"}, {"Title Fees", "14.50"}, {"U.C.C. Chrg", "0.00"},
          {"Other Fin (1)", "0.00"}, {"Other Fin (2)", "0.00"}, {"VSI Prem", "0.00"}, {"Gap Sell", "0.00"}, {"Taxes Financed", "280.00"},
          {"Life Prem", "0.00"}, {"A&H Prem", "0.00"}, {"Payoff Trade 1", "400.00"}, {"Payoff Trade 2", "0.00"},
          {"Trade Allow", "1,000.00", true}, {"Cash Down", "3,000.00", true}, {"Pick-Ups", "300.00", true}},
         {"Balance Due", "593.50"},
         {"Trade (1) | T8 | 2010 | FORD | F150", "Payoff Trade 1 | 400.00 | AUTO CREDIT CO"},
         {"Amt Financed", "Lienholder", "FIRST STATE BANK", "A.P.R. %"}},
        // 20,000.00 + 595.00 + 250.00 + 800.00 + 1,200.00 + 400.00 + 199.00 + 14.50 + 300.00 + 1,200.00 - 2,000.00 = 22,958.50
        {"22",
         {{"Selling Price", "20,000.00"}, {"Setup Fee", "595.00"}, {"Soft Adds", "250.00"}, {"Hard Adds", "800.00"},
          {"Warranty Price", "1,200.00"}, {"Gap/Sell", "400.00"}, {"Admin. Fees", "199.00"}, {"Title Fees", "14.50"},
          {"Sec Deposit", "300.00"}, {"Taxes Financed", "1,200.00"}, {"Payoff Trade 1", "0.00"}, {"Payoff Trade 2", "0.00"},
          {"Trade Allow", "0.00", true}, {"Cash Down", "2,000.00", true}},
         {"Net Cap Cost", "22,958.50"},
         {"Net Cap Cost | 22,958.50 | Lienholder | FIRST STATE BANK", "Soft Adds | 250.00 | Payment | 399.99"},
         {"Amt Financed", "Balance Due", "Dealer Fee", "Life Prem", "Trade (1)"}},
    };
    const QStringList balances = {QStringLiteral("Amt Financed"), QStringLiteral("Balance Due"), QStringLiteral("Net Cap Cost")};
    for (const BillCase& c : cases) {
        SCOPED_TRACE(c.deal);
        const std::optional<Document> printed = PrintedDealForm(df, "billsale.rep", c.deal);
        if (!printed)
            continue;
        const Document& doc = *printed;
        ASSERT_EQ(doc.pages.size(), 1);
        const QList<QStringList> lines = FormLines(doc);
        QList<Figure> figures;
        std::optional<Figure> balance;
        bool inFigures = false;
        for (const QStringList& l : lines) {
            const bool less = l.value(0) == QLatin1String("Less");
            const Figure f{l.value(less ? 1 : 0), l.value(less ? 2 : 1), less};
            inFigures = inFigures || f.caption == QLatin1String("Selling Price");
            if (!inFigures)
                continue;
            if (balances.contains(f.caption)) {
                balance = f;
                break;
            }
            figures << f;
        }
        EXPECT_EQ(figures, c.figures);
        ASSERT_TRUE(balance.has_value());
        EXPECT_EQ(*balance, c.balance);
        // What is printed adds up to what is printed as the balance.
        double sum = 0;
        for (const Figure& f : figures)
            sum += f.less ? -Amount(f.amount) : Amount(f.amount);
        EXPECT_NEAR(sum, Amount(balance->amount), 0.001);

        QStringList joined;
        for (const QStringList& l : lines)
            joined << l.join(QStringLiteral(" | "));
        for (const QString& line : c.lines)
            EXPECT_TRUE(joined.contains(line)) << line.toStdString() << " not in:\n" << joined.join(u'\n').toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(joined.join(u'\n').contains(a)) << a.toStdString();

        if (QByteArray(c.deal) == "20")
            SavePrintedPage(doc, QStringLiteral("billsale-financed"), QStringLiteral("Bill of Sale of a financed deal with a trade, as printed"));
    }
}

// ---- the lease recap keeps its figures apart

// The payment and the residual caption beside it on a lease's recap are set
// apart by a clear gap, not printed as one run of text.
TEST(ShippedReports, TheLeaseRecapPrintsThePaymentApartFromTheResidualCaption)
{
    lmtest::DataFolder df;
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    FillFixtureCompany(df);
    reporttest::ExecSql(df.mainDb(), QStringLiteral("UPDATE DealInfo SET Payment = 25680.00, [Residual%] = 55 WHERE Deal_Number = 13;"));
    ReportRequest r;
    r.path = QDir(df.path()).filePath(QStringLiteral("recap.rep"));
    r.selection = QStringLiteral("{DealInfo.Deal_Number} = 13");
    const Document doc = BuildReport(r);
    std::optional<QRectF> payment, residual;
    for (const DrawOp& op : doc.pages.value(0).ops) {
        if (op.kind != DrawOp::Kind::Text)
            continue;
        if (op.text == QLatin1String("25,680.00"))
            payment = op.rect;
        else if (op.text == QLatin1String("Residual %"))
            residual = op.rect;
    }
    ASSERT_TRUE(payment && residual);
    EXPECT_NEAR(payment->center().y(), residual->center().y(), 0.05); // one line
    // The amount is set to the right of its box: the gap runs from the box's right edge.
    EXPECT_GE(residual->left() - payment->right(), 0.3) << payment->right() << " " << residual->left();
}

// ---- the lease quote's rent charge follows from its own figures

TEST(ShippedReports, TheLeaseQuoteWorksItsRentChargeFromTheLeasesOwnFiguresNotFromTheStoredPayment)
{
    lmtest::DataFolder df;
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    FillFixtureCompany(df);
    // Net capitalized cost 20,000.00 (taxes counted in it), residual value 12,000.00, 36 payments:
    // depreciation 8,000.00 / 36 = 222.22 every time. Each stored payment is stale on purpose.
    reporttest::ExecSql(df.mainDb(), QStringLiteral(
        "INSERT INTO DealInfo (Deal_Number, Co_Link, Pending, Lease, Buyer_ID, [Stock#], SellingPrice, TaxFin, COD, OrigFee, Term,"
        " Payment, MSRP, ResidualValue, MFactor, Int2, DeliveryDate) VALUES"
        " (30, 3, -1, 1, 101, 'A2', 19280, 720, 500, 500, 36, 181.32, 24000, 12000, 0.00125, 0, '2004-03-30'),"
        " (31, 3, -1, 1, 101, 'A2', 20000, 0, 0, 0, 36, 300.00, 24000, 12000, 3, -1, '2004-03-31'),"
        " (32, 3, -1, 1, 101, 'A2', 20000, 0, 0, 0, 36, 250.00, 24000, 12000, 0, -1, '2004-04-01');"));
    const struct {
        const char* deal;
        const char* depreciation;
        const char* rent;
        const char* payment; // as stored
    } cases[] = {
        // money factor: (20,000.00 + 12,000.00) x 0.00125 = 40.00, whatever the stored payment
        {"30", "222.22", "40.00", "181.32"},
        // chart rate 3 %: an annuity in advance at 0.25 % a month, 261.99, less the depreciation
        {"31", "222.22", "39.77", "300.00"},
        // chart rate 0: the payment is the depreciation alone
        {"32", "222.22", "0.00", "250.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deal);
        const std::optional<Document> printed = PrintedDealForm(df, "quote1.rep", c.deal);
        if (!printed)
            continue;
        const Document& doc = *printed;
        QStringList joined;
        for (const QStringList& l : FormLines(doc))
            joined << l.join(QStringLiteral(" | "));
        for (const QString& line : {QStringLiteral("Adjusted Capitalized Cost | 20,000.00"),
                                    QStringLiteral("Depreciation Per Payment | ") + QLatin1String(c.depreciation),
                                    QStringLiteral("Rent Charge Per Payment | ") + QLatin1String(c.rent),
                                    QStringLiteral("PAYMENT | ") + QLatin1String(c.payment)})
            EXPECT_TRUE(joined.contains(line)) << line.toStdString() << " not in:\n" << joined.join(u'\n').toStdString();
        if (QByteArray(c.deal) == "30")
            SavePrintedPage(doc, QStringLiteral("lease-quote"),
                            QStringLiteral("Lease Quote with a stale stored payment, as printed"));
    }
}

// ---- every report reaches the chosen printer on its own paper

TEST(ShippedReports, EveryReportGoesToTheChosenPrinterOnItsOwnPaperWhenTheComputerHasNoDefaultPrinter)
{
    lmtest::DataFolder df;
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    FillFixtureCompany(df);
    QTemporaryDir config;
    lm::IniSettingsStore settings(config.path());
    lm::ScopedSettingsStore scopedSettings(settings);
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scopedPrompts(prompts);
    SaveChosenPrinter({QStringLiteral("Office Laser"), 1});
    // The chosen printer is there; the computer names no default one.
    setPrinterProbe([](const QString& name) { return name == QLatin1String("Office Laser"); });
    QStringList received;
    QString printed;
    setPrinterFactory([&](const PrinterTarget& t) {
        received << t.name;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(printed);
        return p;
    });

    // Paper in points, width by height, as the printer must take it.
    const struct {
        QSizeF points;
        QStringList files;
    } papers[] = {
        {{612, 792},
         {"acctdet.rep", "actsum.rep", "ageall.rep", "ageone.rep", "amort.rep", "billsale.rep", "bos.rep", "break.rep", "buyguide.rep",
          "colall.rep", "colone.rep", "coupon.rep", "custlist.rep", "dmvbook.rep", "emplist.rep", "equiplst.rep", "forms.rep",
          "instock.rep", "internal.rep", "invaging.rep", "invall.rep", "invone.rep", "jkt_in.rep", "pastdue.rep", "pmthist.rep",
          "pmtrct.rep", "qquote.rep", "quote.rep", "quote1.rep", "recap.rep", "receive.rep", "stkcrd.rep", "stktag.rep", "vehicle.rep",
          "vendlist.rep", "wsticker.rep"}},
        {{792, 612},
         {"commrep.rep", "commsmp.smp", "dmvlist.rep", "floorpln.rep", "grossprf.rep", "invstock.smp", "prosp.rep", "prosplst.rep",
          "psales.smp", "retldetl.rep", "salesjrn.rep", "selinvt.rep", "tradeins.rep", "vehsold.rep"}},
        {{252, 144}, {"keytag.rep"}},
    };
    QStringList listed;
    for (const auto& paper : papers) {
        for (const QString& file : paper.files) {
            SCOPED_TRACE(file.toStdString());
            listed << file;
            received.clear();
            printed = QDir(df.path()).filePath(file + QStringLiteral(".pdf"));
            ReportRequest r;
            // the prospecting report is installed as Prospect.rep
            r.path = QDir(df.path()).filePath(file == QLatin1String("prosp.rep") ? QStringLiteral("Prospect.rep") : file);
            r.dest = Destination::Printer;
            try {
                EXPECT_EQ(RunReport(r), QString()); // printed, no PDF file instead
            } catch (const lm::RuntimeError& e) {
                ADD_FAILURE() << e.number() << " " << e.description().toStdString();
                continue;
            }
            EXPECT_EQ(received, QStringList{QStringLiteral("Office Laser")});
            const QSizeF size = reporttest::PdfPageSize(printed);
            EXPECT_NEAR(size.width(), paper.points.width(), 1);
            EXPECT_NEAR(size.height(), paper.points.height(), 1);
        }
    }
    setPrinterFactory(nullptr);
    setPrinterProbe(nullptr);
    EXPECT_EQ(prompts.shown().size(), 0);
    // Every shipped report is in the table.
    QStringList shipped = QDir(ShippedReportsFolder()).entryList({QStringLiteral("*.rep"), QStringLiteral("*.smp")}, QDir::Files);
    shipped.sort();
    listed.sort();
    EXPECT_EQ(listed, shipped);
}

// A data folder an earlier release filled: the copies of a report file it
// put there unchanged take the current definition under the name they have
// there; a copy the dealer changed, one kept under another report's name and
// a link stay exactly as they are.
TEST(ShippedReports, AnEarlierReleasesUnchangedCopiesTakeTheCurrentDefinitionAndTheDealersOwnStay)
{
    const QByteArray earlier(lmtest::kEarlierCustomerList);
    QByteArray changed = earlier;
    changed.replace("Customer List", "Our Customers");
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("custlist.rep"));
    lmtest::WriteBytes(target, earlier);
    const QByteArray current = lmtest::ReadBytes(QDir(ShippedReportsFolder()).filePath(QStringLiteral("custlist.rep")));
    ASSERT_NE(current, earlier);

    const struct {
        const char* name;     // under which the folder holds it
        QByteArray held;      // empty: a link to an earlier copy
        bool replaced;
    } cases[] = {
        {"custlist.rep", earlier, true},
        {"CUSTLIST.REP", earlier, true},
        {"custlist.rep", changed, false},
        {"emplist.rep", earlier, false},
        {"custlist.rep", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.held.isEmpty() ? " linked" : ""));
        lmtest::DataFolder df;
        ASSERT_TRUE(df.ok()) << df.error().toStdString();
        const QDir dir(df.path());
        for (const char* shipped : {"custlist.rep", "emplist.rep"})
            QFile::remove(dir.filePath(QLatin1String(shipped)));
        const QString path = dir.filePath(QLatin1String(c.name));
        if (c.held.isEmpty())
            ASSERT_TRUE(QFile::link(target, path));
        else
            lmtest::WriteBytes(path, c.held);

        EXPECT_EQ(UpdateShippedReports(df.path()), c.replaced ? 1 : 0);
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.held.isEmpty());
        EXPECT_EQ(lmtest::ReadBytes(path), c.replaced ? current : (c.held.isEmpty() ? earlier : c.held));
        EXPECT_EQ(dir.entryList({QStringLiteral("custlist.rep"), QStringLiteral("emplist.rep")}, QDir::Files | QDir::System).size(), 1);
        EXPECT_EQ(UpdateShippedReports(df.path()), 0); // a new start finds nothing more to do
    }
    EXPECT_EQ(lmtest::ReadBytes(target), earlier);
}
