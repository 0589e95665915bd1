/*
 * Sets up a throw-away folder for report tests: the constructor creates two database files by
 * running SQL through exec, and write puts any other bytes into the same folder under a given
 * name.
 */
#include "reportfixture.h"

#include <QFile>

namespace reporttest {

MiniDataFolder::MiniDataFolder()
{
    exec(QStringLiteral("lotmark.mdb"), QStringLiteral(
        "CREATE TABLE Inventory (Co_Link INTEGER, StkNum VARCHAR(10) COLLATE NOCASE, Make VARCHAR(15) COLLATE NOCASE,"
        " StkDate DATETIME, Retail CURRENCY, InventType INTEGER);"
        "CREATE TABLE Company (Co_ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50) COLLATE NOCASE);"
        "INSERT INTO Company (Co_ID, Name) VALUES (0, 'SAMPLE MOTORS'), (3, 'ACE AUTO SALES');"));
    exec(QStringLiteral("lotmark1.mdb"), QStringLiteral(
        "CREATE TABLE WSticker (Co_ID INTEGER, StkNum VARCHAR(10) COLLATE NOCASE, Price CURRENCY);"));
}

void MiniDataFolder::exec(const QString& dbFile, const QString& sql) const
{
    ExecSql(file(dbFile), sql);
}

void MiniDataFolder::write(const QString& name, const QByteArray& contents) const
{
    QFile f(file(name));
    // A failed open ends write at once with a fatal test failure, so no bytes go to an unopened
    // file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

} // namespace reporttest
