// Subreports and cross-table rows, as far as the band layout reaches them. Until their playback
// exists, a subreport object prints nothing (the band ends below it, as an empty subreport page
// would leave it) and a band's cross-table cells are not drawn.

#include "engine/Band.h"
#include "engine/Page.h"
#include "engine/View.h"

#include <algorithm>

void TnbBand::StartSubReports()
{
    SubReportDone.fill(1);
}

void TnbBand::PlaySubReports()
{
    // An empty subreport page leaves its cursor where the subreport object stands.
    int32_t bottom = Page->CursorY;
    for (size_t i = size_t(std::max(0, FirstSubReport)); i < Objects.size(); ++i)
        bottom = std::max(bottom, Y + Objects[i]->Y);
    Page->CursorY = bottom;
    Page->ParkedBand = nullptr;
}

void TnbBand::DrawCrossRow() {}

bool TnbPage::ReplayRecording()
{
    PlaybackIndex = int32_t(Recording.size());
    return false;
}
