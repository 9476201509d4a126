/*
 * Replays the records of a metafile onto a QPainter, through a device-context emulation held in
 * FDevice, fitting the metafile's frame into a target rectangle. The constructor derives the
 * frame-to-target mapping from the header and selects the system stock font. Play walks the
 * records in order, and PlayRecord sends each one through a type table to the handler for state,
 * mapping, objects, drawing, clipping or paths. The handlers share the mapping state (turned into
 * the device transform by UpdateTransform after each change), the object table sized by the
 * header's handle count, and the open path that drawing records add to instead of painting while a
 * path is being defined.
 */
#include "platform/metafile/EmfPlayer.h"

#include "platform/metafile/EmfMetafile.h"
#include "platform/gui/TextMeasure.h"

#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <numbers>

using namespace Emf;

namespace {

// Only colour or style differs between the stock pens; any index besides WHITE_PEN and NULL_PEN
// draws black.
TGdiPen StockPen(uint32_t index)
{
    TGdiPen pen;
    switch (index) {
    case WHITE_PEN: pen.Color = 0xFFFFFF; break;
    case NULL_PEN: pen.Style = PS_NULL; break;
    default: pen.Color = 0; break; // BLACK_PEN, DC_PEN
    }
    return pen;
}

// Any index not listed, WHITE_BRUSH and DC_BRUSH among them, gives white.
TGdiBrush StockBrush(uint32_t index)
{
    TGdiBrush brush;
    switch (index) {
    case LTGRAY_BRUSH: brush.Color = 0xC0C0C0; break;
    case GRAY_BRUSH: brush.Color = 0x808080; break;
    case DKGRAY_BRUSH: brush.Color = 0x404040; break;
    case BLACK_BRUSH: brush.Color = 0; break;
    case NULL_BRUSH: brush.Style = BS_NULL; break;
    default: brush.Color = 0xFFFFFF; break; // WHITE_BRUSH, DC_BRUSH
    }
    return brush;
}

// A negative height asks for that character height and a positive one for the cell height, as in a
// logical font.
TLogFont StockFont(uint32_t index)
{
    TLogFont font;
    switch (index) {
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case SYSTEM_FIXED_FONT:
        font.FaceName = QStringLiteral("Courier New");
        font.Height = -13;
        break;
    case DEFAULT_GUI_FONT:
        font.FaceName = QStringLiteral("Arial");
        font.Height = -11;
        break;
    default: // SYSTEM_FONT, ANSI_VAR_FONT, DEVICE_DEFAULT_FONT
        font.FaceName = QStringLiteral("Arial");
        font.Height = 16;
        font.Weight = 700;
        break;
    }
    return font;
}

// A logical font as far as it can be drawn: heights beyond any page (and the most negative
// one, which has no positive counterpart) are clamped, angles kept within one turn.
TLogFont DrawableFont(TLogFont font)
{
    // For example a height of INT32_MIN becomes -32767, and an escapement of 4500 tenths of a
    // degree becomes 900; -4500 keeps its sign and becomes -900.
    constexpr int32_t kMaxFontExtent = 32767;
    font.Height = std::clamp(font.Height, -kMaxFontExtent, kMaxFontExtent);
    font.Width = std::clamp(font.Width, -kMaxFontExtent, kMaxFontExtent);
    font.Escapement %= 3600;
    font.Orientation %= 3600;
    return font;
}

// Hundredths of a millimetre per logical unit of the fixed mapping modes (negative: y up).
bool FixedModeScale(uint32_t mode, double& perUnitX, double& perUnitY)
{
    // For example MM_LOMETRIC units are 0.1 mm, so 10 hundredths each. Both outputs are positive
    // and equal; UpdateTransform negates y. MM_TEXT, MM_ISOTROPIC and MM_ANISOTROPIC return false
    // and leave the outputs unset.
    switch (mode) {
    case MM_LOMETRIC: perUnitX = 10; break;
    case MM_HIMETRIC: perUnitX = 1; break;
    case MM_LOENGLISH: perUnitX = 25.4; break;
    case MM_HIENGLISH: perUnitX = 2.54; break;
    case MM_TWIPS: perUnitX = 2540.0 / 1440.0; break;
    default: return false;
    }
    perUnitY = perUnitX;
    return true;
}

// The pen of an EMR_EXTCREATEPEN record: a cosmetic pen is one device pixel wide whatever its
// record says, and a pen drawn with a null brush draws nothing.
TGdiPen ExtPenOf(const TEmfRecord& r)
{
    // The record holds the style at 28, the width at 32, the brush style at 36 and the colour at
    // 40. A width of 0 is how the cosmetic case is kept.
    TGdiPen pen;
    pen.Style = r.U32(28);
    pen.Width = (r.U32(28) & PS_GEOMETRIC) ? r.I32(32) : 0;
    pen.Color = r.U32(40);
    if (r.U32(36) == BS_NULL)
        pen.Style = PS_NULL;
    return pen;
}

} // namespace

