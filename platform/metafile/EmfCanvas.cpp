/*
 * Records drawing calls into an enhanced metafile through a TEmfWriter, keeping in FReal a mirror
 * of the playback device context. Select and attribute records are written only when the requested
 * font, pen, brush, colour, alignment or stretch mode differs from that mirror. Fonts, pens and
 * brushes become metafile objects cached per kind and matched by their descriptions; a kind that
 * reaches the limit deletes one unneeded object and reuses its slot. Text advances come from the
 * caller, from the last TextExtent or TextAdvances, or from a fresh measurement. Close, which the
 * destructor also runs, deselects and deletes the objects and hands the finished bytes to the
 * metafile; after that, Writer throws.
 */
#include "platform/metafile/EmfCanvas.h"

#include "platform/metafile/PageStore.h"

#include "platform/metafile/EmfMetafile.h"
#include "platform/core/Exception.h"
#include "platform/gui/TextMeasure.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <numbers>

using namespace Emf;

namespace {

// Objects of one kind kept alive per page; beyond this the least recently used one that no
// selection needs is deleted and its index reused, so the handle table stays small.
constexpr size_t kMaxObjectsPerKind = 64;

inline bool SameName(const QString& a, const QString& b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    if (pa == pb)
        return true;
    // Face names are short: compare them a word at a time without a library call, the last
    // word overlapping the one before it.
    const auto* ca = reinterpret_cast<const unsigned char*>(pa);
    const auto* cb = reinterpret_cast<const unsigned char*>(pb);
    const size_t bytes = size_t(n) * sizeof(QChar);
    // Each word is copied into a zeroed 64-bit value, so a 2- or 4-byte compare leaves the upper
    // bytes equal on both sides.
    auto same = [&](size_t at, size_t width) {
        uint64_t wa = 0, wb = 0;
        std::memcpy(&wa, ca + at, width);
        std::memcpy(&wb, cb + at, width);
        return wa == wb;
    };
    // Worked sizes: five characters are ten bytes, compared as bytes 0..7 and then the overlapping
    // 2..9. Three characters are six bytes, compared as 0..3 and 2..5. One character is a single
    // two-byte compare, and an empty name is equal.
    if (bytes >= 8) {
        size_t at = 0;
        for (; at + 8 < bytes; at += 8)
            if (!same(at, 8))
                return false;
        return same(bytes - 8, 8);
    }
    if (bytes >= 4)
        return same(0, 4) && same(bytes - 4, 4);
    return bytes == 0 || same(0, 2);
}

// A text measured is mostly drawn right after as the same string.
inline bool SameText(const QString& a, const QString& b)
{
    // The size test rejects most different texts before any character is read, and a shared buffer
    // skips the full comparison.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// The fields of a logical font; the colour is the text colour's business.
inline bool SameLogicalFont(const TFontDesc& a, const TFontDesc& b)
{
    return a.Height == b.Height && a.Style == b.Style && a.Escapement == b.Escapement
        && a.Orientation == b.Orientation && a.Charset == b.Charset && SameName(a.Name, b.Name);
}

// A cheap spread of a logical font over the canvas's font buckets.
inline unsigned FontBucket(const TFontDesc& f)
{
    // Only Height, Style, Escapement, the name length and the last name character are hashed.
    // Fonts that differ elsewhere can share a bucket, which RealizeFont resolves with the full
    // comparison.
    const qsizetype n = f.Name.size();
    uint32_t h = uint32_t(f.Height) ^ (uint32_t(f.Style) << 7) ^ (uint32_t(f.Escapement) << 3) ^ (uint32_t(n) << 11);
    if (n > 0)
        h ^= uint32_t(f.Name.constData()[n - 1].unicode()) << 15;
    // Multiplying by the 32-bit golden-ratio constant and keeping the top six bits spreads the mix
    // over 0..63.
    return (h * 0x9E3779B1u) >> 26;
}

QRect Inflated(const QRect& r, int d)
{
    // Grows each side by d; with d 0 the rectangle is unchanged.
    return r.adjusted(-d, -d, d, d);
}

} // namespace

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, bool kept)
    : FMetafile(metafile)
    , FWriter(std::make_unique<TEmfWriter>(metafile.Width(), metafile.Height()))
    , FKept(kept)
{
    // -1 marks a bucket that points at no font slot.
    FFontBuckets.fill(-1);
    FFonts.reserve(16);
    // The state of a fresh device context.
    FReal.Font = STOCK_OBJECT | SYSTEM_FONT;
    FReal.Pen = STOCK_OBJECT | BLACK_PEN;
    FReal.Brush = STOCK_OBJECT | WHITE_BRUSH;
    FReal.TextColor = 0;
    FReal.BkColor = 0xFFFFFF;
    FReal.BkMode = OPAQUE;
    FReal.TextAlign = 0;
    FReal.StretchMode = smBlackOnWhite;
}

