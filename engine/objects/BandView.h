#pragma once

#include "engine/objects/View.h"

#include <cstdint>

// A band object: the strip of a design page that one band occupies. It keeps its band type in
// FrameLines, its dataset name or group condition in FormatStr and its options in Flags; it is
// never printed.
class TnbBandView : public TnbView {
public:
    explicit TnbBandView(TnbReport* report);
    ~TnbBandView() override;
    QString ClassName() const override { return QStringLiteral("TnbBandView"); }

    uint8_t BandType() const { return uint8_t(FrameLines & 0xFF); }

    bool IsDataBand() const override;
    // The design drawing: the strip across the designer's page with its caption tab.
    void Draw(TCanvas& canvas) override;
    // The option commands that the band type allows.
    void AddPopupItems(TnbPopupMenu& menu) override;
    // The strip and its caption tab.
    QRegion GetCoverRegion(bool extended) override;

    // An option is in force when its bit is set and the band type allows it.
    bool IsStretched() const;
    bool ForceNewPage() const;
    bool PrintIfDetailEmpty() const;
    bool MaySplit() const;
    bool FillWithEmptyRows() const;
};

// Bits of a band object's Flags.
enum TnbBandOption : uint16_t {
    boStretched = 1,
    boForceNewPage = 2,
    boPrintIfDetailEmpty = 4,
    boMaySplit = 8,
    boFillWithEmptyRows = 16,
};

// Whether a band type allows an option (one bit of TnbBandOption).
bool BandTypeAllows(int bandType, uint16_t option);

// Horizontal bands run across the page; the three bands of a cross table (18 to 20) run down it.
bool IsVerticalBandType(int bandType);

// True for the data band types 5, 8, 11 and 19.
bool IsDataBandType(int bandType);

// Takes the dataset that a data band object names out of the active report's dataset list;
// a dataset without owner is freed.
void ReleaseBandDataset(const TnbView& view);
