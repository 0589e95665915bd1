#pragma once
// The billing screen's rules without widgets: the deal list's query and the
// print offsets that the offset boxes and the alignment wizard work on.
#include "platform/db/sqlquery.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace records {

using SqlQuery = lm::SqlQuery;

// The active company's deals of one kind ("View Pending Only", "View Sold
// Only", "View Pending & Sold"), those whose buyer's last name or stock
// number starts with the search text, newest deal number first.
SqlQuery DealListQuery(const QString& company, const QString& dealType, const QString& search);

// Where the paper picture's text strip sits for an offset box's text
// (value x 100 twips); nullopt when the text is no usable number.
std::optional<int> StripTwips(const QString& offset);

// The alignment wizard's words: a whole number of inches plus a fraction
// (numerator over 4, 8, 16 or 32 for the fraction box's entries 0 to 3).
double AlignDistance(const QString& inches, const QString& numerator, int fractionIndex);
// An offset moved by a distance: "Down" and "Right" add, "Up" and "Left"
// subtract. Written as plain decimal text (0.5625).
QString MoveOffset(const QString& offset, const QString& direction, double distance);

} // namespace records
