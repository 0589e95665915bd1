/*
 * Tests the billing form: its deal list filtered by type and search text, printing a bill of sale
 * moved by the top and left offsets, the offset boxes, and the alignment wizard that adds measured
 * distances to them, along with that wizard's arithmetic helpers. The Billing fixture builds on
 * ReportsEnv, which supplies exec, scalar, prompts, printed, printOne and pdf. listed reads the
 * deal grid, pickType changes the type and reloads, and where locates a printed word in the last
 * PDF. Forms come from lm::Form, and lm::Unload drops one so that the next lm::Form builds it
 * again from the database.
 */
#include "records/align.h"
#include "records/billing.h"
#include "records/billingrules.h"
#include "reports_env.h"
#include "screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using reporttest::InOrder;

TEST(AlignWizardWords, AddToTheOffsets)
{
    // The data fix the fraction index: 9 at index 2 gives 0.5625 = 9/16, 3 at index 1 gives 0.375
    // (2 − 0.375 = 1.625), 1 at index 3 gives 1/32 (1.03125), and 1 at index 0 gives 1/4 (0.5 −
    // 1.25 = −0.75); an empty inches or numerator box counts as zero.
    struct Case { const char* offset; const char* dir; const char* inches; const char* num; int frac; const char* result; };
    const Case cases[] = {
        {"0.00", "Down", "0", "9", 2, "0.5625"},
        {"0.25", "Right", "1", "0", 2, "1.25"},
        {"0.25", "Right", "1", "", 3, "1.25"},
        {"0", "Down", "", "20", 2, "1.25"},  // more sixteenths than an inch
        {"0.5", "Up", "1", "1", 0, "-0.75"}, // above the paper's edge stays as written
        {"2", "Left", "0", "3", 1, "1.625"},
        {"1", "Down", "0", "1", 3, "1.03125"},
    };
    // AlignDistance builds the distance from inches plus numerator over the chosen fraction;
    // MoveOffset adds it for Down or Right and subtracts it for Up or Left, and the result is
    // written without trailing zeros.
    for (const Case& c : cases) {
        const double d = records::AlignDistance(QString::fromLatin1(c.inches), QString::fromLatin1(c.num), c.frac);
        EXPECT_EQ(records::MoveOffset(QString::fromLatin1(c.offset), QString::fromLatin1(c.dir), d), QLatin1String(c.result))
            << c.offset << " " << c.dir << " " << c.num;
    }
    // "1.5" gives 150, empty text gives 0, and text that is not one number gives no value at all.
    EXPECT_EQ(records::StripTwips(QStringLiteral("1.5")), 150);
    EXPECT_EQ(records::StripTwips(QString()), 0);
    EXPECT_EQ(records::StripTwips(QStringLiteral("1.2.3")), std::nullopt);
}

namespace {

class Billing : public recordstest::ReportsEnv {
protected:
    // Reads the deal number in column 0 of each row, top to bottom, so the cases also check the
    // order.
    QList<int> listed(frmBilling* b)
    {
        QList<int> out;
        for (int i = 0; i < b->dbgDeals->rowCount(); ++i)
            out << b->dbgDeals->item(i, 0)->data(Qt::DisplayRole).toInt();
        return out;
    }
    // GetData is called after the type changes so that the grid is reloaded for the new type.
    void pickType(frmBilling* b, const char* type)
    {
        b->Combo1->setCurrentIndex(b->Combo1->findText(QString::fromLatin1(type)));
        b->GetData();
    }
    // The top-left corner, in points, of the first place `word` is printed on page 1.
    QPointF where(const QString& pdf, const QString& word)
    {
        QPdfDocument doc;
        doc.load(pdf);
        const QString text = doc.getAllText(0).text();
        const qsizetype at = text.indexOf(word);
        if (at < 0) {
            ADD_FAILURE() << word.toStdString() << " not printed";
            return {};
        }
        return doc.getSelectionAtIndex(0, int(at), int(word.size())).boundingRectangle().topLeft();
    }
};

} // namespace

