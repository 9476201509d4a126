#pragma once

#include "platform/Canvas.h"
#include "platform/StringList.h"

#include <QRect>
#include <QString>

#include <cstdint>

class TnbBand;
class TnbReport;

// Object type codes stored as the first byte of every object record.
enum TnbObjectType : uint8_t { otMemo = 0, otPicture = 1, otBand = 2, otSubReport = 3, otAddIn = 10 };

// Base of every object a design page holds: geometry in page pixels, frame, fill, display
// format, source lines, name and visibility.
class TnbView {
public:
    explicit TnbView(TnbReport* report);
    virtual ~TnbView();
    TnbView(const TnbView&) = delete;
    TnbView& operator=(const TnbView&) = delete;

    QString Name;
    TnbReport* Report = nullptr;
    TnbBand* ParentBand = nullptr;
    TCanvas* Canvas = nullptr;
    QRect InnerRect;
    int32_t GapX = 0;
    int32_t GapY = 0;
    TStringList DisplayLines;
    int32_t DesignX = 0, DesignY = 0, DesignDY = -1, DesignDX = 0;
    int32_t PendingY = -1;
    uint8_t BandKind = 0;
    uint16_t FrameLines = 0;
    uint8_t ObjectType = otMemo;
    uint8_t Selected = 0;
    QRect SplitRect;
    int32_t X = 0, Y = 0, DX = 0, DY = 0;
    uint16_t Flags = 0;
    int32_t FrameWidth = 1;
    TColor FrameColor = clBlack;
    uint16_t FrameStyle = 0;
    TColor FillColor = clNone;
    uint32_t Format = 0;
    QString FormatStr;
    TStringList Memo;
    uint8_t Visible = 1;
};
