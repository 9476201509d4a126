/*
 * Checks an enhanced metafile held in memory and reads parts of its records on demand. Validate
 * reads the header, checks its sizes and geometry, then walks the records from offset 0 by their
 * sizes, requiring the header first, EMR_EOF last and exactly the declared count, and applies each
 * type's rule from a table: a minimum size plus a check of the offsets, counts, object slots,
 * text, bitmaps or regions it holds. Every fault found there throws EInvalidGraphic with a message
 * naming the record. The iterator, TextRun, LogFontOf and DecodeBitmap read records by the same
 * layout; DecodeBitmap shares ParseDib with validation but returns a null image instead of
 * throwing.
 */
#include "platform/metafile/EmfReader.h"

#include "platform/locale/Win1252.h"

#include <array>
#include <bit>
#include <limits>

using namespace Emf;

namespace {

// Prefix of every failure message; Fail appends the detail after a colon.
const QString kInvalid = QStringLiteral("Metafile non valido");

// Every check ends here on failure, and since Validate runs inside the constructor, the exception
// leaves no half-checked TEmfRecords behind.
[[noreturn]] void Fail(const QString& detail)
{
    throw EInvalidGraphic(kInvalid + QStringLiteral(": ") + detail);
}

// Puts the record's index and type before the detail, so the message says which record in the file
// was refused.
[[noreturn]] void FailRecord(const TEmfRecord& r, const QString& detail)
{
    Fail(QStringLiteral("record %1 (tipo %2): %3").arg(r.Index).arg(r.Type).arg(detail));
}

// The largest bitmap side accepted; far beyond any page.
constexpr int64_t kMaxBitmapSide = 1 << 16;

// What ParseDib reads from a bitmap information block and derives from it. Width and Height keep
// the header's sign, a negative height marking rows stored top-down; Stride is the bytes per row,
// padded to a multiple of four.
struct DibInfo {
    uint32_t HeaderSize = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t BitCount = 0;
    uint32_t Compression = BI_RGB;
    uint32_t ColorsUsed = 0;
    uint32_t PaletteOffset = 0; // from the start of the bitmap information
    uint32_t PaletteEntries = 0;
    uint32_t Masks[3] = {0, 0, 0};
    uint64_t Stride = 0;
};

// Reads and checks the bitmap information and the size of its bits; the detail of the first
// fault is returned through error.
bool ParseDib(const uint8_t* bmi, uint32_t cbBmi, uint32_t cbBits, uint32_t usage, DibInfo& d, QString& error)
{
    // Twelve bytes is the smallest, core header; its size field is read before anything else.
    if (cbBmi < 12) {
        error = QStringLiteral("intestazione della bitmap troppo corta");
        return false;
    }
    d.HeaderSize = Get32(bmi);
    // A 12-byte core header holds 16-bit unsigned width and height, so both come out non-negative;
    // every other header must be at least 40 bytes and lie inside the block.
    if (d.HeaderSize == 12) {
        d.Width = Get16(bmi + 4);
        d.Height = Get16(bmi + 6);
        d.BitCount = Get16(bmi + 10);
    } else {
        if (d.HeaderSize < 40 || d.HeaderSize > cbBmi) {
            error = QStringLiteral("intestazione della bitmap non valida");
            return false;
        }
        d.Width = GetI32(bmi + 4);
        d.Height = GetI32(bmi + 8);
        d.BitCount = Get16(bmi + 14);
        d.Compression = Get32(bmi + 16);
        d.ColorsUsed = Get32(bmi + 32);
    }
    // The height's magnitude is taken in 64 bits so the most negative 32-bit height does not
    // overflow when negated. Sides of zero or above kMaxBitmapSide are refused, which keeps Stride
    // times height far from overflowing 64 bits.
    const int64_t h = d.Height < 0 ? -int64_t(d.Height) : d.Height;
    if (d.Width <= 0 || h == 0 || d.Width > kMaxBitmapSide || h > kMaxBitmapSide) {
        error = QStringLiteral("dimensioni della bitmap non valide");
        return false;
    }
    // JPEG and PNG bits are only required to be present; their size and depth come from the
    // embedded stream, so the bit count, palette and stride checks below are skipped.
    if (d.Compression == BI_JPEG || d.Compression == BI_PNG) {
        if (cbBits == 0) {
            error = QStringLiteral("bitmap compressa senza dati");
            return false;
        }
        return true;
    }
    switch (d.BitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default:
        error = QStringLiteral("profondità di colore della bitmap non valida");
        return false;
    }
    // The colour table normally starts right after the header; with a 40-byte header and bit
    // fields it starts after the three masks, 12 bytes on.
    uint32_t tableAt = d.HeaderSize;
    if (d.Compression == BI_BITFIELDS) {
        if (d.BitCount != 16 && d.BitCount != 32) {
            error = QStringLiteral("maschere di colore su una bitmap che non le ammette");
            return false;
        }
        // The masks follow a plain 40-byte header; larger headers hold them at the same place.
        const uint32_t masksAt = 40;
        // The masks need 52 bytes of block: 40 for the header plus 12.
        if (uint64_t(masksAt) + 12 > cbBmi) {
            error = QStringLiteral("maschere di colore fuori dal record");
            return false;
        }
        for (int i = 0; i < 3; ++i)
            d.Masks[i] = Get32(bmi + masksAt + 4 * i);
        if (d.HeaderSize == 40)
            tableAt += 12;
    } else if (d.Compression != BI_RGB && d.Compression != BI_RLE8 && d.Compression != BI_RLE4) {
        error = QStringLiteral("compressione della bitmap sconosciuta");
        return false;
    }
    // Only depths up to 8 bits have a palette. ColorsUsed 0 means the full table for the depth,
    // otherwise it is capped there: at 4 bits, ColorsUsed 20 gives 16 entries, yet ColorsUsed
    // above 256 is refused at any depth.
    if (d.BitCount <= 8) {
        const uint32_t maxEntries = 1u << d.BitCount;
        d.PaletteEntries = d.ColorsUsed == 0 ? maxEntries : std::min(d.ColorsUsed, maxEntries);
        if (d.ColorsUsed > 256) {
            error = QStringLiteral("tavolozza della bitmap troppo grande");
            return false;
        }
        // Entries take 3 bytes in a core header, 2 bytes as palette indexes with DIB_PAL_COLORS,
        // else 4: 8 bits with ColorsUsed 0 and a 40-byte header need 40 + 256 × 4 = 1064 bytes of
        // block.
        const uint32_t entrySize = d.HeaderSize == 12 ? 3 : (usage == DIB_PAL_COLORS ? 2 : 4);
        if (uint64_t(tableAt) + uint64_t(d.PaletteEntries) * entrySize > cbBmi) {
            error = QStringLiteral("tavolozza della bitmap fuori dal record");
            return false;
        }
    }
    d.PaletteOffset = tableAt;
    // Rows are padded to whole 32-bit words: a width of 10 at 24 bits gives (240 + 31) / 32 = 8
    // words, 32 bytes per row for 30 bytes of pixels.
    d.Stride = ((uint64_t(d.Width) * d.BitCount + 31) / 32) * 4;
    // Only uncompressed and bit-field data must hold every row; run-length data has no fixed size
    // and is not measured here.
    if ((d.Compression == BI_RGB || d.Compression == BI_BITFIELDS) && d.Stride * uint64_t(h) > cbBits) {
        error = QStringLiteral("dati della bitmap più corti delle sue dimensioni");
        return false;
    }
    return true;
}

// The largest reference device accepted, in pixels and in millimetres: a kilometre-wide sheet.
constexpr int64_t kMaxDeviceExtent = 1 << 20;

// True when a 64-bit difference of two 32-bit coordinates can be stored back as int32.
bool FitsInt32(int64_t v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The sizes a player and the metafile's own size derive from the header: a frame and bounds
// whose extent is negative or does not fit 32 bits, or a reference device of no or absurd size,
// would give an infinite or negative scale.
void CheckHeaderGeometry(const TEmfHeader& h)
{
    // The reference device's sizes must be positive and no larger than kMaxDeviceExtent, so the
    // scales derived from them stay finite and positive.
    if (h.DevicePixelsX <= 0 || h.DevicePixelsY <= 0 || h.DeviceMillimetresX <= 0 || h.DeviceMillimetresY <= 0
        || h.DevicePixelsX > kMaxDeviceExtent || h.DevicePixelsY > kMaxDeviceExtent
        || h.DeviceMillimetresX > kMaxDeviceExtent || h.DeviceMillimetresY > kMaxDeviceExtent)
        Fail(QStringLiteral("dispositivo di riferimento non valido"));
    // Differences are taken in 64 bits: a frame from the lowest to the highest int32 would
    // overflow in 32 bits, and is refused because its extent does not fit int32.
    const int64_t frameWidth = int64_t(h.FrameRight) - h.FrameLeft;
    const int64_t frameHeight = int64_t(h.FrameBottom) - h.FrameTop;
    if (frameWidth < 0 || frameHeight < 0 || !FitsInt32(frameWidth) || !FitsInt32(frameHeight))
        Fail(QStringLiteral("cornice non valida"));
    // Bounds include both edges; an empty picture has its right and bottom one before its left and top.
    const int64_t boundsWidth = int64_t(h.Bounds.right()) - h.Bounds.left() + 1;
    const int64_t boundsHeight = int64_t(h.Bounds.bottom()) - h.Bounds.top() + 1;
    // Left 0 and right -1 give width 0 and pass as an empty picture; right -2 gives -1 and fails.
    if (boundsWidth < 0 || boundsHeight < 0 || !FitsInt32(boundsWidth) || !FitsInt32(boundsHeight))
        Fail(QStringLiteral("limiti non validi"));
}

// A zero length passes whatever its offset, since nothing will be read. Otherwise the span must
// start at or after byte 8, past the type and size every record opens with, and end within the
// record; length is compared with what remains, so offset + length cannot overflow.
void CheckWithin(const TEmfRecord& r, uint64_t offset, uint64_t length, const char* what)
{
    if (length == 0)
        return;
    if (offset < 8 || offset > r.Size || length > r.Size - offset)
        FailRecord(r, QStringLiteral("%1 fuori dal record").arg(QLatin1StringView(what)));
}

// Both spans are bounded first so ParseDib reads only inside the record. A record without bitmap
// information may carry no bits either; otherwise the information is parsed against the record's
// bits size and usage.
void CheckDib(const TEmfRecord& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, uint32_t usage)
{
    CheckWithin(r, offBmi, cbBmi, "intestazione della bitmap");
    CheckWithin(r, offBits, cbBits, "dati della bitmap");
    if (cbBmi == 0) {
        if (cbBits != 0)
            FailRecord(r, QStringLiteral("dati di una bitmap senza intestazione"));
        return;
    }
    DibInfo d;
    QString error;
    if (!ParseDib(r.Data + offBmi, cbBmi, cbBits, usage, d, error))
        FailRecord(r, error);
}

// Region data: an RGNDATAHEADER of 32 bytes and its rectangles.
void CheckRegion(const TEmfRecord& r, uint32_t offset, uint32_t cb)
{
    // The header's first field must be its own size, 32; the count at offset 8 then needs 16 bytes
    // per rectangle: 3 rectangles need 32 + 48 = 80 bytes of cb.
    CheckWithin(r, offset, cb, "regione");
    if (cb == 0)
        return;
    if (cb < 32 || Get32(r.Data + offset) != 32)
        FailRecord(r, QStringLiteral("intestazione della regione non valida"));
    const uint64_t count = Get32(r.Data + offset + 8);
    if (32 + count * 16 > cb)
        FailRecord(r, QStringLiteral("rettangoli della regione fuori dal record"));
}

// What a record of each type must hold beyond its frame: a fixed part of a minimum size, and
// the checks of its kind on what that part says (object slots, counts of points, text, bitmaps,
// regions). Types not listed keep only their frame checked: this system neither writes nor
// plays them.
enum class TCheck : uint8_t { None, Header, Objects, Points, Text, Bitmaps, Regions, Other };

// The rule as looked up by type: a type absent from the table gets a minimum of 0 and no check.
struct TRecordRule {
    uint32_t MinimumSize = 0;
    TCheck Check = TCheck::None;
};

// One row of kRecordRules; RuleOf spreads the rows into a table indexed by type, and a type listed
// twice keeps its last row.
struct TRecordRuleRow {
    uint32_t Type;
    uint32_t MinimumSize;
    TCheck Check;
};

// Minimum sizes count the 8-byte type and size: 12 holds one 32-bit field after them, 16 two
// fields or a point, 24 a rectangle. A minimum of 0 leaves the length to the kind's own check or
// to the frame checks already made.
constexpr TRecordRuleRow kRecordRules[] = {
    {EMR_HEADER, 0, TCheck::Header},
    {EMR_EOF, 20, TCheck::Other},
    {EMR_SAVEDC, 0, TCheck::None},
    {EMR_REALIZEPALETTE, 0, TCheck::None},
    {EMR_BEGINPATH, 0, TCheck::None},
    {EMR_ENDPATH, 0, TCheck::None},
    {EMR_CLOSEFIGURE, 0, TCheck::None},
    {EMR_FLATTENPATH, 0, TCheck::None},
    {EMR_WIDENPATH, 0, TCheck::None},
    {EMR_ABORTPATH, 0, TCheck::None},
    {EMR_SETMETARGN, 0, TCheck::None},
    {EMR_SETBKMODE, 12, TCheck::None},
    {EMR_SETPOLYFILLMODE, 12, TCheck::None},
    {EMR_SETROP2, 12, TCheck::None},
    {EMR_SETSTRETCHBLTMODE, 12, TCheck::None},
    {EMR_SETTEXTALIGN, 12, TCheck::None},
    {EMR_SETTEXTCOLOR, 12, TCheck::None},
    {EMR_SETBKCOLOR, 12, TCheck::None},
    {EMR_SETMAPMODE, 12, TCheck::None},
    {EMR_SETMAPPERFLAGS, 12, TCheck::None},
    {EMR_SETICMMODE, 12, TCheck::None},
    {EMR_SETLAYOUT, 12, TCheck::None},
    {EMR_SETARCDIRECTION, 12, TCheck::None},
    {EMR_SETMITERLIMIT, 12, TCheck::None},
    {EMR_SELECTCLIPPATH, 12, TCheck::None},
    {EMR_RESTOREDC, 12, TCheck::Other},
    {EMR_SELECTOBJECT, 12, TCheck::Objects},
    {EMR_DELETEOBJECT, 12, TCheck::Objects},
    {EMR_SELECTPALETTE, 12, TCheck::Objects},
    {EMR_SETWINDOWEXTEX, 16, TCheck::None},
    {EMR_SETWINDOWORGEX, 16, TCheck::None},
    {EMR_SETVIEWPORTEXTEX, 16, TCheck::None},
    {EMR_SETVIEWPORTORGEX, 16, TCheck::None},
    {EMR_SETBRUSHORGEX, 16, TCheck::None},
    {EMR_MOVETOEX, 16, TCheck::None},
    {EMR_LINETO, 16, TCheck::None},
    {EMR_OFFSETCLIPRGN, 16, TCheck::None},
    {EMR_SETPIXELV, 20, TCheck::None},
    {EMR_EXCLUDECLIPRECT, 24, TCheck::None},
    {EMR_INTERSECTCLIPRECT, 24, TCheck::None},
    {EMR_ELLIPSE, 24, TCheck::None},
    {EMR_RECTANGLE, 24, TCheck::None},
    {EMR_SCALEVIEWPORTEXTEX, 24, TCheck::None},
    {EMR_SCALEWINDOWEXTEX, 24, TCheck::None},
    {EMR_EXTFLOODFILL, 24, TCheck::None},
    {EMR_FILLPATH, 24, TCheck::None},
    {EMR_STROKEANDFILLPATH, 24, TCheck::None},
    {EMR_STROKEPATH, 24, TCheck::None},
    {EMR_ANGLEARC, 28, TCheck::None},
    {EMR_ROUNDRECT, 32, TCheck::None},
    {EMR_SETWORLDTRANSFORM, 32, TCheck::None},
    {EMR_MODIFYWORLDTRANSFORM, 36, TCheck::None},
    {EMR_ARC, 40, TCheck::None},
    {EMR_CHORD, 40, TCheck::None},
    {EMR_PIE, 40, TCheck::None},
    {EMR_ARCTO, 40, TCheck::None},
    {EMR_CREATEPEN, 28, TCheck::Objects},
    {EMR_CREATEBRUSHINDIRECT, 24, TCheck::Objects},
    {EMR_EXTCREATEFONTINDIRECTW, 12 + LogFontSize, TCheck::Objects},
    {EMR_CREATEPALETTE, 16, TCheck::Objects},
    {EMR_SETPALETTEENTRIES, 20, TCheck::Objects},
    {EMR_RESIZEPALETTE, 16, TCheck::Objects},
    {EMR_EXTCREATEPEN, 52, TCheck::Objects},
    {EMR_CREATEMONOBRUSH, 32, TCheck::Objects},
    {EMR_CREATEDIBPATTERNBRUSHPT, 32, TCheck::Objects},
    // The point count follows the bounds; the poly-polygons' counts follow it.
    {EMR_POLYBEZIER, 28, TCheck::Points},
    {EMR_POLYGON, 28, TCheck::Points},
    {EMR_POLYLINE, 28, TCheck::Points},
    {EMR_POLYBEZIERTO, 28, TCheck::Points},
    {EMR_POLYLINETO, 28, TCheck::Points},
    {EMR_POLYBEZIER16, 28, TCheck::Points},
    {EMR_POLYGON16, 28, TCheck::Points},
    {EMR_POLYLINE16, 28, TCheck::Points},
    {EMR_POLYBEZIERTO16, 28, TCheck::Points},
    {EMR_POLYLINETO16, 28, TCheck::Points},
    {EMR_POLYDRAW, 28, TCheck::Points},
    {EMR_POLYDRAW16, 28, TCheck::Points},
    {EMR_POLYPOLYLINE, 32, TCheck::Points},
    {EMR_POLYPOLYGON, 32, TCheck::Points},
    {EMR_POLYPOLYLINE16, 32, TCheck::Points},
    {EMR_POLYPOLYGON16, 32, TCheck::Points},
    // The text run checks its own sizes, which depend on its options.
    {EMR_EXTTEXTOUTA, 0, TCheck::Text},
    {EMR_EXTTEXTOUTW, 0, TCheck::Text},
    {EMR_POLYTEXTOUTA, 40, TCheck::Text},
    {EMR_POLYTEXTOUTW, 40, TCheck::Text},
    {EMR_BITBLT, BitBltFixedSize, TCheck::Bitmaps},
    {EMR_STRETCHBLT, StretchBltFixedSize, TCheck::Bitmaps},
    {EMR_ALPHABLEND, StretchBltFixedSize, TCheck::Bitmaps},
    {EMR_TRANSPARENTBLT, StretchBltFixedSize, TCheck::Bitmaps},
    {EMR_MASKBLT, 128, TCheck::Bitmaps},
    {EMR_PLGBLT, 140, TCheck::Bitmaps},
    {EMR_SETDIBITSTODEVICE, 76, TCheck::Bitmaps},
    {EMR_STRETCHDIBITS, StretchDIBitsFixedSize, TCheck::Bitmaps},
    {EMR_EXTSELECTCLIPRGN, 16, TCheck::Regions},
    {EMR_FILLRGN, 32, TCheck::Regions},
    {EMR_FRAMERGN, 40, TCheck::Regions},
    {EMR_INVERTRGN, 28, TCheck::Regions},
    {EMR_PAINTRGN, 28, TCheck::Regions},
    {EMR_GDICOMMENT, 12, TCheck::Other},
    {EMR_GRADIENTFILL, 36, TCheck::Other},
};

// Built once, as a constant array with one slot per type up to EMR_MAX; types beyond the array get
// the empty rule.
TRecordRule RuleOf(uint32_t type)
{
    static constexpr auto kRules = [] {
        std::array<TRecordRule, EMR_MAX + 1> rules{};
        for (const TRecordRuleRow& row : kRecordRules)
            rules[row.Type] = {row.MinimumSize, row.Check};
        return rules;
    }();
    return type < kRules.size() ? kRules[type] : TRecordRule{};
}

// Run before the kind's check so that the fixed fields it reads lie inside the record.
void Need(const TEmfRecord& r, uint32_t size)
{
    if (r.Size < size)
        FailRecord(r, QStringLiteral("troppo corto"));
}

void FailObjectIndex(const TEmfRecord& r, uint32_t ih, uint32_t handles)
{
    FailRecord(r, QStringLiteral("indice di oggetto %1 fuori dalla tabella di %2").arg(ih).arg(handles));
}

// A record that creates an object in a slot of the table: slot 0 is the metafile's own.
void NewObject(const TEmfRecord& r, uint32_t handles)
{
    // Slot 0 stands for the metafile itself, so a created object must go in 1 to Handles − 1: with
    // Handles 4, slots 1, 2 and 3 are valid.
    const uint32_t ih = r.U32(8);
    if (ih == 0 || ih >= handles)
        FailObjectIndex(r, ih, handles);
}

void ObjectRef(const TEmfRecord& r, uint32_t offset, uint32_t handles, bool stockAllowed)
{
    const uint32_t ih = r.U32(offset);
    // An index with the STOCK_OBJECT bit set names a stock object, accepted only where
    // stockAllowed and only up to StockObjectLast; without the bit it must be a table slot other
    // than 0.
    if (ih & STOCK_OBJECT) {
        if (!stockAllowed || (ih & ~STOCK_OBJECT) > StockObjectLast)
            FailRecord(r, QStringLiteral("oggetto di sistema %1 non valido").arg(ih & ~STOCK_OBJECT));
    } else if (ih == 0 || ih >= handles) {
        FailObjectIndex(r, ih, handles);
    }
}

// count entries of four bytes from entriesAt on lie inside the record.
void CheckEntries(const TEmfRecord& r, uint64_t count, uint64_t entriesAt, const char* what)
{
    // Done in 64 bits: count comes from a 32-bit field, so count × 4 cannot wrap.
    if (entriesAt + count * 4 > r.Size)
        FailRecord(r, QStringLiteral("%1 fuori dal record").arg(QLatin1StringView(what)));
}

void CheckObjects(const TEmfRecord& r, uint32_t handles)
{
    switch (r.Type) {
    // Selections may name stock objects; deletions and palette edits need a slot of the table.
    case EMR_SELECTOBJECT: case EMR_SELECTPALETTE: ObjectRef(r, 8, handles, true); break;
    case EMR_DELETEOBJECT: case EMR_RESIZEPALETTE: ObjectRef(r, 8, handles, false); break;
    case EMR_SETPALETTEENTRIES:
        ObjectRef(r, 8, handles, false);
        // The entry count is at 16 and the 4-byte entries start at 20.
        CheckEntries(r, r.U32(16), 20, "tavolozza");
        break;
    case EMR_CREATEPALETTE:
        NewObject(r, handles);
        // A new palette's count is a 16-bit field at offset 14; its entries start at 16.
        CheckEntries(r, Get16(r.Data + 14), 16, "tavolozza");
        break;
    case EMR_EXTCREATEPEN:
        NewObject(r, handles);
        // The style entries' count is at 48 and they start at 52; the pen's pattern bitmap is
        // checked only when its information size is non-zero, always with RGB usage.
        CheckEntries(r, r.U32(48), 52, "stile della penna");
        if (r.U32(16) > 0)
            CheckDib(r, r.U32(12), r.U32(16), r.U32(20), r.U32(24), DIB_RGB_COLORS);
        break;
    case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT:
        NewObject(r, handles);
        // The pattern brushes take their usage from the record itself, at offset 12.
        CheckDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), r.U32(12));
        break;
    default: NewObject(r, handles); break; // a pen, a brush or a font
    }
}

