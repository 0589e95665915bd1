#pragma once
// Reading back what a report run wrote: the text of a rendered PDF page by
// page, its page size, and parts of a text in their order; and plain SQL on a
// database file, outside the data layer, to set up the rows a report reads.
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace reporttest {

// Runs SQL on a database file (created when missing); fails the test on an error.
void ExecSql(const QString& dbPath, const QString& sql);

// The text of every page of a PDF file, page by page.
QStringList PdfPages(const QString& pdfPath);

// The size of the first page of a PDF file, in points.
QSizeF PdfPageSize(const QString& pdfPath);

// Each of `parts` found in `text`, in this order.
::testing::AssertionResult InOrder(const QString& text, const QStringList& parts);

} // namespace reporttest
