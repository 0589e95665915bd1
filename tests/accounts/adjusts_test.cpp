// The adjustments page on the account of deal 900 (accounts_env.h), with the
// posting page beside it as the account editor holds them: what is billed
// here is what the posting page asks to be paid.
#include "accounts/adjusts.h"
#include "accounts/pmtsdue.h"
#include "accounts_env.h"
#include "screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using acctest::AccountsEnv;
using namespace accounts;

TEST(AdjustCells, TypedTextIsStoredAsItsField)
{
    EXPECT_EQ(AdjustCellValue(ADate, "03/15/2026"), QVariant(QDate(2026, 3, 15)));
    EXPECT_TRUE(AdjustCellValue(ADate, "  /  /    ").isNull());
    EXPECT_TRUE(AdjustCellValue(ADate, "13/45/2026").isNull());
    EXPECT_EQ(AdjustCellValue(AType, "Late Fee"), QVariant(1));
    EXPECT_EQ(AdjustCellValue(AType, "ADJUSTMENT"), QVariant(0));
    EXPECT_EQ(AdjustCellValue(ADescription, "oil change"), QVariant("OIL CHANGE"));
    EXPECT_EQ(AdjustCellValue(AAmount, "40.5"), QVariant(40.5));
    EXPECT_EQ(AdjustCellValue(AAmount, "abc"), QVariant(0.0));
    EXPECT_EQ(AdjustTypeText(QVariant(1)), "Late Fee");
    EXPECT_EQ(AdjustTypeText(QVariant(7)), "7");
}

class AdjustPageTest : public AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        page = std::make_unique<AdjustmentsPage>();
        post = std::make_unique<PostPaymentsPage>();
        QObject::connect(page.get(), &AdjustmentsPage::accountChanged, [this] { post->Update_Account(900); });
        page->Update_Account(900);
        post->Update_Account(900);
    }
    void TearDown() override
    {
        page.reset();
        post.reset();
        AccountsEnv::TearDown();
    }
    QString stored(int row)
    {
        const lm::QueryResult r = main->query("Select [Deal#], Coalesce(substr([Date], 1, 10), '-'), Coalesce([Type], '-'), "
                                              "Coalesce([Description], '-'), [Amount] From [BHPH_Adjusts] "
                                              "Where rowid = ?",
                                              {page->rows().at(std::size_t(row)).rowid});
        if (r.isEmpty())
            return "none";
        QStringList parts;
        for (const QVariant& v : r.rows[0])
            parts << v.toString();
        return parts.join('|');
    }

    std::unique_ptr<AdjustmentsPage> page;
    std::unique_ptr<PostPaymentsPage> post;
};

