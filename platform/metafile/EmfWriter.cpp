/*
 * Builds an enhanced metafile in a growable byte buffer. The constructor writes a header whose
 * bounds and counts are left blank, each drawing method appends one record and hands its bounds to
 * IncludeBounds, and FinishInPlace or Finish appends EMR_EOF and then fills in the header's
 * bounds, byte count, record count and handle count. Snapshot does the same finishing on a copy,
 * so recording can go on afterwards. TByteBuffer owns the bytes through a QByteArray and keeps a
 * raw pointer into it, which must be refreshed whenever the array is resized. A file-wide record
 * of the last finished size decides how much each new writer reserves up front.
 */
#include "platform/metafile/EmfWriter.h"

#include "platform/core/Exception.h"

#include <QPainter>


#include <algorithm>
#include <limits>
#include <new>

using namespace Emf;

void TByteBuffer::Reserve(size_t capacity)
{
    // Capacity only ever grows; a request at or below the current capacity does nothing.
    if (capacity <= FCapacity)
        return;
    // Requests above half the largest qsizetype raise std::bad_alloc instead of reaching
    // QByteArray.
    if (capacity > size_t(std::numeric_limits<qsizetype>::max() / 2))
        throw std::bad_alloc();
    // Growing the array keeps what is written; the new bytes are left as they are.
    FBytes.resize(qsizetype(capacity));
    // resize may move the bytes, so the raw pointer is taken again here; any pointer obtained
    // before this call is stale afterwards.
    FData = reinterpret_cast<uint8_t*>(FBytes.data());
    FCapacity = capacity;
}

void TByteBuffer::Expand(size_t n)
{
    // Starts at double the capacity, or 4096 when that is smaller, then keeps doubling until the
    // free room holds n. For example, capacity 4096 with 4000 used and n = 200 leaves 96 free, so
    // the loop doubles once to 8192.
    size_t capacity = std::max<size_t>(FCapacity * 2, 4096);
    while (capacity - FSize < n)
        capacity *= 2;
    Reserve(capacity);
}

QByteArray TByteBuffer::Take()
{
    // Cuts the array down to the written bytes before handing it over. With 10000 written and
    // 12000 allocated, the 2000-byte tail exceeds 1250 (10000 / 8), so squeeze runs.
    FBytes.resize(qsizetype(FSize));
    // Give back a large unused tail; a small one is not worth a reallocation.
    if (size_t(FBytes.capacity()) - FSize > FSize / 8)
        FBytes.squeeze();
    // Once the array has been moved out, the buffer is reset to empty, so the next Reserve starts
    // from zero and no pointer into the returned bytes is kept.
    QByteArray bytes = std::move(FBytes);
    FBytes = QByteArray();
    FData = nullptr;
    FSize = 0;
    FCapacity = 0;
    return bytes;
}

namespace {

// The reference device: a 96 dpi screen of 1920 by 1440 pixels, exactly 508 by 381 mm, so that
// pixels and the frame's 0.01 mm convert without loss of scale.
constexpr int kDevicePixelsX = 1920;
constexpr int kDevicePixelsY = 1440;
constexpr int kDeviceMillimetresX = 508;
constexpr int kDeviceMillimetresY = 381;
// The scale of one pixel in 0.01 mm, written as ExScale and EyScale in every text record.
constexpr float kHimetricPerPixel = float(HimetricPerInch) / 96.0f;

// The platform's MulDiv for non-negative values: rounded, halves away from zero.
int MulDiv(int value, int numerator, int denominator)
{
    // The product is taken in 64 bits so value * numerator cannot overflow before the division.
    // MulDiv(5, 3, 2) gives (15 + 1) / 2 = 8, and MulDiv(-5, 3, 2) gives -8, so negatives round
    // symmetrically.
    const int64_t p = int64_t(value) * numerator;
    const int64_t q = p >= 0 ? (p + denominator / 2) / denominator : -((-p + denominator / 2) / denominator);
    return int(q);
}

uint32_t Pad4(uint32_t n)
{
    // Rounds up to a multiple of four: 10 becomes 12, and 12 stays 12.
    return (n + 3u) & ~3u;
}

uint32_t CheckedRecordSize(uint64_t size)
{
    // Callers pass sizes as 64-bit sums, so an oversized record is caught here before it is
    // narrowed to 32 bits.
    if (size > uint64_t(std::numeric_limits<int32_t>::max()))
        throw Exception(QStringLiteral("Immagine troppo grande per il metafile"));
    return uint32_t(size);
}

} // namespace

