#include "platform/report/document.h"

#include "platform/errorkit.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace lm::report {

QPageLayout PageLayoutOf(const Document& doc)
{
    const bool landscape = doc.paper.width() > doc.paper.height();
    const QSizeF portrait = landscape ? doc.paper.transposed() : doc.paper;
    return QPageLayout(QPageSize(portrait, QPageSize::Inch), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void PaintPage(QPainter& p, const Document& doc, int page, double dpiX, double dpiY)
{
    if (page < 0 || page >= doc.pages.size())
        return;
    const int count = int(doc.pages.size());
    auto rect = [&](const QRectF& r) { return QRectF(r.x() * dpiX, r.y() * dpiY, r.width() * dpiX, r.height() * dpiY); };
    for (const DrawOp& op : doc.pages[page].ops) {
        switch (op.kind) {
        case DrawOp::Kind::Line:
        case DrawOp::Kind::Box: {
            QPen pen(Qt::black);
            pen.setWidthF(std::max(1.0, op.pen * dpiX));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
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
                text = QString::number(count);
            else if (op.kind == DrawOp::Kind::PageOfPages)
                text = QStringLiteral("Page %1 of %2").arg(page + 1).arg(count);
            QFont f(op.family);
            f.setPointSizeF(op.size);
            f.setBold(op.bold);
            f.setItalic(op.italic);
            p.setFont(f);
            p.setPen(Qt::black);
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
        if (i > 0)
            device.newPage();
        PaintPage(p, doc, i, dpiX, dpiY);
    }
}

void WritePdf(const Document& doc, const QString& path)
{
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            Raise(75, QStringLiteral("Path/File access error: %1").arg(path), QStringLiteral("Report Engine"));
    }
    QPdfWriter w(path);
    w.setResolution(600);
    w.setTitle(doc.title);
    w.setPageLayout(PageLayoutOf(doc));
    PaintDocument(w, doc);
}

} // namespace lm::report
