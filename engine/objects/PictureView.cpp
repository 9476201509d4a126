/*
 * Loads, saves and draws the picture object, whose image comes from its template record or, during
 * a build, from a BLOB field. LoadFromStream and SaveToStream frame the graphic's bytes between a
 * format byte and an absolute end offset. Draw picks the picture, and PaintStretched or
 * PaintAtOwnSize works out the page rectangle it covers. PaintPicture then renders only the
 * visible part into WorkBitmap and stretches that onto the canvas. During a build, WorkBitmap and
 * its WorkBitmapData, WorkBitmapPass and WorkBitmapTarget act as a cache across draws, so the
 * template picture is re-rendered only when its bytes, the pass or the shown geometry change.
 */
#include "engine/objects/PictureView.h"

#include "engine/EngineState.h"
#include "engine/data/FieldText.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/Report.h"
#include "platform/core/Exception.h"
#include "platform/data/Field.h"
#include "platform/core/Streams.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The colour of the cross Draw puts over an invisible object.
constexpr TColor kRed = 0x0000FF;

struct TPictureOptionItem {
    const char* Caption;
    uint16_t Bit;
};
// The order here is the order of the designer's menu entries; each entry toggles its bit in Flags.
constexpr TPictureOptionItem kPictureOptionItems[] = {
    {"Adattato", poStretched},
    {"Centra immagine", poCenter},
    {"Mantieni le proporzioni", poKeepProportions},
};

// Scaled picture sides stay far inside the 32-bit range whatever the object's size.
int32_t ScaledSide(int side, double factor)
{
    // The limit is 64 times kMaxViewCoordinate, so any result fits in int32. For example, side 100
    // with factor 0.5 gives 50.
    const double scaled = std::nearbyint(side * factor);
    return int32_t(std::clamp(scaled, -double(kMaxViewCoordinate) * 64, double(kMaxViewCoordinate) * 64));
}

} // namespace

void TnbCustomPictureView::AddPopupItems(TnbPopupMenu& menu)
{
    // The separator sets the option entries apart from whatever the menu already holds.
    menu.push_back({QStringLiteral("-")});
    for (const TPictureOptionItem& option : kPictureOptionItems) {
        menu.push_back(OptionPopupItem(QString::fromUtf8(option.Caption), option.Bit));
    }
}

TnbPictureView::TnbPictureView(TnbReport* report) : TnbCustomPictureView(report, QStringLiteral("TnbPictureView"))
{
    ObjectType = otPicture;
    // A new picture object fills its box but keeps the image's proportions.
    Flags = poStretched | poKeepProportions;
}

void TnbPictureView::Assign(const TnbView& source)
{
    const auto* picture = dynamic_cast<const TnbPictureView*>(&source);
    // Any other class of source is refused before anything is copied.
    if (!picture)
        throw EInvalidCast();
    TnbView::Assign(source);
    // The copy gets a graphic of its own, so changing one object's picture leaves the other's
    // alone.
    Picture = picture->Picture ? picture->Picture->Clone() : nullptr;
}

void TnbPictureView::LoadFromStream(TStream& stream)
{
    TnbView::LoadFromStream(stream);
    const uint8_t format = stream.ReadU8();
    const int32_t end = stream.ReadI32();
    const qint64 position = stream.Position();
    // Formats 0 to 4 pass; gfNone makes no graphic, but its bytes up to the end offset are still
    // skipped.
    if (format > gfJpeg)
        throw Exception(QStringLiteral("Formato di immagine sconosciuto: %1").arg(format));
    // The image lies between here and the end offset, which must lie inside the stream.
    if (end < position || end > stream.Size())
        throw EReadError(QStringLiteral("Posizione di fine immagine non valida: %1").arg(end));
    // If LoadFromBytes throws, Picture is not replaced and the object keeps its earlier image.
    std::unique_ptr<TGraphic> graphic = CreateGraphic(format);
    if (graphic)
        graphic->LoadFromBytes(stream.ReadBytes(end - position));
    Picture = std::move(graphic);
    // The next record always starts at the end offset, even when no graphic took the bytes.
    stream.SetPosition(end);
}

void TnbPictureView::SaveToStream(TStream& stream)
{
    TnbView::SaveToStream(stream);
    // A missing picture is written as gfNone with no bytes.
    const uint8_t format = Picture ? Picture->Format() : gfNone;
    stream.WriteU8(format);
    const qint64 offsetAt = stream.Position();
    // A placeholder for the end offset, which is known only after the bytes are written.
    stream.WriteI32(0);
    if (format != gfNone)
        stream.WriteBytes(Picture->Data());
    const qint64 end = stream.Position();
    // The offset is stored as int32, so a record ending past 2 GB could not be read back.
    if (end > std::numeric_limits<int32_t>::max())
        throw Exception(QStringLiteral("Impossibile salvare l'immagine %1: il report supera i 2 GB.").arg(Name));
    stream.SetPosition(offsetAt);
    stream.WriteI32(int32_t(end));
    // Moves back to the stream's end so the next record is appended rather than written over this
    // one.
    stream.SetPosition(stream.Size());
}

