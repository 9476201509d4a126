#pragma once

#include "engine/PrinterSettings.h"

#include <array>
#include <cstdint>
#include <vector>

class TnbReport;
class TnbView;
class TStream;

// One design page of a report: its paper, margins, options and, during a build, its layout state.
class TnbPage {
public:
    TnbPage(int paperSize, int paperWidth, int paperHeight, int orientation, TnbReport* report);
    virtual ~TnbPage();
    TnbPage(const TnbPage&) = delete;
    TnbPage& operator=(const TnbPage&) = delete;

    // The three stages a build drives, page by page. Builds its bands and binds their datasets.
    virtual void BeginPreparation();
    // Produces the page's output pages; a page without bands gives no output.
    virtual void GenerateOutput();
    // Frees the bands and gives the objects their design geometry back.
    virtual void EndPreparation();

    void ApplyPaper(int paperSize, int paperWidth, int paperHeight, int orientation);
    // The page header record of a template, in the form of the template's version; reading
    // applies the paper it names.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    // Frees every object, last first.
    void Clear();
    // Frees the object at index and removes it; a failure while freeing is discarded.
    void Delete(int index);

    bool IsSubReportPage = false;
    bool Prepared = false;
    uint8_t RecordingMode = 0;
    int32_t PaperSize = 9;
    int32_t PaperWidth = 0;
    int32_t PaperHeight = 0;
    int32_t ScaleX = 100;
    int32_t ScaleY = 100;
    std::array<int32_t, 4> Margins{38, 38, 38, 57}; // left, top, right, bottom
    TPageMetrics PrinterInfo;                        // the paper's metrics, from the printer settings
    uint8_t Orientation = 0;
    int16_t PageHeaderOnFirst = -1;
    int16_t PageFooterOnLast = -1;
    int16_t RepeatCrossHeader = 0;
    int16_t AppendToPrevious = 0;
    int32_t ColumnCount = 0;
    int32_t ColumnWidth = 0;
    int32_t ColumnGap = 0;
    std::vector<TnbView*> Objects; // owned, in drawing and storage order
};
