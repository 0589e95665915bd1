#pragma once
// Selection formulas and sort fields of the report runner, turned into SQL.
//
// A formula reads like {Inventory.StkNum}= '123' and {Inventory.Co_Link} = 3.
// Every literal becomes a bound parameter; field references are checked
// against what the report reads and replaced by the column's SQL expression.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>
#include <stdexcept>

namespace lm::report {

// Error number a refused formula or sort carries to the caller.
inline constexpr int kErrBadFormula = 515;

// What a formula may compare a field with.
enum class ValueKind { Text, Number, Date, Any };

// A field the report reads: the SQL expression for it, or (for values the
// run supplies itself, such as the date range) a value to bind instead.
struct ColumnInfo {
    QString sql;
    ValueKind kind = ValueKind::Any;
    std::optional<QVariant> value;
};

// Answers for {table.field}; nullopt when the report does not read it.
using FieldResolver = std::function<std::optional<ColumnInfo>(const QString& table, const QString& field)>;

struct SqlCondition {
    QString where;       // empty when the formula selects everything
    QVariantList params; // one per '?' in `where`, in order
};

struct SqlSort {
    QString expr;        // empty when there is no sort field
    bool descending = false;
};

class FormulaError : public std::runtime_error {
public:
    FormulaError(const QString& message, int position)
        : std::runtime_error(message.toStdString()), pos(position) {}
    int pos;
};

// Throws FormulaError when the text does not parse or names a field the
// resolver does not know.
SqlCondition ParseSelection(const QString& formula, const FieldResolver& resolve);

// A figure: + - * / and parentheses over numeric fields and numbers, as one
// SQL expression (in `where`). Throws FormulaError as ParseSelection does.
SqlCondition ParseFigure(const QString& formula, const FieldResolver& resolve);

// "+{T.F}", "-{T.F}" or a bare "{T.F}" (ascending); empty gives no sort.
SqlSort ParseSort(const QString& sortField, const FieldResolver& resolve);

} // namespace lm::report
