#pragma once

#include "engine/expr/Variant.h"
#include "platform/locale/DateTime.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TCanvas;
class TField;
class TMemoryStream;
class TnbBand;
class TnbPage;
class TnbReport;
class TnbView;

constexpr int32_t kDefaultOutputPageLimit = 100000;
// The largest metafile an output page may have: what its header's 32-bit size can say.
constexpr int64_t kDefaultOutputPageByteLimit = 0x7FFFFFFF;

// The process-wide state of the one build or print job that runs at a time. The layout, the
// resolver and the objects read and write it; a preparation resets the pass state, and tests can
// reset all of it.
struct TnbEngineState {
    TnbReport* ActiveReport = nullptr;  // whose variables, fields and events expressions use
    TnbReport* RunningReport = nullptr; // whose build runs; its Terminated is what errors set
    TnbPage* ActivePage = nullptr;
    TnbBand* ActiveBand = nullptr;
    TnbView* ActiveView = nullptr;
    uint8_t EngineMode = 0;             // 0 until the first build (design mode), then 1
    bool SuppressDrawing = false;       // the counting first pass of a double pass
    bool PreparationFailed = false;
    QString PreparationError;
    int32_t OutputPageIndex = 0;
    int32_t DesignPageNo = 0;
    int32_t TotalPages = 0;
    bool AppendToLastPage = false;
    // Interleaved order of the last pass that built one: entry j is the index of the output
    // page printed at position j; PagePosition is its inverse. Empty when no order applies.
    std::vector<int32_t> PageOrder;
    std::vector<int32_t> PagePosition;
    void SetPageOrder(std::vector<int32_t> order)
    {
        PagePosition.assign(order.size(), 0);
        for (size_t j = 0; j < order.size(); ++j)
            PagePosition[size_t(order[j])] = int32_t(j);
        PageOrder = std::move(order);
    }
    TDateTime ReportDate = 0;
    TDateTime ReportTime = 0;
    // The value of the last bracket a text expanded, which [VALUE] reads. A text made of fields
    // in the counting pass leaves the field instead, whose value is read only when asked for
    // (ReadLastMemoValue) before another text sets one; every writer of the value clears it.
    Variant LastMemoValue;
    const TField* LastMemoField = nullptr;
    void SetLastMemoValue(const Variant& value)
    {
        LastMemoValue = value;
        LastMemoField = nullptr;
    }
    TMemoryStream* TemplateSnapshot = nullptr; // exists while a preparation runs
    bool FirstPassCancelled = false;
    bool IsPrinting = false;
    TCanvas* OutputCanvas = nullptr;   // canvas of the output page being drawn
    uint8_t TemplateVersion = 29;

    // Page generation.
    int32_t DataLevel = 0;
    int32_t AppendCursorY = 0;
    int32_t AppendBottomLimit = 0;
    bool LastPageFooterDrawn = false;
    // Text objects: the lowest bottom of the stretched text objects measured in a band, and the
    // extent of the last text layout.
    int32_t StretchBottom = 0;
    int32_t MeasuredExtent = 0;
    // A band's measure of the counting pass where only the heights of its stretched text
    // objects count and nobody outside watches: the others are evaluated, not laid out.
    bool MeasuringHeightsOnly = false;
    // Tells one build pass from every other, so that what a text object learnt about its
    // expressions in one pass is never taken for another (datasets may open new fields).
    uint32_t BuildPass = 0;
    // Aggregates and cross-table rows.
    TnbBand* AggregateOwner = nullptr;
    TnbBand* LastAggregateBand = nullptr; // the band whose store the last aggregate lookup used
    int32_t CrossColumn = 0;
    bool CrossRowActive = false;
    // Set while a header's subreports play without painting to learn whether they fit where the
    // header stands: no page or column is begun and no cross-table row printed, and where the
    // rows would need the next page the header's overflow is noted, not refused.
    bool TryingHeaderRows = false;
    bool HeaderRowsOverflow = false;
    // The trial measures the rows' height on a page without end.
    bool MeasuringHeaderRows = false;

    // The most output pages one design page may add in one pass: a last guard against a
    // template that would build pages without end.
    int32_t OutputPageLimit = kDefaultOutputPageLimit;
    // The most bytes one output page's metafile may take: a page that grows past it cannot be
    // completed, and the build stops with an error naming it.
    int64_t OutputPageByteLimit = kDefaultOutputPageByteLimit;

    // Set once at start-up.
    int ScreenPixelsPerInch = 96;
    uint8_t OutputCharset = 1;
};

namespace EngineStateStorage {
// Built at compile time and never destroyed: reaching the state is a plain address, with no
// first-use check on the many paths that ask for it, and objects freed at exit still find it.
union TStorage {
    TnbEngineState State;
    constexpr TStorage() : State() {}
    ~TStorage() {}
};
inline constinit TStorage Storage;
} // namespace EngineStateStorage

inline TnbEngineState& Engine()
{
    return EngineStateStorage::Storage.State;
}
// Back to the state of a freshly started engine, keeping the start-up settings.
void ResetEngineState();

// Held while a preparation or a print job runs. The state above serves one of them at a time:
// taking it while another thread holds it throws, before anything of the state is touched. The
// thread that holds it may take it again (the final pass, a print from the preview).
class TEngineUse {
public:
    TEngineUse();
    ~TEngineUse();
    TEngineUse(const TEngineUse&) = delete;
    TEngineUse& operator=(const TEngineUse&) = delete;
};
