/*
 * Reads a report definition from XML into a ReportDefinition. LoadDefinition checks the file
 * exists, reads it through ReadOwnFile and passes the bytes to ParseDefinition, which checks the
 * <report> root, reads paper, orientation, font and margin, then the <data> element with its joins
 * and calcs, the optional <group> and each <band> through readBand. Any wrong value refuses the
 * whole file through Raise with kErrBadDefinition and a message naming the file, so no partial
 * definition is returned. Absent numeric attributes take defaults; present but unreadable ones are
 * errors.
 */
#include "platform/report/definition.h"
#include "platform/ownfiles.h"

#include "platform/errorkit.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace lm::report {
namespace {

const QString kSource = QStringLiteral("Report Engine");

// Never returns; every check of this file reports through it with the file name in the message.
[[noreturn]] void bad(const QString& name, const QString& why)
{
    Raise(kErrBadDefinition, QStringLiteral("The report file %1 cannot be read: %2").arg(name, why), kSource);
}

// Missing or empty gives def, so "0" is read as 0 but "abc" refuses the file.
double num(const QDomElement& e, const char* attr, double def, const QString& name)
{
    const QString s = e.attribute(QLatin1String(attr));
    if (s.isEmpty())
        return def;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        bad(name, QStringLiteral("%1=\"%2\" is not a number").arg(QLatin1String(attr), s));
    return v;
}

// Only "true", "1" or "yes" in any case are true; absent or anything else is false.
bool flag(const QDomElement& e, const char* attr)
{
    const QString s = e.attribute(QLatin1String(attr)).toLower();
    return s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes");
}

// "{Table.Field}" split; anything else refuses the file.
void splitRef(const QString& ref, QString& table, QString& field, const QString& name)
{
    const QString r = ref.trimmed();
    const qsizetype dot = r.indexOf(u'.');
    // dot < 2 needs a character between '{' and '.', and dot > size - 3 refuses an empty field:
    // "{T.F}" has size 5 and dot 2 and passes, "{.F}" has dot 1 and fails.
    if (!r.startsWith(u'{') || !r.endsWith(u'}') || dot < 2 || dot > r.size() - 3)
        bad(name, QStringLiteral("\"%1\" is not a field reference").arg(ref));
    table = r.mid(1, dot - 1).trimmed();
    field = r.mid(dot + 1, r.size() - dot - 2).trimmed();
}

// Anything but "right" or "center", including empty or misspelt values, aligns left.
int alignment(const QString& a)
{
    if (a == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    if (a == QLatin1String("center"))
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Every child element is one item; position, size, pen, font and alignment are read for all tags
// before the tag decides the kind, with defaults w 1, h 0.2 and pen width 0.01.
BandDef readBand(const QDomElement& b, const QString& name)
{
    BandDef band;
    band.height = num(b, "height", 0, name);
    for (QDomElement e = b.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        ItemDef it;
        const QString tag = e.tagName();
        it.x = num(e, "x", 0, name);
        it.y = num(e, "y", 0, name);
        it.w = num(e, "w", 1, name);
        it.h = num(e, "h", 0.2, name);
        it.penWidth = num(e, "width", 0.01, name);
        it.format = e.attribute(QStringLiteral("format"));
        it.when = e.attribute(QStringLiteral("when"));
        it.align = alignment(e.attribute(QStringLiteral("align")));
        it.fontSize = num(e, "size", 0, name);
        it.bold = flag(e, "bold");
        it.italic = flag(e, "italic");
        it.wrap = flag(e, "wrap");
        // Wrapping keeps the horizontal part and moves text to the top: right plus wrap gives
        // AlignRight | AlignTop | TextWordWrap.
        if (it.wrap)
            it.align = (it.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap;
        if (tag == QLatin1String("text")) {
            it.kind = ItemDef::Kind::Text;
            it.text = e.text();
        } else if (tag == QLatin1String("special")) {
            it.kind = ItemDef::Kind::Special;
            // The name is lower-cased before the check, so "Page" and "PAGE" both pass.
            it.text = e.attribute(QStringLiteral("what")).toLower();
            static const QStringList known{QStringLiteral("title"), QStringLiteral("page"), QStringLiteral("pages"),
                                           QStringLiteral("pageofpages"), QStringLiteral("printdate")};
            if (!known.contains(it.text))
                bad(name, QStringLiteral("unknown special \"%1\"").arg(it.text));
        } else if (tag == QLatin1String("field") || tag == QLatin1String("sum")) {
            it.kind = tag == QLatin1String("field") ? ItemDef::Kind::Field : ItemDef::Kind::Sum;
            it.text = e.attribute(QStringLiteral("ref"));
            splitRef(it.text, it.table, it.field, name);
        } else if (tag == QLatin1String("count")) {
            it.kind = ItemDef::Kind::Count;
        } else if (tag == QLatin1String("line")) {
            it.kind = ItemDef::Kind::Line;
            // Lines read x1 and y1 over the x and y read above; missing x2 or y2 take the start,
            // so a line with no end is a point.
            it.x = num(e, "x1", 0, name);
            it.y = num(e, "y1", 0, name);
            it.x2 = num(e, "x2", it.x, name);
            it.y2 = num(e, "y2", it.y, name);
        } else if (tag == QLatin1String("box")) {
            it.kind = ItemDef::Kind::Box;
        } else if (tag == QLatin1String("list")) {
            it.kind = ItemDef::Kind::List;
            it.list.table = e.attribute(QStringLiteral("table"));
            it.list.file = e.attribute(QStringLiteral("file"));
            it.list.on = e.attribute(QStringLiteral("where"));
            it.listSort = e.attribute(QStringLiteral("sort"));
            it.text = e.attribute(QStringLiteral("ref"));
            splitRef(it.text, it.table, it.field, name);
            it.lineHeight = num(e, "line", 0.18, name);
            // Fractions are cut by int and 0 or less becomes 1: "2.7" gives 2, "0" gives 1.
            it.columns = std::max(1, int(num(e, "columns", 1, name)));
            // The ref's table must match the list table, case ignored; a list without a table
            // fails here too.
            if (it.list.table.isEmpty() || it.table.compare(it.list.table, Qt::CaseInsensitive) != 0)
                bad(name, QStringLiteral("a <list> prints a field of its own table"));
        } else {
            bad(name, QStringLiteral("unknown item <%1>").arg(tag));
        }
        // Items keep the order of the elements; an unknown tag has already refused the file.
        band.items << it;
    }
    return band;
}

} // namespace

ReportDefinition ParseDefinition(const QByteArray& xml, const QString& name)
{
    QDomDocument doc;
    QString err;
    int line = 0;
    // The parser's message and line go into the refusal.
    if (!doc.setContent(xml, &err, &line))
        bad(name, QStringLiteral("%1 (line %2)").arg(err).arg(line));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("report"))
        bad(name, QStringLiteral("it holds no <report>"));

    ReportDefinition d;
    d.title = root.attribute(QStringLiteral("title"));
    // Letter is the default, in any case, and leaves d.paper as the definition starts it.
    const QString paper = root.attribute(QStringLiteral("paper"), QStringLiteral("letter")).toLower();
    if (paper == QLatin1String("legal"))
        d.paper = {8.5, 14.0};
    else if (paper == QLatin1String("a4"))
        d.paper = {8.27, 11.69};
    else if (paper == QLatin1String("custom"))
        d.paper = {num(root, "pagewidth", 8.5, name), num(root, "pageheight", 11, name)};
    else if (paper != QLatin1String("letter"))
        bad(name, QStringLiteral("unknown paper \"%1\"").arg(paper));
    // Landscape swaps width and height, custom sizes included.
    if (root.attribute(QStringLiteral("orientation")).toLower() == QLatin1String("landscape"))
        d.paper.transpose();
    // Font and size default to the values the definition starts with.
    d.fontFamily = root.attribute(QStringLiteral("font"), d.fontFamily);
    d.fontSize = num(root, "size", d.fontSize, name);
    d.margin = num(root, "margin", 0, name);
    // Checked after orientation against the shorter side: on letter, 8.5 by 11, a margin of 4.25
    // fills the width and is refused, 4.2 passes.
    if (d.margin < 0 || 2 * d.margin >= std::min(d.paper.width(), d.paper.height()))
        bad(name, QStringLiteral("margin=\"%1\" leaves no room on the paper").arg(d.margin));

    // Only the first <data> counts; without one the attributes read empty and the table check
    // refuses the file.
    const QDomElement data = root.firstChildElement(QStringLiteral("data"));
    d.mainTable = data.attribute(QStringLiteral("table"));
    d.mainFile = data.attribute(QStringLiteral("file"));
    d.mainAlias = data.attribute(QStringLiteral("as"));
    d.filter = data.attribute(QStringLiteral("filter"));
    if (d.mainTable.isEmpty())
        bad(name, QStringLiteral("<data> names no table"));
    for (QDomElement j = data.firstChildElement(QStringLiteral("join")); !j.isNull(); j = j.nextSiblingElement(QStringLiteral("join"))) {
        JoinDef jd;
        jd.table = j.attribute(QStringLiteral("table"));
        jd.file = j.attribute(QStringLiteral("file"));
        jd.alias = j.attribute(QStringLiteral("as"));
        jd.on = j.attribute(QStringLiteral("on"));
        jd.single = flag(j, "single");
        if (jd.table.isEmpty())
            bad(name, QStringLiteral("a <join> names no table"));
        d.joins << jd;
    }
    for (QDomElement c = data.firstChildElement(QStringLiteral("calc")); !c.isNull(); c = c.nextSiblingElement(QStringLiteral("calc"))) {
        // The name is trimmed; the expression is kept as written and not parsed here.
        const CalcDef cd{c.attribute(QStringLiteral("name")).trimmed(), c.attribute(QStringLiteral("expr"))};
        if (cd.name.isEmpty() || cd.expr.trimmed().isEmpty())
            bad(name, QStringLiteral("a <calc> needs a name and an expr"));
        d.calcs << cd;
    }

    // Only the first <group>; without one the group table and field stay empty.
    const QDomElement group = root.firstChildElement(QStringLiteral("group"));
    if (!group.isNull()) {
        splitRef(group.attribute(QStringLiteral("field")), d.groupTable, d.groupField, name);
        d.groupNewPage = flag(group, "newpage");
    }

    // Each band's items are read and checked before its kind; a kind given twice keeps the last.
    for (QDomElement b = root.firstChildElement(QStringLiteral("band")); !b.isNull(); b = b.nextSiblingElement(QStringLiteral("band"))) {
        const QString kind = b.attribute(QStringLiteral("kind")).toLower();
        BandDef band = readBand(b, name);
        if (kind == QLatin1String("pageheader"))
            d.pageHeader = band;
        else if (kind == QLatin1String("groupheader"))
            d.groupHeader = band;
        else if (kind == QLatin1String("detail"))
            d.detail = band;
        else if (kind == QLatin1String("groupfooter"))
            d.groupFooter = band;
        else if (kind == QLatin1String("footer"))
            d.footer = band;
        else if (kind == QLatin1String("pagefooter"))
            d.pageFooter = band;
        else
            bad(name, QStringLiteral("unknown band \"%1\"").arg(kind));
    }
    return d;
}

ReportDefinition LoadDefinition(const QString& path)
{
    // Messages name the file only, not its folder.
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path))
        Raise(53, QStringLiteral("File not found: %1").arg(name), kSource);
    // Read as the program's own file: a link or a pipe planted in the shared
    // folder under a report's name is no definition.
    bool read = false;
    // A read that fails or is refused leaves read false and raises 75.
    const QByteArray bytes = ReadOwnFile(path, &read);
    if (!read)
        Raise(75, QStringLiteral("Path/File access error: %1").arg(name), kSource);
    return ParseDefinition(bytes, name);
}

} // namespace lm::report
