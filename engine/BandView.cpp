/*
 * Decides which band options take effect and releases a data band's dataset. Each option getter
 * requires both its bit in Flags and a rule allowing that option for the view's band type. The
 * destructor removes the dataset named by FormatStr from the active report's list, and deletes it
 * when it has no owner.
 */
#include "engine/BandView.h"

#include "engine/Dataset.h"
#include "engine/EngineState.h"
#include "engine/Report.h"

#include <array>

namespace {
// Builds a bit mask with one bit per type. For example, {5, 8} gives 0x120.
constexpr uint32_t Types(std::initializer_list<int> types)
{
    uint32_t mask = 0;
    for (int t : types)
        mask |= 1u << t;
    return mask;
}

struct TBandOptionRule {
    uint16_t Bit;
    uint32_t AllowedTypes;
};

// Which band types allow each option, in bit order.
constexpr std::array<TBandOptionRule, 5> kBandOptionRules = {{
    {boStretched, Types({0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18})},
    {boForceNewPage, Types({0, 1, 5, 6, 8, 9, 11, 12, 16})},
    {boPrintIfDetailEmpty, Types({5, 8})},
    {boMaySplit, Types({0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17})},
    {boFillWithEmptyRows, Types({5, 8, 11})},
}};
} // namespace

bool BandTypeAllows(int bandType, uint16_t option)
{
    // A 32-bit mask cannot hold types outside 0-31.
    if (bandType < 0 || bandType > 31)
        return false;
    for (const TBandOptionRule& rule : kBandOptionRules)
        if (rule.Bit == option)
            return (rule.AllowedTypes >> bandType) & 1u;
    // An option missing from the table is never allowed.
    return false;
}

bool IsDataBandType(int bandType)
{
    // These are the master, detail, subdetail and table data types of TnbBandType.
    return bandType == 5 || bandType == 8 || bandType == 11 || bandType == 19;
}

void ReleaseBandDataset(const TnbView& view)
{
    TnbReport* report = Engine().ActiveReport;
    // The low byte of FrameLines holds the band type, and FormatStr holds the dataset's name. A
    // missing report, a non-band view, a non-data type or an empty name releases nothing.
    if (!report || view.ObjectType != otBand || !IsDataBandType(view.FrameLines & 0xFF) || view.FormatStr.isEmpty())
        return;
    const int index = report->Datasets.IndexOf(view.FormatStr);
    if (index < 0)
        return;
    auto* dataset = static_cast<TnbDataset*>(report->Datasets.Objects(index));
    // Out of the list first, so the dataset's own destructor finds nothing left to remove.
    report->Datasets.Delete(index);
    // An owned dataset is left to its owner.
    if (dataset && !dataset->Owner())
        delete dataset;
}

TnbBandView::TnbBandView(TnbReport* report) : TnbView(report, QStringLiteral("TnbBandView"))
{
    ObjectType = otBand;
    Format = 0;
}

TnbBandView::~TnbBandView()
{
    ReleaseBandDataset(*this);
}

bool TnbBandView::IsStretched() const
{
    return (Flags & boStretched) && BandTypeAllows(BandType(), boStretched);
}

bool TnbBandView::ForceNewPage() const
{
    return (Flags & boForceNewPage) && BandTypeAllows(BandType(), boForceNewPage);
}

bool TnbBandView::PrintIfDetailEmpty() const
{
    return (Flags & boPrintIfDetailEmpty) && BandTypeAllows(BandType(), boPrintIfDetailEmpty);
}

bool TnbBandView::MaySplit() const
{
    return (Flags & boMaySplit) && BandTypeAllows(BandType(), boMaySplit);
}

bool TnbBandView::FillWithEmptyRows() const
{
    return (Flags & boFillWithEmptyRows) && BandTypeAllows(BandType(), boFillWithEmptyRows);
}