uint32_t Emf::PenStyleOf(TPenStyle s)
{
    // Any value that matches none of the cases falls through to PS_SOLID.
    switch (s) {
    case TPenStyle::psSolid: return PS_SOLID;
    case TPenStyle::psDash: return PS_DASH;
    case TPenStyle::psDot: return PS_DOT;
    case TPenStyle::psDashDot: return PS_DASHDOT;
    case TPenStyle::psDashDotDot: return PS_DASHDOTDOT;
    case TPenStyle::psClear: return PS_NULL;
    }
    return PS_SOLID;
}

TLogFont Emf::LogFontOf(const TFontDesc& f)
{
    // Only these fields are set; width, precisions, quality and pitch keep TLogFont's defaults.
    TLogFont lf;
    lf.Height = f.Height;
    lf.Escapement = f.Escapement;
    lf.Orientation = f.Orientation;
    lf.Weight = (f.Style & fsBold) ? 700 : 400;
    lf.Italic = (f.Style & fsItalic) ? 1 : 0;
    lf.Underline = (f.Style & fsUnderline) ? 1 : 0;
    lf.StrikeOut = (f.Style & fsStrikeOut) ? 1 : 0;
    lf.CharSet = f.Charset;
    lf.FaceName = f.Name;
    return lf;
}

int TEmfWriter::PixelsToHimetric(int pixels)
{
    // Converts at 96 dpi with MulDiv's rounding; HimetricToPixels is its inverse, up to that
    // rounding.
    return MulDiv(pixels, HimetricPerInch, 96);
}

int TEmfWriter::HimetricToPixels(int himetric)
{
    return MulDiv(himetric, 96, HimetricPerInch);
}

namespace {
// Pages of one report are much alike: a new page starts with room for one as large as the last,
// so it grows without reallocating.
size_t gLastMetafileSize = 16384;
} // namespace

TEmfWriter::TEmfWriter(int widthPx, int heightPx)
{
    // Reserves at least 16384 bytes, or the last metafile's size plus a sixteenth: after a
    // 64000-byte page this is 68000.
    FBuffer.Reserve(std::max<size_t>(16384, gLastMetafileSize + gLastMetafileSize / 16));
    WriteHeader(widthPx, heightPx);
}

uint8_t* TEmfWriter::PutRect(uint8_t* p, const QRect& r)
{
    p = PutI32(p, r.left());
    p = PutI32(p, r.top());
    p = PutI32(p, r.right());
    return PutI32(p, r.bottom());
}

void TEmfWriter::WriteHeader(int widthPx, int heightPx)
{
    // Everything after the type and size is zeroed first, so any header field not written below
    // reads 0.
    uint8_t* h = Record(EMR_HEADER, HeaderSize);
    std::memset(h + 8, 0, HeaderSize - 8);
    // Bounds (8) and the counts are completed when the metafile is finished.
    uint8_t* p = h + 24;
    // The frame runs from (0, 0) to the page size in 0.01 mm; the signature follows at offset 40
    // and the version at 44.
    p = PutI32(p, 0);
    p = PutI32(p, 0);
    p = PutI32(p, PixelsToHimetric(widthPx));
    p = PutI32(p, PixelsToHimetric(heightPx));
    p = Put32(p, ENHMETA_SIGNATURE);
    Put32(p, META_FORMAT_ENHANCED);
    PutI32(h + 72, kDevicePixelsX);
    PutI32(h + 76, kDevicePixelsY);
    PutI32(h + 80, kDeviceMillimetresX);
    PutI32(h + 84, kDeviceMillimetresY);
    // Millimetres times 1000, the device size in micrometres.
    PutI32(h + 100, kDeviceMillimetresX * 1000);
    PutI32(h + 104, kDeviceMillimetresY * 1000);
}

