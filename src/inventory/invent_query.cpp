/*
 * Builds the inventory list's single SELECT with bound values from the screen's search values, and
 * checks a kept sort text against a list of field names. The caption functions give the combo box
 * texts in index order, and InventQuery reuses Transmissions to turn the transmission index into
 * the stored value. A kept sort should pass through CheckedSort before it reaches InventQuery,
 * because InventQuery appends its sorting argument to the SQL word for word.
 */
#include "inventory/invent_query.h"

#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/db/search.h"

#include <QRegularExpression>

namespace inventory {

QStringList ShowCaptions()
{
    return {QStringLiteral("Incoming Inventory Only"), QStringLiteral("In-Stock Inventory Only"),
            QStringLiteral("Delivered Inventory Only"), QStringLiteral("All Inventory")};
}

QStringList WholesaleRetailCaptions()
{
    return {QStringLiteral("Wholsale & Retail"), QStringLiteral("Retail Only"), QStringLiteral("Wholesale Only")};
}

QStringList VehicleTypes()
{
    return {QStringLiteral("CAR"),     QStringLiteral("TRUCK"),  QStringLiteral("VAN"),
            QStringLiteral("M/C"),     QStringLiteral("RV"),     QStringLiteral("SUV"),
            QStringLiteral("TRAILER"), QStringLiteral("MARINE"), QStringLiteral("SNOWMOB"),
            QStringLiteral("OTHER")};
}

QStringList Transmissions()
{
    return {QStringLiteral("AUTO"), QStringLiteral("MANU"), QStringLiteral("4MAN"),
            QStringLiteral("5MAN"), QStringLiteral("6MAN"), QStringLiteral("ALL")};
}

// The whole text must read "ORDER BY" and then comma-separated terms. Each term is a bracketed or
// bare name with an optional ASC or DESC, and a term without a direction becomes Asc. If any term
// fails to parse or names no listed field, the whole result is empty. For example, " ORDER BY
// [STKDATE] ASC, make", checked against "StkDate" and "Make", becomes " Order By " followed by the
// two quoted names, each with " Asc".
QString CheckedSort(const QString& sorting, const QStringList& fields)
{
    static const QRegularExpression sortRx(QStringLiteral("^\\s*ORDER\\s+BY\\s+(.+?)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression termRx(
        QStringLiteral("^\\s*(?:\\[([^\\]]+)\\]|([A-Za-z_][A-Za-z0-9_#$%]*))\\s*(ASC|DESC)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = sortRx.match(sorting);
    if (!m.hasMatch())
        return QString();
    QStringList terms;
    // The split ignores brackets, so a bracketed name that contains a comma splits into pieces
    // that fail termRx, and the sort is dropped.
    for (const QString& part : m.captured(1).split(u',')) {
        const auto t = termRx.match(part);
        if (!t.hasMatch())
            return QString();
        const QString name = t.captured(1).isEmpty() ? t.captured(2) : t.captured(1);
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const QString& f) {
            return f.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (field == fields.end())
            return QString();
        const bool desc = t.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        // The list's own spelling is quoted, not the typed name, so only names from `fields` reach
        // the SQL.
        terms << lm::Database::quoteName(*field) + (desc ? QStringLiteral(" Desc") : QStringLiteral(" Asc"));
    }
    return QStringLiteral(" Order By ") + terms.join(QStringLiteral(", "));
}

// Each filter appends one " and ..." clause and pushes its values right after it. This keeps the
// parameters in the same order as their placeholders, starting with the company.
ListQuery InventQuery(const QVariant& company, const InventSearch& s, const QString& sorting)
{
    ListQuery q;
    q.sql = QStringLiteral("Select * From [Inventory] Where [Co_Link] = ?");
    q.params << company;
    // Index 3 ("All") and any out-of-range index add no status condition.
    if (s.cboShow >= 0 && s.cboShow <= 2) {
        q.sql += QStringLiteral(" and [InventType] = ?");
        q.params << s.cboShow;
    }
    if (s.chkMissing)
        q.sql += QStringLiteral(" and Trim(Coalesce([PrevTitle], '')) = ''");
    if (s.chkSelected)
        q.sql += QStringLiteral(" and [Int1] = -1");
    // An empty text adds nothing. Otherwise the clause comes from lm::TypedSearch, which receives
    // q.params for its values; only the VIN passes anywhere as true.
    const auto like = [&q](const char* field, const QString& text, bool anywhere = false) {
        if (text.isEmpty())
            return;
        q.sql += QStringLiteral(" and ") + lm::TypedSearch(lm::Database::quoteName(QLatin1String(field)), text, q.params, anywhere);
    };
    like("StkNum", s.txtSStock);
    like("Year", s.txtSYear);
    like("Make", s.txtSMake);
    like("Model", s.txtSModel);
    if (s.cboCar != QLatin1String("ALL"))
        like("CarTrk", s.cboCar);
    like("VIN", s.txtSVin, true);
    // Any button text other than ">=" filters with "<=".
    if (!s.txtPmt.isEmpty()) {
        // Only the two comparisons the button shows; the amount is a number.
        q.sql += s.cmdPmt == QLatin1String(">=") ? QStringLiteral(" and [Amt3] >= ?") : QStringLiteral(" and [Amt3] <= ?");
        q.params << lm::Val(s.txtPmt);
    }
    // Only indexes 0..4 filter, so index 5 ("ALL") does not; for example, index 2 binds "4MAN".
    if (s.cboSTrans >= 0 && s.cboSTrans <= 4) {
        q.sql += QStringLiteral(" and [Trans] = ?");
        q.params << Transmissions().at(s.cboSTrans);
    }
    // Index 0 (both) or any other value leaves wholesale and retail unfiltered.
    if (s.cboWR == 1 || s.cboWR == 2) {
        q.sql += QStringLiteral(" and [Ret/Wsl] = ?");
        q.params << (s.cboWR == 1 ? QStringLiteral("RETAIL") : QStringLiteral("WHOLESALE"));
    }
    q.sql += sorting;
    return q;
}

} // namespace inventory
