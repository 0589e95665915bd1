/*
 * Checks the equipment-feature routines against seeded databases: the option string built from a
 * vehicle's Inventory flags and its WSticker row, the optional and standard sticker lines with
 * their print list, the rows BuildList writes to WSOpt and WSStd, and the Descriptions snapshot of
 * selected vehicles. Each test seeds rows through the fixture's main, sys and features
 * connections, calls one routine, then compares what it returns or the rows it stored. The helpers
 * only write or read single rows, so each test controls the order of seeding and calling.
 */
#include <gtest/gtest.h>

#include "inventory_env.h"

#include "inventory/equipfeatures.h"

using inventory::EquipCaptions;
using inventory::StickerBoxes;

namespace {

// Adds helpers that set one flag column in a vehicle's Inventory row (main) or its WSticker row
// (sys), and that read results back.
class EquipFeatures : public invtest::InventoryEnv {
protected:
    // A vehicle with every equipment flag clear and a sticker row.
    void bareVehicle(int company, const QString& stock, int status = inventory::InStock, bool sticker = true)
    {
        // addVehicle comes from the InventoryEnv base. The sticker row is inserted separately so a
        // test can leave it out and check that the option string is then empty.
        addVehicle(company, stock, status);
        if (sticker)
            sys->execute("Insert Into [WSticker] ([Co_ID], [StkNum]) Values (?, ?)", {company, stock});
    }
    // Stores -1, the value these tests use for a set flag. The column name is pasted into the SQL
    // text because a column cannot be a bound parameter, so callers pass only fixed column names.
    void setOptional(int company, const QString& stock, const QString& column)
    {
        main->execute(QStringLiteral("Update [Inventory] Set [%1] = -1 Where [Co_Link] = ? And [StkNum] = ?").arg(column),
                      {company, stock});
    }
    // The default of -1 ticks a sticker box. Passing text instead fills an Opt or Std extra-text
    // column, as OptionStringFromTheTwoRows does.
    void setSticker(int company, const QString& stock, const QString& column, const QVariant& value = -1)
    {
        sys->execute(QStringLiteral("Update [WSticker] Set [%1] = ? Where [Co_ID] = ? And [StkNum] = ?").arg(column),
                     {value, company, stock});
    }
    QString optionString(const QString& stock, const EquipCaptions& captions = EquipCaptions::Initial())
    {
        // The company is fixed at 0, so this always reads company 0's vehicle with that stock
        // number. The test of another company's rows relies on this.
        return inventory::GetOptionSTR(*main, *sys, captions, 0, stock);
    }
    QStringList lines(const char* table, int company, const QString& stock)
    {
        QStringList out;
        // Ordering by rowid returns the lines in the order BuildList inserted them.
        const lm::QueryResult r = sys->query(
            QStringLiteral("Select [Feature] From [%1] Where [Co_ID] = ? And [Stock#] = ? Order By rowid").arg(table),
            {company, stock});
        for (const auto& row : r.rows)
            out << row.value(0).toString();
        return out;
    }
};

// This is the prefix the print list puts before each entry line, as the expected lists below show.
const QString kMark = QChar(0xA4) + QStringLiteral(" ");

} // namespace

