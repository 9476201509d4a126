#include "engine/template/Page.h"

// A design page holds its bands while a build runs on it.
#include "engine/layout/Band.h"
#include "engine/objects/View.h"
#include "platform/core/Exception.h"

TnbPage::TnbPage(int paperSize, int paperWidth, int paperHeight, int orientation, TnbReport*)
{
    ApplyPaper(paperSize, paperWidth, paperHeight, orientation);
}

TnbPage::~TnbPage()
{
    DiscardBands();
    Clear();
}

void TnbPage::Clear()
{
    while (!Objects.empty())
        Delete(int(Objects.size()) - 1);
}

void TnbPage::Delete(int index)
{
    if (index < 0 || index >= int(Objects.size()))
        return;
    TnbView* view = Objects[size_t(index)];
    Objects.erase(Objects.begin() + index);
    try {
        delete view;
    } catch (...) {
    }
}

void TnbPage::ApplyPaper(int paperSize, int paperWidth, int paperHeight, int orientation)
{
    TPrinterSettings& settings = PrinterSettings();
    try {
        settings.SetPaper(paperSize, paperWidth, paperHeight, uint8_t(orientation));
        settings.GetPageMetrics(PrinterInfo);
    } catch (const Exception&) {
        // A paper the printer refuses becomes a size of its own.
        settings.SetPaper(kCustomPaper, paperWidth, paperHeight, uint8_t(orientation));
        settings.GetPageMetrics(PrinterInfo);
    }
    // The page holds what the settings actually chose.
    PaperSize = settings.PaperSize;
    PaperWidth = settings.PaperWidth;
    PaperHeight = settings.PaperHeight;
    Orientation = settings.Orientation;
}
