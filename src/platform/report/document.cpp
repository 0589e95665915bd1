/*
 * Turns a laid-out Document into paint calls on any QPainter device, converting the inch positions
 * of each DrawOp into device dots from the resolution it is given. PaintPage draws one page,
 * PaintDocument loops the pages on a paged device, and WritePdf sets up a 600 dpi PDF writer with
 * the paper's layout and hands it to a painting callback. Page-number items get their text only at
 * paint time, from the page index and the document's page count.
 */
#include "platform/report/document.h"

#include "platform/errorkit.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace lm::report {

QPageLayout PageLayoutOf(const QSizeF& paper)
{
    // A paper wider than tall is stored turned; the page size is given upright and the orientation
    // carries the turn, e.g. 11 x 8.5 becomes an 8.5 x 11 sheet in landscape.
    const bool landscape = paper.width() > paper.height();
    const QSizeF portrait = landscape ? paper.transposed() : paper;
    return QPageLayout(QPageSize(portrait, QPageSize::Inch), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void PaintPage(QPainter& p, const Document& doc, int page, double dpiX, double dpiY)
{
    if (page < 0 || page >= doc.pages.size())
        return;
    // While the document is not whole the total is still unknown, so page counts paint as "...".
    const QString count = doc.whole ? QString::number(doc.pages.size()) : QStringLiteral("...");
    // Scales an inch rectangle to device dots, e.g. x 1.5 at 600 dpi gives 900.
    auto rect = [&](const QRectF& r) { return QRectF(r.x() * dpiX, r.y() * dpiY, r.width() * dpiX, r.height() * dpiY); };
    // A page holds thousands of texts in a few fonts: the painter's font and
    // pen change only when the next item needs another, as each change costs
    // a font look-up and a state change in the PDF.
    QFont font;
    bool fontSet = false;
    // A line pen is never thinner than one dot, so 0 can safely mark the text pen without clashing
    // with a real line width.
    double penWidth = -1; // the pen set: -1 none yet, 0 the text pen, else a line's width
    for (const DrawOp& op : doc.pages[page].ops) {
        switch (op.kind) {
        case DrawOp::Kind::Line:
        case DrawOp::Kind::Box: {
            // Keeps hairlines visible on coarse devices: 0.01 inch at 72 dpi would be 0.72 dot and
            // is raised to 1, while at 600 dpi it is 6 dots.
            const double width = std::max(1.0, op.pen * dpiX);
            if (penWidth != width) {
                QPen pen(Qt::black);
                pen.setWidthF(width);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                penWidth = width;
            }
            if (op.kind == DrawOp::Kind::Line)
                p.drawLine(QPointF(op.line.x1() * dpiX, op.line.y1() * dpiY), QPointF(op.line.x2() * dpiX, op.line.y2() * dpiY));
            else
                p.drawRect(rect(op.rect));
            break;
        }
        default: {
            QString text = op.text;
            if (op.kind == DrawOp::Kind::PageNumber)
                text = QString::number(page + 1);
            else if (op.kind == DrawOp::Kind::PageCount)
                text = count;
            else if (op.kind == DrawOp::Kind::PageOfPages)
                text = QStringLiteral("Page %1 of %2").arg(page + 1).arg(count);
            // Compares against the last font set, so a run of items in the same font reuses it.
            if (!fontSet || font.family() != op.family || font.pointSizeF() != op.size || font.bold() != op.bold
                || font.italic() != op.italic) {
                font = QFont(op.family);
                font.setPointSizeF(op.size);
                font.setBold(op.bold);
                font.setItalic(op.italic);
                p.setFont(font);
                fontSet = true;
            }
            // Text needs the plain black pen; a line or box before it may have left a wider one.
            if (penWidth != 0) {
                p.setPen(Qt::black);
                penWidth = 0;
            }
            p.drawText(rect(op.rect), op.flags, text);
        }
        }
    }
}

void PaintDocument(QPagedPaintDevice& device, const Document& doc)
{
    QPainter p(&device);
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    for (int i = 0; i < doc.pages.size(); ++i) {
        // The painter opens the first page itself; each later page needs its own newPage call.
        if (i > 0)
            device.newPage();
        PaintPage(p, doc, i, dpiX, dpiY);
    }
}

void WritePdf(const QString& path, const QString& title, const QSizeF& paper,
              const std::function<void(QPagedPaintDevice& device)>& paint)
{
    {
        // Opening the file for writing first turns an unwritable path into error 75; the scope
        // closes it before the PDF writer opens the same path.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            Raise(75, QStringLiteral("Path/File access error: %1").arg(path), QStringLiteral("Report Engine"));
    }
    QPdfWriter w(path);
    w.setResolution(600);
    w.setTitle(title);
    w.setPageLayout(PageLayoutOf(paper));
    paint(w);
}

void WritePdf(const Document& doc, const QString& path)
{
    WritePdf(path, doc.title, doc.paper, [&doc](QPagedPaintDevice& device) { PaintDocument(device, doc); });
}

} // namespace lm::report