TEST_F(Billing, DealListFollowsTypeAndSearchNewestFirst)
{
    auto* b = lm::Form<frmBilling>();
    // When the form first loads it shows pending deals only, newest first.
    EXPECT_EQ(listed(b), (QList<int>{9, 7, 6})); // pending only, at first
    struct Case { const char* type; const char* search; QList<int> deals; };
    // The search matches a buyer's last name or a stock number; "%" and "O'" match nothing, so
    // typed text is taken literally and a quote does not break the query.
    const Case cases[] = {
        {"View Sold Only", "", {10, 5, 4, 3, 2, 1}},
        {"View Sold Only", "k", {10}},              // buyer's last name
        {"View Sold Only", "100", {5, 4, 3, 2, 1}}, // stock number
        {"View Pending & Sold", "", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"View Pending & Sold", "%", {}},           // a wildcard typed is a character
        {"View Pending & Sold", "O'", {}},
    };
    for (const Case& c : cases) {
        b->txtSearch->setText(QString::fromLatin1(c.search));
        pickType(b, c.type);
        EXPECT_EQ(listed(b), c.deals) << c.type << " " << c.search;
    }
    // Setting the search text on its own is enough to update the count label.
    b->txtSearch->setText(QStringLiteral("GAR"));
    EXPECT_EQ(b->labCount->text(), QStringLiteral("1 Records"));
    // Clear brings back all ten deals while "View Pending & Sold" stays chosen.
    b->cmdClear->click();
    EXPECT_EQ(listed(b).size(), 10);
    // Only active print forms are listed.
    ASSERT_EQ(b->dbgForms->rowCount(), 1);
    EXPECT_EQ(b->dbgForms->item(0, 0)->text(), QStringLiteral("BILL OF SALE"));
    // The forms grid is read when the form loads, so the form must be unloaded before the inactive
    // mark can show.
    exec(QStringLiteral("UPDATE [Forms] SET [InActive] = -1 WHERE [FileName] = 'billsale.rep'"));
    lm::Unload<frmBilling>();
    EXPECT_EQ(lm::Form<frmBilling>()->dbgForms->rowCount(), 0);
}

TEST_F(Billing, PrintFormMovesTheWholePageByTheOffsets)
{
    auto* b = lm::Form<frmBilling>();
    pickType(b, "View Sold Only");
    b->txtSearch->setText(QStringLiteral("CARTER"));
    // "CARTER" narrows the list to deal 3, whose form is billsale.rep.
    ASSERT_EQ(b->currentDeal(), 3);
    EXPECT_EQ(b->txtReport->text(), QStringLiteral("billsale.rep"));

    // Cancel prints nothing.
    prompts.answer(lm::vbCancel);
    b->cmdPrint->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Align form to top edge and click 'Ok'."));
    EXPECT_TRUE(printed().isEmpty());

    prompts.answer(lm::vbOK);
    // printOne returns the printed text; InOrder checks that these strings appear in this order.
    const QString plain = printOne([b] { b->cmdPrint->click(); });
    EXPECT_TRUE(InOrder(plain, {"BILL OF SALE", "SAMPLE AUTO SALES", "Deal #", "3", "08/19/2026", "CARTER", "1003", "FORD", "F-150",
                                "26,195.00"}))
        << plain.toStdString();
    const QPointF at0 = where(pdf.lastPdf, QStringLiteral("Selling Price"));

    b->txtTop->setText(QStringLiteral("1"));
    b->txtLeft->setText(QStringLiteral("0.5"));
    prompts.answer(lm::vbOK);
    printOne([b] { b->cmdPrint->click(); });
    const QPointF moved = where(pdf.lastPdf, QStringLiteral("Selling Price"));
    // At 72 points per inch, 0.5 inch to the right is 36 points and 1 inch down is 72 points,
    // within 1 point.
    EXPECT_NEAR(moved.x() - at0.x(), 36.0, 1.0);
    EXPECT_NEAR(moved.y() - at0.y(), 72.0, 1.0);
    // The offsets are kept with the form.
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Top] || '/' || [Left] FROM [Forms] WHERE [FileName] = 'billsale.rep'")).toString(),
              QStringLiteral("1/0.5"));
}

