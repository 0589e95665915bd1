/*
 * Holds the credit-insurance coverages and the conversions the deal screens need. Two static
 * tables tie each life and disability code to its combo text and to the offer-flag and rate
 * columns it uses. The name and code lookups translate between a deal's stored "life/disability"
 * pair and the two combo texts. Fill_LAHCombos filters the tables by the dealer's offer flags, and
 * Rate_Options turns the same flags into the column and group visibility of the rate grid.
 */
#include "deals/calc/coverage.h"

#include "platform/basic.h"

#include <algorithm>

namespace deals {
namespace {

constexpr RateColumn col(RateColumn::Family f, int i) { return RateColumn{f, i}; }
constexpr auto SL = RateColumn::SL;
constexpr auto JL = RateColumn::JL;
constexpr auto AH = RateColumn::AH;
constexpr auto JAH = RateColumn::JAH;

const QString kNone = QStringLiteral("NONE");

// Only a flag of exactly -1 puts a coverage into a combo, whereas the grid layout shows a column
// for any nonzero flag.
bool offered(int flag) { return flag == -1; }

// Lays out one group of the rate grid: a column is hidden when its flag is 0.
void layOutGroup(RateGridLayout& g, int group, int firstColumn, const CoverageOffers& offers,
                 std::initializer_list<RateColumn> flags)
{
    // Every column gets 1000 twips, hidden or not. A group is as wide as its shown columns but
    // never narrower than 2000, so one shown column still gives 2000, and a fully hidden group
    // also ends at 2000.
    int shown = 0;
    int c = firstColumn;
    for (const RateColumn& f : flags) {
        if (f.of(offers.flags) == 0)
            g.columnVisible[c] = false;
        else
            ++shown;
        g.columnWidth[c] = 1000;
        ++c;
    }
    if (shown > 0)
        g.groupWidth[group] = shown * 1000;
    else
        g.groupVisible[group] = false;
    if (g.groupWidth[group] < 2000)
        g.groupWidth[group] = 2000;
}

} // namespace

CoverageOffers::CoverageOffers()
{
    // Every flag, including the unused index 0, starts as offered until the set-up is read.
    flags.SL.fill(-1);
    flags.JL.fill(-1);
    flags.AH.fill(-1);
    flags.JAH.fill(-1);
}

const std::array<LifeCoverage, 4>& lifeCoverages()
{
    static const std::array<LifeCoverage, 4> table{{
        {1, "SINGLE DECREASING", col(SL, 1), col(SL, 5)},
        {2, "JOINT DECREASING", col(JL, 1), col(JL, 5)},
        {3, "SINGLE LEVEL", col(SL, 2), col(SL, 4)},
        {4, "JOINT LEVEL", col(JL, 2), col(JL, 4)},
    }};
    return table;
}

const std::array<DisabilityCoverage, 16>& disabilityCoverages()
{
    // Code order and grid order differ. Each gridColumn from 1 to 16 appears once, and gridColumn
    // alone orders the disability combo.
    static const std::array<DisabilityCoverage, 16> table{{
        {1, "SINGLE 7 DAY RETRO", col(AH, 3), 1},
        {2, "SINGLE 14 DAY RETRO", col(AH, 1), 2},
        {3, "SINGLE 30 DAY RETRO", col(AH, 2), 3},
        {4, "SINGLE 14 DAY ELIM", col(AH, 4), 7},
        {5, "SINGLE 30 DAY ELIM", col(AH, 5), 8},
        {6, "JOINT 7 DAY RETRO", col(JAH, 3), 9},
        {7, "JOINT 14 DAY RETRO", col(JAH, 1), 10},
        {8, "JOINT 30 DAY RETRO", col(JAH, 2), 11},
        {9, "JOINT 14 DAY ELIM", col(JAH, 4), 15},
        {10, "JOINT 30 DAY ELIM", col(JAH, 5), 16},
        {11, "SINGLE 7 DAY NON-RETRO", col(AH, 8), 4},
        {12, "SINGLE 14 DAY NON-RETRO", col(AH, 6), 5},
        {13, "SINGLE 30 DAY NON-RETRO", col(AH, 7), 6},
        {14, "JOINT 7 DAY NON-RETRO", col(JAH, 8), 12},
        {15, "JOINT 14 DAY NON-RETRO", col(JAH, 6), 13},
        {16, "JOINT 30 DAY NON-RETRO", col(JAH, 7), 14},
    }};
    return table;
}

QString lifeCoverageName(int code)
{
    for (const auto& c : lifeCoverages())
        if (c.code == code)
            return QString::fromLatin1(c.name);
    return kNone;
}

QString disabilityCoverageName(int code)
{
    for (const auto& c : disabilityCoverages())
        if (c.code == code)
            return QString::fromLatin1(c.name);
    return kNone;
}

int lifeCoverageCode(const QString& text)
{
    // The older texts are checked first and read as the decreasing coverages, codes 1 and 2.
    if (text == QLatin1String("SINGLE LIFE"))
        return 1;
    if (text == QLatin1String("JOINT LIFE"))
        return 2;
    for (const auto& c : lifeCoverages())
        if (text == QLatin1String(c.name))
            return c.code;
    return 0;
}

int disabilityCoverageCode(const QString& text)
{
    for (const auto& c : disabilityCoverages())
        if (text == QLatin1String(c.name))
            return c.code;
    return 0;
}

CoverageTexts Set_InsCombos(const QString& labCoverage)
{
    double life = 0;
    double disability = 0;
    const qsizetype p = labCoverage.indexOf(QLatin1Char('/'));
    // Text without a slash is a disability code alone, which leaves life at 0 and so NONE. "3/9"
    // reads as SINGLE LEVEL and JOINT 14 DAY ELIM.
    if (p >= 0) {
        life = lm::Val(labCoverage.left(p));
        disability = lm::Val(labCoverage.mid(p + 1));
    } else {
        disability = lm::Val(labCoverage);
    }
    // A fractional code matches no row and reads as "NONE".
    const auto name = [](double code, QString (*lookup)(int)) {
        return code == static_cast<int>(code) ? lookup(static_cast<int>(code)) : kNone;
    };
    return {name(life, lifeCoverageName), name(disability, disabilityCoverageName)};
}

QString Save_Coverage(const QString& lifeText, const QString& disabilityText)
{
    // Unknown texts, NONE included, give 0, so two NONE combos save as "0/0".
    return QString::number(lifeCoverageCode(lifeText)) + QLatin1Char('/')
        + QString::number(disabilityCoverageCode(disabilityText));
}

QStringList Fill_LAHCombos(int kind, const CoverageOffers& offers)
{
    QStringList items{kNone};
    if (kind == 0) {
        for (const auto& c : lifeCoverages())
            if (offered(c.grossColumn.of(offers.flags)) || offered(c.mobColumn.of(offers.flags)))
                items << QString::fromLatin1(c.name);
    } else if (kind == 1) {
        // These are pointers into the static table, sorted by grid column. The gridColumn values
        // are distinct, so the order is fixed: single retro, single non-retro and single
        // elimination, then the joint coverages in the same pattern.
        std::array<const DisabilityCoverage*, 16> byGrid{};
        int i = 0;
        for (const auto& c : disabilityCoverages())
            byGrid[i++] = &c;
        std::sort(byGrid.begin(), byGrid.end(),
                  [](auto a, auto b) { return a->gridColumn < b->gridColumn; });
        for (const auto* c : byGrid)
            if (offered(c->column.of(offers.flags)))
                items << QString::fromLatin1(c->name);
    }
    return items;
}

RateGridLayout Rate_Options(const CoverageOffers& offers, bool mobMethod)
{
    RateGridLayout g;
    // Everything starts visible, so the TERM group 0 and column 0 stay shown with width 0, the
    // value that leaves a width alone.
    g.groupVisible.fill(true);
    g.columnVisible.fill(true);
    // Group 1 fills columns 1 to 8 and group 2 columns 9 to 16 in gridColumn order, so grid column
    // c holds the coverage whose gridColumn is c.
    layOutGroup(g, 1, 1, offers,
                {col(AH, 3), col(AH, 1), col(AH, 2), col(AH, 8), col(AH, 6), col(AH, 7), col(AH, 4), col(AH, 5)});
    layOutGroup(g, 2, 9, offers,
                {col(JAH, 3), col(JAH, 1), col(JAH, 2), col(JAH, 8), col(JAH, 6), col(JAH, 7), col(JAH, 4),
                 col(JAH, 5)});
    if (mobMethod) {
        // Under the mob method the life group is hidden, but its columns 17 to 20 keep their
        // visibility and get no width.
        g.groupVisible[3] = false;
        g.mobFrameEnabled = true;
    } else {
        g.mobFrameEnabled = false;
        // The life group shows only the gross columns of the four life coverages; their mob
        // columns have no place in the grid.
        layOutGroup(g, 3, 17, offers, {col(SL, 1), col(JL, 1), col(SL, 2), col(JL, 2)});
    }
    return g;
}

} // namespace deals