// FObjects has one slot per handle the header claims; any record that names an index beyond it is
// ignored.
TEmfPlayer::TEmfPlayer(const TEmfRecords& records, QPainter* painter, const QRectF& target)
    : FRecords(records)
    , FDevice(painter)
    , FObjects(records.Header().Handles)
{
    const TEmfHeader& h = records.Header();
    // Pixels per 0.01 mm of the reference device: 1024 pixels across 270 mm give 1024 / 27000,
    // about 0.038.
    const double pxPerHimetricX = h.DevicePixelsX / (h.DeviceMillimetresX * 100.0);
    const double pxPerHimetricY = h.DevicePixelsY / (h.DeviceMillimetresY * 100.0);
    // The edges are subtracted as doubles, so frames whose edges are far apart do not overflow.
    double width = std::nearbyint((double(h.FrameRight) - h.FrameLeft) * pxPerHimetricX);
    double height = std::nearbyint((double(h.FrameBottom) - h.FrameTop) * pxPerHimetricY);
    double left = std::nearbyint(h.FrameLeft * pxPerHimetricX);
    double top = std::nearbyint(h.FrameTop * pxPerHimetricY);
    // Bounds are inclusive, hence the + 1, and each side is at least 1 so the scales below stay
    // finite.
    if (width <= 0 || height <= 0) {
        // No usable frame: the bounds of what was drawn take its place.
        // In 64 bits: the edges of damaged bounds may lie further apart than 32 bits hold.
        left = h.Bounds.left();
        top = h.Bounds.top();
        width = double(std::max<int64_t>(1, int64_t(h.Bounds.right()) - h.Bounds.left() + 1));
        height = double(std::max<int64_t>(1, int64_t(h.Bounds.bottom()) - h.Bounds.top() + 1));
    }
    // FFrameMap moves the frame's corner to the origin, scales it to the target and moves it to
    // the target's corner. For example, a frame 794 pixels wide in a 397-wide target gets a scale
    // of 0.5.
    FScaleX = target.width() / width;
    FScaleY = target.height() / height;
    FFrameMap = QTransform::fromTranslate(-left, -top) * QTransform::fromScale(FScaleX, FScaleY)
        * QTransform::fromTranslate(target.left(), target.top());
    // The initial font has to be set before any text record plays, since a metafile need not
    // select one.
    SelectStock(SYSTEM_FONT);
    UpdateTransform();
}

TEmfPlayer::~TEmfPlayer() = default;

void TEmfPlayer::Play()
{
    for (const TEmfRecord& r : FRecords)
        PlayRecord(r);
}

// Unlike Play, the routine decides what happens to each record; iteration stops at the first
// false, which is then returned.
bool TEmfPlayer::Enumerate(const std::function<bool(TEmfPlayer&, const TEmfRecord&)>& routine)
{
    for (const TEmfRecord& r : FRecords)
        if (!routine(*this, r))
            return false;
    return true;
}

// QTransform maps row vectors, so World * page * FFrameMap applies the world transform first, then
// the page mapping, then the frame's fit into the target.
void TEmfPlayer::UpdateTransform()
{
    const Mapping& m = FMapping;
    double sx = 1, sy = 1;
    double perUnitX, perUnitY;
    const TEmfHeader& h = FRecords.Header();
    if (FixedModeScale(m.MapMode, perUnitX, perUnitY)) {
        // For example MM_HIMETRIC on 1024 pixels per 270 mm gives sx = 1 × 1024 / 27000, and sy is
        // the same negated, so logical y grows upwards.
        sx = perUnitX * h.DevicePixelsX / (h.DeviceMillimetresX * 100.0);
        sy = -perUnitY * h.DevicePixelsY / (h.DeviceMillimetresY * 100.0);
    } else if (m.MapMode == MM_ANISOTROPIC || m.MapMode == MM_ISOTROPIC) {
        // A zero window extent leaves the scale at 1 instead of dividing by zero.
        sx = m.WindowExt.width() != 0 ? m.ViewportExt.width() / m.WindowExt.width() : 1;
        sy = m.WindowExt.height() != 0 ? m.ViewportExt.height() / m.WindowExt.height() : 1;
        // The smaller magnitude wins and each axis keeps its sign: sx 2 and sy -3 become 2 and -2.
        if (m.MapMode == MM_ISOTROPIC) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    QTransform page;
    // In MM_TEXT the extents play no part; only the origins shift.
    if (m.MapMode != MM_TEXT)
        page = QTransform::fromTranslate(-m.WindowOrg.x(), -m.WindowOrg.y()) * QTransform::fromScale(sx, sy)
            * QTransform::fromTranslate(m.ViewportOrg.x(), m.ViewportOrg.y());
    else
        page = QTransform::fromTranslate(m.ViewportOrg.x() - m.WindowOrg.x(), m.ViewportOrg.y() - m.WindowOrg.y());
    FDevice.SetTransform(m.World * page * FFrameMap);
}

void TEmfPlayer::SelectStock(uint32_t index)
{
    switch (index) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH:
    case NULL_BRUSH: case DC_BRUSH:
        FDevice.Brush = StockBrush(index);
        break;
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN: case DC_PEN:
        FDevice.Pen = StockPen(index);
        break;
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT:
        FDevice.Font = StockFont(index);
        break;
    default: // the default palette
        break;
    }
}

