#pragma once
// Every customer by name, the lists the customer boxes of all screens read a
// page at a time. Customers belong to no company, so each list is the same
// whichever company is active. Each list is kept on the main file and read
// again only when the file changed since it was read.
namespace lm {
class PickListModel;
}

namespace core {

// "Last/CoName, FirstName", id Cust_ID: the list the customer combo boxes of
// the deal editor, the vehicle editor and the bureau screen share.
lm::PickListModel* AllCustomers();

// The deal editor's buyer boxes' drop-down table: "Cust ID#", "Customer" (the
// text, as AllCustomers gives it), "Address", "City", "State", "ZipCode".
lm::PickListModel* BuyerTable();

// The wholesale wizard's buyer box: after a blank first row of id 0 (no
// customer), "Cust_ID", "Last/CoName" (the text), "Phone", "Address", "City",
// "State", "ZipCode".
lm::PickListModel* CustomerNames();

// The joint-applicant picker's drop-down table: "Cust-ID", "Customer" (the
// text: "Last/CoName, FirstName", empty when either is missing), "Address",
// "City", "State".
lm::PickListModel* CustomerTable();

} // namespace core