void TEmfWriter::CompleteHeader(uint8_t* header, size_t bytes, uint32_t records) const
{
    // The byte count is stored as a 32-bit field and is capped at the int32 maximum, matching
    // record sizes.
    if (bytes > size_t(std::numeric_limits<int32_t>::max()))
        throw Exception(QStringLiteral("Metafile troppo grande"));
    if (FHasBounds)
        PutRect(header + 8, QRect(QPoint(FBoundsLeft, FBoundsTop), QPoint(FBoundsRight, FBoundsBottom)));
    else
        PutRect(header + 8, QRect(0, 0, 0, 0)); // (0, 0, -1, -1): nothing drawn
    Put32(header + 48, uint32_t(bytes));
    Put32(header + 52, records);
    // The handle count field has 16 bits, so larger counts are clamped to 0xFFFF.
    Put16(header + 56, uint16_t(std::min<uint32_t>(FHandles, 0xFFFF)));
}

void TEmfWriter::SaveDC()
{
    Record(EMR_SAVEDC, 8);
}

void TEmfWriter::CreatePen(uint32_t index, uint32_t style, int32_t width, uint32_t colorRef)
{
    // Fields in order: index, style, width, a zero second width coordinate, then the colour.
    uint8_t* p = Record(EMR_CREATEPEN, 28) + 8;
    p = Put32(p, index);
    p = Put32(p, style);
    p = PutI32(p, width);
    p = PutI32(p, 0);
    Put32(p, colorRef);
}

void TEmfWriter::CreateBrush(uint32_t index, uint32_t style, uint32_t colorRef, uint32_t hatch)
{
    uint8_t* p = Record(EMR_CREATEBRUSHINDIRECT, 24) + 8;
    p = Put32(p, index);
    p = Put32(p, style);
    p = Put32(p, colorRef);
    Put32(p, hatch);
}

void TEmfWriter::CreateFont(uint32_t index, const TLogFont& f)
{
    uint8_t* r = Record(EMR_EXTCREATEFONTINDIRECTW, ExtCreateFontSize);
    // Zeroing the whole body leaves both name fields zero-terminated and every unwritten font
    // field at 0.
    std::memset(r + 8, 0, ExtCreateFontSize - 8);
    uint8_t* p = Put32(r + 8, index);
    p = PutI32(p, f.Height);
    p = PutI32(p, f.Width);
    p = PutI32(p, f.Escapement);
    p = PutI32(p, f.Orientation);
    p = PutI32(p, f.Weight);
    const uint8_t bytes[8] = {f.Italic, f.Underline, f.StrikeOut, f.CharSet,
                              f.OutPrecision, f.ClipPrecision, f.Quality, f.PitchAndFamily};
    std::memcpy(p, bytes, 8);
    p += 8;
    // Face name, 32 UTF-16 units with the terminating zero; the full name repeats it.
    const qsizetype n = std::min<qsizetype>(f.FaceName.size(), 31);
    std::memcpy(p, f.FaceName.constData(), size_t(n) * 2);
    std::memcpy(p + 64, f.FaceName.constData(), size_t(n) * 2);
}

void TEmfWriter::MoveTo(int x, int y)
{
    uint8_t* p = Record(EMR_MOVETOEX, 16) + 8;
    p = PutI32(p, x);
    PutI32(p, y);
}

void TEmfWriter::LineTo(int x, int y, const QRect& bounds)
{
    uint8_t* p = Record(EMR_LINETO, 16) + 8;
    p = PutI32(p, x);
    PutI32(p, y);
    // The bounds are counted for LineTo but not for MoveTo, which draws nothing.
    IncludeBounds(bounds);
}

