/*
 * Tests the schema catalogue: tables created from SQL text are read back as field definitions with
 * kinds, sizes, defaults, required and zero-length flags and the counter column. Tables are then
 * altered, redefined from edited field lists or rebuilt from edited column text, and rows,
 * indexes, constraints and counters must survive. The DbTest fixture supplies db, addDeal,
 * errorNumber and a DealInfo table.
 */
#include "dbfixture.h"
#include "platform/db/schema.h"

TEST_F(DbTest, CatalogueReadsFieldsBackFromTheFile)
{
    // Type names such as YESNO, CURRENCY, SINGLE and NOTEMPTY are not native SQLite types; SQLite
    // accepts any declared type, so the catalogue has to map this text to field kinds.
    db->executeScript(QStringLiteral(
        "CREATE TABLE [Prospects] ("
        " [ID] INTEGER PRIMARY KEY AUTOINCREMENT,"
        " [Pending] YESNO DEFAULT -1,"
        " [Year] SMALLINT DEFAULT 0,"
        " [DealID] INTEGER NOT NULL DEFAULT 0,"
        " [CashDown] CURRENCY DEFAULT 0.00,"
        " [JAH1] SINGLE DEFAULT 0.0000,"
        " [Factor] DOUBLE,"
        " [Date] DATETIME,"
        " [Last/CoName] VARCHAR(40) COLLATE NOCASE DEFAULT '',"
        " [Stock#] NOTEMPTY VARCHAR(10) COLLATE NOCASE DEFAULT '0',"
        " [TradeNotes] LONGTEXT COLLATE NOCASE);"));
    // The lookup uses lower case but the name comes back as declared, so table lookup ignores
    // case.
    const auto def = db->tableDef(QStringLiteral("prospects"));
    EXPECT_EQ(def->name, QStringLiteral("Prospects"));

    // Rows follow declaration order. For example, VARCHAR(40) gives a text size of 40, LONGTEXT
    // gives a memo of size 0, and NOT NULL sets required. Only the NOTEMPTY column of the text
    // columns has allowZeroLength false.
    const struct {
        const char* name;
        int type, size;
        QVariant defaultValue;
        bool required, allowZeroLength;
    } expected[] = {
        {"ID", lm::dbLong, 4, {}, false, false},
        {"Pending", lm::dbBoolean, 1, -1, false, false},
        {"Year", lm::dbInteger, 2, 0, false, false},
        {"DealID", lm::dbLong, 4, 0, true, false},
        {"CashDown", lm::dbCurrency, 8, 0.0, false, false},
        {"JAH1", lm::dbSingle, 4, 0.0, false, false},
        {"Factor", lm::dbDouble, 8, {}, false, false},
        {"Date", lm::dbDate, 8, {}, false, false},
        {"Last/CoName", lm::dbText, 40, QString(""), false, true},
        {"Stock#", lm::dbText, 10, QString("0"), false, false},
        {"TradeNotes", lm::dbMemo, 0, {}, false, true},
    };
    // This is an assert rather than an expect, so that the loop never indexes past either array.
    ASSERT_EQ(def->fields.size(), std::size(expected));
    for (size_t i = 0; i < def->fields.size(); ++i) {
        const lm::FieldDef& f = def->fields[i];
        const auto& e = expected[i];
        // This labels any failure in the loop with the column name.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(f.name, QString::fromLatin1(e.name));
        EXPECT_EQ(f.type, e.type);
        EXPECT_EQ(f.size, e.size);
        EXPECT_EQ(f.defaultValue, e.defaultValue);
        EXPECT_EQ(f.required, e.required);
        EXPECT_EQ(f.allowZeroLength, e.allowZeroLength);
    }
    // AUTOINCREMENT marks the counter, and counterIndex records its position.
    EXPECT_TRUE(def->fields[0].counter);
    EXPECT_EQ(def->counterIndex, 0);
    // defaultText keeps the literal SQL text "0.00", while defaultValue was compared above as the
    // number 0.0.
    EXPECT_EQ(def->fields[4].defaultText, QStringLiteral("0.00"));
    // fieldType accepts a bracketed column name. It returns 0 for an unknown column or table,
    // whereas tableDef fails with dbErrItemNotFound.
    EXPECT_EQ(db->fieldType(QStringLiteral("Prospects"), QStringLiteral("[CashDown]")), lm::dbCurrency);
    EXPECT_EQ(db->fieldType(QStringLiteral("Prospects"), QStringLiteral("Nope")), 0);
    EXPECT_EQ(db->fieldType(QStringLiteral("Nope"), QStringLiteral("ID")), 0);
    EXPECT_EQ(errorNumber([&] { db->tableDef(QStringLiteral("Nope")); }), lm::dbErrItemNotFound);
}

