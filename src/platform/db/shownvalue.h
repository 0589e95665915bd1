#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/basic.h"
#include "platform/db/dbvalue.h"

namespace lm {

// A stored value as the screens show it, in grids and bound boxes alike:
// dates month/day/year with leading zeros, money with two decimals and no
// thousands separator (so a shown amount reads back as the same figure), other
// numbers plainly. Only what is shown changes; the stored value keeps its
// four decimals until someone types over it.
inline QString ShownValue(const QVariant& value, int fieldType)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("MM/dd/yyyy h:mm:ss AP"));
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (fieldType == dbCurrency)
            return Format(value.toDouble(), QStringLiteral("0.00"));
        if (value.metaType().id() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    default:
        return value.toString();
    }
}

} // namespace lm
