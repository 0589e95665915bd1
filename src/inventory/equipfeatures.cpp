#include "inventory/equipfeatures.h"

namespace inventory {

bool EquipFlagSet(const QVariant& v) { return !v.isNull() && v.toInt() == -1; }

bool FilledText(const QString& text) { return !text.trimmed().isEmpty(); }

QString BracketedColumns(const SlotTexts& columns)
{
    QStringList names;
    for (const QString& c : columns)
        names << QLatin1Char('[') + c + QLatin1Char(']');
    return names.join(QStringLiteral(", "));
}

} // namespace inventory
