#pragma once
// An account's adjustments (BHPH_Adjusts) without widgets: the rows as the
// adjustments grid lists them, what a typed cell stores, and the writes.
// Type 1 is a late fee, any other type an adjustment (accountdata.h counts
// them so).
#include "platform/currency.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace accounts {

using lm::Currency;

struct AdjustRow {
    qint64 rowid = 0;
    QVariant date, type, description, amount; // as stored; Null when empty
};

enum AdjustColumn { ADate, AType, ADescription, AAmount, AdjustColumnCount };

// The deal's adjustments in the order they were written.
std::vector<AdjustRow> ReadAdjusts(lm::Database& main, int deal);
// Whether two readings are the same adjustment: the same place and every
// field the same.
bool SameAdjust(const AdjustRow& a, const AdjustRow& b);
// The adjustment a grid shows, as stored now; none when its place no longer
// holds that adjustment of the deal as the grid read it (deleted on another
// workstation, the place perhaps given to another account's adjustment or to
// the same account's next one, which may well carry the same amount).
std::optional<AdjustRow> ReadAdjust(lm::Database& main, int deal, const AdjustRow& shown);
// The deal's adjustment at a place, as stored now, whatever it holds.
std::optional<AdjustRow> ReadAdjustAt(lm::Database& main, int deal, qint64 rowid);

QStringList AdjustCaptions();
// The drop-down's entries: the type id and its text.
struct AdjustType {
    int id;
    QString text;
};
const std::vector<AdjustType>& AdjustTypes();
QString AdjustTypeText(const QVariant& type);
QStringList AdjustTexts(const AdjustRow& row);

// What a cell's typed text is stored as: the date (Null when it is none),
// the type id (from its text or its number), the description in capitals,
// the amount (0 when it is no number).
QVariant AdjustCellValue(int column, const QString& text);
// Why a cell's typed text may not be stored (an amount below nothing or
// beyond what an amount may be); empty when it may.
QString AdjustCellRefusal(int column, const QString& text);

// A new adjustment of the deal holding only its deal number; its row id, 0
// when the deal has no account row (deleted on another workstation): then no
// row is added.
qint64 AddAdjust(lm::Database& main, int deal);
// A typed cell of the row the grid shows: written only while its place still
// holds that adjustment of the deal, its other fields as the grid read them
// (else dbErrDeletedElsewhere), and not over
// another workstation's change of the same field since the grid read it
// (dbErrChangedElsewhere). Nothing is written when refused.
void WriteAdjustCell(lm::Database& main, int deal, const AdjustRow& shown, int column, const QVariant& value);
// Deletes the adjustment the grid shows, when its place still holds it as read;
// otherwise dbErrDeletedElsewhere and nothing is deleted.
void DeleteAdjust(lm::Database& main, int deal, const AdjustRow& shown);

} // namespace accounts
