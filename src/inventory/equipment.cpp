#include "inventory/equipment.h"

#include "core/lmbas.h"
#include "platform/db/recordset.h"

#include <QFileInfo>
#include <QVector>
#include <algorithm>

namespace inventory {
namespace {

SlotTexts slotTexts(std::initializer_list<const char*> names)
{
    SlotTexts out;
    int i = 0;
    for (const char* n : names)
        out[size_t(i++)] = QString::fromLatin1(n);
    return out;
}

std::array<EquipItem, kEquipSlots> items(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::array<EquipItem, kEquipSlots> out;
    int i = 0;
    for (const auto& [item, abrev] : list)
        out[size_t(i++)] = {QString::fromLatin1(item), QString::fromLatin1(abrev)};
    return out;
}

} // namespace

const SlotTexts& OptionalColumns()
{
    static const SlotTexts columns = slotTexts({"AC", "IS", "AW", "ST", "AB", "4W", "EX", "CD", "CT", "OA",
                                            "DA", "HS", "LA", "PA", "PB", "PL", "PT", "PS", "PW", "RX",
                                            "SP", "SR", "OB", "TG", "TC", "TT", "TU", "4S"});
    return columns;
}

const SlotTexts& StandardColumns()
{
    static const SlotTexts columns = slotTexts({"AK", "DQ", "AP", "BM", "CF", "CI", "CV", "CH", "CS", "DN",
                                            "WC", "DM", "CC", "FI", "FS", "HH", "HB", "IE", "IH", "IW",
                                            "LG", "MP", "PM", "RD", "RS", "RT", "TA", "VM"});
    return columns;
}

const SlotTexts& SlotColumns(EquipList list)
{
    return list == EquipList::Optional ? OptionalColumns() : StandardColumns();
}

const std::array<EquipItem, kEquipSlots>& DefaultItems(EquipList list)
{
    static const auto standard = items({{"All Weather Pkg", "AW"},      {"Anolog/Digital Clock", "DQ"},
                                        {"Anti-Chip Paint", "PA"},      {"Body Side Moldings", "BM"},
                                        {"Carpeted Floor Mats", "CF"},  {"Cloth Interior", "CI"},
                                        {"Cross Flow Vents", "CV"},     {"Cup Holders", "CH"},
                                        {"Custom Pin Stripes", "CS"},   {"Day/Night Mirrors", "DN"},
                                        {"Dlx Wheel Covers", "WC"},     {"Dual Outside Mirrors", "DM"},
                                        {"Factory Clear Coat", "CC"},   {"Full Instrumentation", "FI"},
                                        {"Full Size Spare", "FS"},      {"Halogen Headlamps", "HH"},
                                        {"Heavy Duty Battery", "HB"},   {"Illuminated Entry", "IE"},
                                        {"Interior Coat Hooks", "IH"},  {"Interval Wipers", "IW"},
                                        {"Locking Glove Box", "LB"},    {"Map Pockets", "MP"},
                                        {"Metallic Paint", "PM"},       {"Rear Defroster", "RS"},
                                        {"Reclining Seats", "RS"},      {"Remote Trunk Lid", "RT"},
                                        {"Telescopic Antenna", "TA"},   {"Vanity Mirror", "VM"}});
    static const auto optional = items({{"Air Conditioning", "AC"}, {"Alarm System", "AS"},
                                        {"Alloy Wheels", "AW"},     {"AM/FM Stereo", "ST"},
                                        {"Anti-Lock Brakes", "AB"}, {"AWD/4WD", "4X"},
                                        {"Cassette Deck", "DC"},    {"CD Player", "CD"},
                                        {"Convertible Top", "CV"},  {"Cruise Control", "CL"},
                                        {"Drivers Air-Bag", "AD"},  {"Heated Seats", "HS"},
                                        {"Leather Interior", "LA"}, {"Pass Air-Bag", "AP"},
                                        {"Power Brakes", "PB"},     {"Power Locks", "PL"},
                                        {"Power Seats", "PT"},      {"Power Steering", "PS"},
                                        {"Power Windows", "PW"},    {"Rear Spoiler", "RX"},
                                        {"Snow Plow", "SP"},        {"Sun Roof", "SR"},
                                        {"Tilt Steering", "TW"},    {"Tint Glass", "TG"},
                                        {"Truck Cap", "TC"},        {"T-Tops", "TT"},
                                        {"Turbo Charger", "TU"},    {"4 Wheel Steering", "4S"}});
    return list == EquipList::Optional ? optional : standard;
}

EquipCaptions EquipCaptions::Initial()
{
    EquipCaptions c;
    c.optional = slotTexts({"Air Conditioning", "Alarm System", "Alloy Wheels", "AM/FM Stereo", "Anti-Lock Brakes",
                        "AWD / 4WD", "Cassette Deck", "CD Player", "Convertible Top", "Cruise Control",
                        "Drivers Air-Bag", "Heated Seats", "Leather Interior", "Pass Air-Bag", "Power Brakes",
                        "Power Locks", "Power Seats", "Power Steering", "Power Windows", "Rear Spoiler",
                        "Snow Plow", "Sun Roof", "Tilt Steering", "Tinted Glass", "Truck Cap", "T-Tops",
                        "Turbo Charger", "4 Wheel Steering"});
    c.standard = slotTexts({"All Weather Pkg", "Anolog/Digital Clock", "Anti-Chip Paint", "Body Side Moldings",
                        "Carpeted Floor Mats", "Cloth Interior", "Cross Flow Vents", "Cup Holders",
                        "Custom Pin Stipes", "Day/Night Rearview", "Dlx Wheel Covers", "Dual Outside Mirrors",
                        "Factory Clear Coat", "Full Instrumentation", "Full Size Spare", "Halogen Headlamps",
                        "Heavy Duty Battery", "Illuminated Entry", "Interior Coat Hooks", "Interval Wipers",
                        "Locking Glove Box", "Map Pockets", "Metallic Paint", "Rear Defroster",
                        "Reclining Seats", "Remote Trunk Lid", "Telescopic Antenna", "Vanity Mirror"});
    return c;
}

namespace {

// A list's first 28 items in item order (the column's own collation: case
// and hyphens do not count); fewer when the list is shorter.
QVector<EquipItem> firstItems(lm::Database& features, EquipList list)
{
    const lm::QueryResult r = features.query(
        QStringLiteral("Select [Item], [Abrev] From [MasterEquipList] Where [Type] = ? Order By [Item] Asc, [ID] Asc "
                       "Limit 28"),
        {static_cast<int>(list)});
    QVector<EquipItem> out;
    for (size_t i = 0; i < r.rows.size(); ++i)
        out.append({r.value(i, QStringLiteral("Item")).toString(), r.value(i, QStringLiteral("Abrev")).toString()});
    return out;
}

} // namespace

std::array<EquipItem, kEquipSlots> ReadSlots(lm::Database& features, EquipList list)
{
    std::array<EquipItem, kEquipSlots> out;
    const QVector<EquipItem> items = firstItems(features, list);
    std::copy(items.begin(), items.end(), out.begin());
    return out;
}

void ReadEquipCaptions(lm::Database& features, EquipCaptions& captions)
{
    for (EquipList list : {EquipList::Standard, EquipList::Optional}) {
        const QVector<EquipItem> items = firstItems(features, list);
        for (qsizetype i = 0; i < items.size(); ++i)
            captions.of(list)[size_t(i)] = items[i].Item;
    }
}

void Chk_EquipUpdate(const QString& dataPath, EquipCaptions& captions)
{
    const QString path = lm::Database::resolvePath(dataPath + QStringLiteral("/Features.mdb"));
    if (!QFileInfo::exists(path))
        return;
    ReadEquipCaptions(*lm::Database::open(path), captions);
}

} // namespace inventory
