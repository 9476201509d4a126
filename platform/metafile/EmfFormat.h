/*
 * Defines the numbers and fixed sizes that readers and writers of enhanced metafiles share: record
 * types, header constants, stock-object indices, mode and style values, raster operations, and the
 * fixed part of each record this system writes. These are format values, so each must match the
 * files exactly; a changed number misreads or miswrites every record of its kind. The Put and Get
 * helpers copy through memcpy, so they work at any alignment inside a record buffer. memcpy keeps
 * the host's own byte order. Each Put returns the pointer just past what it stored, so a record
 * can be filled by chaining calls.
 */
#pragma once

// Numbers and fixed sizes of the enhanced-metafile format, as the files on disk hold them.

#include <cstdint>
#include <cstring>

namespace Emf {

// Each value is the type field that opens a record. The numbers 69, 107 and 117 have no entry, so
// code that switches on or indexes by type must treat them like any unknown type.
enum RecordType : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_SETBRUSHORGEX = 13,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPPERFLAGS = 16,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETCOLORADJUSTMENT = 23,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26,
    EMR_MOVETOEX = 27,
    EMR_SETMETARGN = 28,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ANGLEARC = 41,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_SELECTPALETTE = 48,
    EMR_CREATEPALETTE = 49,
    EMR_SETPALETTEENTRIES = 50,
    EMR_RESIZEPALETTE = 51,
    EMR_REALIZEPALETTE = 52,
    EMR_EXTFLOODFILL = 53,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_POLYDRAW = 56,
    EMR_SETARCDIRECTION = 57,
    EMR_SETMITERLIMIT = 58,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_FLATTENPATH = 65,
    EMR_WIDENPATH = 66,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_GDICOMMENT = 70,
    EMR_FILLRGN = 71,
    EMR_FRAMERGN = 72,
    EMR_INVERTRGN = 73,
    EMR_PAINTRGN = 74,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_MASKBLT = 78,
    EMR_PLGBLT = 79,
    EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_POLYDRAW16 = 92,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
    EMR_POLYTEXTOUTA = 96,
    EMR_POLYTEXTOUTW = 97,
    EMR_SETICMMODE = 98,
    EMR_CREATECOLORSPACE = 99,
    EMR_SETCOLORSPACE = 100,
    EMR_DELETECOLORSPACE = 101,
    EMR_GLSRECORD = 102,
    EMR_GLSBOUNDEDRECORD = 103,
    EMR_PIXELFORMAT = 104,
    EMR_DRAWESCAPE = 105,
    EMR_EXTESCAPE = 106,
    EMR_SMALLTEXTOUT = 108,
    EMR_FORCEUFIMAPPING = 109,
    EMR_NAMEDESCAPE = 110,
    EMR_COLORCORRECTPALETTE = 111,
    EMR_SETICMPROFILEA = 112,
    EMR_SETICMPROFILEW = 113,
    EMR_ALPHABLEND = 114,
    EMR_SETLAYOUT = 115,
    EMR_TRANSPARENTBLT = 116,
    EMR_GRADIENTFILL = 118,
    EMR_SETLINKEDUFIS = 119,
    EMR_SETTEXTJUSTIFICATION = 120,
    EMR_COLORMATCHTOTARGETW = 121,
    EMR_CREATECOLORSPACEW = 122,
};
// The highest RecordType, so a table of EMR_MAX + 1 entries can be indexed by any listed type; a
// type read from a file must be checked against it before indexing.
constexpr uint32_t EMR_MAX = 122;

// Header record.
constexpr uint32_t ENHMETA_SIGNATURE = 0x464D4520; // " EMF"
// The version value of the header.
constexpr uint32_t META_FORMAT_ENHANCED = 0x00010000;
// A reader needs these 88 bytes before it can find the length field, which is why loading from a
// stream reads exactly this much first.
constexpr uint32_t HeaderMinSize = 88;  // the base header, without its extensions
// The 20 bytes between HeaderMinSize and this size hold both extensions.
constexpr uint32_t HeaderSize = 108;    // with both extensions, as written here
constexpr uint32_t EofSize = 20;

// Stock objects: an object index with the high bit set names one of them.
constexpr uint32_t STOCK_OBJECT = 0x80000000;
// Index 9 has no entry. A record names one of these by OR-ing STOCK_OBJECT in, so BLACK_PEN is
// selected as 0x80000007.
enum StockObject : uint32_t {
    WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
    NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17, DC_BRUSH = 18, DC_PEN = 19,
};
// The highest stock index, 19.
constexpr uint32_t StockObjectLast = DC_PEN;

