#pragma once

#include "platform/metafile/EmfFormat.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

// A growable run of bytes that records are appended to in place: one allocation grows it
// geometrically, so appending a record costs a bounds check and the stores. The bytes live in a
// QByteArray that Take hands over without copying.
class TByteBuffer {
public:
    TByteBuffer() = default;
    TByteBuffer(const TByteBuffer&) = delete;
    TByteBuffer& operator=(const TByteBuffer&) = delete;

    // Makes room for n more bytes at the end and returns where they go.
    uint8_t* Grow(size_t n)
    {
        if (FCapacity - FSize < n)
            Expand(n);
        uint8_t* p = FData + FSize;
        FSize += n;
        return p;
    }
    void Append(const void* data, size_t n) { std::memcpy(Grow(n), data, n); }
    void Reserve(size_t capacity);
    void Clear() { FSize = 0; }
    size_t Size() const { return FSize; }
    uint8_t* Data() { return FData; }
    const uint8_t* Data() const { return FData; }
    // The bytes written, without a copy; the buffer is empty afterwards.
    QByteArray Take();

private:
    void Expand(size_t n);

    QByteArray FBytes; // its size is the capacity; the first FSize bytes are in use
    uint8_t* FData = nullptr;
    size_t FSize = 0;
    size_t FCapacity = 0;
};

// The logical font of a font object, as EMR_EXTCREATEFONTINDIRECTW stores it.
struct TLogFont {
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Escapement = 0;
    int32_t Orientation = 0;
    int32_t Weight = 400;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharSet = 1;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    QString FaceName;
    bool operator==(const TLogFont&) const = default;
};

#include "platform/gui/Canvas.h"

namespace Emf {
// How the canvas's state is stored in records. System colours and clNone have no meaning in a
// page: only the red, green and blue bytes are stored.
inline uint32_t ColorRefOf(TColor color)
{
    return uint32_t(color) & 0x00FFFFFFu;
}
uint32_t PenStyleOf(TPenStyle style);
TLogFont LogFontOf(const TFontDesc& font);
} // namespace Emf

// Writes enhanced-metafile records into a byte buffer: the header first, patched when the
// metafile is finished, then the records in the order they are given, then EMR_EOF. The writer
// keeps the record count and the bounds of what was drawn; the caller picks object indexes.
// Coordinates are in pixels of a 96 dpi reference device.
class TEmfWriter {
public:
    // Starts a metafile whose frame is widthPx by heightPx pixels.
    TEmfWriter(int widthPx, int heightPx);

    // The frame in 0.01 mm of a page of that many pixels at 96 per inch.
    static int PixelsToHimetric(int pixels);
    static int HimetricToPixels(int himetric);

    void SetTextColor(uint32_t colorRef) { Simple(Emf::EMR_SETTEXTCOLOR, colorRef); }
    void SetBkColor(uint32_t colorRef) { Simple(Emf::EMR_SETBKCOLOR, colorRef); }
    void SetBkMode(uint32_t mode) { Simple(Emf::EMR_SETBKMODE, mode); }
    void SetTextAlign(uint32_t align) { Simple(Emf::EMR_SETTEXTALIGN, align); }
    void SetStretchBltMode(uint32_t mode) { Simple(Emf::EMR_SETSTRETCHBLTMODE, mode); }
    void SelectObject(uint32_t index) { Simple(Emf::EMR_SELECTOBJECT, index); }
    void DeleteObject(uint32_t index) { Simple(Emf::EMR_DELETEOBJECT, index); }
    void SaveDC();
    // relative is negative: -1 restores the last saved state.
    void RestoreDC(int32_t relative) { Simple(Emf::EMR_RESTOREDC, uint32_t(relative)); }

    void CreatePen(uint32_t index, uint32_t style, int32_t width, uint32_t colorRef);
    void CreateBrush(uint32_t index, uint32_t style, uint32_t colorRef, uint32_t hatch);
    void CreateFont(uint32_t index, const TLogFont& font);

    void MoveTo(int x, int y);
    void LineTo(int x, int y, const QRect& bounds);
    void Rectangle(int left, int top, int right, int bottom, const QRect& bounds);
    // A pattern fill with the selected brush (a bit-block transfer without a source bitmap).
    void PatBlt(const QRect& rect, uint32_t rop = Emf::PATCOPY);
    void Polygon(std::span<const QPoint> points, const QRect& bounds);
    void Polyline(std::span<const QPoint> points, const QRect& bounds);
    void IntersectClipRect(int left, int top, int right, int bottom);
    // Unicode text with one advance per UTF-16 unit; rect (right and bottom excluded, as
    // QRect(left, top, width, height)) is the clipping and opaque rectangle, none when null.
    void ExtTextOutW(const QRect& bounds, QPoint reference, uint32_t options, const QRect* rect,
                     QStringView text, const int* dx);
    // The image, stored as a bottom-up 24-bit device-independent bitmap, stretched to dest.
    void StretchDIBits(const QRect& dest, const QImage& image, uint32_t rop = Emf::SRCCOPY);

    // Bounds are inclusive device pixels (QRect's own right() and bottom()).
    void IncludeBounds(const QRect& b)
    {
        const int l = b.left(), t = b.top(), r = b.right(), btm = b.bottom();
        if (r < l || btm < t)
            return;
        if (!FHasBounds) {
            FHasBounds = true;
            FBoundsLeft = l;
            FBoundsTop = t;
            FBoundsRight = r;
            FBoundsBottom = btm;
            return;
        }
        FBoundsLeft = std::min(FBoundsLeft, l);
        FBoundsTop = std::min(FBoundsTop, t);
        FBoundsRight = std::max(FBoundsRight, r);
        FBoundsBottom = std::max(FBoundsBottom, btm);
    }
    void SetHandleCount(uint32_t handles) { FHandles = handles; }
    uint32_t RecordCount() const { return FRecords; }
    size_t Size() const { return FBuffer.Size(); }

    // The finished metafile: EMR_EOF appended and the header completed. The writer is spent.
    QByteArray Finish();
    // The same, left in the writer's buffer for the caller to copy before the writer goes.
    std::span<const uint8_t> FinishInPlace();
    // The metafile as it would be finished now, leaving the writer recording.
    QByteArray Snapshot() const;

    // Appends a record of the given type and size (a multiple of 4) and returns its first byte,
    // with type and size already stored.
    uint8_t* Record(uint32_t type, uint32_t size)
    {
        uint8_t* p = FBuffer.Grow(size);
        Emf::Put32(p, type);
        Emf::Put32(p + 4, size);
        ++FRecords;
        return p;
    }

    // An empty metafile of that size: the header and EMR_EOF.
    static QByteArray EmptyMetafile(int widthPx, int heightPx);

private:
    void PointsRecord(uint32_t type16, uint32_t type32, std::span<const QPoint> points, const QRect& bounds);
    void Simple(uint32_t type, uint32_t value) { Emf::Put32(Record(type, 12) + 8, value); }
    void WriteHeader(int widthPx, int heightPx);
    void CompleteHeader(uint8_t* header, size_t bytes, uint32_t records) const;
    static uint8_t* PutRect(uint8_t* p, const QRect& r);

    TByteBuffer FBuffer;
    uint32_t FRecords = 0;
    uint32_t FHandles = 1;
    bool FHasBounds = false;
    int FBoundsLeft = 0, FBoundsTop = 0, FBoundsRight = -1, FBoundsBottom = -1;
};