// The high bit names a stock object. An index outside the table is ignored and the selection stays
// as it was.
void TEmfPlayer::SelectObject(uint32_t index)
{
    if (index & STOCK_OBJECT) {
        SelectStock(index & ~STOCK_OBJECT);
        return;
    }
    if (index >= FObjects.size())
        return;
    const Object& o = FObjects[index];
    switch (o.Kind) {
    case ObjectKind::Pen: FDevice.Pen = o.Pen; break;
    case ObjectKind::Brush: FDevice.Brush = o.Brush; break;
    case ObjectKind::Font: FDevice.Font = o.Font; break;
    default: break; // a deleted object or a palette: the selection stays
    }
}

QPointF TEmfPlayer::Point32(const TEmfRecord& r, uint32_t offset) const
{
    return QPointF(r.I32(offset), r.I32(offset + 4));
}

QPointF TEmfPlayer::Point16(const TEmfRecord& r, uint32_t offset) const
{
    return QPointF(GetI16(r.Data + offset), GetI16(r.Data + offset + 2));
}

// The count sits at 24, after the bounds rectangle at 8 to 23, and the points start at 28: 4 bytes
// each in the 16-bit records, 8 in the others.
void TEmfPlayer::PlayPoly(const TEmfRecord& r, bool small)
{
    const uint32_t n = r.U32(24);
    QVarLengthArray<QPointF, 128> points(n);
    for (uint32_t i = 0; i < n; ++i)
        points[i] = small ? Point16(r, 28 + i * 4) : Point32(r, 28 + i * 8);
    const std::span<const QPointF> pts(points.constData(), size_t(n));
    uint32_t kind = r.Type;
    // Both groups of types run in the same order, so for example EMR_POLYLINE16 (87) becomes 87 -
    // 85 + 2 = 4, EMR_POLYLINE.
    if (small)
        kind = kind - EMR_POLYBEZIER16 + EMR_POLYBEZIER;
    // The points are taken in triples, and a remainder of fewer than three is dropped: 7 points
    // taken from index 1 give curves at 1 and 4.
    auto bezierPath = [&](QPainterPath& path, size_t from) {
        for (size_t i = from; i + 2 < pts.size(); i += 3)
            path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    };
    switch (kind) {
    case EMR_POLYGON:
        if (FInPath) {
            QPolygonF polygon(points.begin(), points.end());
            FPath.addPolygon(polygon);
            FPath.closeSubpath();
        } else {
            FDevice.Polygon(pts);
        }
        break;
    case EMR_POLYLINE:
        if (FInPath) {
            // Unlike a polygon the subpath is left open, so a later fill closes it but a stroke
            // does not.
            FPath.addPolygon(QPolygonF(points.begin(), points.end()));
        } else {
            FDevice.Polyline(pts);
        }
        break;
    case EMR_POLYLINETO: {
        if (FInPath) {
            // A path with no elements yet starts at the current position, so the first segment
            // begins where the last drawing left off.
            if (FPath.elementCount() == 0)
                FPath.moveTo(FDevice.Position);
            for (const QPointF& p : pts)
                FPath.lineTo(p);
        } else {
            for (const QPointF& p : pts)
                FDevice.LineTo(p);
        }
        // The current position moves to the last point, in or out of a path.
        if (n > 0)
            FDevice.Position = pts.back();
        break;
    }
    case EMR_POLYBEZIER: {
        if (pts.empty())
            break;
        QPainterPath path(pts[0]);
        bezierPath(path, 1);
        if (FInPath)
            FPath.addPath(path);
        else
            FDevice.DrawPath(path, false, true);
        break;
    }
    case EMR_POLYBEZIERTO: {
        QPainterPath path(FDevice.Position);
        bezierPath(path, 0);
        if (FInPath) {
            if (FPath.elementCount() == 0)
                FPath.moveTo(FDevice.Position);
            bezierPath(FPath, 0);
        } else {
            FDevice.DrawPath(path, false, true);
        }
        // The position moves to the end of the last whole curve: with 7 points that is pts[5], and
        // fewer than 3 points leave it unchanged.
        if (n >= 3)
            FDevice.Position = pts[(n / 3) * 3 - 1];
        break;
    }
    default:
        break;
    }
}

void TEmfPlayer::PlayPolyPoly(const TEmfRecord& r, bool small)
{
    // The number of polygons is at 24 and the total point count at 28, then one count per polygon
    // from 32, then the points; with two polygons the points start at 40.
    const uint32_t polys = r.U32(24);
    const uint32_t count = r.U32(28);
    QVarLengthArray<uint32_t, 32> counts(polys);
    for (uint32_t i = 0; i < polys; ++i)
        counts[i] = r.U32(32 + i * 4);
    const uint32_t at = 32 + polys * 4;
    QVarLengthArray<QPointF, 256> points(count);
    for (uint32_t i = 0; i < count; ++i)
        points[i] = small ? Point16(r, at + i * 4) : Point32(r, at + i * 8);
    const bool polygon = r.Type == EMR_POLYPOLYGON || r.Type == EMR_POLYPOLYGON16;
    // Polygons outside a path go to the device as one call so that they fill together; polylines
    // are built into a path and only stroked.
    if (polygon && !FInPath) {
        FDevice.PolyPolygon(std::span<const QPointF>(points.constData(), size_t(count)),
                            std::span<const uint32_t>(counts.constData(), size_t(polys)));
        return;
    }
    QPainterPath path;
    uint32_t from = 0;
    for (uint32_t i = 0; i < polys; ++i) {
        path.addPolygon(QPolygonF(points.begin() + from, points.begin() + from + counts[i]));
        if (polygon)
            path.closeSubpath();
        from += counts[i];
    }
    if (FInPath)
        FPath.addPath(path);
    else
        FDevice.DrawPath(path, false, true);
}

