/*
 * Checks the master equipment lists in the features database: the 28 captions per list before and
 * after Chk_EquipUpdate reads them, the defaults a new folder holds, the reset Build_List performs
 * with its prompts, and Record_Check's web codes and repair of null flags. The fixture renders a
 * list as Item|Abrev|Selected strings in ID order, so it can be compared with the same strings
 * built from DefaultItems. Prompt answers are queued in advance through the fixture's prompts, and
 * afterwards each shown prompt is checked by text, title and style.
 */
#include <gtest/gtest.h>

#include "inventory_env.h"

#include "inventory/equipment.h"

#include <QFile>

using inventory::EquipCaptions;
using inventory::EquipList;

namespace {

class EquipmentLists : public invtest::InventoryEnv {
protected:
    // Type holds the EquipList value, and ordering by ID gives creation order.
    QStringList items(EquipList list)
    {
        QStringList out;
        const lm::QueryResult r = features->query("Select [Item], [Abrev], [Selected] From [MasterEquipList] "
                                                  "Where [Type] = ? Order By [ID]",
                                                  {int(list)});
        for (const auto& row : r.rows)
            out << row.value(0).toString() + '|' + row.value(1).toString() + '|' + row.value(2).toString();
        return out;
    }
    QStringList defaults(EquipList list)
    {
        QStringList out;
        // Every default row is expected with Selected 0.
        for (const auto& i : inventory::DefaultItems(list))
            out << i.Item + '|' + i.Abrev + "|0";
        return out;
    }
};

} // namespace

// The captions before the lists are read, and after reading the default
// lists in item order: "4 Wheel Steering" takes optional box 1 (column AC).
TEST_F(EquipmentLists, TheFiftySixCaptions)
{
    const EquipCaptions initial = EquipCaptions::Initial();
    struct Case {
        EquipList list;
        int slot;
        const char* column;
        const char* before;
        const char* after;
    };
    // Optional slot 1 is column AC: "Air Conditioning" until read, then "4 Wheel Steering", which
    // sorts first among the defaults. Every later optional slot likewise takes the item sorted to
    // it.
    const Case cases[] = {
        {EquipList::Optional, 1, "AC", "Air Conditioning", "4 Wheel Steering"},
        {EquipList::Optional, 2, "IS", "Alarm System", "Air Conditioning"},
        {EquipList::Optional, 6, "4W", "AWD / 4WD", "Anti-Lock Brakes"},
        {EquipList::Optional, 20, "RX", "Rear Spoiler", "Power Windows"},
        {EquipList::Optional, 25, "TC", "Truck Cap", "Tint Glass"},
        {EquipList::Optional, 26, "TT", "T-Tops", "Truck Cap"},
        {EquipList::Optional, 27, "TU", "Turbo Charger", "T-Tops"},
        {EquipList::Optional, 28, "4S", "4 Wheel Steering", "Turbo Charger"},
        {EquipList::Standard, 1, "AK", "All Weather Pkg", "All Weather Pkg"},
        {EquipList::Standard, 9, "CS", "Custom Pin Stipes", "Custom Pin Stripes"},
        {EquipList::Standard, 10, "DN", "Day/Night Rearview", "Day/Night Mirrors"},
        {EquipList::Standard, 21, "LG", "Locking Glove Box", "Locking Glove Box"},
        {EquipList::Standard, 24, "RD", "Rear Defroster", "Rear Defroster"},
        {EquipList::Standard, 28, "VM", "Vanity Mirror", "Vanity Mirror"},
    };
    EquipCaptions read = initial;
    // This takes the folder path rather than a connection. The later test deletes the features
    // file in that folder to show the captions are then left as they were.
    inventory::Chk_EquipUpdate(folder.path(), read);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(inventory::SlotColumns(c.list)[size_t(c.slot - 1)], c.column);
        EXPECT_EQ(initial.of(c.list)[size_t(c.slot - 1)], c.before);
        EXPECT_EQ(read.of(c.list)[size_t(c.slot - 1)], c.after);
    }
    // Every standard default keeps its slot in item order.
    for (int i = 0; i < inventory::kEquipSlots; ++i)
        EXPECT_EQ(read.standard[size_t(i)], inventory::DefaultItems(EquipList::Standard)[size_t(i)].Item);
    // No caption may be empty, either before or after reading.
    for (const EquipCaptions* c : {&initial, static_cast<const EquipCaptions*>(&read)})
        for (EquipList l : {EquipList::Optional, EquipList::Standard})
            for (const QString& caption : c->of(l))
                EXPECT_FALSE(caption.isEmpty());
}