TEST_F(EquipFeatures, OptionStringFromTheTwoRows)
{
    bareVehicle(0, "8001");
    // With no flag set the result is an empty string, not a lone separator.
    EXPECT_EQ(optionString("8001"), "");

    setOptional(0, "8001", "AC");
    setSticker(0, "8001", "CI");
    // Each item is prefixed with '*'. The Inventory flag (optional list) comes before the sticker
    // flag (standard list).
    EXPECT_EQ(optionString("8001"), "*Air Conditioning*Cloth Interior");

    // Extra texts as stored after their list's boxes; blank ones left out.
    setSticker(0, "8001", "Opt0", "  Tow Package ");
    setSticker(0, "8001", "Opt1", "   ");
    setSticker(0, "8001", "Std9", "Roof*Rack");
    setOptional(0, "8001", "4S");
    // The order is optional boxes, then the optional texts, then standard boxes, then standard
    // texts. Texts are kept as stored, inner spaces and '*' included. The blank Opt1 adds nothing.
    EXPECT_EQ(optionString("8001"), "*Air Conditioning*4 Wheel Steering*  Tow Package *Cloth Interior*Roof*Rack");

    // Captions read from the default lists name slot 1 "4 Wheel Steering".
    EquipCaptions read = EquipCaptions::Initial();
    // Reading MasterEquipList re-captions the slots in item order. The same AC flag (slot 1) and
    // 4S flag (slot 28) now come out as "4 Wheel Steering" and "Turbo Charger".
    inventory::ReadEquipCaptions(*features, read);
    EXPECT_TRUE(optionString("8001", read).startsWith("*4 Wheel Steering*Turbo Charger*"));
}

TEST_F(EquipFeatures, OptionStringIsEmptyOutOfStockOrWithoutSticker)
{
    // Incoming and Delivered vehicles, and an in-stock vehicle without a WSticker row, each give
    // an empty string even though a flag is set.
    for (const auto& [stock, status, sticker] : {std::tuple{"8002", int(inventory::Incoming), true},
                                                 std::tuple{"8003", int(inventory::Delivered), true},
                                                 std::tuple{"8004", int(inventory::InStock), false}}) {
        bareVehicle(0, stock, status, sticker);
        setOptional(0, stock, "AC");
        EXPECT_EQ(optionString(stock), "") << stock;
    }
    // Another company's rows of the number are not read.
    bareVehicle(kOther, "8005");
    setOptional(kOther, "8005", "AC");
    EXPECT_EQ(optionString("8005"), "");
}

