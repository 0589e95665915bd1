#pragma once
// The rules under the deal editor's buyer, vehicle and vendor slots and their
// option menus, without widgets: which entries a menu offers, what a removed
// vendor takes with it, the in-stock vehicle list, and the questions the
// menus ask (a new stock number, a DMV control number, a fee caption).
#include "deals/dealrecord.h"
#include "platform/db/database.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace deals {

// The in-stock vehicles of the company for the sold vehicle's list, in the
// order the inventory list keeps (registry Inventory/"Sorting"); a kept
// order that names anything but the vehicle's fields is replaced by the
// default, so the setting never reaches the SQL as it stands.
VehicleQuery InStockVehicles(lm::Database& main, const QVariant& company, const QString& sortSetting);
// Whether the company's vehicle `stock` is stored in stock now: what a pick
// from that list, read earlier, is decided on.
bool VehicleInStock(lm::Database& main, const QVariant& company, const QString& stock);
// The "Record Changed" text of a vehicle picked from the in-stock list that
// another workstation has sold, or taken out of stock, since the list was read.
QString VehicleLeftStockText(const QString& stock);

// The vehicle menus: the slot they act on and their entries' states.
struct VehicleMenu {
    int slot = 0;
    bool add = true;    // "&Add New Vehicle Record" / "&Add New Trade Record"
    bool edit = true;   // "&Edit Vehicle Record" / "&Edit Trade Record"
    bool remove = true; // "&Delete Trade Record"
    bool dmv = true;    // "&DMV Control Number"
};
// `button` 0 is the sold vehicle's, 1 and 2 the trades'; trade 1 is filled
// before trade 2. `soldValue` is the vehicle combo's value.
VehicleMenu PlanVehicleMenu(int button, bool delivered, const QString& soldValue, const QString& trade1,
                            const QString& trade2);

// Why a trade cannot be deleted; empty when it can. `status` is the
// vehicle's InventType (0 incoming).
QString TradeDeleteRefusal(int status, int slot, const QString& trade2);

// The vendor kind (VendType) a vendor added from the slot gets.
int VendorKindOfSlot(int slot);

// The boxes whose values belong to a vendor link, with what they become
// when the vendor is removed; nothing for any other slot.
QVector<QPair<QString, QString>> VendorLinkClears(int slot);

// Asks for the stock number of a vehicle about to be added: the sample
// company's warning first, then the number until it is new. Upper-cased and
// trimmed; empty when the user ends the entry. `inUse` tells whether the
// company already has the number.
QString AskNewStockNumber(bool sampleCompany, const QString& lastStock,
                          const std::function<bool(const QString&)>& inUse);

// The DMV control number typed over `current`, cut to 30 characters; none
// when the answer is empty or cancelled.
std::optional<QString> AskControlNumber(const QString& current);

// A fee caption typed over `current`, trimmed and cut to 15 characters;
// none when the answer is empty.
std::optional<QString> AskCaption(const QString& current);

} // namespace deals
