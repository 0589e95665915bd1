/*
 * Holds the deal editor's vehicle and vendor slot rules with no widgets involved. InStockVehicles
 * and VehicleInStock share one in-stock filter (InventType 1 for the company), so a pick made from
 * the earlier list can be checked again when it is saved, and VehicleLeftStockText explains a pick
 * that fails. PlanVehicleMenu and TradeDeleteRefusal decide which menu entries apply to a slot.
 * VendorKindOfSlot and VendorLinkClears map a vendor slot to its kind and to the boxes a removal
 * resets. The Ask functions run the input boxes and return trimmed and cut answers, or nothing.
 */
#include "deals/deal_links.h"

#include "inventory/invent_query.h"
#include "inventory/invent_rules.h"
#include "platform/basic.h"
#include "platform/db/schema.h"
#include "platform/prompter.h"

namespace deals {

VehicleQuery InStockVehicles(lm::Database& main, const QVariant& company, const QString& sortSetting)
{
    QStringList fields;
    // The Inventory fields are what CheckedSort tests the kept order against. With no table
    // definition, the list stays empty.
    if (const auto def = main.tableDef(QStringLiteral("Inventory")))
        for (const lm::FieldDef& f : def->fields)
            fields << f.name;
    QString sorting = inventory::CheckedSort(sortSetting, fields);
    // A rejected setting falls back to the default order, which is checked against the same
    // fields.
    if (sorting.isEmpty())
        sorting = inventory::CheckedSort(inventory::kDefaultSorting, fields);
    // The company is bound as a parameter, and only the checked order text is appended to the SQL.
    return {QStringLiteral("Select * From [Inventory] Where [Co_Link] = ? and [InventType] = 1") + sorting, {company}};
}

bool VehicleInStock(lm::Database& main, const QVariant& company, const QString& stock)
{
    // The same InventType 1 filter as the list, so a pick is judged by the rule the list was built
    // on.
    return !main.scalar(QStringLiteral("Select 1 From [Inventory] Where [Co_Link] = ? And [StkNum] = ? And "
                                       "[InventType] = 1 Limit 1"),
                        {company, stock})
                .isNull();
}

QString VehicleLeftStockText(const QString& stock)
{
    return QStringLiteral("Stock# %1 was sold or taken out of stock on another workstation after this list read it, "
                          "so it was not put on this deal.\r\rThe list now shows the vehicles in stock: pick the "
                          "vehicle again.")
        .arg(stock);
}

VehicleMenu PlanVehicleMenu(int button, bool delivered, const QString& soldValue, const QString& trade1,
                            const QString& trade2)
{
    VehicleMenu m;
    // Add and remove are switched off, but edit and DMV stay available on a delivered deal.
    if (delivered) {
        // A delivered deal keeps its vehicles: nothing is added or taken away.
        m.add = false;
        m.remove = false;
    }
    m.slot = button;
    // Trade 2's button acts on trade 1 while trade 1 is empty. For example, button 2 with trade1
    // "0" gives slot 1, and the "0" check below then turns off edit, remove and DMV.
    if (button == 2 && trade1 == QLatin1String("0"))
        m.slot = 1;
    if (m.slot == 0) {
        const QString sold = soldValue.trimmed();
        // An empty or "0" sold vehicle turns off edit and DMV only, leaving add and remove as set
        // above.
        if (sold.isEmpty() || sold == QLatin1String("0")) {
            m.edit = false;
            m.dmv = false;
        }
        return m;
    }
    const QString& stock = m.slot == 1 ? trade1 : trade2;
    if (stock == QLatin1String("0")) {
        m.edit = false;
        m.remove = false;
        m.dmv = false;
    }
    return m;
}

QString TradeDeleteRefusal(int status, int slot, const QString& trade2)
{
    // The status check comes first, so a trade that is not incoming is refused even when trade 2
    // exists.
    if (status != 0)
        return QStringLiteral("This trade cannot be deleted! Only in-comming trades can be deleted.");
    if (slot == 1 && trade2 != QLatin1String("0"))
        return QStringLiteral("You must first delete Trade (2)!");
    return {};
}

int VendorKindOfSlot(int slot)
{
    // One vendor kind per slot. A slot outside 0 to kVendorSlots − 1 gives 0.
    static const int kinds[kVendorSlots] = {2, 2, 6, 7, 3, 1};
    return slot >= 0 && slot < kVendorSlots ? kinds[slot] : 0;
}

QVector<QPair<QString, QString>> VendorLinkClears(int slot)
{
    const QString zero = QStringLiteral("0");
    switch (slot) {
    case 0:
        // Numeric boxes go back to "0", text and date boxes to empty, and the insurance combos to
        // "NONE".
        return {{"txtBuyRate", zero}, {"txtVSI(0)", zero}, {"txtResvPct", zero}};
    case 1:
        return {{"txtPO1", zero}, {"txtPO2", zero}, {"txtVerified1", QString()}};
    case 2:
        return {{"txtGoodTil2", QString()}, {"txtVerified2", QString()}};
    case 3:
        return {{"txtFGapC", zero}};
    case 4:
        return {{"txtWarrCost", zero}, {"txtWarrDed", zero},  {"txtWarrMos", zero},  {"txtWarrMiles", zero},
                {"txtWarrPlan", QString()}, {"txtWarrCode", QString()}, {"dteWarExp", QString()}};
    case 5:
        return {{"txtAH", zero}, {"txtLife", zero}, {"cboINS(0)", QStringLiteral("NONE")},
                {"cboINS(1)", QStringLiteral("NONE")}};
    default:
        return {};
    }
}

QString AskNewStockNumber(bool sampleCompany, const QString& lastStock,
                          const std::function<bool(const QString&)>& inUse)
{
    if (sampleCompany) {
        const int answer = lm::MsgBox(
            QStringLiteral("You are about to add inventory to the sample company!") + QString(2, QChar(10))
                + QStringLiteral("If your intent is to add your own actual inventory you should first setup your own "
                                 "company.  See the help topic (Getting Started)."),
            lm::vbOKCancel | lm::vbExclamation, QStringLiteral("Warning"));
        // Cancel on the warning ends the entry with an empty answer.
        if (answer == lm::vbCancel)
            return {};
    }
    const QString prompt = inventory::AssignStockPrompt(lastStock);
    // Asks again after each rejected number and stops only on a new number or an empty answer.
    for (;;) {
        const QString answer =
            lm::InputBox(prompt, QStringLiteral("Assign Stock#"), QString(), inventory::kStockLength);
        if (answer.isEmpty())
            return {};
        const QString stock = answer.toUpper().trimmed();
        // A deal's empty slots hold "0" or "NONE", and a blank is no number.
        if (inventory::NoVehicleStock(stock))
            continue;
        if (inUse(stock)) {
            lm::MsgBox(QStringLiteral("This stock# is already in use!  Please enter a different stock#."),
                       lm::vbExclamation, QStringLiteral("Note"));
            continue;
        }
        return stock;
    }
}

std::optional<QString> AskControlNumber(const QString& current)
{
    const QString answer =
        lm::InputBox(QStringLiteral("Enter The DMV Control Number?"), QStringLiteral("DMV Control Number"), current);
    // Only an empty answer gives none. An answer of spaces passes this test and comes back as an
    // empty string.
    if (answer.isEmpty())
        return std::nullopt;
    return answer.trimmed().left(30);
}

std::optional<QString> AskCaption(const QString& current)
{
    const QString answer =
        lm::InputBox(QStringLiteral("Enter the new caption for this label?"), QStringLiteral("Caption Change"), current);
    if (answer.isEmpty())
        return std::nullopt;
    // Trimmed first, then cut to 15 characters.
    return answer.trimmed().left(15);
}

} // namespace deals