void TEmfWriter::Rectangle(int left, int top, int right, int bottom, const QRect& bounds)
{
    uint8_t* p = Record(EMR_RECTANGLE, 24) + 8;
    p = PutI32(p, left);
    p = PutI32(p, top);
    p = PutI32(p, right);
    PutI32(p, bottom);
    IncludeBounds(bounds);
}

void TEmfWriter::PatBlt(const QRect& rect, uint32_t rop)
{
    // Written as EMR_BITBLT with no source bitmap: destination bounds and box, the raster
    // operation, and a zero source origin.
    uint8_t* r = Record(EMR_BITBLT, BitBltFixedSize);
    uint8_t* p = PutRect(r + 8, rect);
    p = PutI32(p, rect.x());
    p = PutI32(p, rect.y());
    p = PutI32(p, rect.width());
    p = PutI32(p, rect.height());
    p = Put32(p, rop);
    p = PutI32(p, 0);
    p = PutI32(p, 0);
    // The source transform is the identity; there is no source bitmap.
    p = PutF32(p, 1.0f);
    p = PutF32(p, 0.0f);
    p = PutF32(p, 0.0f);
    p = PutF32(p, 1.0f);
    p = PutF32(p, 0.0f);
    p = PutF32(p, 0.0f);
    std::memset(p, 0, 24); // background colour, usage, bitmap offsets and sizes
    IncludeBounds(rect);
}

namespace {
bool FitsIn16(std::span<const QPoint> points)
{
    for (const QPoint& pt : points)
        if (pt.x() < INT16_MIN || pt.x() > INT16_MAX || pt.y() < INT16_MIN || pt.y() > INT16_MAX)
            return false;
    return true;
}
} // namespace

// Polygons and polylines share one layout: 16-bit points when every point fits.
void TEmfWriter::PointsRecord(uint32_t type16, uint32_t type32, std::span<const QPoint> points, const QRect& bounds)
{
    // The record is 28 bytes plus 4 per point in 16-bit form or 8 in 32-bit form; three small
    // points take 40 bytes.
    const bool small = FitsIn16(points);
    const uint32_t n = uint32_t(points.size());
    uint8_t* r = Record(small ? type16 : type32, CheckedRecordSize(28 + uint64_t(n) * (small ? 4 : 8)));
    uint8_t* p = PutRect(r + 8, bounds);
    p = Put32(p, n);
    for (const QPoint& pt : points) {
        if (small) {
            // The narrowing casts lose nothing, because FitsIn16 has already checked every
            // coordinate.
            p = Put16(p, uint16_t(int16_t(pt.x())));
            p = Put16(p, uint16_t(int16_t(pt.y())));
        } else {
            p = PutI32(p, pt.x());
            p = PutI32(p, pt.y());
        }
    }
    IncludeBounds(bounds);
}

void TEmfWriter::Polygon(std::span<const QPoint> points, const QRect& bounds)
{
    PointsRecord(EMR_POLYGON16, EMR_POLYGON, points, bounds);
}

void TEmfWriter::Polyline(std::span<const QPoint> points, const QRect& bounds)
{
    PointsRecord(EMR_POLYLINE16, EMR_POLYLINE, points, bounds);
}

void TEmfWriter::IntersectClipRect(int left, int top, int right, int bottom)
{
    uint8_t* p = Record(EMR_INTERSECTCLIPRECT, 24) + 8;
    p = PutI32(p, left);
    p = PutI32(p, top);
    p = PutI32(p, right);
    PutI32(p, bottom);
}

namespace {
// The fixed part of EMR_EXTTEXTOUTW up to its string, all 32-bit fields.
struct TextRecordHead {
    uint32_t Type, Size;
    int32_t Bounds[4];
    uint32_t GraphicsMode;
    float ExScale, EyScale;
    int32_t ReferenceX, ReferenceY;
    uint32_t Chars, OffString, Options;
    int32_t Rectangle[4];
    uint32_t OffDx;
};
static_assert(sizeof(TextRecordHead) == ExtTextOutFixedSize);
} // namespace

