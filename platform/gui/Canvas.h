#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <span>

// Colours are 32-bit values with red in the low byte; clNone means no colour.
using TColor = int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSilver = 0xC0C0C0;

inline int ColorRed(TColor c) { return c & 0xFF; }
inline int ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
inline int ColorBlue(TColor c) { return (c >> 16) & 0xFF; }

// Font style bits as the platform's font style set holds them.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

enum class TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum class TBrushStyle : uint8_t { bsSolid, bsClear };

// A logical font. Height is in device pixels: negative gives the character height (the usual
// form, -MulDiv(points, 96, 72)), positive the cell height. Escapement is in tenths of a degree.
struct TFontDesc {
    QString Name = QStringLiteral("Arial");
    int Height = -13; // 10 points at 96 pixels per inch
    uint8_t Style = 0;
    TColor Color = clBlack;
    int Escapement = 0;
    int Orientation = 0;
    uint8_t Charset = 1;

    int Size() const;          // points at 96 pixels per inch
    void SetSize(int points);  // Height := -round(points * 96 / 72)
    bool operator==(const TFontDesc&) const = default;
};

struct TPenDesc {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
    bool operator==(const TPenDesc&) const = default;
};

struct TBrushDesc {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
    bool operator==(const TBrushDesc&) const = default;
};

// Options of ExtTextOut, as the metafile stores them.
enum TExtTextOutOption : uint32_t { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };

// Where the reference point of text lies (SetTextAlign), one horizontal and one vertical value
// or-ed together; the default is the top-left corner of the first character cell.
enum TTextAlign : uint32_t {
    TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
    TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24
};

// How a stretched image is resampled (SetStretchBltMode); halftone smooths it.
enum TStretchMode : uint8_t { smBlackOnWhite = 1, smWhiteOnBlack = 2, smColorOnColor = 3, smHalftone = 4 };

// The one drawing interface of the engine, in pixels at 96 per inch. Font, Pen and Brush are
// plain state, like the platform canvas's: a back end realises them before the next primitive
// that uses them. Text is drawn with the font's colour; the background of text is filled with
// the brush colour unless the brush style is clear (transparent text). A font whose Escapement
// is not 0 draws text turned counter-clockwise by that many tenths of a degree around its
// reference point.
class TCanvas {
public:
    virtual ~TCanvas() = default;

    TFontDesc Font;
    TPenDesc Pen;
    TBrushDesc Brush;
    uint32_t TextAlign = TA_LEFT | TA_TOP;
    TStretchMode StretchMode = smBlackOnWhite;

    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // Outlined with the pen and filled with the brush; right and bottom edges excluded.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    // Filled with the brush, no outline; right and bottom edges excluded.
    virtual void FillRect(const QRect& rect) = 0;
    virtual void Polygon(std::span<const QPoint> points) = 0;

    // Text with its top-left corner at (x, y) (with the default TextAlign).
    virtual void TextOut(int x, int y, const QString& text) = 0;
    // options: ETO_CLIPPED clips to clip (which must then be given), ETO_OPAQUE fills it; clip
    // is the platform's rectangle (left, top, right, bottom), right and bottom excluded, held as
    // QRect(left, top, right - left, bottom - top).
    // dx, when given, holds one advance per character; otherwise the font's advances are used.
    virtual void ExtTextOut(int x, int y, uint32_t options, const QRect* clip, const QString& text,
                            std::span<const int> dx = {}) = 0;
    void TextRect(const QRect& clip, int x, int y, const QString& text) { ExtTextOut(x, y, ETO_CLIPPED, &clip, text); }

    // Measures with the current Font, in whole pixels as the text would be drawn.
    virtual QSize TextExtent(const QString& text) = 0;
    int TextWidth(const QString& text) { return TextExtent(text).width(); }
    int TextHeight(const QString& text) { return TextExtent(text).height(); }
    // The advance of each character of text with the current Font, as TextExtent adds them up:
    // dx receives one value per UTF-16 unit and the sum is returned. Text layout measures a line
    // once this way instead of measuring each of its pieces.
    virtual int TextAdvances(const QString& text, int* dx);

    // Saves the device state (font, pen, brush, text alignment, stretch mode, clipping) and returns
    // its number; RestoreDC(-1) restores the last save, RestoreDC(n) the save numbered n, and
    // both put the saved Font, Pen, Brush, TextAlign and StretchMode back into these fields.
    virtual int SaveDC() = 0;
    virtual void RestoreDC(int saved) = 0;
    virtual void IntersectClipRect(int left, int top, int right, int bottom) = 0;

    // Paints source (or the part src of it) stretched into dest.
    virtual void StretchDraw(const QRect& dest, const QImage& image, const QRect& src = QRect()) = 0;
    // The area whose drawing can show (a page's paper); empty when the canvas sets no bound.
    virtual QRect ShownArea() const { return {}; }
};
