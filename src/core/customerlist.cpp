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

// A name without its other part still shows: "ACME MOTORS, ".
QString nameAndFirstName()
{
    return QStringLiteral("ifnull([Last/CoName], '') || ', ' || ifnull([FirstName], '')");
}

// Made on first use, so they go before what they read from at the program's end.
std::unique_ptr<lm::PickListModel>& allCustomersSlot()
{
    static std::unique_ptr<lm::PickListModel> list;
    return list;
}

std::unique_ptr<lm::PickListModel>& buyerTableSlot()
{
    static std::unique_ptr<lm::PickListModel> list;
    return list;
}

// The deal editor's buyer table holds the same customers as the shared list:
// a screen that asks for one again after adding a customer finds it in both.
void refreshTwin(std::unique_ptr<lm::PickListModel>& twin, const lm::PickListModel* list)
{
    if (twin && twin->database() == list->database())
        twin->refresh();
}

} // namespace

lm::PickListModel* AllCustomers()
{
    lm::PickListModel* list = kept(allCustomersSlot(), nameAndFirstName(), QStringLiteral(", "));
    refreshTwin(buyerTableSlot(), list);
    return list;
}

lm::PickListModel* BuyerTable()
{
    auto& list = buyerTableSlot();
    lm::PickListModel* table = kept(list, nameAndFirstName(), QStringLiteral(", "), [](lm::PickListModel& l) {
        l.setColumns({{QStringLiteral("Cust ID#"), QStringLiteral("[Cust_ID]")},
                      {QStringLiteral("Customer"), QString()},
                      {QStringLiteral("Address"), QStringLiteral("[Address]")},
                      {QStringLiteral("City"), QStringLiteral("[City]")},
                      {QStringLiteral("State"), QStringLiteral("[State]")},
                      {QStringLiteral("ZipCode"), QStringLiteral("[ZipCode]")}});
    });
    refreshTwin(allCustomersSlot(), table);
    return table;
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
