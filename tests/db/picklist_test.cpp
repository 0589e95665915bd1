#include "dbfixture.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/picklist.h"
#include "typing.h"

#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace lm;

namespace {

// 1,000 customers named so that their order by name is not their id order,
// one without a last name, and a deal that names two of them.
class PickListTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->executeScript(QStringLiteral(
            "CREATE TABLE [Customers] ([Cust_ID] INTEGER PRIMARY KEY AUTOINCREMENT,"
            " [Last/CoName] VARCHAR(40) COLLATE NOCASE, [FirstName] VARCHAR(20) COLLATE NOCASE);"
            "CREATE INDEX [Customers_Last/CoName] ON [Customers] ([Last/CoName]);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
            " INSERT INTO [Customers] ([Last/CoName], [FirstName])"
            " SELECT printf('%s%04d', char(90 - i % 26), (i * 7919) % 1000), 'ANN' FROM n;"
            "INSERT INTO [Customers] ([Last/CoName], [FirstName]) VALUES (NULL, 'NOBODY'), ('baker', 'maria'),"
            " ('ZZTOP', NULL);"));
        list = std::make_unique<PickListModel>(db, QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                                               QStringLiteral("Last/CoName"),
                                               QStringLiteral("ifnull([Last/CoName], '') || ', ' || ifnull([FirstName], '')"),
                                               QStringLiteral(", "));
        dealFor(1003);
    }
    void dealFor(int buyer) { db->execute(QStringLiteral("INSERT INTO [DealInfo] ([Co_Link]) VALUES (?)"), {buyer}); }
    QStringList allInOrder()
    {
        QStringList out;
        for (const auto& r : db->query(QStringLiteral("SELECT ifnull([Last/CoName], '') || ', ' || ifnull([FirstName], '') "
                                                      "FROM [Customers] ORDER BY [Last/CoName], [Cust_ID]"))
                                 .rows)
            out << r.at(0).toString();
        return out;
    }
    std::unique_ptr<PickListModel> list;
};

} // namespace

TEST_F(PickListTest, ABoxShowsItsRowWithoutReadingTheListAndScrollingReadsEveryRowOnceInNameOrder)
{
    QWidget form;
    auto* data = new DataControl(&form);
    data->setDatabaseName(path("lotmark.mdb"));
    data->setRecordSource(QStringLiteral("Select * From [DealInfo]"));
    auto* box = new DataCombo(&form);
    box->setDataSource(data, QStringLiteral("Co_Link"));
    box->setPickList(list.get());
    data->Refresh();
    EXPECT_EQ(box->currentText(), "ZZTOP, "); // the list's last row
    EXPECT_EQ(box->BoundText().toInt(), 1003);
    EXPECT_FALSE(box->DataChanged());
    EXPECT_LE(list->rowCount(), 256) << "one page at most read to show one name";

    while (list->canFetchMore({}))
        list->fetchMore({});
    QStringList rows;
    for (int i = 0; i < list->rowCount(); ++i)
        rows << list->data(list->index(i), Qt::DisplayRole).toString();
    EXPECT_EQ(rows, allInOrder());
    EXPECT_EQ(rows.first(), ", NOBODY");
    EXPECT_EQ(list->data(list->index(rows.indexOf("ZZTOP, ")), Qt::UserRole).toInt(), 1003);
}