void TEmfWriter::ExtTextOutW(const QRect& bounds, QPoint reference, uint32_t options, const QRect* rect,
                             QStringView text, const int* dx)
{
    // For "abc", n = 3: the string takes Pad4(6) = 8 bytes, the advances start right after it, and
    // the record ends 12 bytes later.
    const uint32_t n = uint32_t(text.size());
    const uint32_t stringBytes = Pad4(n * 2);
    const uint32_t offDx = ExtTextOutFixedSize + stringBytes;
    const uint64_t size = uint64_t(offDx) + uint64_t(n) * 4;
    if (size > uint64_t(std::numeric_limits<int32_t>::max()))
        throw Exception(QStringLiteral("Testo troppo lungo per il metafile"));
    // The fixed head is built in one struct and copied at once; the static_assert ties its layout
    // to ExtTextOutFixedSize.
    TextRecordHead h;
    h.Type = EMR_EXTTEXTOUTW;
    h.Size = uint32_t(size);
    h.Bounds[0] = bounds.left();
    h.Bounds[1] = bounds.top();
    h.Bounds[2] = bounds.right();
    h.Bounds[3] = bounds.bottom();
    h.GraphicsMode = GM_COMPATIBLE;
    h.ExScale = kHimetricPerPixel;
    h.EyScale = kHimetricPerPixel;
    h.ReferenceX = reference.x();
    h.ReferenceY = reference.y();
    h.Chars = n;
    h.OffString = ExtTextOutFixedSize;
    h.Options = options;
    if (rect) {
        // The clip and opaque rectangle excludes its right and bottom edges, so it uses x + width
        // rather than QRect::right(); without one it is (0, 0, -1, -1).
        h.Rectangle[0] = rect->x();
        h.Rectangle[1] = rect->y();
        h.Rectangle[2] = rect->x() + rect->width();
        h.Rectangle[3] = rect->y() + rect->height();
    } else {
        h.Rectangle[0] = h.Rectangle[1] = 0;
        h.Rectangle[2] = h.Rectangle[3] = -1;
    }
    h.OffDx = offDx;
    // The buffer is grown directly and the record counted by hand, since the whole record, head
    // included, is filled by the copies below.
    uint8_t* r = FBuffer.Grow(size_t(size));
    ++FRecords;
    std::memcpy(r, &h, sizeof h);
    // An empty run may come with no string and no advances at all: memcpy takes no null pointer.
    if (n > 0) {
        uint8_t* p = r + ExtTextOutFixedSize;
        std::memcpy(p, text.utf16(), size_t(n) * 2);
        // With an odd number of characters the string ends 2 bytes short of a multiple of four, so
        // those bytes are zeroed.
        if (n & 1)
            std::memset(p + size_t(n) * 2, 0, 2);
        // When the text is not empty, dx must supply one advance for each character.
        std::memcpy(r + offDx, dx, size_t(n) * 4);
    }
    IncludeBounds(bounds);
}

