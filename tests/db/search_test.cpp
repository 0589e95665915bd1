// Typed searches of the lists: either case in every alphabet, the typed text
// taken literally, and no text too long to search.
#include "dbfixture.h"

#include "platform/db/search.h"

namespace {

// Fixture rows mix Latin with diaeresis, Cyrillic, Greek, plain ASCII, texts holding % and a NULL
// name, so each typed search can be judged by exactly which rows come back.
class TypedSearchTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->executeScript(QStringLiteral(
            "INSERT INTO [DealInfo] ([Last/CoName]) VALUES ('ÜNAL'), ('ünal motors'), ('ИВАНОВ'), ('иванова'),"
            " ('SMITH'), ('smalley'), ('50% OFF'), ('500 AUTO'), ('STRASSE'), ('ΣΟΦΊΑ'), (NULL);"));
    }
    // TypedSearch returns a WHERE fragment and fills params with the values it binds, so the two
    // must reach the same query; ordering by [Deal#] fixes the row order the expected lists
    // follow.
    QStringList found(const QString& typed, bool anywhere = false)
    {
        QVariantList params;
        const QString where = lm::TypedSearch(QStringLiteral("[Last/CoName]"), typed, params, anywhere);
        QStringList names;
        for (const QVariantList& row :
             db->query(QStringLiteral("SELECT [Last/CoName] FROM [DealInfo] WHERE ") + where
                           + QStringLiteral(" ORDER BY [Deal#]"),
                       params)
                 .rows)
            names << row.at(0).toString();
        return names;
    }
};

TEST_F(TypedSearchTest, LettersOfEveryAlphabetMatchInEitherCase)
{
    // A case with anywhere false matches only at the start of the name, so "ванов" finds nothing,
    // while anywhere true finds it inside both Ivanov rows; "50_" and "'" must match nothing and
    // raise no error.
    const struct {
        const char* typed;
        bool anywhere;
        QStringList names;
    } cases[] = {
        {"ünal", false, {"ÜNAL", "ünal motors"}},
        {"ÜNAL", false, {"ÜNAL", "ünal motors"}},
        {"Ünal M", false, {"ünal motors"}},
        {"иванов", false, {"ИВАНОВ", "иванова"}},
        {"ИВАНОВА", false, {"иванова"}},
        {"σοφία", false, {"ΣΟΦΊΑ"}},
        {"sm", false, {"SMITH", "smalley"}},
        {"SM", false, {"SMITH", "smalley"}},
        {"ванов", true, {"ИВАНОВ", "иванова"}},
        {"ванов", false, {}},
        {"unal", false, {}}, // an accent is a letter of its own
        {"50%", false, {"50% OFF"}},
        {"50_", false, {}},
        {"'", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.typed), c.anywhere), c.names) << c.typed;
}

// Each pasted text longer than MaxSearchLength, including one of 50,000 characters, must give an
// empty list and no error.
TEST_F(TypedSearchTest, ATextLongerThanAnyFieldFindsNothingWithoutAnError)
{
    // SQLite refuses a LIKE pattern of 50,000 bytes: such a text never reaches it.
    for (const QString& pasted : {QString(50000, u'S'), QString(50000, u'ü'), QString(lm::MaxSearchLength + 1, u'S')})
        EXPECT_EQ(found(pasted), QStringList()) << pasted.size();
    // A text of exactly MaxSearchLength is still searched and simply matches no row.
    EXPECT_EQ(found(QString(lm::MaxSearchLength, u'S')), QStringList());
}

TEST_F(TypedSearchTest, EveryConnectionFoldsAndNullStaysNull)
{
    // A freshly created file shows that LM_FOLD is registered on every connection opened, not only
    // on the fixture's.
    const lm::DatabasePtr other = lm::Database::open(path("other.mdb"), lm::Database::OpenMode::Create);
    // A text holding a non-ASCII letter comes back lowercased whole, while an all-ASCII text comes
    // back unchanged.
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT LM_FOLD('ÜNAL Иванов')")).toString(), QStringLiteral("ünal иванов"));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT LM_FOLD('PLAIN Ascii')")).toString(), QStringLiteral("PLAIN Ascii"));
    EXPECT_TRUE(other->scalar(QStringLiteral("SELECT LM_FOLD(NULL) IS NULL")).toBool());
    other->close();
}

} // namespace
