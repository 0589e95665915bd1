#include "dbfixture.h"
#include "platform/currency.h"
#include "platform/db/recordset.h"

using lm::CompareOp;
using lm::Recordset;

namespace {

class RecordsetTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addDeal(QStringLiteral("Adams"), 1, 1000, QDate(2024, 1, 5));
        addDeal(QStringLiteral("Baker"), 1, 2500.5, QDate(2024, 3, 1));
        addDeal(QStringLiteral("Clark"), 2, 900, QVariant());
        addDeal(QStringLiteral("adams"), 1, 300, QDate(2024, 6, 30));
    }
    int count() { return db->scalar(QStringLiteral("SELECT count(*) FROM [DealInfo]")).toInt(); }
};

} // namespace

TEST_F(RecordsetTest, WalksForwardAndBackWithBofAndEof)
{
    Recordset rs(db, QStringLiteral("[DealInfo]"));
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_FALSE(rs.isBOF());
    EXPECT_EQ(rs.value("Last/CoName").toString(), QStringLiteral("Adams"));
    QStringList names;
    for (; !rs.isEOF(); rs.MoveNext())
        names << rs.value(1).toString();
    EXPECT_EQ(names, (QStringList{"Adams", "Baker", "Clark", "adams"}));
    EXPECT_EQ(errorNumber([&] { rs.MoveNext(); }), lm::dbErrNoCurrentRecord);
    EXPECT_EQ(errorNumber([&] { rs.value("Deal#"); }), lm::dbErrNoCurrentRecord);
    rs.MoveLast();
    rs.MovePrevious();
    EXPECT_EQ(rs.value("[Deal#]"), QVariant(3));
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.isBOF());
    EXPECT_EQ(errorNumber([&] { rs.MovePrevious(); }), lm::dbErrNoCurrentRecord);

    Recordset none(db, QStringLiteral("Select * From [DealInfo] Where [Co_Link] = ?"), {99});
    EXPECT_TRUE(none.isBOF());
    EXPECT_TRUE(none.isEOF());
    EXPECT_EQ(none.RecordCount(), 0);
    EXPECT_EQ(errorNumber([&] { none.MoveFirst(); }), lm::dbErrNoCurrentRecord);
}

TEST_F(RecordsetTest, FieldsByNameAndPositionWithTheirTypes)
{
    Recordset rs(db, QStringLiteral("DealInfo"));
    EXPECT_EQ(rs.fieldCount(), 10);
    EXPECT_EQ(rs.fieldName(0), QStringLiteral("Deal#"));
    EXPECT_EQ(rs.fieldIndex("reserve%"), 3);
    EXPECT_EQ(rs.fieldType(rs.fieldIndex("4W")), lm::dbBoolean);
    EXPECT_EQ(rs.fieldType(rs.fieldIndex("SellingPrice")), lm::dbCurrency);
    EXPECT_EQ(rs.value(3), rs.value("Reserve%"));
    EXPECT_EQ(rs.value("StkDate"), QVariant(QDate(2024, 1, 5)));
    EXPECT_EQ(rs.fieldIndex("Nope"), -1);
    EXPECT_EQ(errorNumber([&] { rs.value("Nope"); }), lm::dbErrItemNotFound);
}

