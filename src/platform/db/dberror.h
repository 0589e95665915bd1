#pragma once
#include <QString>
#include "platform/errorkit.h"

struct sqlite3;

namespace lm {

// Error numbers of the data layer that callers test. They keep the numbers
// the programs' error handling was written against.
enum DbErrorNumber : int {
    dbErrNoCurrentUpdate = 3020, // Update or CancelUpdate without AddNew or Edit
    dbErrNoCurrentRecord = 3021,
    dbErrDuplicateKey = 3022,
    dbErrFileNotFound = 3024,
    dbErrReadOnly = 3027,
    dbErrFolderNotFound = 3044,
    dbErrDamaged = 3049,
    dbErrCannotOpen = 3051,
    dbErrUnknownName = 3061,     // a name in an SQL text that is no field
    dbErrSyntax = 3075,
    dbErrNoSuchTable = 3078,
    dbErrBadBookmark = 3159,
    dbErrRecordDeleted = 3167,
    dbErrDeletedElsewhere = 3168, // a save met its row deleted by another since it was read
    dbErrChangedElsewhere = 3197, // a field this edit changed was changed by another since it was read
    dbErrItemNotFound = 3265,    // no such field in the recordset or table
    dbErrRequired = 3314,
    dbErrInUse = 3356,
    dbErrClosed = 3420,
    dbErrConversion = 3421,
    dbErrCancelled = 3426, // a move refused by the form, the reason already told
};

// A data-layer failure: an lm::RuntimeError whose number is one of the above,
// so the error policy and the callers' "If Err = 3078" tests work unchanged.
class DbError : public RuntimeError {
public:
    DbError(int number, const QString& description);
    // True when a statement that changes the file (insert, update, delete,
    // commit) met the error, as opposed to opening, reading or checking it.
    bool duringWrite() const { return duringWrite_; }
    void markDuringWrite() { duringWrite_ = true; }

private:
    bool duringWrite_ = false;
};

[[noreturn]] void throwDbError(int number, const QString& description);

// The refusals of a save that another user's work since the screen read the
// row causes: nothing of the save was written, and the texts tell the user.
[[noreturn]] void throwChangedElsewhere();
[[noreturn]] void throwDeletedElsewhere();
// True for either refusal's number.
bool IsRefusedForOthers(int number);
// Runs a write whose failures are passed over, but for those refusals: they
// go to the error kit, which tells the user. False when the write failed.
bool SkipTellingRefusals(const std::function<void()>& write);
// Runs a write under the error kit, as Trap does; false when one of those
// refusals stopped it (told by the kit), so the screen can stay for the
// change to be made again.
bool TrapRefusable(const std::function<void()>& write);

// Turns the state of a failed SQLite call into a DbError with our number.
// `what` names the object involved (file path or SQL text) for the message.
[[noreturn]] void throwSqliteError(sqlite3* db, int rc, const QString& what);

} // namespace lm
