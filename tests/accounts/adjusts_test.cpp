// The adjustments page on the account of deal 900 (accounts_env.h), with the
// posting page beside it as the account editor holds them: what is billed
// here is what the posting page asks to be paid.
#include "accounts/adjusts.h"
#include "accounts/pmtsdue.h"
#include "accounts_env.h"
#include "cellmoves.h"
#include "focustaking.h"
#include "otherworkstation.h"
#include "core/lmbas.h"
#include "screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <functional>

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
    // A text that is no figure is never stored as one: it goes on to be refused.
    EXPECT_TRUE(std::isnan(AdjustCellValue(AAmount, "abc").toDouble()));
    EXPECT_EQ(AdjustCellRefusal(AAmount, "abc"), "Amount must be a figure from 0 to 99,999,999.99.");
    EXPECT_EQ(AdjustCellValue(AAmount, "1,250.00"), QVariant(1250.0));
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

    // Types into a cell through the grid's own editor and ends it with Enter,
    // as the user does.
    void typeCell(int row, int column, const QString& keys)
    {
        page->dbgAdjusts->setCurrentCell(row, column);
        const QModelIndex at = page->dbgAdjusts->model()->index(row, column);
        if (!page->dbgAdjusts->indexWidget(at))
            page->dbgAdjusts->editItem(page->dbgAdjusts->item(row, column));
        auto* box = qobject_cast<QLineEdit*>(page->dbgAdjusts->indexWidget(at));
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClicks(box, keys);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The other workstation: its own connection to the main file.
    void otherWorkstation(const QString& sql)
    {
        lmtest::OtherWorkstation(folder.mainDb(), sql);
    }
    QStringList gridDescriptions()
    {
        QStringList out;
        for (int r = 0; r < page->dbgAdjusts->rowCount(); ++r)
            out << page->dbgAdjusts->item(r, ADescription)->text();
        return out;
    }
    // Add New, typed TITLE FEE 25; the row's place.
    qint64 addTitleFee()
    {
        page->SSCommand1->click();
        QApplication::processEvents();
        const int row = page->dbgAdjusts->rowCount() - 1;
        typeCell(row, ADescription, "title fee");
        typeCell(row, AAmount, "25");
        return page->rows().at(std::size_t(row)).rowid;
    }

    std::unique_ptr<AdjustmentsPage> page;
    std::unique_ptr<PostPaymentsPage> post;
};

// Another workstation deletes the adjustment this grid shows and adds one to
// another account, which SQLite puts at the freed place: the grid's row is
// neither written nor deleted there, the user is told, and the grid shows the
// account's adjustments as stored.
TEST_F(AdjustPageTest, ARowWhosePlaceAnotherAccountTookIsNeitherWrittenNorDeleted)
{
    lmbas::InstallErrorPolicy();
    addDeal(901, "Monthly");
    page->show();
    QApplication::setActiveWindow(page.get());
    const qint64 place = addTitleFee();
    ASSERT_EQ(adjusts(900).last(), QStringLiteral("%1|25|TITLE FEE").arg(place));
    otherWorkstation(QStringLiteral("Delete From [BHPH_Adjusts] Where rowid = %1; "
                                    "Insert Into [BHPH_Adjusts] ([Deal#], [Type], [Date], [Amount], [Description]) "
                                    "Values (901, 0, '2026-03-15', 150, 'REPO FEE')")
                         .arg(place));
    ASSERT_EQ(adjusts(901), QStringList{QStringLiteral("%1|150|REPO FEE").arg(place)});

    prompts.answer(lm::vbOK);
    typeCell(2, AAmount, "40");
    ASSERT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.last().title, "Record Deleted");
    EXPECT_TRUE(prompts.last().text.startsWith("This record was deleted on another workstation"));
    EXPECT_EQ(adjusts(901), QStringList{QStringLiteral("%1|150|REPO FEE").arg(place)});
    EXPECT_EQ(gridDescriptions(), (QStringList{"SERVICE", "LATE CHARGE"}));
    EXPECT_EQ(page->labTotAdj->text(), "75.00");

    // Delete, confirmed, on a row gone the same way deletes nothing.
    const qint64 second = addTitleFee();
    otherWorkstation(QStringLiteral("Delete From [BHPH_Adjusts] Where rowid = %1; "
                                    "Insert Into [BHPH_Adjusts] ([Deal#], [Type], [Amount], [Description]) "
                                    "Values (901, 1, 35, 'LATE CHARGE')")
                         .arg(second));
    ASSERT_EQ(adjusts(901).last(), QStringLiteral("%1|35|LATE CHARGE").arg(second));
    page->dbgAdjusts->setCurrentCell(2, ADescription);
    prompts.answer(lm::vbYes);
    prompts.answer(lm::vbOK);
    page->SSCommand2->click();
    ASSERT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.last().title, "Record Deleted");
    EXPECT_EQ(adjusts(901), (QStringList{QStringLiteral("%1|150|REPO FEE").arg(place),
                                         QStringLiteral("%1|35|LATE CHARGE").arg(second)}));
    EXPECT_EQ(adjusts(900).size(), 2);
    EXPECT_EQ(gridDescriptions(), (QStringList{"SERVICE", "LATE CHARGE"}));
}

