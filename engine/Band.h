#pragma once

#include <cstdint>

class TnbPage;

// Band types, indexes of a page's band chains during a build.
enum TnbBandType : uint8_t {
    btReportTitle, btReportFooter, btPageHeader, btPageFooter, btMasterHeader, btMasterData, btMasterFooter,
    btDetailHeader, btDetailData, btDetailFooter, btSubDetailHeader, btSubDetailData, btSubDetailFooter,
    btBackground, btColumnHeader, btColumnFooter, btGroupHeader, btGroupFooter, btTableHeader, btTableData,
    btTableFooter, btNone
};

// A horizontal strip of a design page, built from a band object for one build.
class TnbBand {
public:
    TnbBand(int bandType, TnbPage* page) : BandType(uint8_t(bandType)), Page(page) {}
    virtual ~TnbBand() = default;
    TnbBand(const TnbBand&) = delete;
    TnbBand& operator=(const TnbBand&) = delete;

    uint8_t BandType;
    TnbPage* Page;
    int32_t Height = 0;          // design height (the band object's DY)
    int32_t StretchedHeight = 0; // height measured for the current print
    uint8_t Stretched = 0;       // the band grows with its stretched text objects
};
