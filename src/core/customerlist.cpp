#include "core/customerlist.h"

#include "core/lmbas.h"
#include "platform/db/picklist.h"

#include <memory>

namespace core {

lm::PickListModel* AllCustomers()
{
    static std::unique_ptr<lm::PickListModel> list;
    const lm::DatabasePtr main = lm::Database::open(lmbas::MainDBPath);
    if (!list || list->database() != main) {
        // A name without its other part still shows: "ACME MOTORS, ".
        list = std::make_unique<lm::PickListModel>(
            main, QStringLiteral("Customers"), QStringLiteral("Cust_ID"), QStringLiteral("Last/CoName"),
            QStringLiteral("ifnull([Last/CoName], '') || ', ' || ifnull([FirstName], '')"), QStringLiteral(", "));
    } else {
        list->refresh();
    }
    return list.get();
}

} // namespace core