void TEmfWriter::StretchDIBits(const QRect& dest, const QImage& image, uint32_t rop)
{
    // A null or empty image writes no record at all.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    // A bottom-up 24-bit bitmap, as every reader takes it; transparent parts lie on white.
    QImage rgb;
    if (image.hasAlphaChannel()) {
        rgb = QImage(image.size(), QImage::Format_RGB888);
        rgb.fill(Qt::white);
        QPainter painter(&rgb);
        painter.drawImage(0, 0, image);
    } else {
        rgb = image.convertToFormat(QImage::Format_RGB888);
    }
    const uint32_t w = uint32_t(rgb.width());
    const uint32_t h = uint32_t(rgb.height());
    // Each row is padded to four bytes: a width of 5 needs 15 bytes, stored as 16.
    const uint64_t stride = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
    const uint64_t bitsSize = stride * h;
    const uint32_t offBmi = StretchDIBitsFixedSize;
    const uint32_t offBits = offBmi + BitmapInfoHeaderSize;
    const uint32_t size = CheckedRecordSize(offBits + bitsSize);
    uint8_t* r = Record(EMR_STRETCHDIBITS, size);
    // The bounds are normalized, while the destination origin and size below keep dest exactly as
    // given.
    const QRect bounds(dest.normalized());
    uint8_t* p = PutRect(r + 8, bounds);
    p = PutI32(p, dest.x());
    p = PutI32(p, dest.y());
    p = PutI32(p, 0);
    p = PutI32(p, 0);
    p = PutI32(p, int32_t(w));
    p = PutI32(p, int32_t(h));
    p = Put32(p, offBmi);
    p = Put32(p, BitmapInfoHeaderSize);
    p = Put32(p, offBits);
    p = Put32(p, uint32_t(bitsSize));
    p = Put32(p, DIB_RGB_COLORS);
    p = Put32(p, rop);
    p = PutI32(p, dest.width());
    p = PutI32(p, dest.height());
    // BITMAPINFOHEADER
    p = Put32(p, BitmapInfoHeaderSize);
    p = PutI32(p, int32_t(w));
    p = PutI32(p, int32_t(h));
    p = Put16(p, 1);
    p = Put16(p, 24);
    p = Put32(p, BI_RGB);
    p = Put32(p, uint32_t(bitsSize));
    p = PutI32(p, 3780); // 96 dpi in pixels per metre
    p = PutI32(p, 3780);
    p = Put32(p, 0);
    p = Put32(p, 0);
    for (uint32_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up: output row 0 is the image's last scan line.
        const uchar* src = rgb.constScanLine(int(h - 1 - y));
        uint8_t* row = p + y * stride;
        for (uint32_t x = 0; x < w; ++x) {
            // The bytes of each pixel are swapped from RGB888 order into the bitmap's blue, green,
            // red order.
            row[x * 3] = src[x * 3 + 2];
            row[x * 3 + 1] = src[x * 3 + 1];
            row[x * 3 + 2] = src[x * 3];
        }
        // The padding bytes at the end of each row are zeroed.
        std::memset(row + w * 3, 0, size_t(stride - w * 3));
    }
    IncludeBounds(bounds);
}

namespace {
void PutEof(uint8_t* p)
{
    Put32(p, EMR_EOF);
    Put32(p + 4, EofSize);
    Put32(p + 8, 0);     // no palette entries
    Put32(p + 12, 16);   // where they would start
    // The last field repeats the record size.
    Put32(p + 16, EofSize);
}
} // namespace

std::span<const uint8_t> TEmfWriter::FinishInPlace()
{
    // Record appends space for the EOF and counts it; PutEof then fills it in, and only after that
    // does the header receive the final totals.
    Record(EMR_EOF, EofSize);
    PutEof(FBuffer.Data() + FBuffer.Size() - EofSize);
    CompleteHeader(FBuffer.Data(), FBuffer.Size(), FRecords);
    // Remembered so that the next writer reserves room for a page of this size.
    gLastMetafileSize = FBuffer.Size();
    // The span points into the writer's own buffer, so it is only valid until the buffer changes
    // again.
    return {FBuffer.Data(), FBuffer.Size()};
}

QByteArray TEmfWriter::Finish()
{
    FinishInPlace();
    return FBuffer.Take();
}

QByteArray TEmfWriter::Snapshot() const
{
    // A finished copy: the EOF is added only to the copy, and counted as one extra record, while
    // the writer's own buffer and count stay unchanged.
    QByteArray bytes(qsizetype(FBuffer.Size() + EofSize), Qt::Uninitialized);
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    std::memcpy(data, FBuffer.Data(), FBuffer.Size());
    PutEof(data + FBuffer.Size());
    CompleteHeader(data, size_t(bytes.size()), FRecords + 1);
    return bytes;
}

QByteArray TEmfWriter::EmptyMetafile(int widthPx, int heightPx)
{
    // A metafile holding just the header and EMR_EOF.
    TEmfWriter writer(widthPx, heightPx);
    return writer.Finish();
}
