/*
 * Handles band objects in the designer. A table lists which band types allow each option bit, and
 * both the option queries and the popup menu read it. Draw widens the band across the designer's
 * current page, then paints the checker strip, its outline and a caption tab with the band's name.
 * The cover region joins that strip with the tab. When a band is destroyed, it removes the dataset
 * it names from the active report's list.
 */
#include "engine/objects/BandView.h"

#include "engine/Constants.h"
#include "engine/data/Dataset.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/Report.h"

#include <QPainter>

#include <array>

namespace {
// Sets bit t of the mask for each band type t: for example, Types({5, 8}) gives 32 + 256 = 288.
// Every type in the table below is under 32, so each shift fits the 32-bit mask.
constexpr uint32_t Types(std::initializer_list<int> types)
{
    uint32_t mask = 0;
    for (int t : types)
        mask |= 1u << t;
    return mask;
}

// One option's rule: its Flags bit, the mask of band types that allow it, and its menu caption.
struct TBandOptionRule {
    uint16_t Bit;
    uint32_t AllowedTypes;
    const char* Caption;
};

// Which band types allow each option, in bit order, with its designer command.
constexpr std::array<TBandOptionRule, 5> kBandOptionRules = {{
    {boStretched, Types({0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18}), "Adattato"},
    {boForceNewPage, Types({0, 1, 5, 6, 8, 9, 11, 12, 16}), "Forza pagina nuova"},
    {boPrintIfDetailEmpty, Types({5, 8}), "Stampa se i dettagli sono vuoti"},
    {boMaySplit, Types({0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17}), "Banda interrotta"},
    {boFillWithEmptyRows, Types({5, 8, 11}), "Completa l'elenco"},
}};

// The system colours of the designer's band captions.
constexpr TColor kButtonFace = 0xF0F0F0;
constexpr TColor kButtonShadow = 0xA0A0A0;
constexpr TColor kButtonHighlight = 0xFFFFFF;

// The caption tab above a horizontal band or left of a vertical one (right and bottom excluded).
QRect CaptionTab(const TnbView& band, bool vertical)
{
    // The tab measures 130 by 18 and lies outside the strip, 18 units above a horizontal band or
    // 18 units left of a vertical one.
    return vertical ? QRect(band.X - 18, band.Y, 18, 130) : QRect(band.X, band.Y - 18, 130, 18);
}

void Line(TCanvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}
} // namespace

bool IsVerticalBandType(int bandType)
{
    return bandType >= 18 && bandType <= 20;
}

bool BandTypeAllows(int bandType, uint16_t option)
{
    // Types outside 0 to 31 allow nothing, which keeps the shift below within the mask's 32 bits.
    if (bandType < 0 || bandType > 31)
        return false;
    // For example, type 8 with boMaySplit finds bit 8 set in that rule's mask and returns true,
    // while type 0 with boPrintIfDetailEmpty returns false.
    for (const TBandOptionRule& rule : kBandOptionRules)
        if (rule.Bit == option)
            return (rule.AllowedTypes >> bandType) & 1u;
    // An option bit missing from the table is never allowed.
    return false;
}

bool IsDataBandType(int bandType)
{
    return bandType == 5 || bandType == 8 || bandType == 11 || bandType == 19;
}

