/*
 * Looks up an owner row by equality on the given fields and raises the deleted-elsewhere error if
 * none matches. The check and the caller's write share one transaction on the owner's database.
 */
#include "platform/db/ownercheck.h"

#include "platform/db/dberror.h"

namespace lm {

void RequireOwner(Database& db, const QString& table, const QStringList& fields, const QVariantList& values)
{
    QStringList where;
    // Fields pair with values by position, each as a "= ?" placeholder joined with And.
    for (const QString& field : fields)
        where << Database::quoteName(field) + QStringLiteral(" = ?");
    const QVariant found = db.scalar(QStringLiteral("Select 1 From %1 Where %2 Limit 1")
                                         .arg(Database::quoteName(table), where.join(QStringLiteral(" And "))),
                                     values);
    if (found.isNull())
        throwDeletedElsewhere();
}

void WriteForOwner(Database& ownerDb, const QString& table, const QStringList& fields, const QVariantList& values,
                   const std::function<void()>& write)
{
    Transaction t(ownerDb);
    RequireOwner(ownerDb, table, fields, values);
    if (write)
        write();
    // Reached only when neither the owner check nor `write` threw.
    t.commit();
}

} // namespace lm