TEST_F(PickListTest, TypingTheStartOfANameFindsItAnywhereInTheList)
{
    QWidget form;
    auto* box = new DataCombo(&form);
    box->setPickList(list.get());
    list->fetchMore({}); // only the first page is read
    const QVariant bakerId = db->scalar(QStringLiteral("SELECT [Cust_ID] FROM [Customers] WHERE [FirstName] = 'maria'"));

    // Typed in capitals, the box completes the name in its own case.
    box->lineEdit()->setFocus();
    QTest::keyClicks(box->lineEdit(), "BAKER, M");
    EXPECT_EQ(box->currentText().toLower(), "baker, maria");
    EXPECT_EQ(box->BoundText(), bakerId);

    // A whole name beyond the read page, typed exactly.
    const QString last = allInOrder().at(900);
    const QVariant lastId = list->idOf(last);
    ASSERT_TRUE(lastId.isValid());
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), last);
    EXPECT_EQ(box->BoundText(), lastId);
    EXPECT_EQ(list->textOf(lastId), last);

    // A start nobody's name has finds no one.
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), "QQQ");
    EXPECT_EQ(box->BoundText(), QVariant(0));
    EXPECT_TRUE(list->startingWith("qqq", 5).isEmpty());
    EXPECT_EQ(list->startingWith("y", 3).size(), 3);
}

