#include "reportfixture.h"

#include <QEventLoop>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <gtest/gtest.h>
#include <sqlite3.h>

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

void ExecSql(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath).constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    const QString msg = err ? QString::fromUtf8(err) : QString();
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg.toStdString();
}

void MiniDataFolder::write(const QString& name, const QByteArray& contents) const
{
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

QStringList PdfPages(const QString& pdfPath)
{
    QPdfDocument doc;
    doc.load(pdfPath);
    QStringList pages;
    for (int i = 0; i < doc.pageCount(); ++i)
        pages << doc.getAllText(i).text();
    return pages;
}

::testing::AssertionResult InOrder(const QString& text, const QStringList& parts)
{
    qsizetype at = 0;
    for (const QString& p : parts) {
        const qsizetype i = text.indexOf(p, at);
        if (i < 0)
            return ::testing::AssertionFailure() << "\"" << p.toStdString() << "\" missing after position " << at
                                                 << " in:\n" << text.toStdString();
        at = i + p.size();
    }
    return ::testing::AssertionSuccess();
}

} // namespace reporttest
