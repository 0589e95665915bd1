#pragma once
// Calculated fields of a report definition: arithmetic over the fields a
// report reads, turned into one SQL expression.
//
//   <calc name="Front" expr="{DealInfo.SellingPrice} - {Inventory.ACV} * 2"/>
//   <calc name="Days" expr="days({Inventory.StkDate})"/>          whole days to the print date
//   <calc name="Band" expr="band({Calc.Days}, 30, 60, 90)"/>      1 up to 30, 2 up to 60, ... 4 above
//   <calc name="Down" expr="iif({DealInfo.Lease}, {DealInfo.COD}, {DealInfo.Deposit} + {DealInfo.COD})"/>
//                                                 the second value where the first is not 0, else the third
//   <calc name="Growth" expr="power(1 + {DealInfo.APR} / 1200, {DealInfo.Term})"/>   a number to a power
//   <calc name="Cents" expr="round({Calc.Front} / 3, 2)"/>          rounded to so many decimals
//
// Reports read them as {Calc.Name}. Numbers and field references are the only
// operands; an empty number field counts as 0.
#include "platform/report/formula.h"

#include <QDate>

namespace lm::report {

// Throws FormulaError when the expression does not read or names an unknown field.
QString CalcSql(const QString& expr, const FieldResolver& resolve, const QDate& printDate);

} // namespace lm::report
