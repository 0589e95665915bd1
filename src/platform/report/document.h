#pragma once
// A laid-out report: pages of positioned texts and lines in inches, ready to
// paint on any device (preview, printer, PDF).
#include <QDate>
#include <QLineF>
#include <QPageLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace lm::report {

struct DrawOp {
    enum class Kind { Text, Line, Box, PageNumber, PageCount, PageOfPages };
    Kind kind = Kind::Text;
    QRectF rect;   // inches from the paper's top-left corner
    QLineF line;
    QString text;
    QString family;
    double size = 10;
    bool bold = false, italic = false;
    int flags = 0; // Qt alignment and wrap flags
    double pen = 0.01;
};

struct Page {
    QList<DrawOp> ops;
};

} // namespace lm::report

// A long report holds a million of these: lists of them grow by moving
// bytes, not by copying every text.
Q_DECLARE_TYPEINFO(lm::report::DrawOp, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(lm::report::Page, Q_RELOCATABLE_TYPE);

namespace lm::report {

struct Document {
    QString title;
    QSizeF paper{8.5, 11.0}; // inches
    QList<Page> pages;
    int rows = 0;            // detail rows printed
    // False while the report is still being laid out: the page count is not
    // known yet and prints as "...".
    bool whole = true;
};

// The page layout of a paper (inches): a standard sheet turned to landscape
// when the paper is wider than tall, so printers get a size they know.
QPageLayout PageLayoutOf(const QSizeF& paper);
inline QPageLayout PageLayoutOf(const Document& doc) { return PageLayoutOf(doc.paper); }

// Paints one page scaled to the device's resolution (dots per inch).
void PaintPage(QPainter& p, const Document& doc, int page, double dpiX, double dpiY);

// Paints every page on a printer or PDF writer already set to the paper.
void PaintDocument(QPagedPaintDevice& device, const Document& doc);

// Writes the document as a PDF file; throws RuntimeError 75 when it cannot.
void WritePdf(const Document& doc, const QString& path);

// Writes the pages `paint` draws on `paper` (inches) as a PDF file; throws
// RuntimeError 75 when it cannot.
void WritePdf(const QString& path, const QString& title, const QSizeF& paper,
              const std::function<void(QPagedPaintDevice& device)>& paint);

} // namespace lm::report
