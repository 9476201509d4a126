#include "engine/Page.h"

TnbPage::TnbPage(int paperSize, int paperWidth, int paperHeight, int orientation, TnbReport*)
{
    ApplyPaper(paperSize, paperWidth, paperHeight, orientation);
}

TnbPage::~TnbPage() = default;

void TnbPage::ApplyPaper(int paperSize, int paperWidth, int paperHeight, int orientation)
{
    PaperSize = paperSize;
    PaperWidth = paperWidth;
    PaperHeight = paperHeight;
    Orientation = uint8_t(orientation);
}

void TnbPage::BeginPreparation() {}

void TnbPage::GenerateOutput() {}

void TnbPage::EndPreparation() {}
