/*
 * Base of every report object. The constructor gives each object a free name. CalcInnerRect
 * derives the text area from the frame, and PaintBackground and PaintFrame draw differently in the
 * designer (EngineMode 0) and elsewhere. LoadFromStream reads the record of
 * Engine().TemplateVersion, scaling older coordinates and refusing out-of-limit geometry.
 * SaveToStream always writes the newest form, including Visible and Name. Reading and writing both
 * share Globals().ScratchLines, which holds nothing between calls.
 */
#include "engine/objects/View.h"

#include "engine/EngineState.h"
#include "engine/expr/FormatValue.h"
#include "engine/Globals.h"
// Objects read and write their own records of the template, on their design page.
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/template/StringListBlock.h"
#include "engine/template/TemplateStream.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

TnbView::TnbView(TnbReport* report, const QString& className) : Report(report), Format(DefaultFormatWord())
{
    AssignUniqueName(className);
}

TnbView::~TnbView() = default;

void TnbView::AssignUniqueName(const QString& className)
{
    // "TnbMemoView" gives the stem "Memo": the class prefix and the "View" suffix are dropped.
    const QString stem = className.mid(3, std::max<qsizetype>(0, className.size() - 7));
    if (Report)
        Report->ViewNames.GiveFirstFree(*Report, stem, *this);
    else
        Name = stem + u'1';
}

TnbView* FindView(const TnbReport* report, const QString& name, const TnbView* except)
{
    if (!report || !report->Pages)
        return nullptr;
    for (TnbPage* page : report->Pages->Items)
        for (TnbView* view : page->Objects)
            if (view != except && SameTextAscii(view->Name, name))
                return view;
    return nullptr;
}

void TnbView::AttachCanvas(TCanvas& canvas)
{
    Canvas = &canvas;
    Engine().ActiveView = this;
}

void TnbView::CalcInnerRect()
{
    // Example: FrameWidth 3 gives h 1 and h1 1, so GapX is 3 and GapY is 1. Each framed side moves
    // inward by its half of the line.
    const int32_t h = FrameWidth / 2;
    const int32_t h1 = (FrameWidth - 1) / 2;
    GapX = h + 2;
    GapY = h / 2 + 1;
    int32_t left = X, top = Y, right = X + DX, bottom = Y + DY;
    if (FrameLines & flRight)
        right -= h;
    if (FrameLines & flBottom)
        bottom -= h;
    if (FrameLines & flLeft)
        left += h1;
    if (FrameLines & flTop)
        top += h1;
    // One is added because InnerRect's right and bottom are exclusive.
    InnerRect = {left, top, right + 1, bottom + 1};
}

void TnbView::PaintBackground()
{
    const TnbEngineState& e = Engine();
    if (e.SuppressDrawing || !Canvas)
        return;
    // The designer always fills the object, white when it has no colour; a build fills only
    // objects that have a colour.
    const bool design = e.EngineMode == 0;
    if (!design && FillColor == clNone)
        return;
    Canvas->Brush.Color = FillColor == clNone ? clWhite : FillColor;
    // Giving the brush a colour makes it solid again after a text draw left it clear.
    Canvas->Brush.Style = TBrushStyle::bsSolid;
    // The designer fills just the inner rectangle; a build fills X, Y, DX×DY.
    if (design)
        Canvas->FillRect(InnerRect.ToQRect());
    else
        Canvas->FillRect(QRect(X, Y, DX, DY));
}

