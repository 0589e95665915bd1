/*
 * Decides whether a System Data row may be deleted, then deletes it. DeleteRecord first runs the
 * list's rules through allowed. Those rules ask the shared frmInfo form whether the record is
 * linked, and they show refusals and yes/no questions in message boxes. Only when a rule lets the
 * row go does DeleteRecord call DeleteRows, and a data-layer error from that call goes to
 * lm::HandleError. For a customer it then removes the stored credit report through the Credit
 * folder, and each successful delete ends with lmbas::Transaction_Snd.
 */
#include "records/sysdata_delete.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/errorkit.h"
#include "platform/ownfolder.h"
#include "platform/prompter.h"
#include "records/sysdata_lists.h"

#include <QDir>
#include <QFileInfo>

namespace records {

namespace {

const QString kNote = QStringLiteral("Note");
const QString kDeleteRecord = QStringLiteral("Delete Record");

// Vendor 20 is the one every new data folder needs and nothing may remove.
constexpr qlonglong kFixedVendor = 20;

// Shows the text in an exclamation box titled Note and returns nothing, so every caller follows it
// with return false.
void refuse(const QString& text)
{
    lm::MsgBox(text, lm::vbExclamation, kNote);
}

// True only for a Yes answer; any other result of the box counts as No.
bool confirmed(const QString& text, const QString& title)
{
    return lm::MsgBox(text, lm::vbYesNo + lm::vbQuestion, title) == lm::vbYes;
}

// The list's rules in order; true when the row may go.
bool allowed(const DeleteRequest& r, frmInfo* info)
{
    // The linked checks take the row's key as text.
    const QString id = QString::number(r.id);
    switch (r.list) {
    case Companies:
        if (info->Company_Linked(id)) {
            refuse(QStringLiteral("This company has recorded activity and cannot be deleted!"));
            return false;
        }
        // listRows counts the rows the list shows now, so the last-company rule goes by the shown
        // list: with one row shown, the delete is refused.
        if (r.listRows < 2) {
            lm::Beep();
            refuse(QStringLiteral("You must have at least one company record in your database!  This record cannot be "
                                  "deleted until you add a new record."));
            return false;
        }
        return confirmed(QStringLiteral("Delete this company record?  Are you sure?"), kDeleteRecord);
    case Employees:
        if (info->Employee_Linked(id)) {
            refuse(QStringLiteral("This employee is linked to one or more records and cannot be deleted!"));
            return false;
        }
        return confirmed(QStringLiteral("Delete this employee record?  Are you sure?"), kDeleteRecord);
    case InvoiceMemos:
        if (info->Memo_Linked(id)) {
            refuse(QStringLiteral("This invoice memo is linked to one or more deals and cannot be deleted!"));
            return false;
        }
        return confirmed(QStringLiteral("Delete this invoice memo?  Are you sure?"), kDeleteRecord);
    case Vendors:
        if (info->Vendor_Linked(id)) {
            refuse(QStringLiteral("This vendor is linked to one or more records and cannot be deleted!"));
            return false;
        }
        // Kind 1 is the LA&H Broker entry in VendType order. When LAH_Count reports exactly one,
        // answering No stops the delete. Answering Yes goes on to the fixed-vendor check and a
        // second confirmation.
        if (r.vendorKind == 1 && info->LAH_Count() == 1
            && !confirmed(QStringLiteral("Deleting your only LAH Broker is not recommended because it will remove your "
                                         "rate table and disable the ability to calculate loans with insurance.")
                              + QString(2, QChar(13)) + QStringLiteral("Do you still wish to delete it?"),
                          kNote))
            return false;
        if (r.id == kFixedVendor) {
            refuse(QStringLiteral("This vendor cannot be deleted!"));
            return false;
        }
        return confirmed(QStringLiteral("Delete this vendor record?  Are you sure?"), kDeleteRecord);
    case Customers:
        if (info->Customer_Linked(id)) {
            refuse(QStringLiteral("This customer is linked to one or more records and cannot be deleted!"));
            return false;
        }
        return confirmed(QStringLiteral("Delete this customer record?  Are you sure?"), kDeleteRecord);
    // A list number outside SysList is never deleted.
    default:
        return false;
    }
}

} // namespace

bool DeleteRecord(const DeleteRequest& request)
{
    lm::ProcScope scope("SYSDATA.FRM", "cmdDelete_Click");
    // A refusal or a No answer ends here with nothing changed and no error raised.
    if (!allowed(request, lm::Form<frmInfo>()))
        return false;
    try {
        DeleteRows(request);
    } catch (const lm::RuntimeError& e) {
        lm::HandleError(e);
        return false;
    }
    if (request.list == Customers) {
        // The stored report goes once its customer is gone for good, removed
        // through the Credit folder itself: with a link under the folder's
        // name, nothing outside the data folder is removed, and that is told.
        const QFileInfo file(CreditReportFile(request.id));
        const lm::OwnFolder credit(file.path());
        // When the folder is refused, the rows are already deleted and the function still returns
        // true; only the report file stays.
        if (credit.refused())
            refuse(QStringLiteral("The ") + QFileInfo(file.path()).fileName() + QStringLiteral(" folder ")
                   + QDir::toNativeSeparators(file.path())
                   + QStringLiteral(" is a link, a pipe or a file, not a folder of its own: the customer's "
                                    "stored credit report was not deleted."));
        else
            credit.removeEntry(file.fileName());
    }
    // Reached only after the rows were deleted, whether or not a customer's report file could be
    // removed.
    lmbas::Transaction_Snd();
    return true;
}

} // namespace records
