/*
 * Helpers for report tests: they run SQL straight on a database file through SQLite, read a PDF's
 * text and first page size through QPdfDocument, and check that parts of a text come in order.
 */
#include "reportpages.h"

#include <QFile>
#include <QPdfDocument>
#include <sqlite3.h>

namespace reporttest {

void ExecSql(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath).constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free, and the assertion waits until after the close, so
    // the handle is closed even when the statement failed.
    const QString msg = err ? QString::fromUtf8(err) : QString();
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg.toStdString();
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

QSizeF PdfPageSize(const QString& pdfPath)
{
    QPdfDocument doc;
    doc.load(pdfPath);
    // An empty size when the file did not load or has no pages.
    return doc.pageCount() > 0 ? doc.pagePointSize(0) : QSizeF();
}

::testing::AssertionResult InOrder(const QString& text, const QStringList& parts)
{
    qsizetype at = 0;
    for (const QString& p : parts) {
        const qsizetype i = text.indexOf(p, at);
        if (i < 0)
            return ::testing::AssertionFailure() << "\"" << p.toStdString() << "\" missing after position " << at
                                                 << " in:\n" << text.toStdString();
        // Each search starts after the end of the previous match. For "ab", the parts {"a","b"}
        // pass, but {"b","a"} fail.
        at = i + p.size();
    }
    return ::testing::AssertionSuccess();
}

} // namespace reporttest
