#pragma once
#include <QString>
#include <QStringList>
#include <array>

// Credit-insurance coverage catalogue: the life and disability coverages a deal can
// carry, their stored codes ("life/disability", e.g. "1/2"), the offer flags of the
// dealer's set-up and the rate columns of a broker's rate table.
namespace deals {

// One column family of the dealer's offer flags or of a broker's rate row, indexed
// from 1 as the fields are numbered (SL1..SL5, JL1..JL5, AH1..AH8, JAH1..JAH8).
template <typename T>
struct LAHColumns {
    std::array<T, 6> SL{};
    std::array<T, 6> JL{};
    std::array<T, 9> AH{};
    std::array<T, 9> JAH{};
};

struct RateColumn {
    enum Family { None, SL, JL, AH, JAH } family = None;
    int index = 0;

    template <typename T>
    T of(const LAHColumns<T>& row) const
    {
        switch (family) {
        case SL: return row.SL[index];
        case JL: return row.JL[index];
        case AH: return row.AH[index];
        case JAH: return row.JAH[index];
        case None: break;
        }
        return T{};
    }
    bool isNone() const { return family == None; }
};

// A broker's rates for one term, per $100 of coverage (single precision as stored).
struct LAHInsRow {
    int TermMos = 0;
    LAHColumns<float> rates;
};

// The dealer's offer flags of table General: -1 offered (the default), 0 not offered.
struct CoverageOffers {
    LAHColumns<int> flags;
    CoverageOffers();
};

struct LifeCoverage {
    int code;
    const char* name;
    RateColumn grossColumn; // also the first offer flag
    RateColumn mobColumn;   // also the second offer flag
};

struct DisabilityCoverage {
    int code;
    const char* name;
    RateColumn column; // offer flag and rate column share the name
    int gridColumn;    // column of the rate grid, which also orders the combo list
};

const std::array<LifeCoverage, 4>& lifeCoverages();
const std::array<DisabilityCoverage, 16>& disabilityCoverages();

// "NONE" for a code without a row.
QString lifeCoverageName(int code);
QString disabilityCoverageName(int code);

// Codes of a combo text; the older texts "SINGLE LIFE" and "JOINT LIFE" read as
// the decreasing coverages. Any other text is 0.
int lifeCoverageCode(const QString& text);
int disabilityCoverageCode(const QString& text);

// The combo texts of a stored coverage pair (the deal's LAHCoverage).
struct CoverageTexts {
    QString life;
    QString disability;
};
CoverageTexts Set_InsCombos(const QString& labCoverage);

// The stored pair of two combo texts, e.g. "3/9".
QString Save_Coverage(const QString& lifeText, const QString& disabilityText);

// Items of a coverage combo: "NONE" and the offered coverages (kind 0 life, 1
// disability; any other kind gives "NONE" alone).
QStringList Fill_LAHCombos(int kind, const CoverageOffers& offers);

// Layout of the rate grid of the rate-table screen: 4 column groups
// ("TERM", "SINGLE DISABILITY", "JOINT DISABILITY", "LIFE") over 21 columns.
struct RateGridLayout {
    std::array<bool, 4> groupVisible{};
    std::array<int, 4> groupWidth{}; // twips; 0 where the layout leaves the width alone
    std::array<bool, 21> columnVisible{};
    std::array<int, 21> columnWidth{};
    bool mobFrameEnabled = false;
};
RateGridLayout Rate_Options(const CoverageOffers& offers, bool mobMethod);

} // namespace deals