void TnbView::PaintFrame()
{
    const TnbEngineState& e = Engine();
    if (e.SuppressDrawing || !Canvas)
        return;
    const bool design = e.EngineMode == 0;
    const uint16_t lines = FrameLines & flAll;
    if (!design && lines == 0)
        return;
    TCanvas& c = *Canvas;
    c.Pen.Width = FrameWidth;
    c.Pen.Color = FrameColor;
    c.Pen.Style = TPenStyle::psSolid;
    c.Brush.Style = TBrushStyle::bsClear;
    auto line = [&c](int x1, int y1, int x2, int y2) {
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    if (lines == 0) {
        // Corner marks show where a frameless object lies in a designer.
        c.Pen.Width = 1;
        c.Pen.Color = clBlack;
        line(X, Y + 3, X, Y);
        line(X, Y, X + 4, Y);
        line(X, Y + DY - 4, X, Y + DY - 1);
        line(X, Y + DY - 1, X + 4, Y + DY - 1);
        line(X + DX - 4, Y, X + DX - 1, Y);
        line(X + DX - 1, Y, X + DX - 1, Y + 4);
        line(X + DX - 4, Y + DY - 1, X + DX - 1, Y + DY - 1);
        line(X + DX - 1, Y + DY - 1, X + DX - 1, Y + DY - 5);
    } else if (lines == flAll) {
        // A full frame is drawn as one rectangle, with a clear brush so the content shows through.
        c.Rectangle(X, Y, X + DX + 1, Y + DY + 1);
    } else {
        if (lines & flRight)
            line(X + DX, Y, X + DX, Y + DY);
        if (lines & flLeft)
            line(X, Y, X, Y + DY);
        if (lines & flBottom)
            line(X, Y + DY, X + DX, Y + DY);
        if (lines & flTop)
            line(X, Y, X + DX, Y);
    }
}

QRegion TnbView::GetCoverRegion(bool extended)
{
    const uint32_t w = uint32_t(FrameWidth);
    const int32_t h = int32_t(w >> 1);
    const int32_t h1 = int32_t((w - 1) >> 1);
    // Right and bottom start one past the object, as in CalcInnerRect. Example: FrameWidth 3 gives
    // h 1 and h1 1, so the region grows one pixel on each framed side.
    int32_t left = X, top = Y, right = X + DX + 1, bottom = Y + DY + 1;
    if (FrameLines & flRight)
        right += h1;
    if (FrameLines & flBottom)
        bottom += h1;
    if (FrameLines & flLeft)
        left -= h;
    if (FrameLines & flTop)
        top -= h;
    if (extended) {
        // The extended region adds a 10-pixel margin all round.
        left -= 10;
        top -= 10;
        right += 10;
        bottom += 10;
    }
    return QRegion(left, top, right - left, bottom - top);
}

void TnbView::Assign(const TnbView& source)
{
    ObjectType = source.ObjectType;
    Selected = source.Selected;
    X = source.X;
    Y = source.Y;
    DX = source.DX;
    DY = source.DY;
    Flags = source.Flags;
    FrameLines = source.FrameLines;
    FrameWidth = source.FrameWidth;
    FrameColor = source.FrameColor;
    FrameStyle = source.FrameStyle;
    FillColor = source.FillColor;
    Format = source.Format;
    FormatStr = source.FormatStr;
    Memo.Assign(source.Memo);
    Visible = source.Visible;
    // An object never takes a name another object of its report bears.
    if (!FindView(Report, source.Name, this)) {
        Name = source.Name;
        if (Report)
            Report->ViewNames.Invalidate();
    }
}

void TnbView::Draw(TCanvas&)
{
    throw Exception(QStringLiteral("Errore astratto: l'oggetto %1 non ha un disegno proprio").arg(ClassName()));
}

void TnbView::LoadBlobField(TField&) {}

void TnbView::AddPopupItems(TnbPopupMenu&) {}

namespace {

// Templates before version 24 were drawn on a coarser grid.
int32_t ScaleOldCoordinate(int32_t value)
{
    // value * 1123 / 1088, rounded to the nearest integer and an exact half to the even one.
    const int64_t numerator = int64_t(value) * 1123;
    // Floor division: a negative remainder is moved into 0..1087 and the quotient lowered.
    // Example: 544 gives 610912, so quotient 561 and remainder 544. That is an exact half on an
    // odd quotient, so the result is 562; -544 gives -562.
    int64_t quotient = numerator / 1088;
    int64_t remainder = numerator % 1088;
    if (remainder < 0) {
        remainder += 1088;
        --quotient;
    }
    if (remainder * 2 > 1088 || (remainder * 2 == 1088 && (quotient & 1) != 0))
        ++quotient;
    return int32_t(quotient);
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

} // namespace

void TnbView::LoadFromStream(TStream& stream)
{
    const uint8_t version = Engine().TemplateVersion;
    X = stream.ReadI32();
    Y = stream.ReadI32();
    DX = stream.ReadI32();
    DY = stream.ReadI32();
    Flags = stream.ReadU16();
    FrameLines = stream.ReadU16();
    FrameWidth = stream.ReadI32();
    FrameColor = stream.ReadI32();
    FrameStyle = stream.ReadU16();
    FillColor = stream.ReadI32();
    Format = stream.ReadU32();
    TStringList& scratch = Globals().ScratchLines;
    ReadStringList(stream, scratch);
    // FormatStr is stored as a one-line list; only the first line is taken.
    FormatStr = scratch.IsEmpty() ? QString() : scratch[0];
    scratch.Clear();
    ReadStringList(stream, Memo);
    // Records of version 22 and earlier carry neither Visible nor Name, so the constructor's
    // defaults stay.
    if (version > 22) {
        Visible = stream.ReadU8();
        Name = ReadShortString(stream);
        if (Report)
            Report->ViewNames.Invalidate();
    }
    // Checked before scaling, so the scaled values still fit in int32.
    CheckGeometry();
    if (version < 24) {
        X = ScaleOldCoordinate(X);
        Y = ScaleOldCoordinate(Y);
        DX = ScaleOldCoordinate(DX);
        DY = ScaleOldCoordinate(DY);
        // Scaled, a coordinate near the limit passes it: the object must still save and read back.
        CheckGeometry();
    }
}

void TnbView::CheckGeometry() const
{
    // Later arithmetic on the geometry (frames, stretching, band offsets) must not overflow.
    if (!InRange(X, -kMaxViewCoordinate, kMaxViewCoordinate) || !InRange(Y, -kMaxViewCoordinate, kMaxViewCoordinate)
        || !InRange(DX, 0, kMaxViewCoordinate) || !InRange(DY, 0, kMaxViewCoordinate))
        throw Exception(QStringLiteral("L'oggetto \"%1\" ha posizione o dimensioni non valide (%2, %3, %4, %5).")
                            .arg(Name)
                            .arg(X)
                            .arg(Y)
                            .arg(DX)
                            .arg(DY));
    if (!InRange(FrameWidth, 0, kMaxFrameWidth))
        throw Exception(QStringLiteral("L'oggetto \"%1\" ha uno spessore della cornice non valido (%2).")
                            .arg(Name)
                            .arg(FrameWidth));
}

void TnbView::CheckRecord() const
{
    // The base class has only the geometry to check.
    CheckGeometry();
}

void TnbView::SaveToStream(TStream& stream)
{
    stream.WriteI32(X);
    stream.WriteI32(Y);
    stream.WriteI32(DX);
    stream.WriteI32(DY);
    stream.WriteU16(Flags);
    stream.WriteU16(FrameLines);
    stream.WriteI32(FrameWidth);
    stream.WriteI32(FrameColor);
    stream.WriteU16(FrameStyle);
    stream.WriteI32(FillColor);
    stream.WriteU32(Format);
    TStringList& scratch = Globals().ScratchLines;
    scratch.Clear();
    // Written as a one-line list, the form LoadFromStream reads back.
    scratch.Add(FormatStr);
    WriteStringList(stream, scratch);
    scratch.Clear();
    WriteStringList(stream, Memo);
    stream.WriteU8(Visible);
    WriteShortString(stream, Name);
}

TnbPopupItem TnbView::OptionPopupItem(const QString& caption, uint16_t bit)
{
    TnbPopupItem item;
    item.Caption = caption;
    item.Checkable = true;
    // The entry starts in this object's own state, even though a click applies it to every
    // selected object.
    item.Checked = (Flags & bit) != 0;
    item.OnClick = [this, bit](TnbPopupItem& clicked) {
        // The item is toggled even when no designer is attached; only the objects are then left
        // unchanged.
        clicked.Checked = !clicked.Checked;
        TnbDesigner* designer = Globals().ActiveDesigner;
        if (!designer)
            return;
        if (TnbPage* page = designer->CurrentPage())
            for (TnbView* view : page->Objects)
                if (view->Selected)
                    view->Flags = clicked.Checked ? uint16_t(view->Flags | bit) : uint16_t(view->Flags & ~bit);
        designer->ViewChanged(this);
    };
    return item;
}