void TEmfPlayer::PlayText(const TEmfRecord& r)
{
    const TEmfTextRun t = TEmfRecords::TextRun(r);
    const QString text = t.Text();
    const uint32_t n = t.Chars;
    // A record with ETO_PDY holds two advances per character, so the array is twice as long, x and
    // y interleaved.
    QVarLengthArray<int32_t, 256> advances(t.Dx ? qsizetype(n) * (t.PairedDx ? 2 : 1) : 0);
    for (uint32_t i = 0; t.Dx && i < n; ++i) {
        if (t.PairedDx) {
            advances[2 * i] = t.AdvanceX(i);
            advances[2 * i + 1] = t.AdvanceY(i);
        } else {
            advances[i] = t.AdvanceX(i);
        }
    }
    const QRectF rect(t.Rectangle);
    QPointF reference(t.Reference);
    // With TA_UPDATECP the record's reference is ignored: drawing starts at the current position,
    // which then moves right by the sum of the x advances, or of the font's measured advances when
    // the record has none.
    if (FDevice.TextAlign & TA_UPDATECP) {
        reference = FDevice.Position;
        double width = 0;
        for (uint32_t i = 0; i < n; ++i)
            width += t.Dx ? t.AdvanceX(i) : FDevice.MeasuredFont().Advance(text, i);
        FDevice.Position += QPointF(width, 0);
    }
    FDevice.TextOut(reference, text, t.Dx ? advances.constData() : nullptr, t.PairedDx,
                    t.Options & (ETO_CLIPPED | ETO_OPAQUE), t.Rectangle.isNull() ? nullptr : &rect);
}

// After the bounds and scale fields, each string has a 40-byte entry from offset 40: reference,
// character count, string offset, options, rectangle and advances offset. Advances are never read
// as pairs here.
void TEmfPlayer::PlayPolyText(const TEmfRecord& r)
{
    const bool wide = r.Type == EMR_POLYTEXTOUTW;
    const uint32_t strings = r.U32(36);
    for (uint32_t s = 0; s < strings; ++s) {
        const uint32_t at = 40 + s * 40;
        const QPointF reference(r.I32(at), r.I32(at + 4));
        const uint32_t chars = r.U32(at + 8);
        const uint32_t offString = r.U32(at + 12);
        const uint32_t options = r.U32(at + 16);
        // The record's right and bottom edges are exclusive, so one is taken off for the inclusive
        // QRect.
        const QRect box(QPoint(r.I32(at + 20), r.I32(at + 24)), QPoint(r.I32(at + 28) - 1, r.I32(at + 32) - 1));
        const uint32_t offDx = r.U32(at + 36);
        TEmfTextRun t;
        t.Wide = wide;
        t.Chars = chars;
        t.String = chars ? r.Data + offString : nullptr;
        const QString text = t.Text();
        QVarLengthArray<int32_t, 256> advances(offDx ? chars : 0);
        for (uint32_t i = 0; offDx && i < chars; ++i)
            advances[i] = r.I32(offDx + i * 4);
        const QRectF rect(box);
        const uint32_t use = options & (ETO_CLIPPED | ETO_OPAQUE);
        FDevice.TextOut(reference, text, offDx ? advances.constData() : nullptr, false, use, use ? &rect : nullptr);
    }
}

void TEmfPlayer::PlayBitmap(const TEmfRecord& r)
{
    QRectF dest;
    QRectF source;
    QImage image;
    switch (r.Type) {
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT: {
        dest = QRectF(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
        const uint32_t cbBmi = r.U32(88);
        // With no bitmap the record is a raster operation on the destination alone, read from 40;
        // the blend and transparent types then draw nothing.
        if (cbBmi == 0) {
            // A raster operation without a source: a pattern fill with the selected brush.
            if (r.Type == EMR_BITBLT || r.Type == EMR_STRETCHBLT)
                FDevice.FillRect(dest, r.U32(40));
            return;
        }
        image = TEmfRecords::DecodeBitmap(r, r.U32(84), cbBmi, r.U32(92), r.U32(96), r.U32(80));
        const bool stretch = r.Type != EMR_BITBLT;
        // A BitBlt copies without scaling, so its source size is the destination size; the
        // stretching types read theirs at 100 and 104.
        source = QRectF(r.I32(44), r.I32(48), stretch ? r.I32(100) : r.I32(32), stretch ? r.I32(104) : r.I32(36));
        break;
    }
    case EMR_STRETCHDIBITS: case EMR_SETDIBITSTODEVICE: {
        const bool stretch = r.Type == EMR_STRETCHDIBITS;
        image = TEmfRecords::DecodeBitmap(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64));
        if (image.isNull())
            return;
        const int32_t xSrc = r.I32(32), ySrc = r.I32(36), cxSrc = r.I32(40), cySrc = r.I32(44);
        dest = QRectF(r.I32(24), r.I32(28), stretch ? r.I32(72) : cxSrc, stretch ? r.I32(76) : cySrc);
        // The source rectangle of a bottom-up bitmap is counted from its bottom row.
        const uint8_t* bmi = r.Data + r.U32(48);
        // A 12-byte core header has no signed height; any other header with a negative height at 8
        // is stored top-down.
        const bool topDown = Get32(bmi) != 12 && GetI32(bmi + 8) < 0;
        // For example, in a bottom-up image of 100 rows a source at ySrc 10 that is 20 rows high
        // starts at image row 100 - 10 - 20 = 70.
        const double top = topDown ? ySrc : double(image.height()) - ySrc - cySrc;
        source = QRectF(xSrc, top, cxSrc, cySrc);
        break;
    }
    default:
        return;
    }
    if (image.isNull())
        return;
    FDevice.DrawImage(dest, image, source);
}

