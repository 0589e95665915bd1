// Start-up cleaning of the blank rows that screens leave behind when a new
// customer, vendor, employee or invoice memo is begun and never named, and
// the link checks that tell whether a row is still used somewhere.
#include "core/info.h"

#include "core/info_steps.h"
#include "core/lmbas.h"

#include "platform/basic.h"
#include "platform/errorkit.h"

namespace {

const char kModule[] = "INFO.FRM";

QVariant idValue(const QString& id)
{
    return static_cast<qlonglong>(lm::Val(id));
}

// True when any row of `table` holds the id in one of `fields`. Every field
// tested has an index of its own, so the check is a few look-ups whatever
// the size of the table.
bool usedIn(const lm::DatabasePtr& db, const QString& table, const QStringList& fields, const QString& id)
{
    QStringList tests;
    QVariantList params;
    for (const QString& f : fields) {
        tests << lm::Database::quoteName(f) + QStringLiteral(" = ?");
        params << idValue(id);
    }
    lmbas::SQLText = QStringLiteral("Select 1 From %1 Where %2 Limit 1")
                         .arg(lm::Database::quoteName(table), tests.join(QStringLiteral(" Or ")));
    return !infosteps::Opened(db)->query(lmbas::SQLText, params).isEmpty();
}

} // namespace

void frmInfo::cleanTable(const QString& table, const QString& key, const QString& nameField,
                         const QString& placeholder, bool (frmInfo::*linked)(const QString&))
{
    using infosteps::Completed;
    const QString t = lm::Database::quoteName(table);
    const QString k = lm::Database::quoteName(key);
    const QString n = lm::Database::quoteName(nameField);
    lm::Database* db = nullptr;
    std::unique_ptr<lm::Transaction> tx;
    if (!Completed([&] {
            db = infosteps::Opened(main_).get();
            tx = std::make_unique<lm::Transaction>(*db);
        }))
        return;
    // A Null name would escape the blank test below.
    if (!lm::Trap([&] {
            lmbas::SQLText = QStringLiteral("Update %1 Set %2 = '' Where %2 Is Null").arg(t, n);
            db->execute(lmbas::SQLText);
        }))
        return;
    // Only the blank rows are read. A blank name sorts before "!", so the
    // name's index narrows the search before the exact test.
    lm::QueryResult blank;
    if (!Completed([&] {
            lmbas::SQLText = QStringLiteral("Select %1 From %2 Where %3 < '!' And Trim(%3) = ''").arg(k, t, n);
            blank = db->query(lmbas::SQLText);
        }))
        return; // without the list of blank rows nothing may be deleted
    for (const QVariantList& row : blank.rows) {
        const QVariant id = row.value(0);
        const bool go = lm::Trap([&] {
            if ((this->*linked)(id.toString())) {
                // Still used: a name keeps the link readable.
                db->execute(QStringLiteral("Update %1 Set %2 = ? Where %3 = ?").arg(t, n, k), {placeholder, id});
            } else {
                db->execute(QStringLiteral("Delete From %1 Where %2 = ?").arg(t, k), {id});
            }
        });
        if (!go)
            return;
    }
    lm::Trap([&] { tx->commit(); });
}

void frmInfo::Clean_CustDB()
{
    lm::ProcScope scope(kModule, "Clean_CustDB");
    cleanTable(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), QStringLiteral("Last/CoName"),
               QStringLiteral("UNKNOWN CUSTOMER"), &frmInfo::Customer_Linked);
}

void frmInfo::Clean_VendDB()
{
    lm::ProcScope scope(kModule, "Clean_VendDB");
    cleanTable(QStringLiteral("Vendors"), QStringLiteral("Vend_ID"), QStringLiteral("Name"),
               QStringLiteral("UNKNOWN VENDOR"), &frmInfo::Vendor_Linked);
}

void frmInfo::Clean_EmpDB()
{
    lm::ProcScope scope(kModule, "Clean_EmpDB");
    cleanTable(QStringLiteral("Employees"), QStringLiteral("Emp_ID"), QStringLiteral("LName"),
               QStringLiteral("UNKNOWN EMPLOYEE"), &frmInfo::Employee_Linked);
}

void frmInfo::Clean_InvDB()
{
    lm::ProcScope scope(kModule, "Clean_InvDB");
    cleanTable(QStringLiteral("InvoiceMemos"), QStringLiteral("Memo_ID"), QStringLiteral("Title"),
               QStringLiteral("UNKNOWN MEMO"), &frmInfo::Memo_Linked);
}

// The link checks look at every company's rows: the four tables are shared.
// A check that cannot be completed answers "linked": a row whose links are
// unknown is kept rather than deleted.

bool frmInfo::Customer_Linked(const QString& id)
{
    lm::ProcScope scope(kModule, "Customer_Linked");
    bool linked = true;
    lm::Trap([&] {
        linked = usedIn(main_, QStringLiteral("DealInfo"),
                        {QStringLiteral("Buyer_ID"), QStringLiteral("CoBuyer_ID"), QStringLiteral("CoBuyer2_ID")}, id)
            || usedIn(sys_, QStringLiteral("DMVRecord"),
                      {QStringLiteral("PrevOwner"), QStringLiteral("PurchFrom"), QStringLiteral("SoldTo")}, id);
    });
    return linked;
}

bool frmInfo::Vendor_Linked(const QString& id)
{
    lm::ProcScope scope(kModule, "Vendor_Linked");
    bool linked = true;
    lm::Trap([&] {
        linked = usedIn(main_, QStringLiteral("DealInfo"),
                        {QStringLiteral("Bank_ID"), QStringLiteral("Warranty_ID"), QStringLiteral("LAH_ID"),
                         QStringLiteral("Trade1Lien_ID"), QStringLiteral("Trade2Lien_ID"),
                         QStringLiteral("VendOthr_ID")},
                        id)
            || usedIn(main_, QStringLiteral("VehicleHistory"), {QStringLiteral("VendorID")}, id)
            || usedIn(main_, QStringLiteral("Inventory"), {QStringLiteral("FlrVend_ID")}, id);
    });
    return linked;
}

bool frmInfo::Employee_Linked(const QString& id)
{
    lm::ProcScope scope(kModule, "Employee_Linked");
    bool linked = true;
    lm::Trap([&] {
        linked = usedIn(sys_, QStringLiteral("DMVRecord"), {QStringLiteral("Emp_ID")}, id)
            || usedIn(main_, QStringLiteral("DealInfo"),
                      {QStringLiteral("Rep1_ID"), QStringLiteral("Rep2_ID"), QStringLiteral("Rep3_ID")}, id);
    });
    return linked;
}

bool frmInfo::Memo_Linked(const QString& id)
{
    lm::ProcScope scope(kModule, "Memo_Linked");
    bool linked = true;
    lm::Trap([&] { linked = usedIn(main_, QStringLiteral("DealInfo"), {QStringLiteral("Memo_ID")}, id); });
    return linked;
}