TMetafileCanvas::~TMetafileCanvas()
{
    try {
        // Close returns at once if Close or Discard already ran, so destroying a closed canvas
        // records nothing.
        Close();
    } catch (...) {
        // A metafile that cannot be completed stays as it was; a destructor must not throw.
    }
}

TEmfWriter& TMetafileCanvas::Writer()
{
    // The writer is gone once Close or Discard has run, so any call that goes through here
    // afterwards throws instead of recording.
    if (!FWriter)
        throw Exception(QStringLiteral("Il metafile è già stato chiuso"));
    return *FWriter;
}

uint32_t TMetafileCanvas::RecordCount() const
{
    // Zero once the writer is gone; the recorded data then lives in the metafile.
    return FWriter ? FWriter->RecordCount() : 0;
}

size_t TMetafileCanvas::RecordedBytes() const
{
    return FWriter ? FWriter->Size() : 0;
}

QRect TMetafileCanvas::ShownArea() const
{
    // A metafile without a positive width and height has no area to show and gets an empty
    // rectangle.
    if (FMetafile.Width() <= 0 || FMetafile.Height() <= 0)
        return {};
    return QRect(0, 0, FMetafile.Width(), FMetafile.Height());
}

void TMetafileCanvas::ReleaseObjects()
{
    TEmfWriter& w = Writer();
    // Put the stock objects back before deleting ours, as a device context is left clean.
    if (!(FReal.Font & STOCK_OBJECT))
        w.SelectObject(STOCK_OBJECT | SYSTEM_FONT);
    if (!(FReal.Pen & STOCK_OBJECT))
        w.SelectObject(STOCK_OBJECT | BLACK_PEN);
    if (!(FReal.Brush & STOCK_OBJECT))
        w.SelectObject(STOCK_OBJECT | WHITE_BRUSH);
    // Every cached font, pen and brush is deleted, including any that were selected, because their
    // stock replacements are now selected.
    for (const FontObject& f : FFonts)
        w.DeleteObject(f.Handle);
    for (const PenObject& p : FPens)
        w.DeleteObject(p.Handle);
    for (const BrushObject& b : FBrushes)
        w.DeleteObject(b.Handle);
}

void TMetafileCanvas::Close()
{
    if (!FWriter)
        return;
    // Objects are released while the writer still exists. The handle count is set before
    // finishing, so the finished header carries the table size.
    ReleaseObjects();
    FWriter->SetHandleCount(FHandleCount);
    // A kept canvas finishes its buffer in place and passes it to PageStore; otherwise the
    // finished byte array is assigned. The writer is reset before the metafile takes the data, so
    // a repeated Close returns at the top.
    if (FKept) {
        TKeptBytes kept = PageStore::Keep(FWriter->FinishInPlace());
        FWriter.reset();
        FMetafile.AssignKept(std::move(kept));
        return;
    }
    QByteArray bytes = FWriter->Finish();
    FWriter.reset();
    FMetafile.AssignRecorded(std::move(bytes));
}

void TMetafileCanvas::Discard()
{
    // Drops everything recorded without assigning anything to the metafile; a later Close then
    // does nothing.
    FWriter.reset();
}

QByteArray TMetafileCanvas::Snapshot() const
{
    // After Close the metafile holds the finished data. Before it, this returns the bytes the
    // writer has so far.
    if (!FWriter)
        return FMetafile.Data();
    return FWriter->Snapshot();
}

uint32_t TMetafileCanvas::AllocateHandle()
{
    uint32_t h;
    // A handle from the free list is reused first; only a fresh index grows the table. After index
    // h is handed out, the count becomes h + 1 to cover 0..h, and the writer is told each time.
    // 0xFFFE is the last index accepted.
    if (!FFreeHandles.empty()) {
        h = FFreeHandles.back();
        FFreeHandles.pop_back();
    } else {
        h = FNextHandle++;
        if (h > 0xFFFE)
            throw Exception(QStringLiteral("Troppi oggetti grafici nel metafile"));
        FHandleCount = h + 1;
        FWriter->SetHandleCount(FHandleCount);
    }
    return h;
}