void TnbPictureView::LoadBlobField(TField& field)
{
    if (field.IsNull()) {
        // A null field leaves no picture, yet counts as loaded: Draw then shows neither the BLOB
        // nor the template image.
        BlobPicture.reset();
        BlobLoaded = 1;
        return;
    }
    const QByteArray value = field.AsBytes();
    const TBlobImageKind kind = RecognizeBlobImage(value);
    if (kind.Format == gfNone)
        throw Exception(QStringLiteral("Formato immagine sconosciuto."));
    // A PNG passes the first bytes' rules for a metafile, and would be called a bad one.
    if (const QString format = ForeignImageFormat(value); !format.isEmpty())
        throw Exception(QStringLiteral("Il campo %1 contiene un'immagine %2, un formato che il motore non legge: "
                                       "le immagini possono essere bitmap, metafile, icone o JPEG.")
                            .arg(field.FieldName(), format));
    std::unique_ptr<TGraphic> graphic = CreateGraphic(kind.Format);
    // Skip drops the 0 or 8 leading bytes that are not part of the image.
    graphic->LoadFromBytes(value.mid(kind.Skip));
    BlobPicture = std::move(graphic);
    BlobLoaded = 1;
}

bool TnbPictureView::WorkBitmapHolds(const TGraphic& graphic, const QSize& size, const QRect& target) const
{
    const TnbEngineState& e = Engine();
    // A build-only cache for the template picture: a BLOB picture never matches. The same buffer
    // address and size mean the bytes have not changed, since WorkBitmapData keeps that buffer
    // alive.
    return e.EngineMode == 1 && WorkBitmapPass == e.BuildPass && &graphic == Picture.get()
        && graphic.Data().constData() == WorkBitmapData.constData() && graphic.Data().size() == WorkBitmapData.size()
        && WorkBitmap.size() == size && WorkBitmapTarget == target;
}

void TnbPictureView::RenderWorkBitmap(const TGraphic& graphic, const QSize& size, const QRect& target)
{
    const TnbEngineState& e = Engine();
    WorkBitmapData = graphic.Data();
    // Pass 0 outside a build, where WorkBitmapHolds never matches anyway.
    WorkBitmapPass = e.EngineMode == 1 ? e.BuildPass : 0;
    WorkBitmapTarget = target;
    // A fresh white bitmap each time: nothing of the last picture shows through this one.
    WorkBitmap = QImage(size, QImage::Format_RGB32);
    WorkBitmap.fill(Qt::white);
    QPainter painter(&WorkBitmap);
    // target may start at negative coordinates and run past the bitmap, so only the shown part of
    // the picture lands in it.
    graphic.Draw(painter, target);
}

void TnbPictureView::PaintPicture(const TGraphic& graphic, const QRect& dest, const QRect& clip)
{
    // Only the part of the picture that can show is rendered and written to the page: a few
    // bytes of a picture may declare any size, and the page would take all of it at every draw.
    QRect shown = dest;
    // dest is cut to clip, then to the canvas's shown area; the picture is drawn only where all of
    // them overlap.
    if (!clip.isEmpty())
        shown &= clip;
    if (const QRect area = Canvas->ShownArea(); !area.isEmpty())
        shown &= area;
    if (shown.isEmpty())
        return;
    // Nor more pixels than the picture has there: a small picture drawn large stays small.
    auto side = [](int shownSide, int own, int destSide) {
        // Bitmap pixels for one side. Example: a 100-pixel picture in a 1000-pixel dest with 400
        // shown gives 40. A 4000-pixel picture gives 1600, capped to 400. destSide cannot be zero
        // here, because shown is non-empty and lies inside dest.
        const double pixels = std::ceil(double(shownSide) * own / destSide);
        return std::clamp(int(std::min<double>(pixels, shownSide)), 1, shownSide);
    };
    const QSize size(side(shown.width(), graphic.Width(), dest.width()),
                     side(shown.height(), graphic.Height(), dest.height()));
    const double fx = double(size.width()) / shown.width();
    const double fy = double(size.height()) / shown.height();
    // Maps dest into bitmap coordinates from shown's corner. Example: dest 0..1000, shown from 600
    // with width 400, bitmap width 40: fx is 0.1, target left is -60 and width 100.
    const QRect target(int(std::lround((dest.left() - shown.left()) * fx)), int(std::lround((dest.top() - shown.top()) * fy)),
                       std::max(1, int(std::lround(dest.width() * fx))), std::max(1, int(std::lround(dest.height() * fy))));
    if (!WorkBitmapHolds(graphic, size, target))
        RenderWorkBitmap(graphic, size, target);
    Canvas->StretchMode = smHalftone;
    // The bitmap is stretched back to the shown page area, with halftone smoothing.
    Canvas->StretchDraw(shown, WorkBitmap);
}