TEST_F(Billing, EmptyDealListPrintsNothing)
{
    // Only pending deals are listed at first, so deleting them leaves the grid empty.
    exec(QStringLiteral("DELETE FROM [DealInfo] WHERE [Pending] = -1"));
    auto* b = lm::Form<frmBilling>();
    ASSERT_EQ(b->dbgDeals->rowCount(), 0);
    // Preview and Print both give the same message and print nothing.
    for (QPushButton* button : {b->cmdPreview, b->cmdPrint}) {
        prompts.answer(lm::vbOK);
        button->click();
        EXPECT_EQ(prompts.last().text, QStringLiteral("Before you can preview or print forms you must first have deals stored!"));
    }
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(Billing, OffsetBoxesMoveThePaperStripAndTheWizardAddsToThem)
{
    auto* b = lm::Form<frmBilling>();
    // "1.5" moves the paper strip to 150 * 2 / 15 = 20; 150 is the same figure StripTwips gives
    // for "1.5".
    b->txtTop->setText(QString());
    QTest::keyClicks(b->txtTop, QStringLiteral("1.5"));
    EXPECT_EQ(b->panText->y(), 150 * 2 / 15);
    EXPECT_TRUE(b->cmdUndo->isEnabled());
    // A keystroke that makes no number is refused: the text stays "1.5" and Undo turns off.
    QTest::keyClicks(b->txtTop, QStringLiteral("x"));
    EXPECT_EQ(b->txtTop->text(), QStringLiteral("1.5"));
    EXPECT_FALSE(b->cmdUndo->isEnabled());
    // Undo is turned on by hand here to show that it restores the starting "0.00".
    b->cmdUndo->setEnabled(true);
    b->cmdUndo->click();
    EXPECT_EQ(b->txtTop->text(), QStringLiteral("0.00"));

    auto* wizard = lm::Form<frmAlign>();
    wizard->txtFrac(0)->setText(QStringLiteral("9"));
    wizard->txtInch(1)->setText(QStringLiteral("1"));
    // Index 1 is Cancel, and the Top box keeps its value.
    wizard->cmdDone_Click(1); // Cancel
    EXPECT_EQ(b->txtTop->text(), QStringLiteral("0.00"));

    b->txtTop->setText(QStringLiteral("0.00"));
    b->txtLeft->setText(QStringLiteral("0.25"));
    wizard = lm::Form<frmAlign>();
    // The wizard opens with Down and 16th's chosen.
    EXPECT_EQ(wizard->cboDir(0)->currentText(), QStringLiteral("Down"));
    EXPECT_EQ(wizard->cboFrac(1)->currentText(), QStringLiteral("16th's"));
    wizard->txtFrac(0)->setText(QStringLiteral("9"));
    wizard->txtInch(1)->setText(QStringLiteral("1"));
    // OK applies 9/16 down (0.5625) and 1 inch right from 0.25 (1.25), closes the wizard and
    // stores Top in the Forms row.
    wizard->cmdDone_Click(0);
    EXPECT_FALSE(lm::IsLoaded<frmAlign>());
    EXPECT_EQ(b->txtTop->text(), QStringLiteral("0.5625"));
    EXPECT_EQ(b->txtLeft->text(), QStringLiteral("1.25"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Top] FROM [Forms] WHERE [FileName] = 'billsale.rep'")).toString(), QStringLiteral("0.5625"));
}

TEST_F(Billing, ScreenshotOfBilling)
{
    auto* b = lm::Form<frmBilling>();
    pickType(b, "View Pending & Sold");
    // Takes a screenshot with both pending and sold deals listed.
    lm::test::SaveScreenshot(b, QStringLiteral("billing"));
}