// The region data has a 32-byte header with the rectangle count at 8, followed by 16-byte
// rectangles whose right and bottom edges are exclusive; empty rectangles are skipped, and data
// shorter than its header gives an empty region.
QRegion TEmfPlayer::RegionOf(const TEmfRecord& r, uint32_t offset, uint32_t cb) const
{
    QRegion region;
    if (cb < 32)
        return region;
    const uint32_t count = r.U32(offset + 8);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = offset + 32 + i * 16;
        const int l = r.I32(at), t = r.I32(at + 4), rt = r.I32(at + 8), b = r.I32(at + 12);
        if (rt > l && b > t)
            region += QRect(l, t, rt - l, b - t);
    }
    return region;
}

void TEmfPlayer::PlayRegion(const TEmfRecord& r)
{
    QPainterPath path;
    switch (r.Type) {
    case EMR_EXTSELECTCLIPRGN: {
        const uint32_t cb = r.U32(8);
        const uint32_t mode = r.U32(12);
        if (cb == 0) {
            // A zero-size region resets the clip as the mode directs, without a region.
            FDevice.SelectClip(nullptr, mode);
            return;
        }
        // The region is in the reference device's pixels: only the frame's mapping applies.
        path.addRegion(RegionOf(r, 16, cb));
        const QPainterPath mapped = FFrameMap.map(path);
        FDevice.SelectClip(&mapped, mode);
        return;
    }
    // FILLRGN selects its brush from the handle at 28 only for this fill; pen and brush are both
    // put back, since that handle may name either. PAINTRGN uses the brush already selected.
    case EMR_FILLRGN: case EMR_PAINTRGN: {
        const TGdiBrush saved = FDevice.Brush;
        const TGdiPen savedPen = FDevice.Pen;
        if (r.Type == EMR_FILLRGN) {
            const uint32_t ih = r.U32(28);
            SelectObject(ih);
            path.addRegion(RegionOf(r, 32, r.U32(24)));
        } else {
            path.addRegion(RegionOf(r, 28, r.U32(24)));
        }
        FDevice.DrawPath(path, true, false);
        FDevice.Brush = saved;
        FDevice.Pen = savedPen;
        return;
    }
    default:
        return;
    }
}

// Filling or stroking uses the path up, so a later path record starts from nothing.
void TEmfPlayer::FillPath(bool fill, bool stroke)
{
    FDevice.DrawPath(FPath, fill, stroke);
    FPath = QPainterPath();
    FInPath = false;
}

