/*
 * Rebuilds one table through the open database and reports success or failure as a bool.
 */
#include "core/schema_rebuild.h"

#include "core/schema_db.h"
#include "platform/db/database.h"

namespace schema {

bool RebuildTable(SchemaDb& db, const QString& table, const lm::ColumnEdit& edit)
{
    if (!db.isOpen())
        return false;
    try {
        db.database()->rebuildTable(table, edit);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace schema
