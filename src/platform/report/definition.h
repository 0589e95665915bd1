#pragma once
// A report definition: what a report file of the data folder holds.
//
// The file is XML of our own:
//   <report title="Stock Card" paper="letter" orientation="portrait" font="Helvetica" size="10" margin="0.5">
//     <data table="Inventory" file="lotmark.mdb" as="Inventory" filter="{Inventory.Int1} = -1">
//       <join table="Company" on="{Company.Co_ID} = {Inventory.Co_Link}"/>
//       <join table="WSticker" file="lotmark1.mdb" on="..." />
//       <join table="CreditLink" single="true"/>      (a one-row table, read beside every row)
//       <calc name="Front" expr="{DealInfo.SellingPrice} - {Inventory.ACV}"/>  (read as {Calc.Front}; calc.h)
//     </data>
//     <group field="{Inventory.Make}" newpage="false"/>
//     <band kind="pageheader|groupheader|detail|groupfooter|footer|pagefooter" height="0.3">
//       <text x= y= w= h= align= size= bold= italic=>literal</text>
//       <special what="title|page|pages|pageofpages|printdate"/>
//       <field ref="{Inventory.StkNum}" format="######0.00" wrap="true"/>
//       <sum ref="{Inventory.Retail}" format="######0.00"/>   <count format="0"/>
//       <line x1= y1= x2= y2= width=/>   <box x= y= w= h= width=/>
//       <list table="WSOpt" file="lotmark1.mdb" where="{WSOpt.Stock#} = {Inventory.StkNum}"
//             ref="{WSOpt.Feature}" sort="+{WSOpt.Feature}" line="0.18" columns="2"/>
//             (the rows of a related table, one line each, inside the item's box)
//       Any item may carry when="<formula>": it prints only on rows that meet it.
//     </band>
//   </report>
// `as` names a table for formulas and fields under another name; `filter` is a
// formula of the report's own, and-ed with the run's selection.
// `margin` is the room in inches the report keeps from every edge of the
// paper (a form printed without margins of its own stays clear of the
// printer's unprintable border); the margins of a run come on top of it.
// Positions and sizes are inches from the band's top-left corner inside the
// margins. The pseudo-table Reports ({Reports.ID#}, {Reports.Desc},
// {Reports.DateFrom}, {Reports.DateTo}) carries the run's company and date range.
#include <QList>
#include <QSizeF>
#include <QString>

namespace lm::report {

struct JoinDef {
    QString table;
    QString alias;     // the name formulas use; empty = the table's own
    QString file;      // database file in the data folder; empty = the main database
    QString on;        // a selection formula; empty joins every row (or the single row)
    bool single = false;
};

struct CalcDef {
    QString name;
    QString expr;
};

struct ItemDef {
    enum class Kind { Text, Special, Field, Sum, Count, Line, Box, List };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 1, h = 0.2; // inches; a line runs from (x, y) to (x2, y2)
    double x2 = 0, y2 = 0;
    double penWidth = 0.01;              // inches
    QString text;                        // Text: the literal; Special: what; Field/Sum: the reference
    QString table, field;                // Field/Sum: the reference split
    QString format;
    QString when;                        // formula; empty = always
    int align = 0;                       // Qt::Alignment flags
    double fontSize = 0;                 // 0 = the report's size
    bool bold = false, italic = false, wrap = false;
    // List: the related table, its condition and order, line height and columns
    JoinDef list;
    QString listSort;
    double lineHeight = 0.18;
    int columns = 1;
};

struct BandDef {
    double height = 0; // inches; 0 = band not present
    QList<ItemDef> items;
};

struct ReportDefinition {
    QString title;
    QSizeF paper{8.5, 11.0}; // inches, portrait
    double margin = 0;       // inches kept from every edge of the paper
    QString fontFamily = QStringLiteral("Helvetica");
    double fontSize = 10;
    QString mainTable;
    QString mainFile;
    QString mainAlias;
    QString filter;
    QList<JoinDef> joins;
    QList<CalcDef> calcs; // in order: a calculation may read the ones before it
    QString groupTable, groupField; // empty = no grouping
    bool groupNewPage = false;
    BandDef pageHeader, groupHeader, detail, groupFooter, footer, pageFooter;
};

// Reads a definition; throws lm::RuntimeError (53 when the file is missing,
// kErrBadDefinition when it is not a definition we can read).
ReportDefinition LoadDefinition(const QString& path);
ReportDefinition ParseDefinition(const QByteArray& xml, const QString& name);

inline constexpr int kErrBadDefinition = 517;

} // namespace lm::report
