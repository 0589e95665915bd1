// The delete of a master record and what goes with it, once the list's rules
// allowed it (sysdata_delete.cpp asks them).
#include "records/sysdata_delete.h"

#include "core/lmbas.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "records/sysdata_lists.h"

#include <QFileInfo>

namespace records {

// The row and what hangs off it, all or nothing: a broker's rate rows, a
// customer's credit request profile (in the credit file, attached for the
// transaction).
void DeleteRows(const DeleteRequest& r)
{
    const ListDef& list = ListAt(r.list);
    const lm::DatabasePtr db = lm::Database::open(lmbas::MainDBPath);
    const QString credit = lmbas::GetFilePath(QStringLiteral("\\credit.mdb"));
    const bool withProfile = r.list == Customers && QFileInfo::exists(lm::Database::resolvePath(credit));
    if (withProfile)
        db->attach(credit, QStringLiteral("credit"));
    try {
        lm::Transaction tx(*db);
        if (r.list == Vendors && r.vendorKind == 1)
            db->execute(QStringLiteral("Delete From [LAHIns] Where [Co_Link] = ?"), {r.id});
        if (withProfile)
            db->execute(QStringLiteral("Delete From credit.[Bureaus] Where [Profile#] = ?"), {r.id});
        lmbas::SQLText = QStringLiteral("Delete From %1 Where %2 = ?")
                             .arg(lm::Database::quoteName(list.table), lm::Database::quoteName(list.key));
        db->execute(lmbas::SQLText, {r.id});
        tx.commit();
    } catch (...) {
        if (withProfile)
            lm::Skip([&] { db->detach(QStringLiteral("credit")); });
        throw;
    }
    if (withProfile)
        db->detach(QStringLiteral("credit"));
}

QString CreditReportFile(qlonglong customerId)
{
    // The folder is "Credit" or "credit" as the data folder was made.
    return lm::ResolveFileCI(lmbas::DataPath, QStringLiteral("credit/%1.crf").arg(customerId));
}

} // namespace records
