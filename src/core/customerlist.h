#pragma once
// Every customer by name ("Last/CoName, FirstName", id Cust_ID): the one list
// the customer combo boxes of all screens share. Customers belong to no
// company, so it is the same list whichever company is active.
namespace lm {
class PickListModel;
}

namespace core {

// The shared list on the main file, read again only when the file changed
// since it was read.
lm::PickListModel* AllCustomers();

} // namespace core