bool TMetafileCanvas::HandleInUse(uint32_t handle) const
{
    // A handle selected now or in any saved state is still needed. Restoring that state on
    // playback reselects it, so it must not be deleted.
    if (FReal.Font == handle || FReal.Pen == handle || FReal.Brush == handle)
        return true;
    for (const SavedState& s : FSaved)
        if (s.Real.Font == handle || s.Real.Pen == handle || s.Real.Brush == handle)
            return true;
    return false;
}

// Returns the index of the object with the smallest LastUse that HandleInUse does not protect, or
// -1 when every object is protected. Callers then append a new object, so a kind can grow past the
// limit.
template <class Objects> int TMetafileCanvas::EvictionCandidate(const Objects& objects) const
{
    int best = -1;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (HandleInUse(objects[i].Handle))
            continue;
        if (best < 0 || objects[i].LastUse < objects[size_t(best)].LastUse)
            best = int(i);
    }
    return best;
}

void TMetafileCanvas::RealizeFont()
{
    // Most text is drawn in the font already selected.
    if (FReal.FontSlot >= 0) {
        // Only a non-negative FontSlot names an entry of FFonts. The fast path also needs that
        // entry's description to match Font.
        FontObject& selected = FFonts[size_t(FReal.FontSlot)];
        if (SameLogicalFont(selected.Desc, Font)) {
            // Each use stamps the object with a rising clock value, which EvictionCandidate reads
            // to find the least recently used object.
            selected.LastUse = ++FUseClock;
            return;
        }
    }
    // Fonts change with nearly every text object: a bucket of the font's fields finds the font
    // object with one comparison, a scan of the page's fonts only when the bucket misses.
    const unsigned bucket = FontBucket(Font);
    int slot = FFontBuckets[bucket];
    // A bucket can hold a stale slot, one that was evicted and refilled with another font, or a
    // different font that shares the hash. The range check and the full comparison catch these
    // cases before the slot is trusted.
    if (slot < 0 || slot >= int(FFonts.size()) || !SameLogicalFont(FFonts[size_t(slot)].Desc, Font)) {
        slot = -1;
        for (size_t i = 0; i < FFonts.size(); ++i)
            if (SameLogicalFont(FFonts[i].Desc, Font)) {
                slot = int(i);
                break;
            }
        if (slot < 0)
            slot = CreateFontObject();
        // The bucket remembers only the last font found for it, so alternating between two fonts
        // of one bucket falls back to the scan.
        FFontBuckets[bucket] = int16_t(slot);
    }
    FontObject& f = FFonts[size_t(slot)];
    f.LastUse = ++FUseClock;
    // A select record is written only when the slot changes. An evicted slot is never the selected
    // one, because HandleInUse protects the selected handle.
    if (slot != FReal.FontSlot) {
        FWriter->SelectObject(f.Handle);
        FReal.Font = f.Handle;
        FReal.FontSlot = slot;
    }
}

int TMetafileCanvas::CreateFontObject()
{
    TEmfWriter& w = Writer();
    // At the limit, the eviction candidate's handle is deleted and the same index is recreated
    // with the new font. Below the limit, or with no candidate, a new slot and handle are
    // appended.
    int slot = FFonts.size() >= kMaxObjectsPerKind ? EvictionCandidate(FFonts) : -1;
    if (slot >= 0) {
        w.DeleteObject(FFonts[size_t(slot)].Handle);
    } else {
        slot = int(FFonts.size());
        FFonts.push_back({});
        FFonts.back().Handle = AllocateHandle();
    }
    FontObject& f = FFonts[size_t(slot)];
    f.Desc = Font;
    // The measured font is kept with the object, so text widths need no lookup while this font
    // stays selected.
    f.Measured = &TextMeasure::Font(Font);
    w.CreateFont(f.Handle, LogFontOf(Font));
    return slot;
}

