#pragma once
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/db/database.h"
#include "platform/db/dberror.h"

// A fresh data folder with one database whose names carry the signs and
// blanks the real tables use.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = lm::Database::open(path("lotmark.mdb"), lm::Database::OpenMode::Create);
        db->executeScript(QStringLiteral(
            "CREATE TABLE [DealInfo] ("
            " [Deal#] INTEGER PRIMARY KEY AUTOINCREMENT,"
            " [Last/CoName] VARCHAR(40) COLLATE NOCASE DEFAULT '',"
            " [4W] YESNO DEFAULT 0,"
            " [Reserve%] SINGLE DEFAULT 100,"
            " [SellingPrice] CURRENCY DEFAULT 0,"
            " [Term] SMALLINT DEFAULT 0,"
            " [Co_Link] LONG NOT NULL DEFAULT 0,"
            " [StkDate] DATETIME,"
            " [Notes] LONGTEXT COLLATE NOCASE,"
            " [Code] NOTEMPTY VARCHAR(10) COLLATE NOCASE DEFAULT 'Monthly');"));
    }
    void TearDown() override
    {
        if (db)
            db->close();
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Runs SQL on lotmark.mdb through a connection of its own, as another
    // program (another user) would.
    void otherUser(const QString& sql)
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path("lotmark.mdb").toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(h);
    }

    // Inserts a deal and returns its number.
    int addDeal(const QString& name, int co, double price, const QVariant& date = {})
    {
        db->execute(QStringLiteral("INSERT INTO [DealInfo] ([Last/CoName], [Co_Link], [SellingPrice], [StkDate]) "
                                   "VALUES (?, ?, ?, ?)"),
                    {name, co, price, date});
        return int(db->lastInsertId());
    }

    QTemporaryDir dir;
    lm::DatabasePtr db;
};

// Runs `f` and returns the number of the DbError it throws (0 when none).
template <typename F> int errorNumber(F&& f)
{
    try {
        f();
    } catch (const lm::DbError& e) {
        return e.number();
    }
    return 0;
}