TEST_F(EquipmentLists, CaptionsOfShortLongAndMissingLists)
{
    // Ten optional items relabel boxes 1-10; the rest keep theirs.
    features->execute("Delete From [MasterEquipList] Where [Type] = 1");
    for (int i = 0; i < 10; ++i)
        features->execute("Insert Into [MasterEquipList] ([Type], [Item]) Values (1, ?)", {QString("Item %1").arg(i)});
    // Thirty standard items: the first 28 in item order.
    for (const char* extra : {"Zz Last", "Aa First"})
        features->execute("Insert Into [MasterEquipList] ([Type], [Item]) Values (0, ?)", {extra});
    EquipCaptions c = EquipCaptions::Initial();
    inventory::Chk_EquipUpdate(folder.path(), c);
    EXPECT_EQ(c.optional[0], "Item 0");
    EXPECT_EQ(c.optional[9], "Item 9");
    // Box 11 has no item to take, so it keeps its initial caption.
    EXPECT_EQ(c.optional[10], "Drivers Air-Bag");
    EXPECT_EQ(c.standard[0], "Aa First");
    EXPECT_EQ(c.standard[27], "Telescopic Antenna");

    // No features file: nothing changes.
    features.reset();
    ASSERT_TRUE(QFile::remove(folder.featuresDb()));
    EquipCaptions none = EquipCaptions::Initial();
    inventory::Chk_EquipUpdate(folder.path(), none);
    EXPECT_EQ(none.optional, EquipCaptions::Initial().optional);
    EXPECT_EQ(none.standard, EquipCaptions::Initial().standard);
}

TEST_F(EquipmentLists, NewFolderHoldsTheDefaults)
{
    EXPECT_EQ(items(EquipList::Standard), defaults(EquipList::Standard));
    EXPECT_EQ(items(EquipList::Optional), defaults(EquipList::Optional));
    // Two default standard items carry the same abbreviation RS, and the new folder holds them as
    // given.
    EXPECT_EQ(inventory::DefaultItems(EquipList::Standard)[23].Abrev, "RS");
    EXPECT_EQ(inventory::DefaultItems(EquipList::Standard)[24].Abrev, "RS");
}

TEST_F(EquipmentLists, ResetRewritesOneListAndAsksFirst)
{
    // Renames the optional list with a foreign Link and empties the standard list, so the reset's
    // effect on each can be told apart.
    features->execute("Update [MasterEquipList] Set [Item] = 'Renamed', [Link] = 'ZZ' Where [Type] = 1");
    features->execute("Delete From [MasterEquipList] Where [Type] = 0");
    const lm::QueryResult optionalBefore = features->query("Select [ID], [Link] From [MasterEquipList] Where [Type] = 1");
    const int maxBefore = features->scalar("Select Max([ID]) From [MasterEquipList]").toInt();

    // Declined: nothing changes, nothing more is shown.
    prompts.answer(lm::vbNo);
    // The list is given by its Type as text ("0" is the standard list), and -1 makes it confirm
    // first. With No it returns false.
    EXPECT_FALSE(inventory::Build_List(*features, "0", -1));
    EXPECT_TRUE(items(EquipList::Standard).isEmpty());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, "Reset all standard equipment items to the default values?  Are you sure?");
    EXPECT_EQ(prompts.shown()[0].title, "Confirm Reset");
    EXPECT_EQ(prompts.shown()[0].style, lm::vbYesNo | lm::vbQuestion);

    // Accepted on the empty list: 28 defaults above every ID, the optional list untouched.
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    EXPECT_TRUE(inventory::Build_List(*features, "0", -1));
    EXPECT_EQ(items(EquipList::Standard), defaults(EquipList::Standard));
    // The new defaults get IDs above the previous maximum rather than reusing the deleted ones.
    EXPECT_EQ(features->scalar("Select Min([ID]) From [MasterEquipList] Where [Type] = 0").toInt(), maxBefore + 1);
    EXPECT_EQ(features->query("Select [ID], [Link] From [MasterEquipList] Where [Type] = 1").rows,
              optionalBefore.rows);
    EXPECT_EQ(prompts.shown().last().text, "The standard equipment list has been reset to the default values!");
    EXPECT_EQ(prompts.shown().last().title, "Done");

    // Silently: the optional list back to its defaults, Link at its default.
    const int shown = int(prompts.shown().size());
    // With 0 no prompt is shown. The renamed optional rows go back to their defaults and lose the
    // ZZ link.
    EXPECT_TRUE(inventory::Build_List(*features, "1", 0));
    EXPECT_EQ(prompts.shown().size(), shown);
    EXPECT_EQ(items(EquipList::Optional), defaults(EquipList::Optional));
    EXPECT_EQ(features->scalar("Select Count(*) From [MasterEquipList] Where [Link] = 'ZZ'").toInt(), 0);
}