enum BkMode : uint32_t { TRANSPARENT = 1, OPAQUE = 2 };
// A pen style packs fields within their masks: the low nibble is the line style, then the end cap,
// then the join, with PS_GEOMETRIC marking a pen whose width counts. For example PS_SOLID |
// PS_ENDCAP_FLAT | PS_GEOMETRIC is 0x00010200.
enum PenStyle : uint32_t {
    PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
    PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0x0F,
    PS_ENDCAP_MASK = 0x0F00, PS_ENDCAP_SQUARE = 0x0100, PS_ENDCAP_FLAT = 0x0200,
    PS_JOIN_MASK = 0xF000, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000,
    PS_GEOMETRIC = 0x00010000,
};
// The value 4 has no entry.
enum BrushStyle : uint32_t { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6 };
enum GraphicsMode : uint32_t { GM_COMPATIBLE = 1, GM_ADVANCED = 2 };
// MM_TEXT maps one logical unit to one pixel, the five fixed modes have their own unit sizes, and
// the last two take their scale from the window and viewport extents.
enum MapMode : uint32_t {
    MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
    MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8,
};
// How a new clip region combines with the current one.
enum RegionMode : uint32_t { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// How a world-transform record combines its matrix with the current transform.
enum WorldTransformMode : uint32_t { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3, MWT_SET = 4 };
enum PolyFillMode : uint32_t { ALTERNATE = 1, WINDING = 2 };

// ExtTextOut options beyond clipping and opaque filling.
constexpr uint32_t ETO_GLYPH_INDEX = 0x0010;
// With ETO_PDY each character has an x and a y advance, so the advance array holds two values per
// character.
constexpr uint32_t ETO_PDY = 0x2000;
constexpr uint32_t ETO_NO_RECT = 0x0100;
// Text drawn with this alignment bit starts at the current position and moves it, instead of using
// the record's reference point.
constexpr uint32_t TA_UPDATECP = 1;

// Raster operations of the bit-block transfers.
constexpr uint32_t SRCCOPY = 0x00CC0020;
// PATCOPY paints with the selected brush; BLACKNESS and WHITENESS need neither source nor brush.
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;
// Whether a bitmap's colour table holds colours or palette indices.
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t DIB_PAL_COLORS = 1;
// Compression values of a bitmap info header.
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5;

// Fixed sizes of the records this system writes, and where their variable parts begin.
constexpr uint32_t LogFontSize = 92;             // LOGFONTW
// The 92-byte LOGFONTW followed by the full name, the style and the panose data.
constexpr uint32_t LogFontPanoseSize = 320;      // LOGFONTW with the full name, style and panose
// The 8-byte record header and the 4-byte object index come before the font, so the record is 12 +
// 320 = 332 bytes.
constexpr uint32_t ExtCreateFontSize = 12 + LogFontPanoseSize;
// The string and the advances come after these 76 bytes, at offsets the record gives.
constexpr uint32_t ExtTextOutFixedSize = 76;     // up to the string
// Ends after the source bitmap's offsets and sizes; the player reads cbBmi at 88 and the bits'
// offset and size at 92 and 96.
constexpr uint32_t BitBltFixedSize = 100;
// BitBlt's layout plus the source width and height at 100 and 104, hence 8 more bytes.
constexpr uint32_t StretchBltFixedSize = 108;
// Ends after the destination width and height at 72 and 76.
constexpr uint32_t StretchDIBitsFixedSize = 80;
// A core header is 12 bytes, which is why the player checks the size before it reads a signed
// height.
constexpr uint32_t BitmapInfoHeaderSize = 40;

// Millimetre-hundredths per inch: the frame of a header is in 0.01 mm.
constexpr int HimetricPerInch = 2540;

// Little-endian stores and loads at unaligned places of a record.
inline uint8_t* Put32(uint8_t* p, uint32_t v)
{
    // Returns the position after the four bytes, so stores chain: Put32(Put32(p, type), size).
    std::memcpy(p, &v, 4);
    return p + 4;
}
// The signed value is stored as its two's-complement bits.
inline uint8_t* PutI32(uint8_t* p, int32_t v)
{
    std::memcpy(p, &v, 4);
    return p + 4;
}
inline uint8_t* Put16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
    return p + 2;
}
// The float's bytes as they are, the form world-transform records hold their six matrix values in.
inline uint8_t* PutF32(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
    return p + 4;
}
inline uint32_t Get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline int32_t GetI32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint16_t Get16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
// The sign of 16-bit point coordinates is restored here; Get16 would make -1 into 65535.
inline int16_t GetI16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline float GetF32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace Emf