void TMetafileCanvas::RealizePen()
{
    uint32_t handle;
    // A clear pen selects the stock null pen and creates no object.
    if (Pen.Style == TPenStyle::psClear) {
        handle = STOCK_OBJECT | NULL_PEN;
    } else {
        int found = -1;
        // Pens are found by a linear scan of their descriptions; creation and eviction follow the
        // same steps as for fonts.
        for (size_t i = 0; i < FPens.size(); ++i)
            if (FPens[i].Desc == Pen) {
                found = int(i);
                break;
            }
        if (found < 0) {
            found = FPens.size() >= kMaxObjectsPerKind ? EvictionCandidate(FPens) : -1;
            if (found >= 0) {
                Writer().DeleteObject(FPens[size_t(found)].Handle);
            } else {
                found = int(FPens.size());
                FPens.push_back({});
                FPens.back().Handle = AllocateHandle();
            }
            FPens[size_t(found)].Desc = Pen;
            Writer().CreatePen(FPens[size_t(found)].Handle, PenStyleOf(Pen.Style), Pen.Width, ColorRefOf(Pen.Color));
        }
        FPens[size_t(found)].LastUse = ++FUseClock;
        handle = FPens[size_t(found)].Handle;
    }
    if (handle != FReal.Pen) {
        Writer().SelectObject(handle);
        FReal.Pen = handle;
    }
}

void TMetafileCanvas::RealizeBrush()
{
    uint32_t handle;
    // A clear brush maps to the stock null brush, and every created brush is solid with no hatch.
    if (Brush.Style == TBrushStyle::bsClear) {
        handle = STOCK_OBJECT | NULL_BRUSH;
    } else {
        int found = -1;
        for (size_t i = 0; i < FBrushes.size(); ++i)
            if (FBrushes[i].Desc == Brush) {
                found = int(i);
                break;
            }
        if (found < 0) {
            found = FBrushes.size() >= kMaxObjectsPerKind ? EvictionCandidate(FBrushes) : -1;
            if (found >= 0) {
                Writer().DeleteObject(FBrushes[size_t(found)].Handle);
            } else {
                found = int(FBrushes.size());
                FBrushes.push_back({});
                FBrushes.back().Handle = AllocateHandle();
            }
            FBrushes[size_t(found)].Desc = Brush;
            Writer().CreateBrush(FBrushes[size_t(found)].Handle, BS_SOLID, ColorRefOf(Brush.Color), 0);
        }
        FBrushes[size_t(found)].LastUse = ++FUseClock;
        handle = FBrushes[size_t(found)].Handle;
    }
    if (handle != FReal.Brush) {
        Writer().SelectObject(handle);
        FReal.Brush = handle;
    }
}

void TMetafileCanvas::RealizeTextColors()
{
    TEmfWriter& w = Writer();
    const uint32_t text = ColorRefOf(Font.Color);
    if (text != FReal.TextColor) {
        w.SetTextColor(text);
        FReal.TextColor = text;
    }
    // A clear brush makes the text background transparent; otherwise the brush colour fills behind
    // the glyphs. The background colour is therefore written only in opaque mode.
    const uint32_t mode = Brush.Style == TBrushStyle::bsClear ? TRANSPARENT : OPAQUE;
    if (mode != FReal.BkMode) {
        w.SetBkMode(mode);
        FReal.BkMode = mode;
    }
    if (mode == OPAQUE) {
        const uint32_t bk = ColorRefOf(Brush.Color);
        if (bk != FReal.BkColor) {
            w.SetBkColor(bk);
            FReal.BkColor = bk;
        }
    }
}

void TMetafileCanvas::RealizeTextAlign()
{
    if (TextAlign != FReal.TextAlign) {
        Writer().SetTextAlign(TextAlign);
        FReal.TextAlign = TextAlign;
    }
}

const TMeasuredFont& TMetafileCanvas::MeasuredFont()
{
    // Reuses the measured font stored with the selected object when it matches Font. Otherwise it
    // asks TextMeasure, without creating or selecting a metafile object.
    if (FReal.FontSlot >= 0) {
        const FontObject& f = FFonts[size_t(FReal.FontSlot)];
        if (SameLogicalFont(f.Desc, Font))
            return *f.Measured;
    }
    return TextMeasure::Font(Font);
}

int TMetafileCanvas::PenHalfWidth() const
{
    // Widths 0 and 1 both give 0, a width of 3 gives 1 and a width of 4 gives 2. A clear pen draws
    // no outline and adds nothing.
    return Pen.Style == TPenStyle::psClear ? 0 : std::max(1, Pen.Width) / 2;
}