void CheckPoints(const TEmfRecord& r)
{
    // The 16-bit forms store each coordinate in two bytes, so a point takes 4 bytes instead of 8.
    const bool small = r.Type == EMR_POLYBEZIER16 || r.Type == EMR_POLYGON16 || r.Type == EMR_POLYLINE16
        || r.Type == EMR_POLYBEZIERTO16 || r.Type == EMR_POLYLINETO16 || r.Type == EMR_POLYDRAW16
        || r.Type == EMR_POLYPOLYLINE16 || r.Type == EMR_POLYPOLYGON16;
    const uint64_t pointSize = small ? 4 : 8;
    if (r.Type == EMR_POLYPOLYLINE || r.Type == EMR_POLYPOLYGON || r.Type == EMR_POLYPOLYLINE16
        || r.Type == EMR_POLYPOLYGON16) {
        const uint64_t polys = r.U32(24);
        const uint64_t count = r.U32(28);
        // The per-polygon counts and all points must fit before the counts are read: 2 polygons of
        // 3 and 4 points in 32-bit form need 32 + 8 + 56 = 96 bytes.
        if (32 + polys * 4 + count * pointSize > r.Size)
            FailRecord(r, QStringLiteral("punti fuori dal record"));
        uint64_t sum = 0;
        for (uint64_t i = 0; i < polys; ++i)
            sum += r.U32(uint32_t(32 + i * 4));
        // A sum above or below count is refused, so the counts and the point array describe the
        // same points.
        if (sum != count)
            FailRecord(r, QStringLiteral("conteggi dei punti incoerenti"));
        return;
    }
    // A poly-draw has a type byte for each point.
    const uint64_t perPoint = pointSize + (r.Type == EMR_POLYDRAW || r.Type == EMR_POLYDRAW16 ? 1 : 0);
    // Count at 24, points from 28: 5 points of a 16-bit poly-draw need 28 + 5 × 5 = 53 bytes.
    if (28 + uint64_t(r.U32(24)) * perPoint > r.Size)
        FailRecord(r, QStringLiteral("punti fuori dal record"));
}