// Which part of the device context each record type acts on, and so which handler plays it.
// Types not listed (the header, EMR_EOF, comments, palettes) have no visible effect here.
TEmfPlayer::RecordKind TEmfPlayer::RecordKindOf(uint32_t type)
{
    // Built once at compile time and indexed by record type, so each record's handler is found in
    // constant time.
    static constexpr auto kKinds = [] {
        std::array<RecordKind, EMR_MAX + 1> kinds{};
        auto set = [&kinds](RecordKind kind, std::initializer_list<uint32_t> types) {
            for (uint32_t t : types)
                kinds[t] = kind;
        };
        using enum RecordKind;
        set(State, {EMR_SETTEXTCOLOR, EMR_SETBKCOLOR, EMR_SETBKMODE, EMR_SETTEXTALIGN, EMR_SETSTRETCHBLTMODE,
                    EMR_SETPOLYFILLMODE, EMR_SAVEDC, EMR_RESTOREDC});
        set(Mapping, {EMR_SETMAPMODE, EMR_SETWINDOWEXTEX, EMR_SETWINDOWORGEX, EMR_SETVIEWPORTEXTEX,
                      EMR_SETVIEWPORTORGEX, EMR_SCALEVIEWPORTEXTEX, EMR_SCALEWINDOWEXTEX, EMR_SETWORLDTRANSFORM,
                      EMR_MODIFYWORLDTRANSFORM});
        set(Objects, {EMR_SELECTOBJECT, EMR_DELETEOBJECT, EMR_CREATEPEN, EMR_EXTCREATEPEN, EMR_CREATEBRUSHINDIRECT,
                      EMR_CREATEMONOBRUSH, EMR_CREATEDIBPATTERNBRUSHPT, EMR_EXTCREATEFONTINDIRECTW, EMR_CREATEPALETTE});
        set(Drawing, {EMR_MOVETOEX, EMR_LINETO, EMR_RECTANGLE, EMR_ROUNDRECT, EMR_ELLIPSE, EMR_ARC, EMR_CHORD, EMR_PIE,
                      EMR_ARCTO, EMR_POLYGON, EMR_POLYLINE, EMR_POLYLINETO, EMR_POLYBEZIER, EMR_POLYBEZIERTO,
                      EMR_POLYGON16, EMR_POLYLINE16, EMR_POLYLINETO16, EMR_POLYBEZIER16, EMR_POLYBEZIERTO16,
                      EMR_POLYPOLYGON, EMR_POLYPOLYLINE, EMR_POLYPOLYGON16, EMR_POLYPOLYLINE16, EMR_SETPIXELV,
                      EMR_EXTTEXTOUTA, EMR_EXTTEXTOUTW, EMR_POLYTEXTOUTA, EMR_POLYTEXTOUTW, EMR_BITBLT, EMR_STRETCHBLT,
                      EMR_STRETCHDIBITS, EMR_SETDIBITSTODEVICE, EMR_ALPHABLEND, EMR_TRANSPARENTBLT, EMR_FILLRGN,
                      EMR_PAINTRGN});
        set(Clipping, {EMR_INTERSECTCLIPRECT, EMR_EXCLUDECLIPRECT, EMR_EXTSELECTCLIPRGN, EMR_SELECTCLIPPATH});
        set(Paths, {EMR_BEGINPATH, EMR_ENDPATH, EMR_ABORTPATH, EMR_CLOSEFIGURE, EMR_FILLPATH, EMR_STROKEPATH,
                    EMR_STROKEANDFILLPATH});
        return kinds;
    }();
    // A type beyond the table, as a damaged record may have, gives None instead of indexing past
    // the end.
    return type < kKinds.size() ? kKinds[type] : RecordKind::None;
}

void TEmfPlayer::PlayRecord(const TEmfRecord& r)
{
    switch (RecordKindOf(r.Type)) {
    case RecordKind::State: PlayState(r); break;
    case RecordKind::Mapping: PlayMapping(r); break;
    case RecordKind::Objects: PlayObject(r); break;
    case RecordKind::Drawing: PlayDrawing(r); break;
    case RecordKind::Clipping: PlayClipping(r); break;
    case RecordKind::Paths: PlayPath(r); break;
    case RecordKind::None: break; // the header, EMR_EOF, comments and records without visible effect here
    }
}

void TEmfPlayer::PlayState(const TEmfRecord& r)
{
    switch (r.Type) {
    case EMR_SETTEXTCOLOR: FDevice.TextColor = r.U32(8); break;
    case EMR_SETBKCOLOR: FDevice.BkColor = r.U32(8); break;
    case EMR_SETBKMODE: FDevice.BkMode = r.U32(8); break;
    case EMR_SETTEXTALIGN: FDevice.TextAlign = r.U32(8); break;
    case EMR_SETSTRETCHBLTMODE: FDevice.StretchMode = r.U32(8); break;
    case EMR_SETPOLYFILLMODE: FDevice.PolyFillMode = r.U32(8); break;
    case EMR_SAVEDC:
        FDevice.Save();
        // The mapping is saved alongside the device's own state, so RestoreDC can pop both stacks
        // together.
        FSavedMappings.push_back(FMapping);
        break;
    case EMR_RESTOREDC: RestoreDC(r.I32(8)); break;
    default: break;
    }
}

// Relative levels count back from the latest save: with three saves, -2 restores the mapping of
// the second and leaves one. The mapping stack changes only when the device's restore succeeds, so
// the two stacks stay the same depth.
void TEmfPlayer::RestoreDC(int32_t relative)
{
    // In 64 bits: the most negative relative level has no 32-bit counterpart.
    const int64_t levels = -int64_t(relative);
    if (levels <= int64_t(FSavedMappings.size()) && FDevice.Restore(int(levels))) {
        FMapping = FSavedMappings[FSavedMappings.size() - size_t(levels)];
        FSavedMappings.resize(FSavedMappings.size() - size_t(levels));
        UpdateTransform();
    }
}

// Each change recomputes the device transform. A scaling record with a zero denominator returns
// before this, leaving the transform as it was.
void TEmfPlayer::PlayMapping(const TEmfRecord& r)
{
    switch (r.Type) {
    case EMR_SETMAPMODE: FMapping.MapMode = r.U32(8); break;
    case EMR_SETWINDOWEXTEX: FMapping.WindowExt = QSizeF(r.I32(8), r.I32(12)); break;
    case EMR_SETWINDOWORGEX: FMapping.WindowOrg = Point32(r, 8); break;
    case EMR_SETVIEWPORTEXTEX: FMapping.ViewportExt = QSizeF(r.I32(8), r.I32(12)); break;
    case EMR_SETVIEWPORTORGEX: FMapping.ViewportOrg = Point32(r, 8); break;
    case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX:
        if (!ScaleExtent(r))
            return;
        break;
    case EMR_SETWORLDTRANSFORM: case EMR_MODIFYWORLDTRANSFORM: ModifyWorldTransform(r); break;
    default: return;
    }
    UpdateTransform();
}