void ReleaseBandDataset(const TnbView& view)
{
    TnbReport* report = Engine().ActiveReport;
    // The band type is the low byte of FrameLines; only a data band with a non-empty FormatStr
    // names a dataset.
    if (!report || view.ObjectType != otBand || !IsDataBandType(view.FrameLines & 0xFF) || view.FormatStr.isEmpty())
        return;
    const int index = report->Datasets.IndexOf(view.FormatStr);
    if (index < 0)
        return;
    auto* dataset = static_cast<TnbDataset*>(report->Datasets.Objects(index));
    // Out of the list first, so the dataset's own destructor finds nothing left to remove.
    report->Datasets.Delete(index);
    // A dataset that has an owner is left for that owner to free.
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
    // A bit set on a band type that does not allow it is ignored, such as boPrintIfDetailEmpty on
    // type 0.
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

bool TnbBandView::IsDataBand() const
{
    return IsDataBandType(BandType());
}

void TnbBandView::Draw(TCanvas& canvas)
{
    const bool vertical = IsVerticalBandType(BandType());
    FrameWidth = 1;
    if (TnbDesigner* designer = Globals().ActiveDesigner) {
        if (const TnbPage* page = designer->CurrentPage()) {
            // A vertical band spans the page's height and a horizontal one its width, but only
            // while a designer shows a page; otherwise the stored geometry stays.
            if (vertical) {
                Y = 0;
                DY = page->PrinterInfo.Height;
            } else {
                X = 0;
                DX = page->PrinterInfo.Width;
            }
        }
    }
    AttachCanvas(canvas);
    // The inner rectangle is computed after the geometry has been widened, so the pattern covers
    // the whole strip.
    CalcInnerRect();

    // The strip shows the checker pattern of the designer.
    const QRect inner = InnerRect.ToQRect();
    if (inner.width() > 0 && inner.height() > 0 && !Globals().CheckerBitmap.isNull()) {
        // The pattern is rendered at the inner rectangle's own size, so the stretch draws it one
        // to one.
        QImage pattern(inner.size(), QImage::Format_RGB32);
        QPainter painter(&pattern);
        painter.fillRect(pattern.rect(), QBrush(Globals().CheckerBitmap));
        painter.end();
        canvas.StretchDraw(inner, pattern);
    }

    TFontDesc font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(8);
    font.Style = 0;
    font.Color = clBlack;
    canvas.Font = font;
    canvas.Pen = TPenDesc{kButtonFace, 1, TPenStyle::psSolid};
    canvas.Brush.Style = TBrushStyle::bsClear;
    // The +1 makes the outline include the pixel column at X + DX and the row at Y + DY.
    canvas.Rectangle(X, Y, X + DX + 1, Y + DY + 1);
    canvas.Brush = TBrushDesc{kButtonFace, TBrushStyle::bsSolid};

    const QString name = BandTypeName(FrameLines);
    // The fill uses the solid button-face brush set just above.
    canvas.FillRect(CaptionTab(*this, vertical));
    if (!vertical) {
        canvas.Pen.Color = kButtonShadow;
        // A shadow line beside a black one at offsets 128 and 129 draws the tab's far edge.
        Line(canvas, X + 128, Y - 18, X + 128, Y);
        canvas.Pen.Color = clBlack;
        Line(canvas, X + 129, Y - 18, X + 129, Y);
        canvas.TextOut(X + 4, Y - 17, name);
    } else {
        canvas.Pen.Color = kButtonShadow;
        Line(canvas, X - 18, Y + 128, X, Y + 128);
        canvas.Pen.Color = clBlack;
        Line(canvas, X - 18, Y + 129, X, Y + 129);
        canvas.Pen.Color = kButtonHighlight;
        Line(canvas, X - 18, Y + 129, X - 18, Y);
        // The name reads upwards, ending at the tab's top.
        const TFontDesc upright = canvas.Font;
        canvas.Font = CreateRotatedFont(upright);
        // A name 60 units wide starts at Y + 64 and, drawn with the rotated font, ends at Y + 4.
        canvas.TextOut(X - 15, Y + 4 + canvas.TextWidth(name), name);
        // Restoring the font keeps later text on this canvas upright.
        canvas.Font = upright;
    }
}

void TnbBandView::AddPopupItems(TnbPopupMenu& menu)
{
    const int type = BandType();
    if (!BandTypeAllows(type, boStretched))
        return; // every band type that allows an option allows "Adattato"
    menu.push_back({QStringLiteral("-")});
    for (const TBandOptionRule& rule : kBandOptionRules) {
        if (!BandTypeAllows(type, rule.Bit))
            continue;
        // Commands appear in table order, which is bit order.
        menu.push_back(OptionPopupItem(QString::fromUtf8(rule.Caption), rule.Bit));
    }
}

QRegion TnbBandView::GetCoverRegion(bool extended)
{
    // The extended region adds 10 units on each side: the corner points are inclusive, so its
    // width is DX + 20. The plain strip is DX + 1 wide, matching the outline Draw paints.
    const QRect strip = extended ? QRect(QPoint(X - 10, Y - 10), QPoint(X + DX + 10 - 1, Y + DY + 10 - 1))
                                 : QRect(X, Y, DX + 1, DY + 1);
    // The tab is added because it lies outside the strip.
    return QRegion(strip).united(CaptionTab(*this, IsVerticalBandType(BandType())));
}