void CheckText(const TEmfRecord& r)
{
    // TextRun does the whole check for a single run, throwing through FailRecord; its result is
    // not needed here.
    if (r.Type == EMR_EXTTEXTOUTA || r.Type == EMR_EXTTEXTOUTW) {
        TEmfRecords::TextRun(r);
        return;
    }
    const uint64_t strings = r.U32(36);
    // Each string has a 40-byte descriptor, the first at offset 40; all of them must fit before
    // any is read.
    if (40 + strings * 40 > r.Size)
        FailRecord(r, QStringLiteral("testi fuori dal record"));
    const uint32_t unit = r.Type == EMR_POLYTEXTOUTW ? 2 : 1;
    for (uint64_t i = 0; i < strings; ++i) {
        // In each descriptor the character count is at 8, the text offset at 12 and the spacing
        // offset at 36; spacings are optional and take 4 bytes per character.
        const uint32_t at = uint32_t(40 + i * 40);
        const uint64_t chars = r.U32(at + 8);
        CheckWithin(r, r.U32(at + 12), chars * unit, "testo");
        if (r.U32(at + 36) != 0)
            CheckWithin(r, r.U32(at + 36), chars * 4, "spaziature");
    }
}

void CheckBitmaps(const TEmfRecord& r)
{
    switch (r.Type) {
    // These two transfers carry two bitmap descriptions, each with its own usage, information and
    // bits.
    case EMR_MASKBLT:
        CheckDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80));
        CheckDib(r, r.U32(112), r.U32(116), r.U32(120), r.U32(124), r.U32(108));
        break;
    case EMR_PLGBLT:
        CheckDib(r, r.U32(96), r.U32(100), r.U32(104), r.U32(108), r.U32(92));
        CheckDib(r, r.U32(124), r.U32(128), r.U32(132), r.U32(136), r.U32(120));
        break;
    case EMR_SETDIBITSTODEVICE: case EMR_STRETCHDIBITS:
        CheckDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64));
        break;
    default: // the bit-block transfers
        // The other transfers hold one bitmap, described at 80 to 96; a zero information size lets
        // CheckDib accept a record without one.
        CheckDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80));
        break;
    }
}

