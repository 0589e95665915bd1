#pragma once
// A throw-away data folder with a few tables in the shape the report engine
// reads, and helpers to write definitions and read rendered PDFs back.
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lmtest {
class DataFolder;
}

namespace reporttest {

class MiniDataFolder {
public:
    MiniDataFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Runs SQL on one of the folder's database files (created on first use).
    void exec(const QString& dbFile, const QString& sql) const;
    void write(const QString& name, const QByteArray& contents) const;

private:
    QTemporaryDir dir_;
};

// Runs SQL on a database file; fails the test on an error.
void ExecSql(const QString& dbPath, const QString& sql);

// Company 3 of a fresh data folder with vehicles A1 to A3, deals 12 to 15 and
// what the forms read beside them; company 4 shares stock number A1.
void FillFixtureCompany(const lmtest::DataFolder& df);

// The text of every page of a PDF file, page by page.
QStringList PdfPages(const QString& pdfPath);

// The size of the first page of a PDF file, in points.
QSizeF PdfPageSize(const QString& pdfPath);

// Each of `parts` found in `text`, in this order.
::testing::AssertionResult InOrder(const QString& text, const QStringList& parts);

} // namespace reporttest
