#include "datafolder.h"
#include "platform/errorkit.h"
#include "platform/report/engine.h"
#include "platform/report/shipped.h"
#include "recordsfixture.h"

#include <QDir>
#include <gtest/gtest.h>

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
         {"ACE AUTO SALES", "Finance Quote", "JANE", "DOE", "12", "2003", "DODGE", "NEON", "A3", "12,500.00", "1,000.00", "500.00", "9.90", "48", "310.55"}, {}, 1},
        // the capitalized cost reduction is cash down + net trade - the security deposit (0 + 0 - 300.00)
        {"quote1.rep", "{DealInfo.Deal_Number} =  13", "",
         {"Lease Quote", "RICHARD", "ROE", "13", "CHEVY", "20,000.00", "4,200.00", "Capitalized Cost Reduction", "-300.00",
          "9,000.00", "Security Deposit", "300.00", "36", "199.99"},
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
}