void CheckRegions(const TEmfRecord& r, uint32_t handles)
{
    switch (r.Type) {
    case EMR_EXTSELECTCLIPRGN:
        CheckRegion(r, 16, r.U32(8));
        // Without region data only RGN_COPY is accepted.
        if (r.U32(8) == 0 && r.U32(12) != RGN_COPY)
            FailRecord(r, QStringLiteral("regione mancante"));
        break;
    case EMR_FILLRGN:
        // The brush slot follows the region size; stock brushes are allowed here.
        ObjectRef(r, 28, handles, true);
        CheckRegion(r, 32, r.U32(24));
        break;
    case EMR_FRAMERGN:
        ObjectRef(r, 28, handles, true);
        CheckRegion(r, 40, r.U32(24));
        break;
    default: // EMR_INVERTRGN, EMR_PAINTRGN
        CheckRegion(r, 28, r.U32(24));
        break;
    }
}

void CheckOther(const TEmfRecord& r)
{
    switch (r.Type) {
    case EMR_EOF: {
        // An EOF may carry palette entries of 4 bytes each, and its last 32-bit field must repeat
        // the record's size: a 20-byte EOF ends with 20.
        const uint64_t nPal = r.U32(8);
        if (nPal > 0)
            CheckWithin(r, r.U32(12), nPal * 4, "tavolozza");
        if (r.U32(r.Size - 4) != r.Size)
            FailRecord(r, QStringLiteral("dimensione finale incoerente"));
        break;
    }
    case EMR_RESTOREDC:
        // Only negative, relative levels are accepted.
        if (r.I32(8) >= 0)
            FailRecord(r, QStringLiteral("stato salvato non relativo"));
        break;
    // The comment's data size is at 8 and its data starts at 12.
    case EMR_GDICOMMENT: CheckWithin(r, 12, r.U32(8), "commento"); break;
    case EMR_GRADIENTFILL: {
        const uint64_t vertices = r.U32(24);
        const uint64_t shapes = r.U32(28);
        const uint64_t shapeSize = r.U32(32) == 2 ? 12 : 8;
        // Vertices take 16 bytes, then shapes 12 bytes when the mode at 32 is 2, otherwise 8: 3
        // vertices and 1 shape in mode 2 need 36 + 48 + 12 = 96 bytes.
        if (36 + vertices * 16 + shapes * shapeSize > r.Size)
            FailRecord(r, QStringLiteral("vertici fuori dal record"));
        break;
    }
    default: break;
    }
}

} // namespace

