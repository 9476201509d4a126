/*
 * Holds a design page's paper settings and owns its objects; the destructor frees them through
 * Clear.
 */
#include "engine/Page.h"

#include "engine/View.h"

TnbPage::TnbPage(int paperSize, int paperWidth, int paperHeight, int orientation, TnbReport*)
{
    ApplyPaper(paperSize, paperWidth, paperHeight, orientation);
}

TnbPage::~TnbPage()
{
    Clear();
}

void TnbPage::Clear()
{
    // Always deletes the last object, so each erase happens at the end of the vector.
    while (!Objects.empty())
        Delete(int(Objects.size()) - 1);
}

void TnbPage::Delete(int index)
{
    if (index < 0 || index >= int(Objects.size()))
        return;
    TnbView* view = Objects[size_t(index)];
    // The view leaves the list before it is freed, and a destructor exception is swallowed so
    // Clear still empties the page.
    Objects.erase(Objects.begin() + index);
    try {
        delete view;
    } catch (...) {
    }
}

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
