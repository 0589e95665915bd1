#pragma once
// The report menu's rules without widgets: what kind of report a file is and
// which option panels it shows, the saved filter lines and sorts of each
// report (tables Queries and QSort), and the selection formula and sort field
// they become. Every value of a filter line reaches the report engine inside
// the formula text, where the engine's parser binds it; nothing here builds SQL
// from a typed value.
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace records {

// Tabs of the report menu and the Forms.TypeSub each lists.
int TypeSubOfTab(int tab);

struct ReportKind {
    bool commission = false; // file name starts with COMM
    bool sample = false;     // file name ends with SMP
    int sampleKind = 0;      // 1 inventory, 2 sales (also the commission sample), 0 other
    QChar sampleLetter;
};
ReportKind KindOf(const QString& fileName);

// The option panels a report shows on a tab.
struct ReportPanels {
    bool sort = false, dates = false, rep = false, filterBox = false;
    bool operator==(const ReportPanels&) const = default;
};
ReportPanels PanelsFor(int tab, const ReportKind& kind);

// The operators a filter line may use, in the order the list offers them.
const QStringList& FilterOperators();

struct FilterLine {
    qint64 rowid = 0;
    QString field;    // "{Table.Field}"
    QString op;
    QString value;
};

// The field type code of {table.field} (5 currency, 3 integer, 4 long, 8 date, ...; 0 unknown).
using FieldTypeOf = std::function<int(const QString& table, const QString& field)>;

struct SelectionResult {
    QString selection;
    QString title; // the title the report runs under
};

// The selection formula of a report run: the active company's rows, and
// either the default limit (vehicles in stock, delivered deals) or the
// report's saved filter lines. Raises 515 for a line whose field or operator
// the formula cannot take.
SelectionResult BuildSelection(const QString& company, int sampleKind, int typeSub, bool filtered,
                               const QList<FilterLine>& lines, const QString& caption, const FieldTypeOf& typeOf);

// The commission report's limit to one sales person (the rep's Emp_ID).
QString CommissionSelection(const QString& selection, const QString& repId);

// The delivery-date clauses the sales tab adds; empty for other tabs.
QString DeliveryDateClauses(int tab, const QDate& from, const QDate& to);

// The sort field: "+{T.F}" for ASC, "-{T.F}" otherwise; none above tab 1.
QString SortField(int tab, const QString& sort, const QString& order);

// Splits "{Table.Field}"; false when the text is no field reference.
bool SplitFieldRef(const QString& ref, QString& table, QString& field);

// The saved sort and filter lines of the reports, keyed by file name.
class FilterStore {
public:
    explicit FilterStore(lm::DatabasePtr db) : db_(std::move(db)) {}

    QList<FilterLine> lines(const QString& report) const;
    qint64 addLine(const QString& report);
    // A line of the report as the screen showed it (`shown`) takes what was
    // chosen now, while its place still holds that report's line as shown
    // (every field: the report's next line may have taken a deleted one's
    // place) and no field changed was changed elsewhere since; refused
    // otherwise, nothing written (the data layer's refusals).
    void saveLine(const QString& report, const FilterLine& shown, const FilterLine& line);
    // Deletes the report's line shown at that place; refused when it is gone
    // or its place holds another line.
    void deleteLine(const QString& report, const FilterLine& shown);

    struct Sort {
        QString sort, order;
    };
    // The report's sort; a report without one gets a row holding the given defaults.
    Sort sort(const QString& report, const Sort& defaults);
    void saveSort(const QString& report, const Sort& sort);

private:
    lm::DatabasePtr db_;
};

} // namespace records