QString TEmfTextRun::Text() const
{
    // A run with no string or no characters gives an empty string.
    if (!String || Chars == 0)
        return QString();
    // Narrow runs are decoded as Windows-1252; wide runs are copied unit for unit into the
    // QString's UTF-16.
    if (!Wide)
        return Win1252::Decode(reinterpret_cast<const char*>(String), qsizetype(Chars));
    QString s(qsizetype(Chars), Qt::Uninitialized);
    std::memcpy(s.data(), String, size_t(Chars) * 2);
    return s;
}

// Loads the record at offset at once, so the iterator is ready to dereference.
TEmfRecords::Iterator::Iterator(const uint8_t* base, uint32_t offset, uint32_t end, int index)
    : FBase(base)
    , FEnd(end)
{
    FRecord.Offset = offset;
    FRecord.Index = index;
    Load();
}

void TEmfRecords::Iterator::Load()
{
    // Past the data the record is emptied, with Data null and Size 0; end() places its iterator
    // exactly there.
    if (FRecord.Offset >= FEnd) {
        FRecord.Data = nullptr;
        FRecord.Type = 0;
        FRecord.Size = 0;
        return;
    }
    FRecord.Data = FBase + FRecord.Offset;
    FRecord.Type = Get32(FRecord.Data);
    FRecord.Size = Get32(FRecord.Data + 4);
}