TEST_F(EquipFeatures, StickerLinesAreCappedAndFilled)
{
    // Each case gives the ticked boxes and filled texts, plus the feature lines expected before
    // the filler rows.
    struct Case {
        const char* what;
        int optionalTicks;
        int optionalTexts;
        int standardTicks;
        int optionalWritten; // feature rows before filler
        int standardWritten;
    };
    // In the second case, 20 boxes plus 8 texts would make 28 optional lines, so only 5 of the
    // texts fit under the cap of 25.
    const Case cases[] = {
        {"all 28 boxes: the first 25, no extra text", 28, 10, 0, 25, 0},
        {"20 boxes and 8 texts: 5 texts fit", 20, 8, 3, 25, 3},
        {"nothing optional", 0, 0, 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StickerBoxes b;
        for (int i = 0; i < c.optionalTicks; ++i)
            b.SSCheck1[size_t(i)] = true;
        for (int i = 0; i < c.optionalTexts; ++i)
            b.txtOpt[size_t(i)] = QStringLiteral("Extra %1").arg(i);
        for (int i = 0; i < c.standardTicks; ++i)
            b.SSCheck2[size_t(i)] = true;
        const inventory::StickerLines l = inventory::FeatureLines(b);
        // A filler line is five spaces, so subtracting them leaves only the real feature lines.
        const auto filler = [](const QStringList& t) { return int(t.count(QStringLiteral("     "))); };
        EXPECT_EQ(int(l.optional.size()) - filler(l.optional), c.optionalWritten);
        // A non-empty list is padded to exactly 25 lines, while an empty list stays empty.
        EXPECT_EQ(l.optional.size(), c.optionalWritten ? 25 : 0);
        EXPECT_EQ(int(l.standard.size()) - filler(l.standard), c.standardWritten);
        EXPECT_EQ(l.standard.size(), c.standardWritten ? 25 : 0);
        // The print list holds the two headers, the real lines without filler, and seven more for
        // the comment, EPA and pricing blocks. For the second case that is 2 + 25 + 3 + 7 = 37.
        EXPECT_EQ(l.lstPrint.size(), 2 + c.optionalWritten + c.standardWritten + 7);
        EXPECT_EQ(l.lstPrint.first(), "--------OPTIONAL FEATURES------------");
        EXPECT_EQ(l.lstPrint[1 + c.optionalWritten], "--------STANDARD FEATURES------------");
    }
}

TEST_F(EquipFeatures, StickerLineTextsAndPricing)
{
    StickerBoxes b;
    b.SSCheck1[0] = true; // "Air Conditioning" before the lists are read
    b.txtOpt[3] = QStringLiteral(" tow hitch ");
    b.txtComments = QStringLiteral("ONE OWNER");
    b.txtCity = QStringLiteral("21");
    b.txtHwy = QStringLiteral("30");
    b.txtSell = QString();
    b.txtAsk = QStringLiteral("ASK");
    const inventory::StickerLines l = inventory::FeatureLines(b);
    // The optional list upper-cases captions but keeps extra texts as typed. Text slot 3 follows
    // the box directly even though text slots 0 to 2 are blank.
    EXPECT_EQ(l.optional.mid(0, 2), (QStringList{"AIR CONDITIONING", " tow hitch "}));
    // Unlike the optional list, the print list keeps the caption's own case. It also shows the EPA
    // figures after the fixed labels.
    EXPECT_EQ(l.lstPrint, (QStringList{"--------OPTIONAL FEATURES------------", kMark + "Air Conditioning",
                                       kMark + " tow hitch ", "--------STANDARD FEATURES------------",
                                       "--------COMMENT------------", kMark + "ONE OWNER",
                                       "--------EPA ESTIMATES------------", QChar(0xA4) + QString(" City = 21"),
                                       QChar(0xA4) + QString(" Hwy = 30"), "--------PRICING------------", kMark}));
    b.showPrice = false;
    // With the price hidden, the asking text is printed after the prefix instead.
    EXPECT_EQ(inventory::FeatureLines(b).lstPrint.last(), kMark + "ASK");
}

TEST_F(EquipFeatures, BuildingOneStickerKeepsEveryOtherStickersLines)
{
    // Another workstation's sticker, of another company with the same number,
    // and another vehicle of ours.
    for (const auto& [company, stock] : {std::pair{int(kOther), "1010"}, std::pair{0, "1011"}})
        for (const char* table : {"WSOpt", "WSStd"})
            sys->execute(QStringLiteral("Insert Into [%1] ([Co_ID], [Stock#], [Feature]) Values (?, ?, 'KEEP')").arg(table),
                         {company, stock});
    StickerBoxes b;
    b.stock = QStringLiteral("1010");
    b.SSCheck2[7] = true;
    b.SSCheck2[8] = true;
    b.SSCheck2[9] = true;
    // BuildList writes the lines for b.stock under company 0.
    inventory::BuildList(*sys, 0, b);
    // The second call must leave the same 25 rows, not 50.
    inventory::BuildList(*sys, 0, b); // built again: replaces, never doubles
    const QStringList standard = lines("WSStd", 0, "1010");
    ASSERT_EQ(standard.size(), 25);
    // Zero-based boxes 7 to 9 are standard slots 8 to 10, written upper-cased from their initial
    // captions.
    EXPECT_EQ(standard.mid(0, 3), (QStringList{"CUP HOLDERS", "CUSTOM PIN STIPES", "DAY/NIGHT REARVIEW"}));
    // The 3 written lines plus 22 fillers make the 25 rows.
    EXPECT_EQ(standard.count("     "), 22);
    // No optional box or text is set, so WSOpt gets no rows at all, not 25 fillers.
    EXPECT_TRUE(lines("WSOpt", 0, "1010").isEmpty());
    for (const auto& [company, stock] : {std::pair{int(kOther), "1010"}, std::pair{0, "1011"}})
        for (const char* table : {"WSOpt", "WSStd"})
            EXPECT_EQ(lines(table, company, stock), QStringList{"KEEP"}) << table << stock;
}

TEST_F(EquipFeatures, SnapshotDescribesTheSelectedVehicles)
{
    // Old rows of a previous run go; only company 0's selected vehicles get one.
    features->execute("Insert Into [Descriptions] ([Stock#], [DescLong]) Values ('OLD', 'x')");
    // Clears every vehicle's selection so only the vehicles the cases mark are described.
    main->execute("Update [Inventory] Set [Int1] = 0");
    struct Case {
        const char* stock;
        QStringList optional;
        QStringList standard;
        bool sticker;
        const char* longText;
        const char* shortText;
    };
    // The snapshot uses the captions read from MasterEquipList. For 9002, CH then AC give "Cup
    // Holders,4 Wheel Steering" with abbreviations "CH,4S", the standard item first. 9004 has no
    // sticker row yet its Inventory flags are still described. 9003 gets a row with empty texts.
    const Case cases[] = {
        {"9001", {}, {"CH"}, true, "Cup Holders", "CH"},
        {"9002", {"AC"}, {"CH"}, true, "Cup Holders,4 Wheel Steering", "CH,4S"},
        {"9003", {}, {}, true, "", ""},
        {"9004", {"IS", "RX"}, {}, false, "Air Conditioning,Power Windows", "AC,PW"},
        {"9005", {}, {"AK", "RS"}, true, "All Weather Pkg,Reclining Seats", "AW,RS"},
    };
    for (const Case& c : cases) {
        bareVehicle(0, c.stock, inventory::InStock, c.sticker);
        main->execute("Update [Inventory] Set [Int1] = -1 Where [StkNum] = ?", {c.stock});
        for (const QString& col : c.optional)
            setOptional(0, c.stock, col);
        for (const QString& col : c.standard)
            setSticker(0, c.stock, col);
    }
    // A sticker row of another company with the same number is not read;
    // its selected vehicle is not described.
    bareVehicle(kOther, "9004");
    setSticker(kOther, "9004", "CH");
    main->execute("Update [Inventory] Set [Int1] = -1 Where [Co_Link] = ?", {kOther});

    // The callback runs once for each described vehicle, and the return value is the same count.
    int calls = 0;
    EXPECT_EQ(inventory::TakeSnapShot(*main, *sys, *features, 0, [&] { ++calls; }), 5);
    EXPECT_EQ(calls, 5);
    const lm::QueryResult r = features->query("Select * From [Descriptions] Order By rowid");
    // The OLD row is gone and kOther's selected 9004 got no row, leaving exactly the five cases.
    ASSERT_EQ(r.rows.size(), 5u);
    for (size_t i = 0; i < r.rows.size(); ++i) {
        SCOPED_TRACE(cases[i].stock);
        EXPECT_EQ(r.value(i, "Stock#").toString(), cases[i].stock);
        EXPECT_EQ(r.value(i, "DescLong").toString(), cases[i].longText);
        EXPECT_EQ(r.value(i, "DescShort").toString(), cases[i].shortText);
    }

    // A set column whose slot has no master item adds an empty name.
    features->execute("Delete From [MasterEquipList] Where [Type] = 1 And [Item] <> '4 Wheel Steering'");
    // Deselects every vehicle except 9004, so the single-value scalar below reads its row.
    main->execute("Update [Inventory] Set [Int1] = 0 Where [StkNum] <> '9004'");
    setOptional(0, "9004", "AC");
    inventory::TakeSnapShot(*main, *sys, *features, 0);
    EXPECT_EQ(features->scalar("Select [DescLong] From [Descriptions]").toString(), "4 Wheel Steering,,");

    // Nothing selected: the table ends empty.
    main->execute("Update [Inventory] Set [Int1] = 0");
    EXPECT_EQ(inventory::TakeSnapShot(*main, *sys, *features, 0), 0);
    EXPECT_EQ(features->scalar("Select Count(*) From [Descriptions]").toInt(), 0);
}
