#pragma once
// A row made for an owner read earlier (an expense for a vehicle, a note for
// a deal, a sticker for a vehicle) is made only while that owner is still in
// the file. The owner is found again by the fields that name it, inside the
// write transaction of the insert, so it cannot go between the check and the
// write; gone, the insert is refused with dbErrDeletedElsewhere and nothing
// is written.
#include "platform/db/database.h"

#include <QStringList>
#include <QVariantList>
#include <functional>

namespace lm {

// The owner `table` row whose `fields` hold `values`, looked for in the
// caller's transaction on `db`. Raises dbErrDeletedElsewhere when there is none.
void RequireOwner(Database& db, const QString& table, const QStringList& fields, const QVariantList& values);

// Takes `ownerDb`'s write transaction, requires the owner there, runs `write`
// (which may write to another file) and commits. The owner's file stays
// locked from the check to the end, so no other workstation deletes it in
// between.
void WriteForOwner(Database& ownerDb, const QString& table, const QStringList& fields, const QVariantList& values,
                   const std::function<void()>& write);

} // namespace lm
