#pragma once
// A vehicle's equipment: 28 optional flags in columns of its Inventory row
// and 28 standard flags in columns of its WSticker row. The flag behind a
// slot is fixed by its column; the feature a slot stands for is the slot's
// item of the matching master list (MasterEquipList of features.mdb) read in
// item order, so every reader takes names and flags by the same slot.
#include "platform/db/database.h"

#include <QString>
#include <array>

namespace inventory {

constexpr int kEquipSlots = 28;

// The master lists by their Type.
enum class EquipList { Standard = 0, Optional = 1 };

using SlotTexts = std::array<QString, kEquipSlots>; // index 0 is slot 1

// Columns of slots 1..28: Inventory's for the optional list, WSticker's for
// the standard list.
const SlotTexts& OptionalColumns();
const SlotTexts& StandardColumns();
const SlotTexts& SlotColumns(EquipList list);

struct EquipItem {
    QString Item;
    QString Abrev;
};
// The 28 items a list is reset to, in the order they are written.
const std::array<EquipItem, kEquipSlots>& DefaultItems(EquipList list);

// The captions of the 56 check boxes (SSCheck1 optional, SSCheck2 standard).
struct EquipCaptions {
    SlotTexts optional;
    SlotTexts standard;
    // The captions the boxes carry before the lists are read.
    static EquipCaptions Initial();
    const SlotTexts& of(EquipList list) const { return list == EquipList::Optional ? optional : standard; }
    SlotTexts& of(EquipList list) { return list == EquipList::Optional ? optional : standard; }
};

// The first 28 items of a list in item order; slots past the list's end
// are absent (an empty name and abbreviation).
std::array<EquipItem, kEquipSlots> ReadSlots(lm::Database& features, EquipList list);

// Chk_EquipUpdate: captions from the master lists of the data folder's
// features.mdb. A missing file changes nothing; slots past a short list
// keep the caption they had.
void Chk_EquipUpdate(const QString& dataPath, EquipCaptions& captions);
void ReadEquipCaptions(lm::Database& features, EquipCaptions& captions);

// Replaces a list's rows by its 28 defaults in one transaction: the new rows
// get counter values above all others, Selected 0, Link its default.
void ResetEquipList(lm::Database& features, EquipList list);

// Build_List (the list editor's reset): `list` "0" standard or "1" optional;
// `confirm` -1 asks first ("Confirm Reset") and reports the result ("Done").
// Returns true when the list was reset.
bool Build_List(lm::Database& features, const QString& list, int confirm);

// The web option code of master-list position n (1..56) in ascending ID
// order: the 28 standard columns, then the 28 optional columns. Empty past 56.
QString WebOptionCode(int position);

// Record_Check's upkeep: gives the master items their web option codes once
// (only while the first item by ID has none), and turns Null ImageSent and RX
// of in-stock vehicles of every company into 0.
void Record_Check(lm::Database& features, lm::Database& main);

} // namespace inventory