TEST_F(EquipmentLists, WebCodesAreWrittenOnceByCreationOrder)
{
    // Record_Check writes a web code into each row's Link.
    inventory::Record_Check(*features, *main);
    const lm::QueryResult r = features->query("Select [Item], [Link] From [MasterEquipList] Order By [ID]");
    // The two lists of 28 give 56 rows.
    ASSERT_EQ(r.rows.size(), 56u);
    EXPECT_EQ(r.value(3, "Item").toString(), "Body Side Moldings");
    EXPECT_EQ(r.value(3, "Link").toString(), "BM");
    EXPECT_EQ(r.value(4, "Link").toString(), "CF");
    EXPECT_EQ(r.value(20, "Link").toString(), "LG");
    // Rows 0 to 27 are the standard list, created first, so the optional list starts at row 28
    // with Air Conditioning coded AC.
    EXPECT_EQ(r.value(28, "Item").toString(), "Air Conditioning");
    EXPECT_EQ(r.value(28, "Link").toString(), "AC");
    EXPECT_EQ(r.value(55, "Link").toString(), "4S");
    // Each row's code is WebOptionCode of its 1-based position in creation order.
    for (size_t i = 0; i < r.rows.size(); ++i)
        EXPECT_EQ(r.value(i, "Link").toString(), inventory::WebOptionCode(int(i) + 1));

    // Once the first item holds a code, items without one stay so.
    features->execute("Update [MasterEquipList] Set [Link] = '' Where [Item] = 'Cup Holders'");
    // Because the first item already holds a code, the second run writes none. The cleared row
    // keeps its empty Link.
    inventory::Record_Check(*features, *main);
    EXPECT_EQ(features->scalar("Select [Link] From [MasterEquipList] Where [Item] = 'Cup Holders'").toString(), "");
}

TEST_F(EquipmentLists, NullFlagsOfInStockVehiclesOfEveryCompanyBecomeZero)
{
    // Extra column values are passed to addVehicle. QVariant() stores SQL NULL in ImageSent and
    // RX.
    addVehicle(0, "7101", inventory::InStock, {{"ImageSent", QVariant()}, {"RX", QVariant()}});
    addVehicle(kOther, "7102", inventory::InStock, {{"ImageSent", QVariant()}});
    addVehicle(0, "7103", inventory::Delivered, {{"ImageSent", QVariant()}});
    // main is passed as well as features, because the null flags are in the Inventory table.
    inventory::Record_Check(*features, *main);
    for (const auto& [company, stock, field] : {std::tuple{0, "7101", "ImageSent"}, std::tuple{0, "7101", "RX"},
                                                std::tuple{int(kOther), "7102", "ImageSent"}}) {
        const QVariant v = vehicleField(company, stock, field);
        EXPECT_FALSE(v.isNull()) << stock << field;
        EXPECT_EQ(v.toInt(), 0) << stock << field;
    }
    // The delivered vehicle keeps its null, while in-stock vehicles of both companies are set to
    // 0.
    EXPECT_TRUE(vehicleField(0, "7103", "ImageSent").isNull());
}
