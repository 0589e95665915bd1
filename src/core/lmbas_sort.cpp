// Heading-click sorting of the lists and the texts of their record sources.
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"

#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/errorkit.h"

namespace lmbas {

// SortDir is one global shared by every list and is flipped before the null checks, so even a call
// with no grid or data changes the next direction. For example, a SortDir of "Desc" becomes "Asc",
// and a column whose field is "Make" gives " ORDER BY [Make] Asc".
void Record_Sort(lm::DataGrid* grid, int column, lm::DataControl* data, int captionFlag)
{
    // One direction for every list of the program; the first sort of a run
    // is descending.
    SortDir = SortDir == QLatin1String("Desc") ? QStringLiteral("Asc") : QStringLiteral("Desc");
    if (!grid || !data)
        return;
    QString order;
    lm::Skip([&] {
        // The field comes from the grid's own column, never from typed text.
        const QString field = grid->recordsetModel()->columnField(column);
        // A column with no field raises error 5 inside Skip. That leaves order empty, and the
        // routine returns without touching the source.
        if (field.isEmpty())
            lm::Raise(5);
        order = QStringLiteral(" ORDER BY [") + field + QStringLiteral("] ") + SortDir;
    });
    if (order.isEmpty())
        return;
    lm::Skip([&] {
        // Any old ORDER clause is cut off before the new one is added, so clicks never pile up
        // clauses.
        data->setRecordSource(Trimed_Selection(data->RecordSource()) + order, data->RecordSourceParams());
        data->Refresh();
    });
    // Only a captionFlag of -1 also shows the new source as the grid's title.
    if (captionFlag == -1)
        lm::Skip([&] { grid->setWindowTitle(Trimed_Selection(data->RecordSource()) + order); });
}

QString Trimed_Selection(const QString& source)
{
    // The search is case-insensitive and cuts at the first " ORDER". For example, "Inventory order
    // by [Make] Desc" becomes "Select * From Inventory".
    const int order = source.toUpper().indexOf(QLatin1String(" ORDER"));
    QString text = order >= 0 ? source.left(order) : source;
    if (text.left(6).toUpper() != QLatin1String("SELECT"))
        text = QStringLiteral("Select * From ") + text;
    return text;
}

QString Sort_Order(const QString& source)
{
    const QString upper = source.toUpper();
    // Matches "ORDER" anywhere, even inside a name, and returns the uppercased tail from there
    // with a space in front.
    const int order = upper.indexOf(QLatin1String("ORDER"));
    if (order < 0)
        return QString();
    return QLatin1Char(' ') + upper.mid(order);
}

// Takes the first bracketed field and maps a trailing ASC to "+" and DESC to "-". For example, "
// ORDER BY [Stock] DESC" gives "-{Inventory.Stock}". With no direction the result has no sign, and
// with no brackets it is empty.
QString CRWSorting(const QString& sort)
{
    const int open = sort.indexOf(QLatin1Char('['));
    const int close = sort.indexOf(QLatin1Char(']'));
    if (open < 0 || close <= open)
        return QString();
    const QString field = sort.mid(open + 1, close - open - 1);
    const QString upper = sort.toUpper();
    QString sign;
    if (upper.endsWith(QLatin1String("ASC")))
        sign = QStringLiteral("+");
    else if (upper.endsWith(QLatin1String("DESC")))
        sign = QStringLiteral("-");
    return sign + QStringLiteral("{Inventory.") + field + QLatin1Char('}');
}

} // namespace lmbas
