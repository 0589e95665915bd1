/*
 * Registers lm_cells on each connection and binds a reader to its first argument as a typed
 * pointer; each evaluation hands the reader the remaining arguments, the row's cells, and a throw
 * fails that step.
 */
#include "platform/db/cells.h"

#include "platform/db/database.h"

#include <sqlite3.h>

namespace lm {
namespace {

// sqlite3_value_pointer returns null for a pointer bound under any other tag.
constexpr const char* kReaderType = "lm::CellReader";

void cellsFunction(sqlite3_context* context, int count, sqlite3_value** cells)
{
    const auto* reader
        = count > 0 ? static_cast<const CellReader*>(sqlite3_value_pointer(cells[0], kReaderType)) : nullptr;
    // With no reader bound, the function yields Null and the row passes unread.
    if (!reader)
        return;
    try {
        (*reader)(cells + 1, count - 1);
    } catch (...) {
        sqlite3_result_error(context, "lm_cells: the row could not be read", -1);
    }
}

} // namespace

void BindCells(Statement& statement, int index, const CellReader& reader)
{
    sqlite3_bind_pointer(statement.handle(), index, const_cast<CellReader*>(&reader), kReaderType, nullptr);
}

void RegisterCells(sqlite3* handle)
{
    // -1 allows any argument count; SQLITE_DIRECTONLY keeps lm_cells out of triggers and views.
    sqlite3_create_function(handle, "lm_cells", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, cellsFunction, nullptr,
                            nullptr);
}

} // namespace lm