// The same gone row, its amount typed and the cell left by each key that ends
// it (the page holds no other box to click into), with message boxes that run modal as the program's
// do: the refusal is told once and the other account's row stays as it was.
// Esc drops what was typed: there is nothing to refuse.
TEST_F(AdjustPageTest, ARowWhosePlaceAnotherAccountTookIsToldOnceHoweverItsCellIsLeft)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    addDeal(901, "Monthly");
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    const struct {
        const char* name;
        Qt::Key key;
        int told;
    } ways[] = {{"Tab", Qt::Key_Tab, 1}, {"Enter", Qt::Key_Return, 1}, {"Esc", Qt::Key_Escape, 0}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        const qint64 place = addTitleFee();
        const int row = page->dbgAdjusts->rowCount() - 1;
        otherWorkstation(QStringLiteral("Delete From [BHPH_Adjusts] Where rowid = %1; "
                                        "Insert Into [BHPH_Adjusts] ([Deal#], [Type], [Amount], [Description]) "
                                        "Values (901, 0, 150, 'REPO FEE')")
                             .arg(place));
        const QStringList theirs = adjusts(901);
        notices.clear();
        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        page->dbgAdjusts->setFocus();
        page->dbgAdjusts->setCurrentCell(row, AAmount);
        page->dbgAdjusts->editItem(page->dbgAdjusts->item(row, AAmount));
        auto* box = qobject_cast<QLineEdit*>(page->dbgAdjusts->indexWidget(page->dbgAdjusts->model()->index(row, AAmount)));
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClicks(box, "40");
        QTest::keyClick(box, w.key);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(notices.messages().size(), w.told) << notices.messages().join(u'|').toStdString();
        for (const lm::PromptRecord& shown : notices.shown())
            EXPECT_EQ(shown.title, "Record Deleted");
        EXPECT_EQ(adjusts(901), theirs);
        otherWorkstation(QStringLiteral("Delete From [BHPH_Adjusts] Where [Deal#] = 901"));
        page->Update_Account(900);
    }
    notices.clear();
}