void TnbPictureView::PaintStretched(const TGraphic& graphic)
{
    TnbRect r = InnerRect;
    if (Flags & poKeepProportions) {
        const double kx = double(DX) / graphic.Width();
        const double ky = double(DY) / graphic.Height();
        // The smaller factor fits the picture in the box. Example: DX 200, DY 100 and a 400×100
        // picture give kx 0.5 and ky 1, so the height becomes 50 and the width stays the box's.
        if (kx >= ky)
            r.Right = r.Left + ScaledSide(graphic.Width(), ky);
        else
            r.Bottom = r.Top + ScaledSide(graphic.Height(), kx);
        if (Flags & poCenter) {
            // Integer division truncating toward zero, as the layout rounds.
            const int32_t dx = ((InnerRect.Right - InnerRect.Left) - (r.Right - r.Left)) / 2;
            const int32_t dy = ((InnerRect.Bottom - InnerRect.Top) - (r.Bottom - r.Top)) / 2;
            // Shifts r by half the unused space. With an inner height of 101 and r's height of 50,
            // dy is 25.
            r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
        }
    }
    PaintPicture(graphic, r.ToQRect(), QRect());
}

void TnbPictureView::PaintAtOwnSize(const TGraphic& graphic)
{
    int32_t left = InnerRect.Left, top = InnerRect.Top;
    if (Flags & poCenter) {
        // Becomes negative when the picture is larger than the object, so centring then crops both
        // sides evenly.
        left += ((InnerRect.Right - InnerRect.Left) - graphic.Width()) / 2;
        top += ((InnerRect.Bottom - InnerRect.Top) - graphic.Height()) / 2;
    }
    // One pixel wider and taller than DX×DY, so the right and bottom frame lines fall inside.
    const QRect clip(X, Y, DX + 1, DY + 1);
    Canvas->SaveDC();
    Canvas->IntersectClipRect(clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height());
    PaintPicture(graphic, QRect(left, top, graphic.Width(), graphic.Height()), clip);
    // Restores the clip region saved by SaveDC, so the intersection does not carry over to later
    // drawing.
    Canvas->RestoreDC(-1);
}

void TnbPictureView::Draw(TCanvas& canvas)
{
    TnbEngineState& e = Engine();
    const bool building = e.EngineMode == 1;
    // In a build an invisible object draws nothing; in the designer it is drawn and crossed out.
    if (building && !Visible)
        return;
    AttachCanvas(canvas);
    TStringList& scratch = Globals().ScratchLines;
    scratch.Assign(Memo);
    const TGraphic* picture = Picture.get();
    // A picture's first line has no other use than naming its field: the field of its band's
    // dataset is loaded whether or not some report variable is bound to a BLOB field.
    if (building && Report) {
        // Cleared first, so a BLOB loaded for an earlier record is not mistaken for this record's.
        BlobLoaded = 0;
        AssignNamedBlobField(*Report, scratch, *this);
        if (BlobLoaded)
            picture = BlobPicture.get();
    }
    // Must run before PaintBackground, which fills InnerRect in the designer.
    CalcInnerRect();
    const bool drawable = picture && picture->IsDrawable();
    PaintBackground();
    if (!drawable) {
        // Only the designer shows the placeholder text; a build leaves just background and frame.
        if (!building) {
            TFontDesc font;
            font.Name = QStringLiteral("Arial");
            font.SetSize(8);
            font.Style = 0;
            font.Color = clBlack;
            canvas.Font = font;
            canvas.TextRect(InnerRect.ToQRect(), X + 2, Y + 2, QStringLiteral("[Immagine]"));
        }
    } else if (Flags & poStretched) {
        PaintStretched(*picture);
    } else {
        PaintAtOwnSize(*picture);
    }
    // The frame is painted after the picture so that it stays on top.
    PaintFrame();
    if (!Visible) {
        canvas.Pen.Color = kRed;
        canvas.Pen.Width = 2;
        canvas.MoveTo(X, Y);
        canvas.LineTo(X + DX, Y + DY);
        canvas.MoveTo(X + DX, Y);
        canvas.LineTo(X, Y + DY);
    }
}