TEmfRecords::Iterator& TEmfRecords::Iterator::operator++()
{
    // Advances by the record's size; when Validate has run, every size is at least 8, a multiple
    // of 4 and within the data, so the walk lands on each record and stops at the data's size.
    FRecord.Offset += FRecord.Size;
    ++FRecord.Index;
    Load();
    return *this;
}

TEmfRecords::Iterator TEmfRecords::begin() const
{
    return Iterator(reinterpret_cast<const uint8_t*>(FData.constData()), 0, uint32_t(FData.size()), 0);
}

TEmfRecords::Iterator TEmfRecords::end() const
{
    // The end iterator carries the declared record count as its index, the index the last
    // increment reaches on validated data.
    return Iterator(reinterpret_cast<const uint8_t*>(FData.constData()), uint32_t(FData.size()),
                    uint32_t(FData.size()), int(FHeader.Records));
}

uint32_t TEmfRecords::ClaimedLength(const uint8_t* h, size_t available)
{
    // The minimum header must be present before reading the type, the signature at 40 and the
    // length at 48.
    if (available < HeaderMinSize)
        Fail(QStringLiteral("intestazione incompleta"));
    if (Get32(h) != EMR_HEADER || Get32(h + 40) != ENHMETA_SIGNATURE)
        Fail(QStringLiteral("non è un metafile avanzato"));
    const uint32_t headerSize = Get32(h + 4);
    const uint32_t bytes = Get32(h + 48);
    // The claimed length must leave room for the header and an EOF, be a multiple of 4 and fit
    // int32.
    if (headerSize < HeaderMinSize || headerSize % 4 != 0 || bytes < headerSize + EofSize || bytes % 4 != 0
        || bytes > uint32_t(std::numeric_limits<int32_t>::max()))
        Fail(QStringLiteral("intestazione con dimensioni non valide"));
    return bytes;
}

TEmfRecords::TEmfRecords(QByteArray data)
    : FData(std::move(data))
{
    // The data is checked in full; any fault throws out of the constructor.
    Validate();
}

TEmfRecords::TEmfRecords(QByteArray data, TrustedTag)
    : FData(std::move(data))
{
    // Only the header is read and its length matched against the data; the records are not
    // checked.
    ReadHeader();
}

void TEmfRecords::ReadHeader()
{
    const auto* base = reinterpret_cast<const uint8_t*>(FData.constData());
    const size_t size = size_t(FData.size());
    const uint32_t bytes = ClaimedLength(base, size);
    // The claimed length must equal the bytes held, so a truncated or padded buffer is refused by
    // both constructors.
    if (bytes != size)
        Fail(QStringLiteral("la lunghezza dichiarata (%1) differisce dai byte presenti (%2)").arg(bytes).arg(size));
    // Bounds are stored as inclusive corners, as QRect's two-point constructor takes them.
    FHeader.Bounds = QRect(QPoint(GetI32(base + 8), GetI32(base + 12)), QPoint(GetI32(base + 16), GetI32(base + 20)));
    FHeader.FrameLeft = GetI32(base + 24);
    FHeader.FrameTop = GetI32(base + 28);
    FHeader.FrameRight = GetI32(base + 32);
    FHeader.FrameBottom = GetI32(base + 36);
    FHeader.Bytes = bytes;
    FHeader.Records = Get32(base + 52);
    FHeader.Handles = Get16(base + 56);
    FHeader.DevicePixelsX = GetI32(base + 72);
    FHeader.DevicePixelsY = GetI32(base + 76);
    FHeader.DeviceMillimetresX = GetI32(base + 80);
    FHeader.DeviceMillimetresY = GetI32(base + 84);
}