QRect TMetafileCanvas::TextBounds(const TMeasuredFont& m, int x, int y, int width, const QRect* clip, uint32_t options) const
{
    QRect box;
    if (width > 0) {
        // The text cell relative to the reference point, before any turn.
        int left = 0;
        // TA_CENTER shares its bit with TA_RIGHT, and TA_BASELINE shares its bit with TA_BOTTOM,
        // so the combined values are tested for equality first.
        if ((TextAlign & TA_CENTER) == TA_CENTER)
            left = -width / 2;
        else if (TextAlign & TA_RIGHT)
            left = -width;
        int top = 0;
        if ((TextAlign & TA_BASELINE) == TA_BASELINE)
            top = -m.Ascent();
        else if (TextAlign & TA_BOTTOM)
            top = -m.Height();
        // Escapement is in tenths of a degree, so multiples of 3600 are unturned and keep the
        // plain cell.
        if (Font.Escapement % 3600 == 0) {
            box = QRect(x + left, y + top, width, m.Height());
        } else {
            // Counter-clockwise on the page, whose y axis points down.
            const double a = Font.Escapement / 10.0 * std::numbers::pi / 180.0;
            const double c = std::cos(a), s = std::sin(a);
            const double us[2] = {double(left), double(left + width)};
            const double vs[2] = {double(top), double(top + m.Height())};
            double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
            for (double u : us)
                for (double v : vs) {
                    // Each corner (u, v) of the cell is turned about the reference point. At 900
                    // tenths, c is 0 and s is 1, so the corner (width, 0) lands at (x, y - width)
                    // and the text runs up the page.
                    const double px = x + u * c + v * s;
                    const double py = y - u * s + v * c;
                    minX = std::min(minX, px);
                    maxX = std::max(maxX, px);
                    minY = std::min(minY, py);
                    maxY = std::max(maxY, py);
                }
            // Turning leaves rounding dust on whole coordinates; it must not widen the box.
            constexpr double dust = 1e-9;
            // Right and bottom are ceiled and then reduced by one, because QRect keeps them
            // inclusive.
            box = QRect(QPoint(int(std::floor(minX + dust)), int(std::floor(minY + dust))),
                        QPoint(int(std::ceil(maxX - dust)) - 1, int(std::ceil(maxY - dust)) - 1));
        }
    }
    if (clip) {
        // ETO_CLIPPED intersects the text box with the clip rectangle, leaving an empty box if
        // they miss. ETO_OPAQUE paints the whole clip rectangle, so that rectangle is added even
        // when no text is drawn.
        if ((options & ETO_CLIPPED) && !box.isEmpty()) {
            const int l = std::max(box.left(), clip->left()), t = std::max(box.top(), clip->top());
            const int r = std::min(box.right(), clip->right()), b = std::min(box.bottom(), clip->bottom());
            box = r >= l && b >= t ? QRect(QPoint(l, t), QPoint(r, b)) : QRect();
        }
        if (options & ETO_OPAQUE)
            box = box.isEmpty() ? *clip : box.united(*clip);
    }
    return box;
}

void TMetafileCanvas::MoveTo(int x, int y)
{
    Writer().MoveTo(x, y);
    // The position is kept so that LineTo can bound the segment drawn from it.
    FReal.Position = QPoint(x, y);
}

void TMetafileCanvas::LineTo(int x, int y)
{
    RealizePen();
    const QPoint from = FReal.Position;
    // The bounds include both ends and grow by half the pen width. From (10, 5) to (2, 20) with a
    // 3-pixel pen, they are (1, 4)-(11, 21).
    const QRect bounds = Inflated(QRect(QPoint(std::min(from.x(), x), std::min(from.y(), y)),
                                        QPoint(std::max(from.x(), x), std::max(from.y(), y))),
                                  PenHalfWidth());
    Writer().LineTo(x, y, bounds);
    FReal.Position = QPoint(x, y);
}

