#pragma once
// A statement and the values bound to its "?" places, as a query builder hands
// them to a data control or a record set: typed text never becomes SQL.
#include <QString>
#include <QVariantList>

namespace lm {

struct SqlQuery {
    QString sql;
    QVariantList params;
};

} // namespace lm