void TEmfRecords::Validate()
{
    ReadHeader();
    const auto* base = reinterpret_cast<const uint8_t*>(FData.constData());
    const uint32_t bytes = FHeader.Bytes;
    const uint32_t headerSize = Get32(base + 4);
    const uint32_t nDescription = Get32(base + 60);
    const uint32_t offDescription = Get32(base + 64);
    // Slot 0 belongs to the metafile, so a table of 0 handles is refused; at least two records,
    // the header and EOF, are required.
    if (FHeader.Handles == 0)
        Fail(QStringLiteral("tabella degli oggetti vuota"));
    if (FHeader.Records < 2)
        Fail(QStringLiteral("numero di record non valido"));
    if (nDescription > 0) {
        // The description is nDescription UTF-16 units and must lie within the header's own bytes,
        // after the minimum header.
        if (offDescription < HeaderMinSize || uint64_t(offDescription) + uint64_t(nDescription) * 2 > headerSize)
            Fail(QStringLiteral("descrizione fuori dall'intestazione"));
        FHeader.Description = QString(qsizetype(nDescription), Qt::Uninitialized);
        std::memcpy(FHeader.Description.data(), base + offDescription, size_t(nDescription) * 2);
    }
    // Only headers of 100 bytes or more hold the pixel format fields at 88 and 92.
    if (headerSize >= 100) {
        const uint32_t cbPixelFormat = Get32(base + 88);
        const uint32_t offPixelFormat = Get32(base + 92);
        if (cbPixelFormat > 0 && (offPixelFormat < HeaderMinSize || uint64_t(offPixelFormat) + cbPixelFormat > headerSize))
            Fail(QStringLiteral("formato dei pixel fuori dall'intestazione"));
    }
    CheckHeaderGeometry(FHeader);

    uint32_t offset = 0;
    uint32_t index = 0;
    // Walks the records by size starting with the header itself, record 0; each is framed here
    // before ValidateRecord sees it.
    while (offset < bytes) {
        if (bytes - offset < 8)
            Fail(QStringLiteral("record %1 troncato").arg(index));
        TEmfRecord r;
        r.Data = base + offset;
        r.Type = Get32(r.Data);
        r.Size = Get32(r.Data + 4);
        r.Offset = offset;
        r.Index = int(index);
        // Size must cover the 8-byte frame and stay word-aligned; it is compared with what
        // remains, so offset + Size never passes bytes.
        if (r.Size < 8 || r.Size % 4 != 0)
            FailRecord(r, QStringLiteral("dimensione %1 non valida").arg(r.Size));
        if (r.Size > bytes - offset)
            FailRecord(r, QStringLiteral("oltre la fine del metafile"));
        // An extra record fails as soon as it is reached, before the walk ends.
        if (index >= FHeader.Records)
            Fail(QStringLiteral("più record di quanti dichiarati (%1)").arg(FHeader.Records));
        // The record ending exactly at bytes is the last one, and ValidateRecord requires it to be
        // EMR_EOF.
        const bool last = offset + r.Size == bytes;
        ValidateRecord(r, last);
        offset += r.Size;
        ++index;
    }
    // Fewer records than declared fail here.
    if (index != FHeader.Records)
        Fail(QStringLiteral("%1 record presenti, %2 dichiarati").arg(index).arg(FHeader.Records));
}

void TEmfRecords::ValidateRecord(const TEmfRecord& r, bool last)
{
    // Record 0 must be the header, whose fields ReadHeader and Validate have already checked.
    if (r.Index == 0) {
        if (r.Type != EMR_HEADER)
            FailRecord(r, QStringLiteral("il primo record non è l'intestazione"));
        return;
    }
    // EMR_EOF must be the last record and appear nowhere else.
    if (last != (r.Type == EMR_EOF))
        FailRecord(r, last ? QStringLiteral("l'ultimo record non è EMR_EOF") : QStringLiteral("EMR_EOF prima della fine"));
    const TRecordRule rule = RuleOf(r.Type);
    Need(r, rule.MinimumSize);
    const uint32_t handles = FHeader.Handles;
    switch (rule.Check) {
    case TCheck::None: break;
    // A second header fails; FailRecord never returns, so control does not reach the next case.
    case TCheck::Header: FailRecord(r, QStringLiteral("intestazione ripetuta"));
    case TCheck::Objects: CheckObjects(r, handles); break;
    case TCheck::Points: CheckPoints(r); break;
    case TCheck::Text: CheckText(r); break;
    case TCheck::Bitmaps: CheckBitmaps(r); break;
    case TCheck::Regions: CheckRegions(r, handles); break;
    case TCheck::Other: CheckOther(r); break;
    }
}

TEmfTextRun TEmfRecords::TextRun(const TEmfRecord& r)
{
    TEmfTextRun t;
    t.Wide = r.Type == EMR_EXTTEXTOUTW;
    // 56 bytes reach the options at 52. With ETO_NO_RECT the spacing offset is at 56; otherwise
    // the fixed part grows to ExtTextOutFixedSize, with a rectangle at 56 and the spacing offset
    // at 72.
    if (r.Size < 36 + 20)
        FailRecord(r, QStringLiteral("troppo corto"));
    t.Bounds = r.RectAt(8);
    t.GraphicsMode = r.U32(24);
    t.Reference = QPoint(r.I32(36), r.I32(40));
    t.Chars = r.U32(44);
    const uint32_t offString = r.U32(48);
    t.Options = r.U32(52);
    uint32_t offDx;
    if (t.Options & ETO_NO_RECT) {
        offDx = r.U32(56);
    } else {
        if (r.Size < ExtTextOutFixedSize)
            FailRecord(r, QStringLiteral("troppo corto"));
        const int64_t l = r.I32(56), tp = r.I32(60), rt = r.I32(64), b = r.I32(68);
        // The rectangle is kept only when clipping or opaquing use it. Its right and bottom are
        // excluded: left 10, right 20 gives a QRect from 10 to 19, width 10.
        if (t.Options & (ETO_CLIPPED | ETO_OPAQUE)) {
            // Right and bottom are excluded: the last column and row included are one before.
            if (!FitsInt32(rt - l) || !FitsInt32(b - tp) || !FitsInt32(rt - 1) || !FitsInt32(b - 1))
                FailRecord(r, QStringLiteral("rettangolo del testo non valido"));
            t.Rectangle = QRect(QPoint(int(l), int(tp)), QPoint(int(rt - 1), int(b - 1)));
        }
        offDx = r.U32(72);
    }
    const uint64_t unit = t.Wide ? 2 : 1;
    if (t.Chars > 0) {
        // The string must lie in the record: 6 wide characters need 12 bytes from offString.
        CheckWithin(r, offString, t.Chars * unit, "testo");
        t.String = r.Data + offString;
    }
    // With ETO_PDY each character has an x and a y spacing, 8 bytes instead of 4; a zero offset
    // means no spacings.
    t.PairedDx = (t.Options & ETO_PDY) != 0;
    if (offDx != 0 && t.Chars > 0) {
        CheckWithin(r, offDx, uint64_t(t.Chars) * (t.PairedDx ? 8 : 4), "spaziature");
        t.Dx = r.Data + offDx;
    }
    return t;
}

