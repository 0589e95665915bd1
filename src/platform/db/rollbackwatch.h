#pragma once
// What a write inside a transaction leaves in memory (a screen's row shown
// as written, its boxes no longer marked as edited) holds only once the
// transaction commits. Should the transaction roll back instead (a later
// statement of the same save failed), the file keeps the row as it was and
// the memory must say so again, or the next save writes nothing and the
// user's typing, still shown, is lost.
#include <functional>

namespace lm {

class Database;

// Runs `undo` if the transaction open on `db` now (the innermost level, and
// every level around it) rolls back, or its commit fails; dropped once the
// outermost commits. Outside a transaction it is never run.
void OnRollback(const Database& db, std::function<void()> undo);

// The transaction kit's side (database.cpp).
void NoteTransactionBegun(const Database& db);
void NoteTransactionEnded(const Database& db, bool committed, bool outermost);
void ForgetTransactions(const Database& db);

} // namespace lm