TEST_F(DbTest, CatalogueFollowsSchemaChangesAndHidesSystemTables)
{
    db->executeScript(QStringLiteral("CREATE TABLE [amort] ([Pmt#] SMALLINT);"));
    // The AUTOINCREMENT counter keeps sqlite_sequence, which must not be listed as a user table.
    EXPECT_EQ(db->tableNames(), (QStringList{"amort", "DealInfo"})); // no sqlite_sequence
    EXPECT_EQ(db->tableDef(QStringLiteral("amort"))->fields.size(), 1u);
    // The next tableDef must see the added column, so the catalogue follows schema changes made
    // outside it.
    db->execute(QStringLiteral("ALTER TABLE [amort] ADD COLUMN [Balance] CURRENCY DEFAULT 0"));
    const auto def = db->tableDef(QStringLiteral("amort"));
    ASSERT_EQ(def->fields.size(), 2u);
    EXPECT_EQ(def->fields[1].type, lm::dbCurrency);
}

// Each kind must survive a round trip through its type text. Size and the zero-length flag are
// checked only for text.
TEST(DeclaredTypes, TextAndKindGoBothWays)
{
    for (int type : {lm::dbBoolean, lm::dbInteger, lm::dbLong, lm::dbCurrency, lm::dbSingle, lm::dbDouble, lm::dbDate,
                     lm::dbText, lm::dbMemo}) {
        const lm::DeclaredType t = lm::parseDeclaredType(lm::declaredTypeText(type, 25, false));
        EXPECT_EQ(t.type, type);
        if (type == lm::dbText) {
            EXPECT_EQ(t.size, 25);
            EXPECT_FALSE(t.allowZeroLength);
        }
    }
    lm::FieldDef f;
    f.name = QStringLiteral("Reserve%");
    f.type = lm::dbText;
    f.size = 5;
    f.allowZeroLength = true;
    f.required = true;
    f.defaultText = QStringLiteral("'5%'");
    // allowZeroLength true leaves NOTEMPTY out, the default text is copied verbatim, and COLLATE
    // NOCASE comes last.
    EXPECT_EQ(lm::columnDefinition(f), QStringLiteral("[Reserve%] VARCHAR(5) NOT NULL DEFAULT '5%' COLLATE NOCASE"));
}