// Another workstation deletes an adjustment this grid shows; where it was the
// table's last, it adds one to another account, which SQLite puts at the
// freed place. The user, on another row, double-clicks the gone row's Amount,
// types 99.99 and presses Enter: the move to the row finds it gone, says so
// once, and the grid, read again, has no cell current; the keys that follow
// open no cell, and the figure is written into no row of either account.
TEST_F(AdjustPageTest, AFigureTypedOnARowGoneFromTheGridLandsInNoOtherRow)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    addDeal(901, "Monthly");
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    const struct {
        const char* name;
        int gone; // the row deleted elsewhere: 2 the added title fee, 0 the service bill
        bool placeTaken;
    } cases[] = {{"last row, its place taken", 2, true}, {"first row", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        addTitleFee();
        page->Update_Account(900);
        ASSERT_EQ(page->dbgAdjusts->rowCount(), 3);
        const qint64 place = page->rows().at(std::size_t(c.gone)).rowid;
        QString sql = QStringLiteral("Delete From [BHPH_Adjusts] Where rowid = %1;").arg(place);
        if (c.placeTaken)
            sql += QStringLiteral("Insert Into [BHPH_Adjusts] ([Deal#], [Type], [Amount], [Description]) "
                                  "Values (901, 1, 21.5, 'LATE CHARGE')");
        QTableWidget* grid = page->dbgAdjusts;
        grid->setFocus();
        grid->setCurrentCell(c.gone == 0 ? 1 : 0, ADate);
        otherWorkstation(sql);
        const QStringList ours = adjusts(900), theirs = adjusts(901);
        if (c.placeTaken) {
            ASSERT_EQ(theirs, QStringList{QStringLiteral("%1|21.5|LATE CHARGE").arg(place)});
        }

        notices.clear();
        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        const QPoint at = grid->visualRect(grid->model()->index(c.gone, AAmount)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        lmtest::SettleCells();
        QApplication::setActiveWindow(page.get()); // back from the notice
        const auto keys = [grid] { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; };
        QTest::keyClick(keys(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(keys(), "99.99");
        QTest::keyClick(keys(), Qt::Key_Return);
        lmtest::SettleCells();

        EXPECT_EQ(notices.messages().size(), 1) << notices.messages().join(u'|').toStdString();
        for (const lm::PromptRecord& shown : notices.shown())
            EXPECT_EQ(shown.title, "Record Deleted");
        EXPECT_EQ(adjusts(900), ours);
        EXPECT_EQ(adjusts(901), theirs);
        EXPECT_FALSE(lmtest::CellInEdit(grid));
        EXPECT_EQ(grid->rowCount(), 2);
        otherWorkstation(QStringLiteral("Delete From [BHPH_Adjusts] Where [Deal#] = 901 Or [Description] = 'TITLE FEE'"));
        if (c.gone == 0)
            otherWorkstation("Insert Into [BHPH_Adjusts] ([Deal#], [Type], [Date], [Amount], [Description]) "
                             "Values (900, 0, '2026-01-15', 50, 'SERVICE')");
        page->Update_Account(900);
    }
    notices.clear();
}

// The Amount cell reached by Tab from the Description, then a key or the
// wheel that goes to another row, the amount typed over, or a figure pasted
// or typed that no charge is (below zero, twenty nines, 1e308): only the
// amount typed over is stored, and each refusal is told once.
TEST_F(AdjustPageTest, AnAmountChangesOnlyByTyping)
{
    page->show();
    QApplication::setActiveWindow(page.get());
    for (const lmtest::CellMoveCase& m : lmtest::CellMoves()) {
        SCOPED_TRACE(m.name);
        const bool refused = lmtest::RefusedMove(m.move);
        if (refused)
            prompts.answer(lm::vbOK);
        const qsizetype told = prompts.shown().size();
        const QStringList before = adjusts(900);
        ASSERT_EQ(before.size(), 2);
        QWidget* editor = lmtest::TabInto(page->dbgAdjusts, page->dbgAdjusts->model()->index(1, ADescription));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(page->dbgAdjusts->currentColumn(), int(AAmount));
        lmtest::MoveInCell(editor, m.move, "31.5");
        page->dbgAdjusts->setFocus(); // away from the cell, as the editor's OK does
        lmtest::SettleCells();
        QStringList expected = before;
        if (m.move == lmtest::CellMove::TypeOver)
            expected[1].replace("|25|", "|31.5|");
        EXPECT_EQ(adjusts(900), expected);
        if (refused) {
            ASSERT_EQ(prompts.shown().size(), told + 1);
            EXPECT_EQ(prompts.last().text, "Amount must be a figure from 0 to 99,999,999.99.");
            EXPECT_EQ(prompts.pending(), 0);
            EXPECT_EQ(page->dbgAdjusts->item(1, AAmount)->text(), "25.00");
        } else {
            EXPECT_EQ(prompts.shown().size(), told);
        }
        otherWorkstation("Update [BHPH_Adjusts] Set [Amount] = 25 Where [Deal#] = 900 And [Description] = 'LATE CHARGE'");
        page->Update_Account(900);
    }
}

// The first row's Type list (Adjustment), opened by Tab from its Date: the
// wheel over the closed list, Down or a letter on it, then the grid left:
// the type stored stays; a pick from the dropped list changes it.
TEST_F(AdjustPageTest, ATypeChangesOnlyByAPick)
{
    page->show();
    QApplication::setActiveWindow(page.get());
    const auto type = [this] {
        return main->scalar("Select [Type] From [BHPH_Adjusts] Where [Deal#] = 900 And [Description] = 'SERVICE'").toInt();
    };
    for (const lmtest::PickWay& way : lmtest::PickWays("L")) {
        SCOPED_TRACE(way.how);
        ASSERT_EQ(type(), 0);
        QWidget* editor = lmtest::TabInto(page->dbgAdjusts, page->dbgAdjusts->model()->index(0, ADate));
        auto* box = qobject_cast<QComboBox*>(editor);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentText(), "Adjustment");
        way.act(box);
        lmtest::SettleCells();
        page->dbgAdjusts->setFocus(); // away from the cell, as the editor's OK does
        lmtest::SettleCells();
        EXPECT_EQ(type(), way.picks ? 1 : 0);
        main->execute("Update [BHPH_Adjusts] Set [Type] = 0 Where [Deal#] = 900 And [Description] = 'SERVICE'");
        page->Update_Account(900);
    }
}

// Two workstations on one adjustment: the amount typed over the other's
// change since the grid read it is refused and the grid shows theirs; typed
// again after that, or into a field they left, it is written.
TEST_F(AdjustPageTest, AnAmountTypedOverAnotherWorkstationsIsRefused)
{
    lmbas::InstallErrorPolicy();
    page->show();
    QApplication::setActiveWindow(page.get());
    const qint64 service = page->rows().at(0).rowid;
    otherWorkstation(QStringLiteral("Update [BHPH_Adjusts] Set [Amount] = 300 Where rowid = %1").arg(service));

    prompts.answer(lm::vbOK);
    typeCell(0, AAmount, "310");
    ASSERT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.last().title, "Record Changed");
    EXPECT_EQ(adjusts(900).first(), QStringLiteral("%1|300|SERVICE").arg(service));
    EXPECT_EQ(page->dbgAdjusts->item(0, AAmount)->text(), "300.00");

    const auto told = prompts.shown().size();
    typeCell(0, ADescription, "tow");
    typeCell(0, AAmount, "310");
    EXPECT_EQ(prompts.shown().size(), told);
    EXPECT_EQ(adjusts(900).first(), QStringLiteral("%1|310|TOW").arg(service));
    EXPECT_EQ(page->labTotAdj->text(), "335.00");
}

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
