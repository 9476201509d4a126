#pragma once

#include "platform/gui/Canvas.h"
// A device context keeps its pens, brushes and modes in the numbers the metafile format defines.
#include "platform/metafile/EmfFormat.h"
#include "platform/metafile/EmfWriter.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRawFont>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <span>
#include <vector>

class QPainter;
class TMeasuredFont;

// How glyphs of a font of pixelSize can be drawn under a transform to device pixels: rasterised
// by the font engine, filled from their outlines where the engine would fail on them (a glyph
// stretched far more one way than the other), or not at all (a transform that is not finite,
// flattens the glyph to nothing, or makes it longer than any device).
enum class TGlyphDrawing { Rasterised, Outlines, LeftOut };
TGlyphDrawing GlyphDrawing(const QTransform& toDevice, double pixelSize);

// A pen, brush and font as a device context holds them.
struct TGdiPen {
    uint32_t Style = Emf::PS_SOLID;
    int32_t Width = 0; // 0 draws one device pixel wide
    uint32_t Color = 0;
};
struct TGdiBrush {
    uint32_t Style = Emf::BS_SOLID;
    uint32_t Color = 0xFFFFFF;
    uint32_t Hatch = 0;
    QImage Pattern; // for pattern brushes
};

inline QColor ColorOfRef(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// Drawing with the semantics of the platform's device context onto a QPainter: its pen, brush,
// font, text colours and modes, text alignment and clipping, in logical pixels mapped by a
// transform onto the painter. The QPainter canvas and the metafile player both draw through it,
// so a page recorded and played looks as the same page painted directly. Text is placed with
// whole-pixel advances (the recorded ones, or the measured ones), so nothing drifts at any zoom.
// With no painter it keeps the state and draws nothing.
class QRawFont;

class TGdiPainter {
public:
    explicit TGdiPainter(QPainter* painter);
    ~TGdiPainter();
    TGdiPainter(const TGdiPainter&) = delete;
    TGdiPainter& operator=(const TGdiPainter&) = delete;

    QPainter* Painter() const { return FPainter; }

    // The state the drawing primitives use.
    TGdiPen Pen;
    TGdiBrush Brush;
    TLogFont Font;
    uint32_t TextColor = 0;
    uint32_t BkColor = 0xFFFFFF;
    uint32_t BkMode = Emf::OPAQUE;
    uint32_t TextAlign = 0;
    uint32_t StretchMode = smBlackOnWhite;
    uint32_t PolyFillMode = Emf::ALTERNATE;
    QPointF Position;

    // Logical pixels to the painter's coordinates at construction.
    void SetTransform(const QTransform& logical);
    const QTransform& Transform() const { return FLogical; }
    // Logical pixels to device pixels of the painter.
    QTransform LogicalToDevice() const { return FLogical * FBase; }

    void FillRect(const QRectF& rect, uint32_t rop = Emf::PATCOPY);
    void Rectangle(double left, double top, double right, double bottom);
    void RoundRect(double left, double top, double right, double bottom, double rx, double ry);
    void Ellipse(double left, double top, double right, double bottom);
    void MoveTo(QPointF p) { Position = p; }
    void LineTo(QPointF p);
    void Polygon(std::span<const QPointF> points);
    void Polyline(std::span<const QPointF> points);
    void PolyPolygon(std::span<const QPointF> points, std::span<const uint32_t> counts);
    void SetPixel(QPointF p, uint32_t colorRef);
    // One run of text at the reference point; advances has one value per UTF-16 unit (or two
    // with paired, x then y) or is null to use the font's own; rect is the clipping and opaque
    // rectangle (right and bottom excluded) that options ask for.
    void TextOut(QPointF reference, QStringView text, const int32_t* advances, bool paired, uint32_t options,
                 const QRectF* rect);
    void DrawImage(const QRectF& dest, const QImage& image, const QRectF& source);

    // Fills and/or outlines a path given in logical pixels with the current brush and pen.
    void DrawPath(const QPainterPath& path, bool fill, bool stroke);

    void IntersectClip(const QRectF& rect);
    void ExcludeClip(const QRectF& rect);
    // Combines the clipping with an area in the painter's coordinates at construction by a RGN_
    // mode; no area with RGN_COPY goes back to the clipping the painter came with.
    void SelectClip(const QPainterPath* area, uint32_t mode);

    void Save();
    // Restores the state saved levels saves ago (1 is the last).
    bool Restore(int levels);
    int SaveDepth() const { return int(FSaved.size()); }

    const TMeasuredFont& MeasuredFont();

private:
    struct State {
        TGdiPen Pen;
        TGdiBrush Brush;
        TLogFont Font;
        uint32_t TextColor, BkColor, BkMode, TextAlign, StretchMode, PolyFillMode;
        QPointF Position;
        QTransform Logical;
    };
    void Apply();
    void DrawTextDecoration(const QRawFont& font, double startX, double width, double baseline);
    // Glyphs of one face at their places on the baseline, as a run or, far stretched, as outlines.
    struct TGlyphs {
        QRawFont Font;
        std::vector<quint32> Indexes;
        std::vector<QPointF> Positions;
    };
    void DrawGlyphs(TGlyphDrawing drawing, const QRawFont& font, const quint32* glyphs, const QPointF* positions,
                    int count);
    void DrawFallbackGlyphs(TGlyphDrawing drawing, const TMeasuredFont& m, std::vector<TGlyphs>& fallbacks,
                            const QTransform& glyphTransform);
    static int TakeFallbackGlyphs(const TMeasuredFont& m, QStringView text, quint32* glyphs, QPointF* positions,
                                  int count, std::vector<TGlyphs>& fallbacks);
    bool PreparePen(QPen& pen) const;
    bool PrepareBrush(QBrush& brush) const;
    // Outlines the closed figures with a solid one-pixel pen; false for any other pen.
    bool OutlineOnePixel(const QPen& pen, const QList<QPolygonF>& figures);

    QPainter* FPainter;
    QTransform FBase;
    QTransform FLogical;
    bool FTransformDirty = true;
    std::vector<State> FSaved;
    bool FHadClip = false;
    QRegion FInitialClip;
    const TMeasuredFont* FMeasured = nullptr;
    TLogFont FMeasuredFor;
};

// The QPainter canvas: draws at once on a painter, in its coordinates at construction, with the
// same results as recording the page and playing it back.
class TPainterCanvas final : public TCanvas {
public:
    explicit TPainterCanvas(QPainter& painter);
    ~TPainterCanvas() override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void FillRect(const QRect& rect) override;
    void Polygon(std::span<const QPoint> points) override;
    void TextOut(int x, int y, const QString& text) override;
    void ExtTextOut(int x, int y, uint32_t options, const QRect* clip, const QString& text,
                    std::span<const int> dx = {}) override;
    QSize TextExtent(const QString& text) override;
    int TextAdvances(const QString& text, int* dx) override;
    int SaveDC() override;
    void RestoreDC(int saved) override;
    void IntersectClipRect(int left, int top, int right, int bottom) override;
    void StretchDraw(const QRect& dest, const QImage& image, const QRect& src = QRect()) override;

private:
    struct Saved {
        TFontDesc Font;
        TPenDesc Pen;
        TBrushDesc Brush;
        uint32_t TextAlign;
        TStretchMode StretchMode;
    };
    void SyncPen();
    void SyncBrush();
    void SyncText();

    TGdiPainter FDevice;
    std::vector<Saved> FSaved;
};
