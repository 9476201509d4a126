/*
 * Tests that the band option getters depend on both the flag bits and the band type, which is the
 * low byte of FrameLines. The tests also check a new band's object type and zero format. A further
 * test destroys data bands that name a dataset through FormatStr: the names leave the report's
 * dataset list, and a dataset with an owner stays among its owner's components.
 */
#include "engine/BandView.h"
#include "engine/Dataset.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/Report.h"

#include <gtest/gtest.h>

namespace {
struct TOptions {
    bool Stretched, NewPage, IfDetailEmpty, MaySplit, FillRows;
    bool operator==(const TOptions&) const = default;
};

// Builds an ownerless band of the given type and flags and reads all five option getters into one
// comparable value.
TOptions OptionsOf(int bandType, uint16_t flags)
{
    TnbBandView band(nullptr);
    band.FrameLines = uint16_t(bandType);
    band.Flags = flags;
    return {band.IsStretched(), band.ForceNewPage(), band.PrintIfDetailEmpty(), band.MaySplit(), band.FillWithEmptyRows()};
}
} // namespace

TEST(BandView, OptionsAreInForceOnlyWhereTheBandTypeAllowsThem)
{
    struct Row {
        int Type;
        TOptions Expected; // with every option bit set
    };
    const Row rows[] = {
        /* 0 */ {5, {true, true, true, true, true}},     // master data allows everything
        /* 1 */ {3, {false, false, false, false, false}}, // page footer allows nothing
        /* 2 */ {18, {true, false, false, false, false}},
        /* 3 */ {16, {true, true, false, true, false}},
        /* 4 */ {11, {true, true, false, true, true}},
        /* 5 */ {2, {true, false, false, false, false}},
        /* 6 */ {19, {false, false, false, false, false}},
        /* 7 */ {21, {false, false, false, false, false}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // With flags 31 set, the row's expected values show which options this type allows.
        EXPECT_EQ(OptionsOf(rows[i].Type, 31), rows[i].Expected) << "row " << i;
        // With no flag bits set, every option is off whatever the band type.
        EXPECT_EQ(OptionsOf(rows[i].Type, 0), (TOptions{})) << "row " << i;
    }
    // Bits above the low byte of FrameLines do not change the type the options depend on.
    EXPECT_EQ(OptionsOf(5 | 0x100, 31), OptionsOf(5, 31)) << "the band type is the low byte";
}

TEST(BandView, ANewBandObjectHasItsTypeCodeAndFormatZero)
{
    TnbBandView band(nullptr);
    EXPECT_EQ(band.ObjectType, otBand);
    EXPECT_EQ(band.Format, 0u);
}

TEST(BandView, DestroyingADataBandReleasesTheDatasetItNames)
{
    StartEngineUnits();
    ResetEngineState();
    TnbReport report;
    TComponent host;
    auto* owned = new TnbDataset(&host);
    auto* free = new TnbDataset(nullptr);
    report.Datasets.Add("Clienti", owned);
    report.Datasets.Add("Ordini", free);
    Engine().ActiveReport = &report;
    for (const char* name : {"Clienti", "Ordini"}) {
        auto band = std::make_unique<TnbBandView>(&report);
        band->FrameLines = 8;
        // FormatStr holds the name of the dataset the band names; destroying the band releases
        // that dataset from report.Datasets.
        band->FormatStr = name;
        band.reset();
    }
    // Both names are gone from the list.
    EXPECT_EQ(report.Datasets.Count(), 0);
    EXPECT_EQ(host.ComponentCount(), 1) << "a dataset with an owner stays alive";
}