TEST_F(RecordsetTest, FindsWithTypedCriteriaAndNoMatch)
{
    Recordset rs(db, QStringLiteral("DealInfo"));
    // Text compares without case, several criteria all hold.
    EXPECT_TRUE(rs.FindFirst({{"Last/CoName", "ADAMS"}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(1));
    EXPECT_TRUE(rs.FindNext({{"Last/CoName", "adams"}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(4));
    EXPECT_FALSE(rs.FindNext({{"Last/CoName", "adams"}}));
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs.value("Deal#"), QVariant(4)); // position kept
    EXPECT_TRUE(rs.FindPrevious({{"Co_Link", 1}, {"SellingPrice", CompareOp::Gt, 2000}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(2));
    EXPECT_TRUE(rs.FindLast({{"Last/CoName", CompareOp::Like, "a*"}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(4));

    // "= Null" means Is Null; dates compare as dates; text is converted to the field's type.
    EXPECT_TRUE(rs.FindFirst({{"StkDate", QVariant()}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(3));
    EXPECT_TRUE(rs.FindFirst({{"StkDate", CompareOp::Ge, QDate(2024, 3, 1)}, {"StkDate", CompareOp::Ne, QVariant()}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(2));
    EXPECT_TRUE(rs.FindFirst({{"Co_Link", "2"}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(3));
    EXPECT_FALSE(rs.FindFirst({{"StkDate", CompareOp::Lt, QDate(2020, 1, 1)}}));
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(errorNumber([&] { rs.FindFirst({{"Nope", 1}}); }), lm::dbErrItemNotFound);
}

TEST_F(RecordsetTest, BookmarksAndLastModifiedSurviveDeletes)
{
    Recordset rs(db, QStringLiteral("DealInfo"));
    rs.FindFirst({{"Deal#", 3}});
    const qint64 clark = rs.Bookmark();
    rs.MoveFirst();
    rs.Delete();
    EXPECT_EQ(errorNumber([&] { rs.value("Deal#"); }), lm::dbErrRecordDeleted);
    rs.MoveNext(); // the row after the deleted one
    EXPECT_EQ(rs.value("Deal#"), QVariant(2));
    rs.setBookmark(clark);
    EXPECT_EQ(rs.value("Last/CoName").toString(), QStringLiteral("Clark"));
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(errorNumber([&] { rs.setBookmark(-5); }), lm::dbErrBadBookmark);

    rs.MoveFirst();
    rs.Edit();
    rs.setValue("Term", 36);
    rs.Update();
    rs.MoveLast();
    rs.setBookmark(rs.LastModified());
    EXPECT_EQ(rs.value("Term"), QVariant(36));
}

TEST_F(RecordsetTest, AddNewHandsOutTheKeyBeforeUpdateAndKeepsDefaults)
{
    Recordset rs(db, QStringLiteral("DealInfo"));
    const QVariant key = rs.AddNew();
    EXPECT_EQ(key, QVariant(5));
    EXPECT_EQ(rs.value("Deal#"), key);
    EXPECT_EQ(rs.value("Code").toString(), QStringLiteral("Monthly"));
    EXPECT_EQ(rs.value("Reserve%").toDouble(), 100.0);

    // The number is taken: another recordset's new row gets the next one.
    Recordset other(db, QStringLiteral("DealInfo"));
    EXPECT_EQ(other.AddNew(), QVariant(6));
    other.CancelUpdate();

    rs.setValue("Last/CoName", QStringLiteral("Davis"));
    rs.setValue("Co_Link", 1);
    rs.Update();
    EXPECT_EQ(rs.value("Deal#"), QVariant(1)); // the current row stays
    rs.setBookmark(rs.LastModified());
    EXPECT_EQ(rs.value("Deal#"), key);
    EXPECT_EQ(rs.value("Last/CoName").toString(), QStringLiteral("Davis"));
    EXPECT_EQ(rs.value("Code").toString(), QStringLiteral("Monthly"));
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT [Last/CoName] FROM [DealInfo] WHERE [Deal#] = ?"), {key}).toString(),
              QStringLiteral("Davis"));
}

TEST_F(RecordsetTest, CancelledAddNewLeavesNoRowAndAGap)
{
    Recordset rs(db, QStringLiteral("DealInfo"));
    EXPECT_EQ(rs.AddNew(), QVariant(5));
    rs.setValue("Last/CoName", QStringLiteral("Ghost"));
    rs.CancelUpdate();
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(rs.AddNew(), QVariant(6));
    rs.MoveFirst(); // moving away drops the new row as well
    EXPECT_EQ(rs.EditMode(), Recordset::dbEditNone);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(addDeal(QStringLiteral("Plain insert"), 1, 0), 7);

    // A new row refused by the file stays pending with its number until fixed.
    EXPECT_EQ(rs.AddNew(), QVariant(8));
    rs.setValue("Co_Link", QVariant());
    EXPECT_EQ(errorNumber([&] { rs.Update(); }), lm::dbErrRequired);
    EXPECT_EQ(rs.EditMode(), Recordset::dbEditAdd);
    EXPECT_EQ(count(), 5);
    rs.setValue("Co_Link", 3);
    rs.Update();
    rs.setBookmark(rs.LastModified());
    EXPECT_EQ(rs.value("Deal#"), QVariant(8));
    EXPECT_EQ(rs.RecordCount(), 5);
}

TEST_F(RecordsetTest, EditUpdateAndCancelUpdate)
{
    Recordset rs(db, QStringLiteral("DealInfo"));
    EXPECT_EQ(errorNumber([&] { rs.setValue("Term", 1); }), lm::dbErrNoCurrentUpdate);
    EXPECT_EQ(errorNumber([&] { rs.Update(); }), lm::dbErrNoCurrentUpdate);
    rs.Edit();
    rs.setValue("Term", 60);
    EXPECT_EQ(rs.value("Term"), QVariant(60)); // the edit shows while in progress
    rs.CancelUpdate();
    EXPECT_EQ(rs.value("Term"), QVariant(0));

    rs.Edit();
    rs.setValue("Term", "48");
    rs.setValue("4W", true);
    rs.Update();
    EXPECT_EQ(rs.value("Term"), QVariant(48));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT [4W] FROM [DealInfo] WHERE [Deal#] = 1")), QVariant(-1));
    rs.Edit();
    EXPECT_EQ(errorNumber([&] { rs.setValue("Term", "abc"); }), lm::dbErrConversion);
    rs.setValue("Co_Link", QVariant());
    EXPECT_EQ(errorNumber([&] { rs.Update(); }), lm::dbErrRequired);
    EXPECT_EQ(rs.EditMode(), Recordset::dbEditInProgress); // a failed Update keeps the edit
}

TEST_F(RecordsetTest, NullsAndMoneyRoundTrip)
{
    Recordset rs(db, QStringLiteral("DealInfo"));
    rs.Edit();
    rs.setValue("StkDate", QVariant());
    rs.setValue("Notes", QVariant());
    rs.setValue("Last/CoName", QString(""));
    rs.setValue("Term", QString("  ")); // an empty box into a number field is Null
    rs.Update();
    EXPECT_TRUE(rs.isNull("StkDate"));
    EXPECT_TRUE(rs.isNull("Notes"));
    EXPECT_TRUE(rs.isNull("Term"));
    EXPECT_EQ(rs.value("Last/CoName"), QVariant(QString(""))); // zero-length text is not Null
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT [StkDate] IS NULL AND [Notes] IS NULL FROM [DealInfo] WHERE [Deal#] = 1")),
              QVariant(1));

    const struct {
        double written, stored;
    } money[] = {{19.99, 19.99}, {1.23456, 1.2346}, {0.00004, 0.0}, {-7.77777, -7.7778}, {1234567.891249, 1234567.8912}};
    for (const auto& m : money) {
        rs.Edit();
        rs.setValue("SellingPrice", m.written);
        rs.Update();
        EXPECT_DOUBLE_EQ(rs.value("SellingPrice").toDouble(), m.stored) << m.written;
        EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT [SellingPrice] FROM [DealInfo] WHERE [Deal#] = 1")).toDouble(),
                         m.stored);
    }
    rs.Edit();
    rs.setValue("SellingPrice", QVariant::fromValue(lm::Currency::fromRaw(123456789)));
    rs.Update();
    EXPECT_EQ(lm::Currency::fromVariant(rs.value("SellingPrice")), lm::Currency::fromRaw(123456789));
    db->execute(QStringLiteral("UPDATE [DealInfo] SET [SellingPrice] = ? WHERE [Deal#] = 2"),
                {QVariant::fromValue(lm::Currency::fromRaw(-5))});
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT [SellingPrice] FROM [DealInfo] WHERE [Deal#] = 2")).toDouble(),
                     -0.0005);
}

TEST_F(RecordsetTest, QueryWithParametersEditsItsTable)
{
    Recordset rs(db, QStringLiteral("Select [Deal#], [Last/CoName] As Buyer, [SellingPrice] * 2 As Twice "
                                     "From [DealInfo] Where [Co_Link] = ? Order By [Last/CoName] Desc"),
                 {1});
    EXPECT_TRUE(rs.Updatable());
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.value("Buyer").toString(), QStringLiteral("Baker"));
    rs.Edit();
    rs.setValue("Buyer", QStringLiteral("Baker Jr"));
    EXPECT_EQ(errorNumber([&] { rs.setValue("Twice", 1); }), lm::dbErrReadOnly);
    rs.Update();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT [Last/CoName] FROM [DealInfo] WHERE [Deal#] = 2")).toString(),
              QStringLiteral("Baker Jr"));
    EXPECT_EQ(rs.value("Twice").toDouble(), 5001.0);

    Recordset grouped(db, QStringLiteral("Select [Co_Link], count(*) As N From [DealInfo] Group By [Co_Link]"));
    EXPECT_FALSE(grouped.Updatable());
    EXPECT_EQ(grouped.value("N"), QVariant(qlonglong(3)));
    EXPECT_EQ(errorNumber([&] { grouped.Edit(); }), lm::dbErrReadOnly);
    EXPECT_EQ(errorNumber([&] { Recordset(db, QStringLiteral("NoTable")); }), lm::dbErrNoSuchTable);
}

TEST_F(RecordsetTest, RequeryShowsOtherWriters)
{
    Recordset rs(db, QStringLiteral("DealInfo"));
    addDeal(QStringLiteral("Evans"), 3, 1);
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.AbsolutePosition(), 0);
}


// ---- sets larger than what is read at a time ----------------------------------

namespace {

// A thousand deals, more than a set reads at once.
class LargeRecordsetTest : public DbTest, public ::testing::WithParamInterface<const char*> {
protected:
    static constexpr int kDeals = 1000;

    void SetUp() override
    {
        DbTest::SetUp();
        lm::Transaction t(*db);
        // Names run against the numbers, so a sort by name reads rows far apart.
        for (int i = 1; i <= kDeals; ++i)
            addDeal(QStringLiteral("N%1").arg((i * 7919) % kDeals, 4, 10, QLatin1Char('0')), i % 2 ? 1 : 2, i);
        t.commit();
    }

    static QList<int> deals(Recordset& rs)
    {
        QList<int> out;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
            out << rs.value("Deal#").toInt();
        return out;
    }
    QList<int> deals(const char* source)
    {
        Recordset rs(db, QString::fromLatin1(source));
        return deals(rs);
    }
};

} // namespace

// Both ways a set reads its rows: a stretch of the table, and rows far apart.
INSTANTIATE_TEST_SUITE_P(TableAndSortedQuery, LargeRecordsetTest,
                         ::testing::Values("DealInfo", "Select * From [DealInfo] Order By [Last/CoName] Desc"));

TEST_P(LargeRecordsetTest, AnotherUsersWritesBetweenPages)
{
    Recordset rs(db, QString::fromLatin1(GetParam()));
    ASSERT_EQ(rs.RecordCount(), kDeals);
    rs.value("Deal#"); // the first rows are read; the others are written before they are
    const QList<int> order = deals(GetParam());
    const int gone = order[700], edited = order[800];
    otherUser(QStringLiteral("UPDATE [DealInfo] SET [Term] = 72 WHERE [Deal#] = %1;"
                         "DELETE FROM [DealInfo] WHERE [Deal#] = %2;"
                         "INSERT INTO [DealInfo] ([Last/CoName]) VALUES ('ZZZ NEW');")
              .arg(edited)
              .arg(gone));

    // The deleted row keeps its place without fields; the new one waits for Requery.
    EXPECT_EQ(rs.RecordCount(), kDeals);
    rs.setAbsolutePosition(700);
    EXPECT_EQ(errorNumber([&] { rs.value("Deal#"); }), lm::dbErrRecordDeleted);
    EXPECT_EQ(errorNumber([&] { rs.Edit(); }), lm::dbErrDeletedElsewhere);
    EXPECT_FALSE(rs.valueAt(700, 0).isValid());
    rs.MoveNext();
    EXPECT_EQ(rs.value("Deal#").toInt(), order[701]);
    rs.setAbsolutePosition(800);
    EXPECT_EQ(rs.value("Deal#").toInt(), edited);
    EXPECT_EQ(rs.value("Term"), QVariant(72));
    EXPECT_FALSE(rs.FindFirst({{"Last/CoName", "ZZZ NEW"}}));
    EXPECT_FALSE(rs.FindFirst({{"Deal#", gone}}));
    EXPECT_EQ(rs.AbsolutePosition(), 800);

    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), kDeals);
    const QList<int> now = deals(rs);
    EXPECT_FALSE(now.contains(gone));
    EXPECT_TRUE(rs.FindFirst({{"Last/CoName", "ZZZ NEW"}}));
}

TEST_P(LargeRecordsetTest, BookmarksNameTheirRowUntilRequery)
{
    Recordset rs(db, QString::fromLatin1(GetParam()));
    rs.setAbsolutePosition(900);
    const qint64 mark = rs.Bookmark();
    const int deal = rs.value("Deal#").toInt();
    rs.MoveFirst();
    rs.Delete();
    rs.MoveNext();
    rs.setBookmark(mark);
    EXPECT_EQ(rs.value("Deal#").toInt(), deal);
    EXPECT_EQ(rs.AbsolutePosition(), 899);

    // After Requery the old names are gone, and new ones name the right rows
    // though another user's row now comes before them.
    otherUser(QStringLiteral("INSERT INTO [DealInfo] ([Deal#], [Last/CoName]) VALUES (0, 'ZZZZ')"));
    rs.Requery();
    EXPECT_EQ(errorNumber([&] { rs.setBookmark(mark); }), lm::dbErrBadBookmark);
    ASSERT_TRUE(rs.FindFirst({{"Deal#", deal}}));
    const qint64 again = rs.Bookmark();
    rs.MoveFirst();
    EXPECT_EQ(rs.value("Deal#").toInt(), 0);
    rs.setBookmark(again);
    EXPECT_EQ(rs.value("Deal#").toInt(), deal);
    EXPECT_EQ(rs.AbsolutePosition(), 900);
}

TEST_P(LargeRecordsetTest, RecordCountIsWholeBeforeAndAfterMoveLast)
{
    Recordset rs(db, QString::fromLatin1(GetParam()));
    EXPECT_EQ(rs.RecordCount(), kDeals);
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), kDeals);
    EXPECT_EQ(rs.AbsolutePosition(), kDeals - 1);
    const QVariant key = rs.AddNew();
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), kDeals + 1);
    rs.setBookmark(rs.LastModified());
    EXPECT_EQ(rs.AbsolutePosition(), kDeals);
    EXPECT_EQ(rs.value("Deal#"), key);
    rs.Delete();
    EXPECT_EQ(rs.RecordCount(), kDeals);
    EXPECT_FALSE(rs.hasCurrentRow());
    rs.MoveNext();
    EXPECT_TRUE(rs.isEOF());
}

TEST_P(LargeRecordsetTest, EditsAndDeletesWhileWalking)
{
    // The cleaning's pattern: walk every row, delete some, change others.
    Recordset rs(db, QString::fromLatin1(GetParam()));
    QList<int> kept;
    lm::Transaction t(*db);
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
        const int deal = rs.value("Deal#").toInt();
        if (deal % 3 == 0) {
            rs.Delete();
        } else {
            rs.Edit();
            rs.setValue("Term", deal % 100);
            rs.Update();
            kept << deal;
        }
    }
    t.commit();
    EXPECT_EQ(rs.RecordCount(), kept.size());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [DealInfo]")).toInt(), kept.size());
    int row = 0;
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext(), ++row) {
        ASSERT_EQ(rs.value("Deal#").toInt(), kept[row]);
        ASSERT_EQ(rs.value("Term").toInt(), kept[row] % 100);
    }
    EXPECT_EQ(deals(GetParam()), kept);
}

TEST_F(LargeRecordsetTest, SourceWithoutSortKeepsTheTablesOrder)
{
    // An index that covers the condition must not become the order.
    db->execute(QStringLiteral("CREATE INDEX [DealInfo_Last/CoName] ON [DealInfo] ([Last/CoName])"));
    QList<int> all;
    for (int i = 1; i <= kDeals; ++i)
        all << i;
    EXPECT_EQ(deals("Select [Deal#] From [DealInfo] Where [Last/CoName] <> ''"), all);

    // Marks in the column list take the first parameters, on every page.
    Recordset rs(db, QStringLiteral("Select [Deal#], ? As Tag, [Term] From [DealInfo] Where [Co_Link] = ?"),
                 {QStringLiteral("T"), 2});
    EXPECT_EQ(rs.RecordCount(), kDeals / 2);
    rs.MoveLast();
    EXPECT_EQ(rs.value("Tag").toString(), QStringLiteral("T"));
    EXPECT_EQ(rs.value("Deal#"), QVariant(kDeals));
    rs.Edit();
    rs.setValue("Term", 9);
    rs.Update();
    EXPECT_EQ(rs.value("Tag").toString(), QStringLiteral("T"));
    EXPECT_EQ(rs.value("Term"), QVariant(9));
}

TEST_F(LargeRecordsetTest, FindsSeeTheFileAsItIsNow)
{
    Recordset rs(db, QStringLiteral("DealInfo"));
    ASSERT_TRUE(rs.FindFirst({{"Term", 0}, {"Deal#", CompareOp::Gt, 900}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(901));
    otherUser(QStringLiteral("UPDATE [DealInfo] SET [Term] = 5 WHERE [Deal#] = 950"));
    ASSERT_TRUE(rs.FindNext({{"Term", 5}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(950));
    db->execute(QStringLiteral("UPDATE [DealInfo] SET [Term] = 5 WHERE [Deal#] IN (10, 990)"));
    ASSERT_TRUE(rs.FindNext({{"Term", 5}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(990));
    EXPECT_FALSE(rs.FindNext({{"Term", 5}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(990));
    ASSERT_TRUE(rs.FindPrevious({{"Term", 5}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(950));
    ASSERT_TRUE(rs.FindLast({{"Term", CompareOp::Ge, 5}, {"Deal#", CompareOp::Lt, 100}}));
    EXPECT_EQ(rs.value("Deal#"), QVariant(10));

    // Like: % and _ are plain signs, # is a digit.
    db->execute(QStringLiteral("UPDATE [DealInfo] SET [Last/CoName] = '50%_OFF' WHERE [Deal#] = 3"));
    const struct {
        const char* pattern;
        bool found;
    } likes[] = {{"50%*", true}, {"5_*", false}, {"*%_o?f", true}, {"##%*", true}, {"#%*", false}};
    for (const auto& like : likes) {
        EXPECT_EQ(rs.FindFirst({{"Last/CoName", CompareOp::Like, like.pattern}}), like.found) << like.pattern;
        if (like.found) {
            EXPECT_EQ(rs.value("Deal#"), QVariant(3)) << like.pattern;
        }
    }

    // A grouped query has no keys: its rows are read whole and found in memory.
    Recordset grouped(db, QStringLiteral("Select [Co_Link], count(*) As N From [DealInfo] Group By [Co_Link]"));
    ASSERT_TRUE(grouped.FindFirst({{"N", CompareOp::Ge, 500}, {"Co_Link", 2}}));
    EXPECT_EQ(grouped.value("N").toInt(), 500);
}

namespace {

// An edit whose field another user changed since the set read the row: the
// whole edit is refused and the row shows what is stored, unless both wrote
// the same; a change to another field never stops it.
TEST_F(RecordsetTest, AnEditRefusesToWriteOverAFieldChangedElsewhereSinceItWasRead)
{
    struct Case {
        const char* otherSets; // SQL SET clause of the other user's change, empty for none
        const char* field;
        QVariant mine;
        bool refused;
        QVariant stored; // the field afterwards
    };
    const Case cases[] = {
        {"", "SellingPrice", 1500.0, false, 1500.0},
        {"[SellingPrice] = 1200", "SellingPrice", 1500.0, true, 1200.0},
        {"[SellingPrice] = 1500", "SellingPrice", 1500.0, false, 1500.0},
        {"[Last/CoName] = 'Zed'", "SellingPrice", 1500.0, false, 1500.0},
        {"[StkDate] = '2024-02-01'", "StkDate", QDate(2024, 3, 3), true, QDate(2024, 2, 1)},
        {"[StkDate] = '2024-03-03'", "StkDate", QDate(2024, 3, 3), false, QDate(2024, 3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.otherSets) + " / " + c.field);
        db->execute(QStringLiteral("UPDATE [DealInfo] SET [Last/CoName] = 'Adams', [SellingPrice] = 1000, "
                                   "[StkDate] = '2024-01-05' WHERE [Last/CoName] = 'Adams' OR [Last/CoName] = 'Zed'"));
        Recordset rs(db, QStringLiteral("Select * From [DealInfo] Order By [Deal#]"));
        ASSERT_EQ(rs.value("Last/CoName").toString(), QStringLiteral("Adams"));
        const QVariant key = rs.value("Deal#");
        const QString field = QString::fromLatin1(c.field);
        rs.Edit();
        rs.setValue(field, c.mine);
        if (*c.otherSets)
            db->execute(QStringLiteral("UPDATE [DealInfo] SET %1 WHERE [Deal#] = ?").arg(QLatin1String(c.otherSets)), {key});
        EXPECT_EQ(errorNumber([&] { rs.Update(); }), c.refused ? int(lm::dbErrChangedElsewhere) : 0);
        EXPECT_EQ(rs.EditMode(), Recordset::dbEditNone);
        const QVariant stored = db->scalar(QStringLiteral("SELECT [%1] FROM [DealInfo] WHERE [Deal#] = ?").arg(field), {key});
        if (c.stored.metaType().id() == QMetaType::QDate) {
            EXPECT_EQ(stored.toDate(), c.stored.toDate());
            EXPECT_EQ(rs.value(field).toDate(), c.stored.toDate());
        } else {
            EXPECT_EQ(stored.toDouble(), c.stored.toDouble());
            EXPECT_EQ(rs.value(field).toDouble(), c.stored.toDouble());
        }
        if (c.refused) {
            // The row as now stored is where the next edit starts: it goes through.
            rs.Edit();
            rs.setValue(field, c.mine);
            EXPECT_EQ(errorNumber([&] { rs.Update(); }), 0);
        }
    }
}

} // namespace

namespace {

// A row another user deleted while this set showed it: an edit of it, saved
// or only checked, is refused, ends, and makes no row again; so is the next
// one. A check that finds no clash leaves the edit to be written.
TEST_F(RecordsetTest, AnEditOfARowDeletedElsewhereIsRefusedAndMakesNoRow)
{
    const auto kept = [&](int deal) {
        return db->scalar(QStringLiteral("SELECT count(*) FROM [DealInfo] WHERE [Deal#] = ?"), {deal}).toInt();
    };
    for (const bool checkOnly : {false, true}) {
        SCOPED_TRACE(checkOnly ? "checked" : "saved");
        const int deal = addDeal(QStringLiteral("Dunn"), 1, 700);
        Recordset rs(db, QStringLiteral("Select * From [DealInfo] Where [Deal#] = ?"), {deal});
        rs.Edit();
        rs.setValue("SellingPrice", 800);
        otherUser(QStringLiteral("DELETE FROM [DealInfo] WHERE [Deal#] = %1").arg(deal));
        EXPECT_FALSE(rs.isDeletedElsewhere()); // not read since
        EXPECT_EQ(errorNumber([&] { checkOnly ? rs.CheckUpdate() : rs.Update(); }), lm::dbErrDeletedElsewhere);
        EXPECT_EQ(rs.EditMode(), Recordset::dbEditNone);
        EXPECT_TRUE(rs.isDeletedElsewhere());
        EXPECT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(errorNumber([&] { rs.Edit(); }), lm::dbErrDeletedElsewhere);
        EXPECT_EQ(kept(deal), 0);
    }

    Recordset rs(db, QStringLiteral("DealInfo"));
    rs.Edit();
    rs.setValue("SellingPrice", 1500);
    otherUser(QStringLiteral("UPDATE [DealInfo] SET [Last/CoName] = 'Zed' WHERE [Deal#] = 1"));
    EXPECT_EQ(errorNumber([&] { rs.CheckUpdate(); }), 0);
    EXPECT_EQ(rs.EditMode(), Recordset::dbEditInProgress);
    otherUser(QStringLiteral("UPDATE [DealInfo] SET [SellingPrice] = 1200 WHERE [Deal#] = 1"));
    EXPECT_EQ(errorNumber([&] { rs.CheckUpdate(); }), lm::dbErrChangedElsewhere);
    EXPECT_EQ(rs.EditMode(), Recordset::dbEditNone);
    EXPECT_EQ(rs.value("SellingPrice").toDouble(), 1200);
    EXPECT_EQ(count(), 4);
}

} // namespace

namespace {

// A set of one owner's rows of a table whose place is no key: SQLite gives
// the place of a deleted row to the next new row, here another owner's.
TEST_F(RecordsetTest, APlaceAnotherOwnersRowTookIsARowDeletedElsewhere)
{
    db->executeScript(QStringLiteral(
        "CREATE TABLE [VehicleHistory] ([Co_Link] LONG DEFAULT 0, [StkNum] VARCHAR(10) COLLATE NOCASE,"
        " [Description] VARCHAR(50) COLLATE NOCASE, [Amount] CURRENCY DEFAULT 0);"
        "INSERT INTO [VehicleHistory] VALUES (0, '1008', 'DETAIL', 90), (0, '1008', 'OIL CHANGE', 45);"));
    const QString source = QStringLiteral("Select * From [VehicleHistory] Where [StkNum] = ? And [Co_Link] = ?");
    const auto rows = [&] {
        QStringList out;
        for (const QVariantList& r : db->query(QStringLiteral("SELECT rowid, [StkNum], [Description], [Amount] "
                                                               "FROM [VehicleHistory] ORDER BY rowid")).rows)
            out << QStringLiteral("%1 %2 %3 %4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
        return out;
    };
    const QString reuse = QStringLiteral("DELETE FROM [VehicleHistory] WHERE rowid = 2; "
                                         "INSERT INTO [VehicleHistory] VALUES (0, '1009', 'TIRES', 300);");
    const QStringList after = {"1 1008 DETAIL 90", "2 1009 TIRES 300"};

    // Taken before the set read the row's fields, or after: either way the
    // place is not the set's row, for a read, an edit, a save or a delete.
    for (const bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "read before" : "not read before");
        db->executeScript(QStringLiteral("DELETE FROM [VehicleHistory] WHERE rowid = 2; "
                                         "INSERT INTO [VehicleHistory] VALUES (0, '1008', 'OIL CHANGE', 45);"));
        Recordset rs(db, source, {QStringLiteral("1008"), 0});
        ASSERT_EQ(rs.RecordCount(), 2);
        rs.MoveLast();
        if (readFirst) {
            EXPECT_EQ(rs.valueAt(1, rs.fieldIndex("Description")).toString(), "OIL CHANGE");
            rs.Edit();
            rs.setValue("Amount", 55);
            otherUser(reuse);
            EXPECT_EQ(errorNumber([&] { rs.Update(); }), lm::dbErrDeletedElsewhere);
        } else {
            otherUser(reuse);
        }
        EXPECT_EQ(rows(), after);
        EXPECT_TRUE(rs.isDeletedElsewhere());
        EXPECT_FALSE(rs.valueAt(1, rs.fieldIndex("Description")).isValid()); // never listed as the set's
        EXPECT_EQ(errorNumber([&] { rs.Edit(); }), lm::dbErrDeletedElsewhere);
        EXPECT_EQ(errorNumber([&] { rs.Delete(); }), lm::dbErrDeletedElsewhere);
        EXPECT_EQ(rows(), after);
        rs.Requery();
        EXPECT_EQ(rs.RecordCount(), 1);
    }

    // A row this set moves to another owner stays the set's row.
    Recordset rs(db, QStringLiteral("VehicleHistory"));
    rs.MoveLast();
    rs.Edit();
    rs.setValue("StkNum", QStringLiteral("1010"));
    rs.Update();
    rs.Edit();
    rs.setValue("Amount", 310);
    EXPECT_EQ(errorNumber([&] { rs.Update(); }), 0);
    rs.Delete();
    EXPECT_EQ(rows(), QStringList{"1 1008 DETAIL 90"});
}

} // namespace

namespace {

// A grid's set and the adjustments' own rows know a row as they read it. The
// vehicle's OIL CHANGE 45 (place 2, the table's highest) read; another user
// deletes it and the vehicle's next entry, TIRES 45, takes place 2: its owner
// and its Amount are OIL CHANGE's, its Description is not. A save of the
// Amount and a delete are refused as of a row deleted elsewhere, and nothing
// is written or deleted. Another user's change of the Description of the row
// itself tells no more: to a grid's set it is another row too, whereas a
// record editor's set (rows not known as read) writes its Amount beside it.
TEST_F(RecordsetTest, APlaceTheSameOwnersNextRowTookIsARowDeletedElsewhereToAGrid)
{
    db->executeScript(QStringLiteral(
        "CREATE TABLE [VehicleHistory] ([Co_Link] LONG DEFAULT 0, [StkNum] VARCHAR(10) COLLATE NOCASE,"
        " [Description] VARCHAR(50) COLLATE NOCASE, [Amount] CURRENCY DEFAULT 0);"));
    const auto rows = [&] {
        QStringList out;
        for (const QVariantList& r : db->query(QStringLiteral("SELECT rowid, [StkNum], [Description], [Amount] "
                                                               "FROM [VehicleHistory] ORDER BY rowid")).rows)
            out << QStringLiteral("%1 %2 %3 %4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
        return out;
    };
    const QString taken = QStringLiteral("DELETE FROM [VehicleHistory] WHERE rowid = 2; "
                                         "INSERT INTO [VehicleHistory] VALUES (0, '1008', 'TIRES', 45);");
    const QString renamed = QStringLiteral("UPDATE [VehicleHistory] SET [Description] = 'TIRES' WHERE rowid = 2;");
    const struct {
        const char* name;
        bool grid;
        const QString& other;
        int refusal;       // of a save of the Amount, and of a delete
        QStringList after; // the rows after the save
    } cases[] = {
        {"the place taken, a grid's set", true, taken, lm::dbErrDeletedElsewhere, {"1 1008 DETAIL 90", "2 1008 TIRES 45"}},
        {"the row renamed, a grid's set", true, renamed, lm::dbErrDeletedElsewhere, {"1 1008 DETAIL 90", "2 1008 TIRES 45"}},
        {"the row renamed, an editor's set", false, renamed, 0, {"1 1008 DETAIL 90", "2 1008 TIRES 55"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->executeScript(QStringLiteral("DELETE FROM [VehicleHistory]; "
                                         "INSERT INTO [VehicleHistory] VALUES (0, '1008', 'DETAIL', 90), (0, '1008', 'OIL CHANGE', 45);"));
        Recordset rs(db, QStringLiteral("Select * From [VehicleHistory] Where [StkNum] = ? And [Co_Link] = ?"),
                     {QStringLiteral("1008"), 0});
        rs.setRowsAsRead(c.grid);
        rs.MoveLast();
        ASSERT_EQ(rs.value("Description").toString(), "OIL CHANGE");
        otherUser(c.other);
        rs.Edit();
        rs.setValue("Amount", 55);
        EXPECT_EQ(errorNumber([&] { rs.Update(); }), c.refusal);
        EXPECT_EQ(rows(), c.after);
        if (c.refusal == 0)
            continue;
        Recordset again(db, QStringLiteral("Select * From [VehicleHistory] Where [StkNum] = ? And [Co_Link] = ?"),
                        {QStringLiteral("1008"), 0});
        again.setRowsAsRead(true);
        again.MoveLast();
        ASSERT_EQ(again.value("Description").toString(), "TIRES");
        otherUser(QStringLiteral("UPDATE [VehicleHistory] SET [Description] = 'BELTS' WHERE rowid = 2;"));
        EXPECT_EQ(errorNumber([&] { again.Delete(); }), lm::dbErrDeletedElsewhere);
        EXPECT_EQ(rows(), (QStringList{"1 1008 DETAIL 90", "2 1008 BELTS 45"}));
    }
}

} // namespace