void TMetafileCanvas::Rectangle(int left, int top, int right, int bottom)
{
    RealizePen();
    RealizeBrush();
    // The right and bottom edges are exclusive, hence the minus one; min and max accept corners
    // given in either order.
    const QRect box(QPoint(std::min(left, right), std::min(top, bottom)),
                    QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
    Writer().Rectangle(left, top, right, bottom, Inflated(box, PenHalfWidth()));
}

void TMetafileCanvas::FillRect(const QRect& rect)
{
    // A clear brush or an empty rectangle returns before any brush record is written.
    if (Brush.Style == TBrushStyle::bsClear || rect.isEmpty())
        return;
    RealizeBrush();
    Writer().PatBlt(rect.normalized());
}

void TMetafileCanvas::Polygon(std::span<const QPoint> points)
{
    // An empty point list returns before realizing, so no select records are written for a shape
    // that is never drawn.
    if (points.empty())
        return;
    RealizePen();
    RealizeBrush();
    int l = points[0].x(), t = points[0].y(), r = l, b = t;
    for (const QPoint& p : points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    Writer().Polygon(points, Inflated(QRect(QPoint(l, t), QPoint(r, b)), PenHalfWidth()));
}

void TMetafileCanvas::TextOut(int x, int y, const QString& text)
{
    // The qualified call runs this class's ExtTextOut without virtual dispatch, with no clip and
    // no options.
    TMetafileCanvas::ExtTextOut(x, y, 0, nullptr, text);
}

void TMetafileCanvas::ExtTextOut(int x, int y, uint32_t options, const QRect* clip, const QString& text,
                                 std::span<const int> dx)
{
    Writer(); // a closed canvas draws nothing more
    RealizeFont();
    RealizeTextColors();
    RealizeTextAlign();
    const qsizetype n = text.size();
    const int* advances;
    int width = 0;
    // Advances come from the first source that fits. In order, these are: the caller's dx when it
    // has one entry per unit, the last TextExtent of the same text in the selected font, a piece
    // of the last TextAdvances line, or a fresh measurement into scratch space. Four running sums
    // add the caller's advances independently, and empty text takes this branch with width 0.
    if (qsizetype(dx.size()) >= n) {
        advances = dx.data();
        int w0 = 0, w1 = 0, w2 = 0, w3 = 0;
        qsizetype i = 0;
        for (; i + 4 <= n; i += 4) {
            w0 += advances[i];
            w1 += advances[i + 1];
            w2 += advances[i + 2];
            w3 += advances[i + 3];
        }
        for (; i < n; ++i)
            w0 += advances[i];
        width = w0 + w1 + w2 + w3;
    } else if (FLastMeasure.Font == FFonts[size_t(FReal.FontSlot)].Measured && SameText(FLastMeasure.Text, text)) {
        width = FLastMeasure.Width;
        advances = FLastMeasure.Dx.data();
    } else if (const int* piece = PieceAdvances(text)) {
        advances = piece;
        for (qsizetype i = 0; i < n; ++i)
            width += advances[i];
    } else {
        if (FDxScratch.size() < size_t(n))
            FDxScratch.resize(size_t(n));
        width = FFonts[size_t(FReal.FontSlot)].Measured->Advances(text, FDxScratch.data());
        advances = FDxScratch.data();
    }
    // Only the clipping and opaque options are kept, and neither applies without a clip rectangle.
    options &= (ETO_CLIPPED | ETO_OPAQUE);
    if (!clip)
        options = 0;
    const QRect* rect = options ? clip : nullptr;
    const TMeasuredFont& m = *FFonts[size_t(FReal.FontSlot)].Measured;
    QRect bounds;
    if (TextAlign == 0 && Font.Escapement == 0 && width > 0 && (!rect || options == ETO_CLIPPED)) {
        // Most text: left and top aligned, not turned, clipped to its object.
        int l = x, t = y, r = x + width - 1, b = y + m.Height() - 1;
        // Example: x 10, y 20, width 50 and height 12 give (10, 20)-(59, 31); a clip ending at x
        // 40 cuts this to (10, 20)-(40, 31). A box clipped away entirely stays empty.
        if (rect) {
            l = std::max(l, rect->left());
            t = std::max(t, rect->top());
            r = std::min(r, rect->right());
            b = std::min(b, rect->bottom());
        }
        if (r >= l && b >= t)
            bounds = QRect(QPoint(l, t), QPoint(r, b));
    } else {
        bounds = TextBounds(m, x, y, width, rect, options);
    }
    // FWriter is used directly because the Writer call at the top has already checked that it
    // exists.
    FWriter->ExtTextOutW(bounds, QPoint(x, y), options, rect, text, advances);
}

QSize TMetafileCanvas::TextExtent(const QString& text)
{
    const TMeasuredFont& m = MeasuredFont();
    LastMeasure& last = FLastMeasure;
    // The advances buffer only grows, so repeated measuring reuses its storage. The width, text
    // and font are kept for ExtTextOut to reuse.
    if (last.Dx.size() < size_t(text.size()))
        last.Dx.resize(size_t(text.size()));
    last.Width = m.Advances(text, last.Dx.data());
    last.Text = text;
    last.Font = &m;
    return QSize(last.Width, m.Height());
}

int TMetafileCanvas::TextAdvances(const QString& text, int* dx)
{
    const TMeasuredFont& m = MeasuredFont();
    const int width = m.Advances(text, dx);
    LastLine& line = FLastLine;
    line.Text = text;
    line.Font = &m;
    // The line's advances are kept so that pieces of it drawn later can take theirs from here.
    // Resetting Next restarts the search at the start of the line.
    line.Dx.assign(dx, dx + text.size());
    line.Next = 0;
    return width;
}

const int* TMetafileCanvas::PieceAdvances(const QString& text)
{
    LastLine& line = FLastLine;
    const qsizetype n = text.size();
    // The line is usable only when it was measured in the font now selected.
    if (n == 0 || line.Font != FFonts[size_t(FReal.FontSlot)].Measured)
        return nullptr;
    // A piece ending inside a surrogate pair measures its first half alone, unlike the line.
    if (QChar::isHighSurrogate(text.constData()[n - 1].unicode()))
        return nullptr;
    const qsizetype length = line.Text.size();
    // The piece is looked for first where the previous piece ended, then at the start of the line.
    // Example: for the line "Hello world", the pieces "Hello " and "world" match at 0 and then at
    // 6, leaving Next at 11.
    for (const qsizetype at : {line.Next, qsizetype(0)}) {
        if (at + n > length || std::memcmp(line.Text.constData() + at, text.constData(), size_t(n) * sizeof(QChar)) != 0)
            continue;
        line.Next = at + n;
        return line.Dx.data() + at;
    }
    return nullptr;
}

int TMetafileCanvas::SaveDC()
{
    Writer().SaveDC();
    // The logical and real state are pushed together, so HandleInUse keeps the saved objects alive
    // and RestoreDC can bring both back. The returned depth starts at 1.
    FSaved.push_back({FReal, Font, Pen, Brush, TextAlign, StretchMode});
    return int(FSaved.size());
}

void TMetafileCanvas::RestoreDC(int saved)
{
    const int depth = int(FSaved.size());
    // A negative argument counts back from the newest state; a positive one names a depth that
    // SaveDC returned. Example: depth 3 with saved 2 gives levels 2, restoring FSaved[1] and
    // leaving one state; saved -1 restores FSaved[2].
    const int levels = saved < 0 ? -saved : depth - saved + 1;
    if (saved == 0 || levels < 1 || levels > depth)
        return; // no such saved state: the platform ignores the call
    // The writer records the relative form, so playback restores the same state whichever form was
    // given.
    Writer().RestoreDC(-levels);
    const SavedState state = FSaved[size_t(depth - levels)];
    FSaved.resize(size_t(depth - levels));
    FReal = state.Real;
    Font = state.Font;
    Pen = state.Pen;
    Brush = state.Brush;
    TextAlign = state.TextAlign;
    StretchMode = state.StretchMode;
}

void TMetafileCanvas::IntersectClipRect(int left, int top, int right, int bottom)
{
    // The clip is recorded without being mirrored in FReal, so text bounds do not take it into
    // account.
    Writer().IntersectClipRect(left, top, right, bottom);
}

void TMetafileCanvas::StretchDraw(const QRect& dest, const QImage& image, const QRect& src)
{
    if (image.isNull())
        return;
    TEmfWriter& w = Writer();
    // The stretch mode is written only when it differs from the one last recorded.
    if (uint32_t(StretchMode) != FReal.StretchMode) {
        w.SetStretchBltMode(StretchMode);
        FReal.StretchMode = StretchMode;
    }
    // A source covering part of the image is copied out, so only those pixels are stored. An
    // invalid source, or one that covers the whole image, sends the image as it is.
    if (src.isValid() && src != image.rect())
        w.StretchDIBits(dest, image.copy(src));
    else
        w.StretchDIBits(dest, image);
}