TEST_F(DbTest, RedefinedTableKeepsRowsIndexesAndCounter)
{
    db->executeScript(QStringLiteral("CREATE INDEX [DealInfo_Co_Link] ON [DealInfo] ([Co_Link]);"));
    addDeal(QStringLiteral("Adams"), 1, 10);
    addDeal(QStringLiteral("Baker"), 2, 20);
    // After this delete, the highest row is 1 but the counter has already issued 2.
    db->execute(QStringLiteral("DELETE FROM [DealInfo] WHERE [Deal#] = 2"));

    std::vector<lm::FieldDef> fields = db->tableDef(QStringLiteral("DealInfo"))->fields;
    for (lm::FieldDef& f : fields) {
        if (f.name == QLatin1String("Co_Link"))
            f.required = false;
        if (f.name == QLatin1String("Last/CoName")) {
            f.size = 60;
            f.defaultText = QStringLiteral("'NO NAME'");
        }
        if (f.name == QLatin1String("Code"))
            f.allowZeroLength = true;
    }
    // The new column gets a default so that the row already present gets a value.
    lm::FieldDef added;
    added.name = QStringLiteral("Bonus$1");
    added.type = lm::dbCurrency;
    added.defaultText = QStringLiteral("0");
    fields.push_back(added);
    db->redefineTable(QStringLiteral("DealInfo"), fields);

    const auto def = db->tableDef(QStringLiteral("DealInfo"));
    EXPECT_FALSE(def->field(QStringLiteral("Co_Link"))->required);
    EXPECT_EQ(def->field(QStringLiteral("Last/CoName"))->size, 60);
    EXPECT_EQ(def->field(QStringLiteral("Last/CoName"))->defaultValue, QVariant(QStringLiteral("NO NAME")));
    EXPECT_TRUE(def->field(QStringLiteral("Code"))->allowZeroLength);
    EXPECT_EQ(def->counterIndex, 0);
    // "Adams:0" shows the surviving row was copied and the new column filled from its default.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT [Last/CoName] || ':' || [Bonus$1] FROM [DealInfo]")).toString(),
              QStringLiteral("Adams:0"));
    // The index created before the redefinition must exist again afterwards.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'DealInfo_Co_Link'")).toInt(), 1);
    // addDeal returns the new Deal#. It is 3 because the counter sequence survived at 2.
    EXPECT_EQ(addDeal(QStringLiteral("Carter"), 1, 0), 3); // the counter does not reuse 2
}

TEST_F(DbTest, EditedColumnTextKeepsRowsConstraintsIndexesAndCounter)
{
    db->executeScript(QStringLiteral(
        "CREATE TABLE [Pairs] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [A] VARCHAR(5), [B] SMALLINT,"
        " UNIQUE ([A], [B]));"
        "CREATE INDEX [Pairs_B] ON [Pairs] ([B]);"
        "CREATE TABLE [Emptied] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [B] SMALLINT);"
        "INSERT INTO [Pairs] ([A], [B]) VALUES ('p', 1), ('q', 2), ('r', 3);"
        "DELETE FROM [Pairs] WHERE [ID] > 1;"
        "INSERT INTO [Emptied] ([B]) VALUES (1), (2);"
        "DELETE FROM [Emptied];"));
    // The callback receives each column name and its current definition text and returns the text
    // to use. Only B is changed.
    const auto defaultFour = [](const QString& name, const QString& definition) {
        return name == QLatin1String("B") ? QStringLiteral("[B] SMALLINT DEFAULT 4") : definition;
    };
    // Emptied has no rows, but its counter sequence stands at 2.
    for (const char* table : {"Pairs", "Emptied"})
        db->rebuildTable(QString::fromLatin1(table), defaultFour);

    EXPECT_EQ(db->tableDef(QStringLiteral("Pairs"))->field(QStringLiteral("B"))->defaultValue.toInt(), 4);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT [ID] || [A] || [B] FROM [Pairs]")).toString(), QStringLiteral("1p1"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Pairs_B'")).toInt(), 1);
    // The table-level UNIQUE constraint survives the rebuild, and a clash is reported as
    // dbErrDuplicateKey.
    EXPECT_EQ(errorNumber([&] { db->execute(QStringLiteral("INSERT INTO [Pairs] ([A], [B]) VALUES ('p', 1)")); }),
              lm::dbErrDuplicateKey);
    // The counter goes on after the highest number ever given, rows or none.
    db->execute(QStringLiteral("INSERT INTO [Pairs] ([A]) VALUES ('s')"));
    db->execute(QStringLiteral("INSERT INTO [Emptied] ([B]) VALUES (5)"));
    // Pairs issued IDs 1 to 3 before deleting 2 and 3, so the next ID is 4.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT max([ID]) FROM [Pairs]")).toInt(), 4);
    // Emptied issued 1 and 2, so the new row gets 3, with B given explicitly as 5.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT [ID] || ':' || [B] FROM [Emptied]")).toString(), QStringLiteral("3:5"));
    // Rebuilding an unknown table fails the same way as tableDef does.
    EXPECT_EQ(errorNumber([&] { db->rebuildTable(QStringLiteral("Nope"), defaultFour); }), lm::dbErrItemNotFound);
}