bool TEmfPlayer::ScaleExtent(const TEmfRecord& r)
{
    const int32_t xNum = r.I32(8), xDenom = r.I32(12), yNum = r.I32(16), yDenom = r.I32(20);
    if (xDenom == 0 || yDenom == 0)
        return false;
    QSizeF& ext = r.Type == EMR_SCALEVIEWPORTEXTEX ? FMapping.ViewportExt : FMapping.WindowExt;
    // For example a width of 100 scaled by 3 / 2 becomes 150.
    ext = QSizeF(ext.width() * xNum / xDenom, ext.height() * yNum / yDenom);
    return true;
}

void TEmfPlayer::ModifyWorldTransform(const TEmfRecord& r)
{
    // The six matrix values at 8 to 28 are eM11, eM12, eM21, eM22, eDx and eDy; the mode follows
    // at 32.
    const QTransform x(GetF32(r.Data + 8), GetF32(r.Data + 12), GetF32(r.Data + 16), GetF32(r.Data + 20),
                       GetF32(r.Data + 24), GetF32(r.Data + 28));
    const uint32_t mode = r.Type == EMR_SETWORLDTRANSFORM ? MWT_SET : r.U32(32);
    switch (mode) {
    case MWT_IDENTITY: FMapping.World = QTransform(); break;
    // With row vectors a left multiply applies x before the existing transform, a right multiply
    // after it. An unknown mode keeps the transform.
    case MWT_LEFTMULTIPLY: FMapping.World = x * FMapping.World; break;
    case MWT_RIGHTMULTIPLY: FMapping.World = FMapping.World * x; break;
    case MWT_SET: FMapping.World = x; break;
    default: break;
    }
}

// The object's index is at 8. Creating replaces whatever the slot held; an index beyond the table
// returns null, and the record is skipped.
TEmfPlayer::Object* TEmfPlayer::NewObject(const TEmfRecord& r, ObjectKind kind)
{
    const uint32_t ih = r.U32(8);
    if (ih >= FObjects.size())
        return nullptr;
    Object& o = FObjects[ih];
    o = Object();
    o.Kind = kind;
    return &o;
}

void TEmfPlayer::PlayObject(const TEmfRecord& r)
{
    Object* o = nullptr;
    switch (r.Type) {
    case EMR_SELECTOBJECT: SelectObject(r.U32(8)); break;
    case EMR_DELETEOBJECT: DeleteObject(r.U32(8)); break;
    case EMR_CREATEPEN:
        if ((o = NewObject(r, ObjectKind::Pen)))
            o->Pen = {.Style = r.U32(12), .Width = r.I32(16), .Color = r.U32(24)};
        break;
    case EMR_EXTCREATEPEN:
        if ((o = NewObject(r, ObjectKind::Pen)))
            o->Pen = ExtPenOf(r);
        break;
    case EMR_CREATEBRUSHINDIRECT:
        if ((o = NewObject(r, ObjectKind::Brush)))
            o->Brush = {.Style = r.U32(12), .Color = r.U32(16), .Hatch = r.U32(20)};
        break;
    case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT:
        if ((o = NewObject(r, ObjectKind::Brush))) {
            // Both kinds become pattern brushes holding the decoded bitmap, whose usage is at 12
            // and whose offsets and sizes are at 16 to 28.
            o->Brush.Style = BS_DIBPATTERNPT;
            o->Brush.Pattern = TEmfRecords::DecodeBitmap(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), r.U32(12));
        }
        break;
    case EMR_EXTCREATEFONTINDIRECTW:
        if ((o = NewObject(r, ObjectKind::Font)))
            o->Font = DrawableFont(TEmfRecords::LogFontOf(r));
        break;
    // A palette takes its slot, so selecting it later falls to the default case and changes
    // nothing.
    case EMR_CREATEPALETTE: NewObject(r, ObjectKind::Palette); break;
    default: break;
    }
}

void TEmfPlayer::DeleteObject(uint32_t index)
{
    // Stock objects and indexes beyond the table are ignored. The selected pen, brush or font are
    // copies in FDevice, so they remain in use after their slot is emptied.
    if (!(index & STOCK_OBJECT) && index < FObjects.size())
        FObjects[index] = Object();
}

void TEmfPlayer::PlayDrawing(const TEmfRecord& r)
{
    switch (r.Type) {
    case EMR_MOVETOEX:
        FDevice.MoveTo(Point32(r, 8));
        // Inside a path a move begins a new subpath at the new position.
        if (FInPath)
            FPath.moveTo(FDevice.Position);
        break;
    case EMR_LINETO: PlayLineTo(Point32(r, 8)); break;
    case EMR_RECTANGLE: case EMR_ELLIPSE: PlayBox(r); break;
    case EMR_ROUNDRECT: FDevice.RoundRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28)); break;
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_ARCTO: PlayArc(r); break;
    case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYLINETO: case EMR_POLYBEZIER: case EMR_POLYBEZIERTO:
        PlayPoly(r, false);
        break;
    case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYLINETO16: case EMR_POLYBEZIER16: case EMR_POLYBEZIERTO16:
        PlayPoly(r, true);
        break;
    case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE: PlayPolyPoly(r, false); break;
    case EMR_POLYPOLYGON16: case EMR_POLYPOLYLINE16: PlayPolyPoly(r, true); break;
    case EMR_SETPIXELV: FDevice.SetPixel(Point32(r, 8), r.U32(16)); break;
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: PlayText(r); break;
    case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW: PlayPolyText(r); break;
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_STRETCHDIBITS: case EMR_SETDIBITSTODEVICE:
    case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT:
        PlayBitmap(r);
        break;
    case EMR_FILLRGN: case EMR_PAINTRGN: PlayRegion(r); break;
    default: break;
    }
}

