#include <gtest/gtest.h>

#include "deals_support.h"

#include "deals/calc/coverage.h"

using namespace deals;

TEST(Coverage, StoredPairShowsItsCoverageNames)
{
    struct Case {
        const char* stored;
        const char* life;
        const char* disability;
    };
    const Case cases[] = {
        {"2/2", "JOINT DECREASING", "SINGLE 14 DAY RETRO"},
        {"1/16", "SINGLE DECREASING", "JOINT 30 DAY NON-RETRO"},
        {"4/9", "JOINT LEVEL", "JOINT 14 DAY ELIM"},
        {"0/0", "NONE", "NONE"},
        {"NO INSURANCE", "NONE", "NONE"}, // the default text of earlier releases
        {"", "NONE", "NONE"},
        {"7/17", "NONE", "NONE"},         // codes without a row
        {"3", "NONE", "SINGLE 30 DAY RETRO"}, // no "/": the whole text is the disability code
    };
    for (const Case& c : cases) {
        const CoverageTexts t = Set_InsCombos(QString::fromLatin1(c.stored));
        EXPECT_EQ(t.life, QLatin1String(c.life)) << c.stored;
        EXPECT_EQ(t.disability, QLatin1String(c.disability)) << c.stored;
    }
}

TEST(Coverage, ChosenNamesAreStoredAsCodes)
{
    EXPECT_EQ(Save_Coverage("SINGLE LEVEL", "JOINT 14 DAY ELIM"), "3/9");
    EXPECT_EQ(Save_Coverage("NONE", "NONE"), "0/0");
    EXPECT_EQ(Save_Coverage("", "SOMETHING ELSE"), "0/0");
    // The older life texts store the decreasing codes and read back under the new names.
    EXPECT_EQ(Save_Coverage("SINGLE LIFE", "SINGLE 7 DAY NON-RETRO"), "1/11");
    EXPECT_EQ(Set_InsCombos(Save_Coverage("JOINT LIFE", "NONE")).life, "JOINT DECREASING");
    // Every catalogue name survives the round trip.
    for (const auto& d : disabilityCoverages())
        EXPECT_EQ(Set_InsCombos(Save_Coverage("NONE", d.name)).disability, QLatin1String(d.name));
}

TEST(Coverage, CombosListOfferedCoveragesInGridOrder)
{
    CoverageOffers offers;
    const QStringList disability = Fill_LAHCombos(1, offers);
    ASSERT_EQ(disability.size(), 17);
    EXPECT_EQ(disability.mid(0, 8),
              (QStringList{"NONE", "SINGLE 7 DAY RETRO", "SINGLE 14 DAY RETRO", "SINGLE 30 DAY RETRO",
                           "SINGLE 7 DAY NON-RETRO", "SINGLE 14 DAY NON-RETRO", "SINGLE 30 DAY NON-RETRO",
                           "SINGLE 14 DAY ELIM"}));
    EXPECT_EQ(disability.last(), "JOINT 30 DAY ELIM");

    // A life coverage stays offered while either its gross or its MOB flag is set.
    offers.flags.SL[1] = 0;
    offers.flags.JL[1] = 0;
    offers.flags.JL[5] = 0;
    offers.flags.AH[3] = 0;
    EXPECT_EQ(Fill_LAHCombos(0, offers), (QStringList{"NONE", "SINGLE DECREASING", "SINGLE LEVEL", "JOINT LEVEL"}));
    EXPECT_FALSE(Fill_LAHCombos(1, offers).contains("SINGLE 7 DAY RETRO"));
    EXPECT_EQ(Fill_LAHCombos(2, offers), QStringList{"NONE"});
}

TEST(Coverage, RateGridShowsOnlyOfferedColumns)
{
    CoverageOffers offers;
    offers.flags.AH.fill(0);
    offers.flags.AH[2] = -1; // "30 Day Retro" alone among the single coverages
    offers.flags.JAH.fill(0);
    RateGridLayout g = Rate_Options(offers, false);
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(g.columnVisible[c], c == 3) << c;
    EXPECT_TRUE(g.groupVisible[1]);
    EXPECT_EQ(g.groupWidth[1], 2000); // never narrower than two columns
    EXPECT_FALSE(g.groupVisible[2]);  // no joint coverage offered
    EXPECT_TRUE(g.groupVisible[3]);
    EXPECT_EQ(g.groupWidth[3], 4000);
    EXPECT_FALSE(g.mobFrameEnabled);

    // On the monthly-balance method the life rates come from the MOB boxes instead.
    g = Rate_Options(CoverageOffers{}, true);
    EXPECT_FALSE(g.groupVisible[3]);
    EXPECT_TRUE(g.mobFrameEnabled);
    EXPECT_EQ(g.groupWidth[1], 8000);
}
