/*
 * Turns the rows of a report query into pages of draw operations. LayoutReport streams each row to
 * a Layouter, which places the group header, detail and group footer bands down the page, opens a
 * new page when a band would run into the page footer, and keeps group and report totals for sum
 * and count items. FormatValue gives each value its printed text, and list items fetch their lines
 * with a further query through FetchList. When the callbacks are set, every 64 rows the caller
 * sees the pages so far and may stop the run; finish() closes the last page and hands the document
 * over.
 */
#include "platform/report/layout.h"

#include "platform/basic.h"
#include "platform/report/textfit.h"

namespace lm::report {
namespace {

// A column counts as money when its declared type contains CURRENCY in any case.
bool isMoney(const TableColumn& meta)
{
    return meta.declared.contains(QLatin1String("CURRENCY"), Qt::CaseInsensitive);
}

// Text of exactly 10 characters, or 19 with a space or T at position 10, is split into date and
// time and read as UTC. Other text goes through the ISO parser, then its first 10 characters are
// tried as a date at midnight; otherwise the result is invalid.
QDateTime readDateTime(const QVariant& v)
{
    const QString s = v.toString().trimmed();
    // A stored date or date and time is read by its fields, without the
    // zone look-up a local time makes for every value.
    if (s.size() == 10 || (s.size() == 19 && (s.at(10) == u' ' || s.at(10) == u'T'))) {
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        const QTime t = s.size() == 10 ? QTime(0, 0) : QTime::fromString(s.mid(11), Qt::ISODate);
        if (d.isValid() && t.isValid())
            return QDateTime(d, t, Qt::UTC);
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

struct Totals {
    double sum(const QString& key) const { return sums.value(key); }
    QHash<QString, double> sums;
    int count = 0;
    void reset() { sums.clear(); count = 0; }
};

// Rows must come through row() in query order with each group's rows together, and finish() is
// called once at the end, since it moves the document out.
class Layouter {
public:
    Layouter(const ReportDefinition& d, const BuiltQuery& q, ReportData& data, const LayoutOptions& o)
        : def(d), query(q), data(data), opt(o)
    {
        top = opt.margins.top();
        bottom = def.paper.height() - opt.margins.bottom();
        left = opt.margins.left();
        // Each field summed by an item in the group footer, report footer or page footer is listed
        // once, and row() adds it up for every row.
        for (const BandDef* b : {&def.groupFooter, &def.footer, &def.pageFooter})
            for (const ItemDef& it : b->items)
                if (it.kind == ItemDef::Kind::Sum)
                    if (!sumKeys.contains(RefKey(it.table, it.field)))
                        sumKeys << RefKey(it.table, it.field);
    }

    void row(const QVariantList& values)
    {
        current = values;
        if (!started)
            startPage();
        const bool first = !haveRow;
        // A group starts at the first row and whenever the key changes; the closing group's footer
        // is drawn with the previous row and that group's totals, which are then reset.
        if (query.groupIndex >= 0) {
            const QVariant key = values[query.groupIndex];
            if (first || !sameKey(key, groupKey)) {
                if (!first)
                    place(def.groupFooter, lastRow, group);
                group.reset();
                // A new group gets a fresh page only when body bands are already on the current
                // one, so no empty page is left behind.
                if (!first && def.groupNewPage && y > bodyTop)
                    newPage();
                groupKey = key;
                place(def.groupHeader, values, group);
            }
        }
        haveRow = true;
        ++doc.rows;
        // A summed field missing from the select list adds 0. Example: amounts 2.5 and 4 in one
        // group bring group.sums to 6.5 for that group's footer.
        for (const QString& k : sumKeys) {
            const int i = query.index.value(k, -1);
            const double v = i >= 0 ? values[i].toDouble() : 0;
            group.sums[k] += v;
            total.sums[k] += v;
        }
        ++group.count;
        ++total.count;
        place(def.detail, values, group);
        lastRow = values;
    }

    // The pages laid out so far; the last one is still open.
    const Document& sofar()
    {
        doc.title = opt.title;
        doc.paper = def.paper;
        return doc;
    }

    Document finish()
    {
        // An empty result still gets one page, with page header, report footer and page footer,
        // the footers drawing from an empty row.
        if (!started)
            startPage();
        if (query.groupIndex >= 0 && haveRow)
            place(def.groupFooter, lastRow, group);
        place(def.footer, lastRow, total);
        closePage();
        doc.title = opt.title;
        doc.paper = def.paper;
        return std::move(doc);
    }

private:
    // String keys match without regard to case, so ABC and abc stay in one group; other values
    // compare as QVariants.
    static bool sameKey(const QVariant& a, const QVariant& b)
    {
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
            return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
        return a == b;
    }

    void startPage()
    {
        started = true;
        // A page holds about as many texts as the one before: room for them
        // is made once rather than grown text by text.
        const qsizetype expected = doc.pages.isEmpty() ? 0 : doc.pages.last().ops.size();
        doc.pages.append(Page{});
        doc.pages.last().ops.reserve(expected);
        y = top;
        // The page header is placed with header=true, which skips the overflow check so it cannot
        // open yet another page; bodyTop then marks where body bands start.
        place(def.pageHeader, current, total, true);
        bodyTop = y;
    }

    void closePage()
    {
        // The page footer always sits at the page bottom however far the bands reached; y is put
        // back afterward so the caller's position is unchanged.
        if (def.pageFooter.height > 0) {
            const double saved = y;
            y = bottom - def.pageFooter.height;
            drawBand(def.pageFooter, lastRow, total);
            y = saved;
        }
    }

    void newPage()
    {
        closePage();
        startPage();
    }

    void place(const BandDef& band, const QVariantList& values, const Totals& totals, bool header = false)
    {
        if (band.height <= 0 && band.items.isEmpty())
            return;
        // Body bands must end above the page footer. Example: paper 11 high, a bottom margin of
        // 0.5 and a 0.5 page footer give a limit of 10, so a 0.3 band at y 9.8 moves to a new
        // page.
        const double limit = bottom - def.pageFooter.height;
        // A band that cannot fit on an empty page is placed anyway rather than looping.
        if (!header && y + band.height > limit + 1e-9 && y > bodyTop + 1e-9)
            newPage();
        drawBand(band, values, totals);
        y += band.height;
    }

    // Where a field item finds its value, worked out once per item.
    struct Slot {
        int index = -1;
        bool constant = false;
        QString text; // a constant's printed text
    };

    // Cached by item address, which holds because the definition is held by reference for the
    // whole run. Values the run supplies are formatted once into text; other fields keep their
    // select index.
    const Slot& slot(const ItemDef& it)
    {
        auto found = slotCache.constFind(&it);
        if (found != slotCache.cend())
            return *found;
        Slot sl;
        const QString key = RefKey(it.table, it.field);
        if (query.constants.contains(key)) {
            TableColumn meta;
            meta.kind = query.constantKinds.value(key);
            sl.constant = true;
            sl.text = FormatValue(query.constants.value(key), meta, it.format);
        } else {
            sl.index = query.index.value(key, -1);
        }
        return *slotCache.insert(&it, sl);
    }

    void drawBand(const BandDef& band, const QVariantList& values, const Totals& totals)
    {
        Page& page = doc.pages.last();
        for (const ItemDef& it : band.items) {
            // An item with a condition has its own 0/1 column in the row, filled by the query's
            // CASE expression; 0 hides the item.
            if (const auto w = query.when.constFind(&it); w != query.when.cend() && values.value(*w).toInt() == 0)
                continue;
            DrawOp op;
            op.rect = QRectF(left + it.x, y + it.y, it.w, it.h);
            op.family = def.fontFamily;
            op.size = it.fontSize > 0 ? it.fontSize : def.fontSize;
            op.bold = it.bold;
            op.italic = it.italic;
            op.flags = it.align;
            op.pen = it.penWidth;
            switch (it.kind) {
            case ItemDef::Kind::Text:
                op.text = it.text;
                break;
            case ItemDef::Kind::Special:
                // Any special text other than these four prints page-of-pages; the page kinds
                // become numbering ops rather than text, since the page count is not known while
                // laying out.
                if (it.text == QLatin1String("title"))
                    op.text = opt.title;
                else if (it.text == QLatin1String("printdate"))
                    op.text = lm::Format(opt.printDate, QStringLiteral("mm/dd/yyyy"));
                else if (it.text == QLatin1String("page"))
                    op.kind = DrawOp::Kind::PageNumber;
                else if (it.text == QLatin1String("pages"))
                    op.kind = DrawOp::Kind::PageCount;
                else
                    op.kind = DrawOp::Kind::PageOfPages;
                break;
            case ItemDef::Kind::Field: {
                const Slot& sl = slot(it);
                if (sl.constant)
                    op.text = sl.text;
                else if (sl.index >= 0 && sl.index < values.size())
                    op.text = FormatValue(values[sl.index], query.meta[sl.index], it.format);
                else
                    continue;
                break;
            }
            // The sum prints as a number but keeps the column's declared type, so money sums still
            // get two decimals.
            case ItemDef::Kind::Sum: {
                const QString key = RefKey(it.table, it.field);
                TableColumn meta = query.meta.value(query.index.value(key, -1));
                meta.kind = ValueKind::Number;
                op.text = FormatValue(totals.sum(key), meta, it.format);
                break;
            }
            case ItemDef::Kind::Count:
                op.text = it.format.isEmpty() ? QString::number(totals.count) : lm::Format(double(totals.count), it.format);
                break;
            case ItemDef::Kind::Line:
                op.kind = DrawOp::Kind::Line;
                op.line = QLineF(left + it.x, y + it.y, left + it.x2, y + it.y2);
                break;
            case ItemDef::Kind::Box:
                op.kind = DrawOp::Kind::Box;
                break;
            case ItemDef::Kind::List:
                drawList(page, it, op, values);
                continue;
            }
            FitToBox(op);
            page.ops.append(std::move(op));
        }
    }

    // Lines fill the item's box column by column; what does not fit is left out.
    void drawList(Page& page, const ItemDef& it, DrawOp op, const QVariantList& values)
    {
        if (values.isEmpty())
            return;
        const QVariantList items = FetchList(it, query, data, values);
        const ListPlan& plan = query.lists[&it];
        const int perColumn = std::max(1, int((it.h + 1e-9) / it.lineHeight));
        const double colWidth = it.w / it.columns;
        for (int i = 0; i < items.size() && i < perColumn * it.columns; ++i) {
            op.rect = QRectF(left + it.x + (i / perColumn) * colWidth, y + it.y + (i % perColumn) * it.lineHeight, colWidth,
                             it.lineHeight);
            op.text = FormatValue(items[i], plan.valueMeta, it.format);
            FitToBox(op);
            page.ops.append(op);
        }
    }

    const ReportDefinition& def;
    const BuiltQuery& query;
    ReportData& data;
    QHash<const ItemDef*, Slot> slotCache;
    const LayoutOptions& opt;
    Document doc;
    QStringList sumKeys;
    Totals group, total;
    QVariant groupKey;
    QVariantList lastRow, current;
    bool started = false, haveRow = false;
    // Positions are measured from the paper's top in the margins' units; bodyTop is the y just
    // below the page header.
    double top = 0, bottom = 0, left = 0, y = 0, bodyTop = 0;
};

} // namespace

// Null values print as nothing. An Any value counts as a number only when it holds an int, long
// long or double. Numbers take the item format first, then two decimals for money, then long longs
// print exactly through QString::number, and the rest go through lm::Format; numbers and dates
// that cannot be read print their raw text.
QString FormatValue(const QVariant& v, const TableColumn& meta, const QString& format)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (meta.kind == ValueKind::Date) {
        const QDateTime dt = readDateTime(v);
        if (!dt.isValid())
            return v.toString();
        if (format.isEmpty())
            return lm::Format(dt.date(), QStringLiteral("mm/dd/yyyy"));
        return lm::Format(dt, format);
    }
    const bool numeric = v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int;
    if (meta.kind == ValueKind::Number || (meta.kind == ValueKind::Any && numeric)) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return v.toString();
        if (!format.isEmpty())
            return lm::Format(d, format);
        if (isMoney(meta))
            return lm::Format(d, QStringLiteral("######0.00"));
        if (v.typeId() == QMetaType::LongLong)
            return QString::number(v.toLongLong());
        return lm::Format(d);
    }
    return format.isEmpty() ? v.toString() : lm::FormatText(v.toString(), format);
}

Document LayoutReport(const ReportDefinition& def, const BuiltQuery& q, ReportData& data, const LayoutOptions& opt)
{
    Layouter l(def, q, data, opt);
    int rows = 0;
    // Clears the stop check on ReportData on every exit, ReportCancelled included, because that
    // check refers to rows and opt in this frame.
    struct Asking {
        ReportData& data;
        ~Asking() { data.setKeepGoing({}); }
    } asking{data};
    if (opt.keepGoing)
        data.setKeepGoing([&] { return opt.keepGoing(rows); });
    data.query(q.sql, q.params, [&](const QVariantList& row) {
        l.row(row);
        // Callbacks run at rows 64, 128 and so on; a false from keepGoing throws ReportCancelled
        // out of the row callback.
        if (++rows % 64 != 0)
            return;
        if (opt.pagesSoFar)
            opt.pagesSoFar(l.sofar());
        if (opt.keepGoing && !opt.keepGoing(rows))
            throw ReportCancelled{};
    });
    return l.finish();
}

} // namespace lm::report
