#include "core/customerlist.h"

#include "core/lmbas.h"
#include "platform/db/picklist.h"

#include <functional>
#include <memory>

namespace core {

namespace {

// The list kept on the main file in `slot`, made by `make` on first use and
// whenever the main file is another one.
lm::PickListModel* kept(std::unique_ptr<lm::PickListModel>& slot, const QString& textSql, const QString& separator,
                        const std::function<void(lm::PickListModel&)>& shape = {})
{
    const lm::DatabasePtr main = lm::Database::open(lmbas::MainDBPath);
    if (!slot || slot->database() != main) {
        slot = std::make_unique<lm::PickListModel>(main, QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                                                   QStringLiteral("Last/CoName"), textSql, separator);
        if (shape)
            shape(*slot);
    } else {
        slot->refresh();
    }
    return slot.get();
}

} // namespace

lm::PickListModel* AllCustomers()
{
    static std::unique_ptr<lm::PickListModel> list;
    // A name without its other part still shows: "ACME MOTORS, ".
    return kept(list, QStringLiteral("ifnull([Last/CoName], '') || ', ' || ifnull([FirstName], '')"),
                QStringLiteral(", "));
}

lm::PickListModel* BuyerTable()
{
    static std::unique_ptr<lm::PickListModel> list;
    return kept(list, QStringLiteral("ifnull([Last/CoName], '') || ', ' || ifnull([FirstName], '')"),
                QStringLiteral(", "), [](lm::PickListModel& l) {
                    l.setColumns({{QStringLiteral("Cust ID#"), QStringLiteral("[Cust_ID]")},
                                  {QStringLiteral("Customer"), QString()},
                                  {QStringLiteral("Address"), QStringLiteral("[Address]")},
                                  {QStringLiteral("City"), QStringLiteral("[City]")},
                                  {QStringLiteral("State"), QStringLiteral("[State]")},
                                  {QStringLiteral("ZipCode"), QStringLiteral("[ZipCode]")}});
                });
}

lm::PickListModel* CustomerNames()
{
    static std::unique_ptr<lm::PickListModel> list;
    return kept(list, QStringLiteral("[Last/CoName]"), QString(), [](lm::PickListModel& l) {
        l.setBlankFirstRow(0LL);
        l.setColumns({{QStringLiteral("Cust_ID"), QStringLiteral("[Cust_ID]")},
                      {QStringLiteral("Last/CoName"), QString()},
                      {QStringLiteral("Phone"), QStringLiteral("[HPhone]")},
                      {QStringLiteral("Address"), QStringLiteral("[Address]")},
                      {QStringLiteral("City"), QStringLiteral("[City]")},
                      {QStringLiteral("State"), QStringLiteral("[State]")},
                      {QStringLiteral("ZipCode"), QStringLiteral("[ZipCode]")}});
    });
}

lm::PickListModel* CustomerTable()
{
    static std::unique_ptr<lm::PickListModel> list;
    return kept(list, QStringLiteral("[Last/CoName] || ', ' || [FirstName]"), QStringLiteral(", "),
                [](lm::PickListModel& l) {
                    l.setColumns({{QStringLiteral("Cust-ID"), QStringLiteral("[Cust_ID]")},
                                  {QStringLiteral("Customer"), QString()},
                                  {QStringLiteral("Address"), QStringLiteral("[Address]")},
                                  {QStringLiteral("City"), QStringLiteral("[City]")},
                                  {QStringLiteral("State"), QStringLiteral("[State]")}});
                });
}

} // namespace core