TLogFont TEmfRecords::LogFontOf(const TEmfRecord& r)
{
    TLogFont f;
    // The LOGFONTW starts after the type, size and slot fields, at 12. The face name holds up to
    // 32 UTF-16 units and ends at the first zero, so a name without one keeps all 32.
    const uint8_t* p = r.Data + 12;
    f.Height = GetI32(p);
    f.Width = GetI32(p + 4);
    f.Escapement = GetI32(p + 8);
    f.Orientation = GetI32(p + 12);
    f.Weight = GetI32(p + 16);
    f.Italic = p[20];
    f.Underline = p[21];
    f.StrikeOut = p[22];
    f.CharSet = p[23];
    f.OutPrecision = p[24];
    f.ClipPrecision = p[25];
    f.Quality = p[26];
    f.PitchAndFamily = p[27];
    int n = 0;
    while (n < 32 && Get16(p + 28 + n * 2) != 0)
        ++n;
    f.FaceName = QString(qsizetype(n), Qt::Uninitialized);
    std::memcpy(f.FaceName.data(), p + 28, size_t(n) * 2);
    return f;
}

namespace {

int MaskShift(uint32_t mask)
{
    // Position of the mask's lowest set bit; 0 for an empty mask.
    return mask ? std::countr_zero(mask) : 0;
}

int MaskChannel(uint32_t value, uint32_t mask)
{
    if (!mask)
        return 0;
    // The channel is shifted down and scaled to 0–255 by the mask's own range: with mask 0x7C00
    // the range is 31, and value 0x4000 gives 16 × 255 / 31 = 131.
    const uint32_t v = (value & mask) >> MaskShift(mask);
    const uint32_t max = mask >> MaskShift(mask);
    return max ? int(v * 255u / max) : 0;
}

} // namespace

QImage TEmfRecords::DecodeBitmap(const TEmfRecord& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                                 uint32_t cbBits, uint32_t usage)
{
    // Unlike validation, a bad bitmap yields a null image instead of an exception, as does a
    // record without bitmap information.
    if (cbBmi == 0 || offBmi < 8 || uint64_t(offBmi) + cbBmi > r.Size || uint64_t(offBits) + cbBits > r.Size)
        return QImage();
    const uint8_t* bmi = r.Data + offBmi;
    const uint8_t* bits = r.Data + offBits;
    DibInfo d;
    QString error;
    if (!ParseDib(bmi, cbBmi, cbBits, usage, d, error))
        return QImage();
    if (d.Compression == BI_JPEG || d.Compression == BI_PNG) {
        QImage image;
        // JPEG and PNG bits are handed to Qt as they are, their length capped to int.
        image.loadFromData(bits, int(std::min<uint32_t>(cbBits, uint32_t(std::numeric_limits<int>::max()))));
        return image;
    }
    // Run-length data is not decoded: such bitmaps give a null image.
    if (d.Compression == BI_RLE4 || d.Compression == BI_RLE8)
        return QImage();
    const int w = d.Width;
    const bool topDown = d.Height < 0;
    const int h = topDown ? -d.Height : d.Height;
    // Every decoded pixel is opaque RGB32; an allocation Qt refuses gives a null image.
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    // All 256 entries are filled so any 8-bit index, even beyond the stored entries, reads a
    // defined colour.
    QRgb palette[256];
    if (d.BitCount <= 8) {
        const uint32_t entrySize = d.HeaderSize == 12 ? 3 : 4;
        for (uint32_t i = 0; i < 256; ++i) {
            if (i < d.PaletteEntries && usage != DIB_PAL_COLORS) {
                const uint8_t* e = bmi + d.PaletteOffset + i * entrySize;
                // Entries are stored blue, green, red, with a fourth byte in the 4-byte form that
                // is not read.
                palette[i] = qRgb(e[2], e[1], e[0]);
            } else {
                // Palette indexes into a logical palette are drawn as grey levels.
                const int g = d.PaletteEntries > 1 ? int(std::min<uint32_t>(i, d.PaletteEntries - 1) * 255 / (d.PaletteEntries - 1)) : 0;
                // With 4 entries the greys are 0, 85, 170 and 255, and indexes past the last
                // repeat 255; a single entry gives black. Indexes past the stored entries of an
                // RGB palette take these greys too.
                palette[i] = qRgb(g, g, g);
            }
        }
    }
    uint32_t masks[3] = {d.Masks[0], d.Masks[1], d.Masks[2]};
    // Plain 16- and 32-bit data use fixed masks, 5 bits per channel and 8 bits per channel in the
    // low 24 bits; bit-field data keeps the masks ParseDib read.
    if (d.Compression == BI_RGB && d.BitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (d.Compression == BI_RGB && d.BitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    for (int y = 0; y < h; ++y) {
        // Bottom-up data stores the image's last row first, so output row y reads stored row h − 1
        // − y; with a negative height rows are in order.
        const uint8_t* row = bits + uint64_t(topDown ? y : h - 1 - y) * d.Stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (d.BitCount) {
            // 1-bit pixels take the most significant bit first, so x 10 reads byte 1, bit 5; 4-bit
            // pixels take the high nibble for even x.
            case 1: out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: out[x] = palette[row[x]]; break;
            case 16: {
                const uint32_t v = Get16(row + x * 2);
                out[x] = qRgb(MaskChannel(v, masks[0]), MaskChannel(v, masks[1]), MaskChannel(v, masks[2]));
                break;
            }
            // 24-bit pixels are stored blue, green, red.
            case 24: out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            case 32: {
                const uint32_t v = Get32(row + x * 4);
                out[x] = qRgb(MaskChannel(v, masks[0]), MaskChannel(v, masks[1]), MaskChannel(v, masks[2]));
                break;
            }
            }
        }
    }
    return image;
}