TEST_F(PickListTest, TypedNamesMatchInEitherCaseInEveryAlphabet)
{
    db->executeScript(QStringLiteral("INSERT INTO [Customers] ([Last/CoName], [FirstName]) VALUES ('ÜNAL', 'AYŞE'),"
                                     " ('Иванов', 'Иван'), ('ÉLODIE AUTOS', 'X'), ('DURAND', 'élodie');"));
    list->refresh();
    QWidget form;
    auto* box = new DataCombo(&form);
    box->setPickList(list.get());
    auto idOfName = [this](const char* last) {
        return db->scalar(QStringLiteral("SELECT [Cust_ID] FROM [Customers] WHERE [Last/CoName] = ?"),
                          {QString::fromUtf8(last)});
    };
    const struct {
        const char* typed;
        const char* found; // the last name of the customer the box takes; none: no one
        const char* whole; // the name the box offers, in its own case
    } cases[] = {
        {"ünal", "ÜNAL", "ÜNAL, AYŞE"},
        {"Ünal, ayşe", "ÜNAL", "ÜNAL, AYŞE"},
        {"ИВАН", "Иванов", "Иванов, Иван"},
        {"иванов, и", "Иванов", "Иванов, Иван"},
        {"élodie", "ÉLODIE AUTOS", "ÉLODIE AUTOS, X"},
        {"durand, ÉL", "DURAND", "DURAND, élodie"},
        {"unal", nullptr, nullptr}, // an accent is a letter of its own
        {"ivan", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        box->lineEdit()->clear();
        box->lineEdit()->setFocus();
        lmtest::TypeText(box->lineEdit(), typed);
        if (!c.found) {
            EXPECT_EQ(box->BoundText(), QVariant(0));
            EXPECT_TRUE(list->startingWith(typed, 5).isEmpty());
            continue;
        }
        EXPECT_EQ(box->BoundText(), idOfName(c.found));
        // What was typed stays as typed; the rest of the name is offered.
        EXPECT_EQ(box->currentText().toCaseFolded(), QString::fromUtf8(c.whole).toCaseFolded());
        EXPECT_EQ(list->startingWith(typed, 5), QStringList{QString::fromUtf8(c.whole)});
        // A view's keyboard search finds the row too, beyond the rows read.
        const QModelIndexList hit = list->match(list->index(0), Qt::DisplayRole, typed);
        ASSERT_EQ(hit.size(), 1);
        EXPECT_EQ(hit.front().data(Qt::UserRole), idOfName(c.found));
    }
}

TEST_F(PickListTest, RefreshReadsAgainOnlyAfterAChangeAndTheBoxesKeepTheirRows)
{
    QWidget form;
    auto* data = new DataControl(&form);
    data->setDatabaseName(path("lotmark.mdb"));
    data->setRecordSource(QStringLiteral("Select * From [DealInfo]"));
    auto* first = new DataCombo(&form);
    auto* second = new DataCombo(&form);
    first->setDataSource(data, QStringLiteral("Co_Link"));
    first->setPickList(list.get());
    second->setPickList(list.get());
    data->Refresh();
    second->setBoundText(1);
    const QString secondName = second->currentText();
    list->fetchMore({});
    const int read = list->rowCount();

    list->refresh();
    EXPECT_EQ(list->rowCount(), read) << "nothing changed, nothing read again";

    otherUser(QStringLiteral("UPDATE [Customers] SET [Last/CoName] = 'ZZTOP MOTORS' WHERE [Cust_ID] = 1003;"
                             "INSERT INTO [Customers] ([Last/CoName], [FirstName]) VALUES ('AAARDVARK', 'AL');"));
    list->refresh();
    // Read again at once: a box sharing the list opens on rows.
    EXPECT_EQ(list->rowCount(), 256) << "one page";
    EXPECT_EQ(first->currentText(), "ZZTOP MOTORS, ");
    EXPECT_EQ(first->BoundText().toInt(), 1003);
    EXPECT_FALSE(first->DataChanged()) << "reading the list again is no change of the deal";
    EXPECT_EQ(second->currentText(), secondName);
    EXPECT_EQ(second->BoundText().toInt(), 1);
    QStringList firstPage;
    for (int i = 0; i < list->rowCount(); ++i)
        firstPage << list->data(list->index(i), Qt::DisplayRole).toString();
    EXPECT_TRUE(firstPage.contains("AAARDVARK, AL")) << "a customer added elsewhere is listed after the refresh";
}

TEST_F(PickListTest, ReadingThroughARowFarDownLeavesTheListWholeAndInOrder)
{
    list->setBlankFirstRow(0);
    const QueryResult ids = db->query(QStringLiteral("SELECT [Cust_ID] FROM [Customers] ORDER BY [Last/CoName], [Cust_ID]"));
    const QStringList names = allInOrder();
    // The row without a name (first), one past the first page, the last one,
    // then rows above that one not read yet, before and after a row read.
    for (const int place : {0, 700, 1002, 300, 850, 699, 701}) {
        const QVariant id = ids.rows.at(place).at(0);
        EXPECT_EQ(list->readThrough(id), 1 + place) << place;
        EXPECT_EQ(list->data(list->index(1 + place), Qt::DisplayRole).toString(), names.at(place)) << place;
    }
    EXPECT_EQ(list->readThrough(99999), -1);
    while (list->canFetchMore({}))
        list->fetchMore({});
    QStringList rows;
    for (int i = 1; i < list->rowCount(); ++i)
        rows << list->data(list->index(i), Qt::DisplayRole).toString();
    EXPECT_EQ(rows, names) << "no row read twice or left out";
    EXPECT_EQ(list->data(list->index(0), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(list->data(list->index(0), Qt::UserRole).toInt(), 0);
}

// A list opened at a row far down is read upwards as a view scrolls up from
// it, and downwards as it scrolls on: each row where it belongs, with its id.
TEST_F(PickListTest, RowsAroundARowReadThroughAreReadWhereTheyStandEitherWay)
{
    const QueryResult ids = db->query(QStringLiteral("SELECT [Cust_ID] FROM [Customers] ORDER BY [Last/CoName], [Cust_ID]"));
    const QStringList names = allInOrder();
    ASSERT_EQ(list->readThrough(ids.rows.at(900).at(0)), 900);
    EXPECT_EQ(list->rowCount(), 901) << "the rows above announced, the list read no further";
    for (int row = 900; row >= 0; --row) {
        ASSERT_EQ(list->data(list->index(row), Qt::DisplayRole).toString(), names.at(row)) << row;
        ASSERT_EQ(list->data(list->index(row), Qt::UserRole), ids.rows.at(row).at(0)) << row;
    }
    while (list->canFetchMore({}))
        list->fetchMore({});
    ASSERT_EQ(list->rowCount(), int(names.size()));
    for (int row = 901; row < list->rowCount(); ++row)
        EXPECT_EQ(list->data(list->index(row), Qt::DisplayRole).toString(), names.at(row)) << row;
    // Found again by id wherever it was read.
    for (const int place : {1, 450, 899, 1002})
        EXPECT_EQ(list->readThrough(ids.rows.at(place).at(0)), place) << place;
}
