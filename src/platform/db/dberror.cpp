/*
 * Builds DbError values and throws them. The helpers give the two refusals caused by another
 * workstation their fixed texts, map a failed SQLite call's result code and message to the numbers
 * in dberror.h, and run a write to report whether one of those refusals stopped it. Every throw
 * helper is noreturn, so a switch case that calls one never falls into the next.
 */
#include "platform/db/dberror.h"
#include "platform/db/refusalwords.h"

#include <sqlite3.h>

namespace lm {

DbError::DbError(int number, const QString& description)
    : RuntimeError(number, description, QStringLiteral("Database"))
{
}

void throwDbError(int number, const QString& description) { throw DbError(number, description); }

namespace {

// The throw helpers below join these texts in different orders. kShownAsStored opens with two
// carriage returns, so the closing advice stands as a paragraph of its own.
const QString kChangedElsewhere = QStringLiteral("This record was changed on another workstation after this screen "
                                                 "read it, in fields you changed too. ");
const QString kShownAsStored = QStringLiteral("\r\rThe screen now shows the record as it is stored: make your "
                                              "changes again and save, or close the screen.");
const QString kDeletedElsewhere = QStringLiteral("This record was deleted on another workstation after this screen "
                                                 "read it, so the changes made to it here can't be saved. ");

} // namespace

void throwChangedElsewhere()
{
    throwDbError(dbErrChangedElsewhere, kChangedElsewhere
                                            + QStringLiteral("None of your changes were saved, so as not to write "
                                                             "over theirs.")
                                            + kShownAsStored);
}

void throwDeletedElsewhere()
{
    throwDbError(dbErrDeletedElsewhere, kDeletedElsewhere + QStringLiteral("Nothing was written."));
}

// `saved` tells what was written before the refusal and sits between the lead-in and the closing
// words. A deleted-row refusal keeps its own text. Any other number gets the changed-elsewhere
// text but keeps the refused error's number.
void throwRefusalSaving(const RuntimeError& refused, const QString& saved)
{
    if (refused.number() == dbErrDeletedElsewhere)
        throwDbError(dbErrDeletedElsewhere, kDeletedElsewhere + saved + QStringLiteral(" Nothing else was written."));
    throwDbError(refused.number(), kChangedElsewhere + saved
                                       + QStringLiteral(" None of your other changes were saved, so as not to "
                                                        "write over theirs.")
                                       + kShownAsStored);
}

bool IsRefusedForOthers(int number) { return number == dbErrChangedElsewhere || number == dbErrDeletedElsewhere; }

// True only when the write returns without throwing. A RuntimeError with a refusal number or
// dbErrDamaged goes to HandleError first. Any other RuntimeError or std::exception gives false
// with nothing told.
bool SkipTellingRefusals(const std::function<void()>& write)
{
    try {
        write();
        return true;
    } catch (const RuntimeError& e) {
        // A damaged file is no failure to pass over either: the policy asks.
        if (IsRefusedForOthers(e.number()) || e.number() == dbErrDamaged)
            HandleError(e);
    } catch (const std::exception&) {
    }
    return false;
}

bool TrapRefusable(const std::function<void()>& write)
{
    bool refused = false;
    Trap([&] {
        // Cleared at the start of each run of the lambda, so a refusal from an earlier run does
        // not outlast a later one. The rethrow leaves the error for Trap to handle.
        refused = false;
        try {
            write();
        } catch (const RuntimeError& e) {
            refused = IsRefusedForOthers(e.number());
            throw;
        }
    });
    return !refused;
}

void throwSqliteError(sqlite3* db, int rc, const QString& what)
{
    // Without a connection, the extended code is rc itself and the message is SQLite's text for
    // rc.
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Masking with 0xff takes the primary code out of an extended one, so every variant of
    // SQLITE_BUSY, for instance, lands in the same case.
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throwDbError(dbErrDamaged,
                     QStringLiteral("Unrecognized database format '%1'. The file may be damaged.").arg(what));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throwDbError(dbErrInUse, QStringLiteral("The database '%1' is in use by another user.").arg(what));
    case SQLITE_CANTOPEN:
        throwDbError(dbErrCannotOpen, QStringLiteral("Cannot open the file '%1'.").arg(what));
    case SQLITE_READONLY:
        throwDbError(dbErrReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
    case SQLITE_CONSTRAINT:
        if (extended == SQLITE_CONSTRAINT_NOTNULL) {
            // "NOT NULL constraint failed: Table.Field"
            QString field = message.section(QLatin1Char(':'), 1).trimmed();
            // For 'NOT NULL constraint failed: Items.Qty', the part after the colon is
            // 'Items.Qty', and its last dot-section leaves 'Qty'.
            field = field.section(QLatin1Char('.'), -1);
            throwDbError(dbErrRequired,
                         QStringLiteral("The field '%1' can't contain a Null value because the Required property "
                                        "for this field is set to True.").arg(field));
        }
        if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
            throwDbError(dbErrDuplicateKey,
                         QStringLiteral("The changes you requested to the table were not successful because they "
                                        "would create duplicate values in the index or primary key."));
        throwDbError(dbErrSyntax, message);
    default:
        break;
    }
    // Reached only for codes the switch leaves alone. The name reported is whatever follows the
    // first colon, trimmed.
    if (message.startsWith(QLatin1String("no such table:"))) {
        const QString table = message.section(QLatin1Char(':'), 1).trimmed();
        throwDbError(dbErrNoSuchTable, QStringLiteral("Cannot find the input table or query '%1'.").arg(table));
    }
    if (message.startsWith(QLatin1String("no such column:")))
        throwDbError(dbErrUnknownName, QStringLiteral("Unknown field name: '%1'.").arg(message.section(QLatin1Char(':'), 1).trimmed()));
    throwDbError(dbErrSyntax, QStringLiteral("%1 in '%2'").arg(message, what));
}

} // namespace lm
