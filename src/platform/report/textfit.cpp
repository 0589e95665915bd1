#include "platform/report/textfit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace lm::report {
namespace {

constexpr double kDpi = 600;
constexpr double kSmallestNumber = 0.6; // a number is set no smaller than this share of its size
constexpr double kCutGap = 0.04 * kDpi;  // a cut text ends this far before its box, clear of the next column

// One font's measures: exact widths, and quick upper estimates from the
// advances of single characters for the many short texts that fit easily.
struct Measure {
    explicit Measure(const QFont& font, const QPaintDevice* device) : metrics(font, device)
    {
        for (int c = 0; c < 256; ++c)
            advance[c] = metrics.horizontalAdvance(QChar(c));
    }
    QFontMetricsF metrics;
    std::array<double, 256> advance{};
};

const QPaintDevice* measureDevice()
{
    thread_local const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(int(kDpi / 0.0254 + 0.5));
        img.setDotsPerMeterY(int(kDpi / 0.0254 + 0.5));
        return img;
    }();
    return &device;
}

QFont fontOf(const DrawOp& op, double size)
{
    QFont f(op.family);
    f.setPointSizeF(size);
    f.setBold(op.bold);
    f.setItalic(op.italic);
    return f;
}

Measure& measureFor(const DrawOp& op, double size)
{
    // Every text of a report is measured, and a report uses a handful of
    // fonts: they are looked up by their fields, the last one used first,
    // without making a key text for each.
    struct Entry {
        QString family;
        double size;
        bool bold, italic;
        std::unique_ptr<Measure> measure;
    };
    thread_local std::vector<Entry> cache;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        Entry& e = cache[i];
        if (e.size == size && e.bold == op.bold && e.italic == op.italic && e.family == op.family) {
            if (i > 0)
                std::swap(cache[i], cache[0]);
            return *cache[0].measure;
        }
    }
    cache.insert(cache.begin(), Entry{op.family, size, op.bold, op.italic,
                                      std::make_unique<Measure>(fontOf(op, size), measureDevice())});
    return *cache[0].measure;
}

double widthPx(Measure& m, const QString& line)
{
    return m.metrics.horizontalAdvance(line);
}

// True when the line surely fits: the sum of single advances, with room for
// kerning, is below the box.
bool surelyFits(Measure& m, const QString& line, double boxPx)
{
    double estimate = 0;
    for (const QChar c : line) {
        if (c.unicode() > 255)
            return false;
        estimate += m.advance[c.unicode()];
    }
    return estimate * 1.03 + 1 < boxPx;
}

bool fits(Measure& m, const QString& line, double boxPx)
{
    return surelyFits(m, line, boxPx) || widthPx(m, line) <= boxPx;
}

// The longest start of the line that fits (at least nothing).
QString cut(Measure& m, const QString& line, double boxPx)
{
    qsizetype lo = 0, hi = line.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (widthPx(m, line.left(mid)) <= boxPx)
            lo = mid;
        else
            hi = mid - 1;
    }
    return line.left(lo);
}

bool looksNumeric(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-($]*[0-9][0-9,.]*[)%]?\\s*$"));
    return number.match(text).hasMatch();
}

// Word-wraps one paragraph; a word longer than the box is broken where it must.
QStringList wrap(Measure& m, const QString& paragraph, double boxPx)
{
    QStringList lines;
    QString line;
    for (QString word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
        const QString tried = line.isEmpty() ? word : line + u' ' + word;
        if (fits(m, tried, boxPx)) {
            line = tried;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line.clear();
        while (!fits(m, word, boxPx)) {
            QString head = cut(m, word, boxPx);
            if (head.isEmpty())
                head = word.left(1);
            lines << head;
            word = word.mid(head.size());
        }
        line = word;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

} // namespace

double TextWidth(const DrawOp& op, const QString& line)
{
    return widthPx(measureFor(op, op.size), line) / kDpi;
}

void FitToBox(DrawOp& op)
{
    if (op.kind != DrawOp::Kind::Text || op.text.isEmpty())
        return;
    const double boxPx = op.rect.width() * kDpi;
    Measure& m = measureFor(op, op.size);
    if (op.flags & Qt::TextWordWrap) {
        QStringList lines;
        for (const QString& paragraph : op.text.split(u'\n'))
            lines += wrap(m, paragraph, boxPx);
        // Lines below the box are left out, as a box's edge cuts them off.
        const int room = std::max(1, int((op.rect.height() * kDpi + 1e-6) / m.metrics.lineSpacing()));
        if (lines.size() > room)
            lines = lines.mid(0, room);
        op.text = lines.join(u'\n');
        op.flags &= ~Qt::TextWordWrap;
        return;
    }
    QStringList lines = op.text.split(u'\n');
    bool allFit = true;
    for (const QString& l : lines)
        allFit = allFit && fits(m, l, boxPx);
    if (allFit)
        return;
    if (lines.size() == 1 && looksNumeric(op.text)) {
        // A figure is never cut: it is set smaller until it fits.
        const double width = widthPx(m, op.text);
        for (double size = std::floor(op.size * boxPx / width * 4) / 4; size >= op.size * kSmallestNumber; size -= 0.25) {
            if (widthPx(measureFor(op, size), op.text) <= boxPx) {
                op.size = size;
                return;
            }
        }
    }
    for (QString& l : lines)
        if (!fits(m, l, boxPx))
            l = cut(m, l, std::max(0.0, boxPx - kCutGap));
    op.text = lines.join(u'\n');
}

} // namespace lm::report
