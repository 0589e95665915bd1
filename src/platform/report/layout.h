#pragma once
// Lays a report out in pages: bands placed down the page between the
// margins, groups with their sums and counts, page header and footer.
#include "platform/report/document.h"
#include "platform/report/query.h"

#include <QMarginsF>
#include <functional>

namespace lm::report {

struct LayoutOptions {
    QString title;
    QMarginsF margins; // inches
    QDate printDate;
    // Asked now and then with the rows read so far, while the query runs
    // and while its rows are laid out; false stops both (ReportCancelled).
    std::function<bool(int rows)> keepGoing;
    // Asked as often: the pages so far, the last one still being filled
    // (not whole), so a window can show the first pages before the end.
    std::function<void(const Document& sofar)> pagesSoFar;
};

// Streams the query's rows from `data` into pages.
Document LayoutReport(const ReportDefinition& def, const BuiltQuery& q, ReportData& data, const LayoutOptions& opt);

// One value as a report prints it: dates "mm/dd/yyyy" and money
// "######0.00" unless the item gives its own format.
QString FormatValue(const QVariant& v, const TableColumn& meta, const QString& format);

} // namespace lm::report