void TEmfPlayer::PlayLineTo(QPointF to)
{
    if (!FInPath) {
        FDevice.LineTo(to);
        return;
    }
    if (FPath.elementCount() == 0)
        FPath.moveTo(FDevice.Position);
    FPath.lineTo(to);
    FDevice.Position = to;
}

void TEmfPlayer::PlayBox(const TEmfRecord& r)
{
    const bool rectangle = r.Type == EMR_RECTANGLE;
    if (FInPath) {
        // In a path the corners are normalized so that either order gives the same box; outside
        // one the device receives the edges as recorded.
        const QRectF box = QRectF(Point32(r, 8), Point32(r, 16)).normalized();
        if (rectangle)
            FPath.addRect(box);
        else
            FPath.addEllipse(box);
    } else if (rectangle) {
        FDevice.Rectangle(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
    } else {
        FDevice.Ellipse(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
    }
}

void TEmfPlayer::PlayArc(const TEmfRecord& r)
{
    const QRectF box = QRectF(Point32(r, 8), Point32(r, 16)).normalized();
    const QPointF c = box.center();
    const QPointF start = Point32(r, 24), end = Point32(r, 32);
    // Angles counter-clockwise from the x axis, on a page whose y axis points down.
    const double a1 = std::atan2(c.y() - start.y(), start.x() - c.x()) * 180 / std::numbers::pi;
    double a2 = std::atan2(c.y() - end.y(), end.x() - c.x()) * 180 / std::numbers::pi;
    double sweep = a2 - a1;
    // The sweep is always positive, counter-clockwise, so an end equal to the start draws a whole
    // turn.
    if (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    // A pie runs from the centre and closes back to it; an arc-to draws a line from the current
    // position to the arc, then moves the position to the arc's end; an arc or a chord starts on
    // the arc itself.
    if (r.Type == EMR_PIE) {
        path.moveTo(c);
        path.arcTo(box, a1, sweep);
        path.closeSubpath();
    } else if (r.Type == EMR_ARCTO) {
        path.moveTo(FDevice.Position);
        path.arcTo(box, a1, sweep);
        FDevice.Position = path.currentPosition();
    } else {
        path.arcMoveTo(box, a1);
        path.arcTo(box, a1, sweep);
        if (r.Type == EMR_CHORD)
            path.closeSubpath();
    }
    if (FInPath)
        FPath.addPath(path);
    else
        FDevice.DrawPath(path, r.Type == EMR_CHORD || r.Type == EMR_PIE, true);
}

void TEmfPlayer::PlayClipping(const TEmfRecord& r)
{
    switch (r.Type) {
    case EMR_INTERSECTCLIPRECT: FDevice.IntersectClip(QRectF(Point32(r, 8), Point32(r, 16))); break;
    case EMR_EXCLUDECLIPRECT: FDevice.ExcludeClip(QRectF(Point32(r, 8), Point32(r, 16))); break;
    case EMR_EXTSELECTCLIPRGN: PlayRegion(r); break;
    case EMR_SELECTCLIPPATH: {
        // The path is in logical units, so it is mapped by the current transform before it becomes
        // the clip; the path is used up.
        const QPainterPath mapped = FDevice.Transform().map(FPath);
        FDevice.SelectClip(&mapped, r.U32(8));
        FPath = QPainterPath();
        FInPath = false;
        break;
    }
    default: break;
    }
}

void TEmfPlayer::PlayPath(const TEmfRecord& r)
{
    switch (r.Type) {
    // Beginning discards any earlier path. Ending keeps the path for a later fill, stroke or clip,
    // while aborting discards it.
    case EMR_BEGINPATH:
        FInPath = true;
        FPath = QPainterPath();
        break;
    case EMR_ENDPATH: FInPath = false; break;
    case EMR_ABORTPATH:
        FInPath = false;
        FPath = QPainterPath();
        break;
    case EMR_CLOSEFIGURE: FPath.closeSubpath(); break;
    case EMR_FILLPATH: FillPath(true, false); break;
    case EMR_STROKEPATH: FillPath(false, true); break;
    case EMR_STROKEANDFILLPATH: FillPath(true, true); break;
    default: break;
    }
}

void PlayMetafile(const TMetafile& metafile, QPainter& painter, const QRectF& target)
{
    // A metafile's bytes were validated when they were taken, or written by the recorder.
    const TEmfRecords records(metafile.StoredData(), TEmfRecords::TrustedTag{});
    TEmfPlayer player(records, &painter, target);
    player.Play();
}
