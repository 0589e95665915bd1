#pragma once
// Deleting a master record from the System Data lists: the rules of each
// list, asked through the prompter, and the delete itself in one transaction
// with what goes with the row (a broker's rate rows, a customer's credit
// request profile). No widgets here; the rules ask the shared form, the
// delete itself (sysdata_rows.cpp) is UI-free.
#include <QString>

namespace records {

// The row being deleted as the list shows it.
struct DeleteRequest {
    int list = 0;       // records::SysList
    qlonglong id = 0;   // the row's key
    int listRows = 0;   // rows the list shows now (the last-company rule)
    int vendorKind = 0; // the row's VendType on the Vendors list
};

// Asks and deletes by the list's rules; true when the row was deleted.
// Refusals and questions are the list's messages; a failed delete goes to
// the error policy and leaves everything as it was.
bool DeleteRecord(const DeleteRequest& request);

// Deletes the row and what goes with it in one transaction; raises the
// data layer's error and leaves everything as it was when that fails.
void DeleteRows(const DeleteRequest& request);

// The credit-report file kept for a customer.
QString CreditReportFile(qlonglong customerId);

} // namespace records