TEST_F(AdjustPageTest, EachTypeRaisesItsOwnFigure)
{
    ASSERT_EQ(page->dbgAdjusts->rowCount(), 2);
    EXPECT_EQ(page->dbgAdjusts->item(1, AType)->text(), "Late Fee");
    EXPECT_EQ(page->labTotAdj->text(), "75.00");
    EXPECT_EQ(post->labAdjusts->text(), "30.00");
    EXPECT_EQ(post->labLateFees->text(), "25.00");

    const struct {
        const char* type;
        const char* adjusts;
        const char* lates;
        const char* total;
    } cases[] = {{"Late Fee", "30.00", "65.00", "115.00"}, {"Adjustment", "70.00", "65.00", "155.00"}};
    for (const auto& c : cases) {
        page->SSCommand1->click();
        const int row = page->dbgAdjusts->rowCount() - 1;
        // The row is there at once, holding only its deal number; today's date waits in its Date cell.
        EXPECT_EQ(stored(row), "900|-|0|-|0") << c.type;
        EXPECT_EQ(page->EditText(row, ADate), "03/15/2026");
        EXPECT_EQ(page->dbgAdjusts->currentRow(), row);
        page->CellTyped(row, ADate, page->EditText(row, ADate));
        page->CellTyped(row, AType, c.type);
        page->CellTyped(row, ADescription, "extra charge");
        page->CellTyped(row, AAmount, "40");
        EXPECT_EQ(page->dbgAdjusts->item(row, AAmount)->text(), "40.00");
        EXPECT_EQ(page->dbgAdjusts->item(row, ADescription)->text(), "EXTRA CHARGE");
        EXPECT_EQ(post->labAdjusts->text(), c.adjusts) << c.type;
        EXPECT_EQ(post->labLateFees->text(), c.lates) << c.type;
        EXPECT_EQ(page->labTotAdj->text(), c.total) << c.type;
    }
    EXPECT_EQ(stored(2), "900|2026-03-15|1|EXTRA CHARGE|40");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(AdjustPageTest, DeleteAsksAndRefreshes)
{
    page->dbgAdjusts->setCurrentCell(1, AAmount); // the late charge
    prompts.answer(lm::vbNo);
    page->SSCommand2->click();
    EXPECT_EQ(prompts.last().text, "Delete this adjustment record?  Are you sure?");
    EXPECT_EQ(prompts.last().title, "Delete Record");
    EXPECT_EQ(prompts.last().style, 36);
    EXPECT_EQ(page->dbgAdjusts->rowCount(), 2);

    prompts.answer(lm::vbYes);
    page->SSCommand2->click();
    EXPECT_EQ(page->dbgAdjusts->rowCount(), 1);
    EXPECT_EQ(post->labLateFees->text(), "0.00");
    EXPECT_EQ(page->labTotAdj->text(), "50.00");
    EXPECT_EQ(page->dbgAdjusts->currentRow(), 0);

    prompts.answer(lm::vbYes);
    page->SSCommand2->click();
    EXPECT_EQ(page->dbgAdjusts->rowCount(), 0);
    // With nothing left, Delete only beeps.
    page->SSCommand2->click();
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(main->scalar("Select Count(*) From [BHPH_Adjusts]").toInt(), 0);
}

TEST_F(AdjustPageTest, TheGridEditorsTypeCapitalsAndPickTheType)
{
    page->show();
    page->dbgAdjusts->setCurrentCell(0, ADescription);
    page->dbgAdjusts->editItem(page->dbgAdjusts->item(0, ADescription));
    auto* box = page->dbgAdjusts->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    box->clear();
    QTest::keyClicks(box, "tires");
    EXPECT_EQ(box->text(), "TIRES");
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents(); // the grid commits the cell once the key is handled
    EXPECT_EQ(stored(0).section('|', 3, 3), "TIRES");

    page->dbgAdjusts->setCurrentCell(0, AType);
    page->dbgAdjusts->editItem(page->dbgAdjusts->item(0, AType));
    auto* dbdType = page->dbgAdjusts->findChild<QComboBox*>("dbdType");
    ASSERT_NE(dbdType, nullptr);
    EXPECT_EQ(dbdType->count(), 2);
    dbdType->setCurrentIndex(1);
    page->dbgAdjusts->setCurrentCell(1, AType); // leaving the cell commits it
    EXPECT_EQ(stored(0).section('|', 2, 2), "1");
    EXPECT_EQ(post->labLateFees->text(), "75.00");
}

TEST_F(AdjustPageTest, ChangesNeedTheInHouseRight)
{
    lmbas::SecurityOn = -1;
    page->Update_Account(900);
    for (QPushButton* b : {page->SSCommand1, page->SSCommand2}) {
        prompts.answer(lm::vbOK);
        b->click();
        EXPECT_EQ(prompts.last().title, "Access Denied");
    }
    EXPECT_EQ(page->dbgAdjusts->editTriggers(), QAbstractItemView::NoEditTriggers);
    page->CellTyped(0, AAmount, "99");
    EXPECT_EQ(main->scalar("Select Count(*) || '/' || Sum([Amount]) From [BHPH_Adjusts]").toString(), "2/75");
}

TEST_F(AdjustPageTest, AdjustmentsScreenshot)
{
    page->resize(800, 420);
    lm::test::SaveScreenshot(page.get(), "bhph-adjustments");
}

} // namespace
