#include "platform/gui/PainterCanvas.h"

#include "platform/gui/TextMeasure.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

using namespace Emf;

TGdiPainter::TGdiPainter(QPainter* painter)
    : FPainter(painter)
{
    if (!FPainter)
        return;
    FBase = FPainter->worldTransform();
    FPainter->save();
    FHadClip = FPainter->hasClipping();
    if (FHadClip)
        FInitialClip = FPainter->clipRegion();
    // Figures are drawn aliased, as the platform does; text is smoothed.
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FPainter->setRenderHint(QPainter::TextAntialiasing, true);
}

TGdiPainter::~TGdiPainter()
{
    if (!FPainter)
        return;
    for (size_t i = 0; i < FSaved.size(); ++i)
        FPainter->restore();
    FPainter->restore();
}

void TGdiPainter::SetTransform(const QTransform& logical)
{
    FLogical = logical;
    FTransformDirty = true;
}

void TGdiPainter::Apply()
{
    if (FTransformDirty) {
        FPainter->setWorldTransform(FLogical * FBase);
        FTransformDirty = false;
    }
}

bool TGdiPainter::PreparePen(QPen& pen) const
{
    const uint32_t style = Pen.Style & PS_STYLE_MASK;
    if (style == PS_NULL)
        return false;
    pen = QPen(ColorOfRef(Pen.Color));
    pen.setWidthF(std::max(0, Pen.Width));
    switch (style) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: case PS_ALTERNATE: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    if (Pen.Width > 1) {
        switch (Pen.Style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
        default: pen.setCapStyle(Qt::RoundCap); break;
        }
        switch (Pen.Style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
        default: pen.setJoinStyle(Qt::RoundJoin); break;
        }
    } else {
        pen.setCapStyle(Qt::FlatCap);
    }
    return true;
}

bool TGdiPainter::PrepareBrush(QBrush& brush) const
{
    switch (Brush.Style) {
    case BS_NULL:
        return false;
    case BS_HATCHED: {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        brush = QBrush(ColorOfRef(Brush.Color), Brush.Hatch < 6 ? hatches[Brush.Hatch] : Qt::SolidPattern);
        return true;
    }
    case BS_PATTERN: case BS_DIBPATTERN: case BS_DIBPATTERNPT:
        if (!Brush.Pattern.isNull()) {
            brush = QBrush(Brush.Pattern);
            return true;
        }
        brush = QBrush(Qt::black);
        return true;
    default:
        brush = QBrush(ColorOfRef(Brush.Color));
        return true;
    }
}

void TGdiPainter::FillRect(const QRectF& rect, uint32_t rop)
{
    if (!FPainter)
        return;
    QBrush brush;
    if (rop == BLACKNESS) {
        brush = QBrush(Qt::black);
    } else if (rop == WHITENESS) {
        brush = QBrush(Qt::white);
    } else if (!PrepareBrush(brush)) {
        return;
    }
    Apply();
    if (brush.style() != Qt::SolidPattern && brush.style() != Qt::TexturePattern && BkMode == OPAQUE)
        FPainter->fillRect(rect.normalized(), ColorOfRef(BkColor));
    FPainter->fillRect(rect.normalized(), brush);
}

void TGdiPainter::Rectangle(double left, double top, double right, double bottom)
{
    if (!FPainter)
        return;
    const QRectF box = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    FillRect(box);
    QPen pen;
    if (!PreparePen(pen))
        return;
    Apply();
    pen.setJoinStyle(Qt::MiterJoin);
    FPainter->setPen(pen);
    FPainter->setBrush(Qt::NoBrush);
    // The outline runs through the centres of the edge pixels, right and bottom excluded.
    FPainter->drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
}

void TGdiPainter::RoundRect(double left, double top, double right, double bottom, double rx, double ry)
{
    if (!FPainter)
        return;
    const QRectF box = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized().adjusted(0.5, 0.5, -0.5, -0.5);
    QPen pen;
    QBrush brush;
    Apply();
    FPainter->setPen(PreparePen(pen) ? pen : QPen(Qt::NoPen));
    FPainter->setBrush(PrepareBrush(brush) ? brush : QBrush(Qt::NoBrush));
    FPainter->drawRoundedRect(box, rx / 2, ry / 2);
}

void TGdiPainter::Ellipse(double left, double top, double right, double bottom)
{
    if (!FPainter)
        return;
    const QRectF box = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized().adjusted(0.5, 0.5, -0.5, -0.5);
    QPen pen;
    QBrush brush;
    Apply();
    FPainter->setPen(PreparePen(pen) ? pen : QPen(Qt::NoPen));
    FPainter->setBrush(PrepareBrush(brush) ? brush : QBrush(Qt::NoBrush));
    FPainter->drawEllipse(box);
}

void TGdiPainter::LineTo(QPointF p)
{
    QPen pen;
    if (FPainter && PreparePen(pen)) {
        Apply();
        FPainter->setPen(pen);
        FPainter->drawLine(Position + QPointF(0.5, 0.5), p + QPointF(0.5, 0.5));
    }
    Position = p;
}

void TGdiPainter::Polygon(std::span<const QPointF> points)
{
    if (!FPainter || points.empty())
        return;
    Apply();
    QPolygonF polygon(qsizetype(points.size()));
    std::copy(points.begin(), points.end(), polygon.begin());
    const Qt::FillRule rule = PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    QBrush brush;
    if (PrepareBrush(brush)) {
        FPainter->setPen(Qt::NoPen);
        FPainter->setBrush(brush);
        FPainter->drawPolygon(polygon, rule);
    }
    QPen pen;
    if (PreparePen(pen) && !OutlineOnePixel(pen, {polygon})) {
        FPainter->setPen(pen);
        FPainter->setBrush(Qt::NoBrush);
        FPainter->drawPolygon(polygon.translated(0.5, 0.5), rule);
    }
}

// A solid pen of one pixel outlines a figure on every pixel its edges pass through, both ends
// of each edge included, as the platform does. Stroking the outline as a path would not: an
// edge's stroke starts half a pixel after its first point, and a figure with no inside (a bar
// one pixel wide) would lose its first row. Each edge is filled as the square-capped band
// around it, which stays exact when the page is scaled for printing.
bool TGdiPainter::OutlineOnePixel(const QPen& pen, const QList<QPolygonF>& figures)
{
    if (pen.style() != Qt::SolidLine || Pen.Width != 1)
        return false;
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    stroker.setCapStyle(Qt::SquareCap);
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    for (const QPolygonF& figure : figures) {
        for (qsizetype i = 0; i < figure.size(); ++i) {
            const QPointF from = figure[i], to = figure[(i + 1) % figure.size()];
            if (from == to) {
                outline.addRect(QRectF(from, QSizeF(1, 1)));
                continue;
            }
            QPainterPath edge(from + QPointF(0.5, 0.5));
            edge.lineTo(to + QPointF(0.5, 0.5));
            outline.addPath(stroker.createStroke(edge));
        }
    }
    FPainter->fillPath(outline, pen.color());
    return true;
}

void TGdiPainter::Polyline(std::span<const QPointF> points)
{
    QPen pen;
    if (!FPainter || points.size() < 2 || !PreparePen(pen))
        return;
    Apply();
    QPolygonF line(qsizetype(points.size()));
    std::copy(points.begin(), points.end(), line.begin());
    FPainter->setPen(pen);
    FPainter->drawPolyline(line.translated(0.5, 0.5));
}

void TGdiPainter::PolyPolygon(std::span<const QPointF> points, std::span<const uint32_t> counts)
{
    if (!FPainter)
        return;
    QPainterPath path;
    path.setFillRule(PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    QList<QPolygonF> figures;
    size_t at = 0;
    for (uint32_t n : counts) {
        if (n == 0 || at + n > points.size())
            break;
        QPolygonF polygon{qsizetype(n)};
        std::copy(points.begin() + qsizetype(at), points.begin() + qsizetype(at + n), polygon.begin());
        path.addPolygon(polygon);
        path.closeSubpath();
        figures.append(polygon);
        at += n;
    }
    Apply();
    QBrush brush;
    if (PrepareBrush(brush))
        FPainter->fillPath(path, brush);
    QPen pen;
    if (PreparePen(pen) && !OutlineOnePixel(pen, figures))
        FPainter->strokePath(path.translated(0.5, 0.5), pen);
}

void TGdiPainter::SetPixel(QPointF p, uint32_t colorRef)
{
    if (!FPainter)
        return;
    Apply();
    FPainter->fillRect(QRectF(p, QSizeF(1, 1)), ColorOfRef(colorRef));
}

const TMeasuredFont& TGdiPainter::MeasuredFont()
{
    if (!FMeasured || !(FMeasuredFor == Font)) {
        FMeasured = &TextMeasure::Font(Font.FaceName, Font.Height, Font.Weight >= 600, Font.Italic != 0);
        FMeasuredFor = Font;
    }
    return *FMeasured;
}

namespace {
// The largest glyph, in device pixels along any direction, handed to Qt's font engine: beyond it
// (or with a transform that is not finite or flattens the glyph to nothing) the engine cannot
// render the glyph and the run is left out. No page or zoom comes near it.
constexpr double kMaxDeviceGlyphSize = 16384;
// Beyond this ratio between the most and the least a glyph is stretched in any direction, it is
// drawn from its outline: Qt hands a stretched glyph of small area to FreeType to rasterise,
// which fails for a very long and thin one (800 against 4, also when it lies along a diagonal),
// and Qt's glyph cache then copies from a bitmap that is not there. Printers with unequal
// resolutions (600 by 1200) stay well inside it.
constexpr double kMaxGlyphAspect = 8;

// How much the transform stretches a glyph at most and at least, over every direction: the
// singular values of its linear part. Lengths of its rows would not do: text turned by 45
// degrees under a lopsided mapping has rows of equal length and is still stretched 23,000 to 1.
struct TGlyphStretch {
    double Most;
    double Least;
};

TGlyphStretch GlyphStretch(const QTransform& t)
{
    const double e = (t.m11() + t.m22()) / 2, f = (t.m11() - t.m22()) / 2;
    const double g = (t.m21() + t.m12()) / 2, h = (t.m21() - t.m12()) / 2;
    const double most = std::hypot(e, h) + std::hypot(f, g);
    // Their product is the determinant's size; so the least keeps its precision when it is
    // thousands of times smaller than the most.
    return {most, most > 0 ? std::abs(t.determinant()) / most : 0};
}
} // namespace

TGlyphDrawing GlyphDrawing(const QTransform& toDevice, double pixelSize)
{
    const TGlyphStretch stretch = GlyphStretch(toDevice);
    const double det = toDevice.determinant();
    const bool finite = std::isfinite(stretch.Most) && std::isfinite(toDevice.dx()) && std::isfinite(toDevice.dy())
        && std::isfinite(det);
    if (!finite || det == 0 || !(stretch.Least > 0) || pixelSize * stretch.Most > kMaxDeviceGlyphSize)
        return TGlyphDrawing::LeftOut;
    return stretch.Most > kMaxGlyphAspect * stretch.Least ? TGlyphDrawing::Outlines : TGlyphDrawing::Rasterised;
}

namespace {
void FillGlyphOutlines(QPainter& painter, const QRawFont& font, const quint32* glyphs, const QPointF* positions,
                       int count, const QColor& color)
{
    QPainterPath outlines;
    for (int i = 0; i < count; ++i)
        outlines.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
    painter.fillPath(outlines, color);
}
} // namespace

void TGdiPainter::TextOut(QPointF reference, QStringView text, const int32_t* advances, bool paired,
                          uint32_t options, const QRectF* rect)
{
    if (!FPainter)
        return;
    const TMeasuredFont& m = MeasuredFont();
    QTransform local = QTransform::fromTranslate(reference.x(), reference.y());
    if (Font.Escapement % 3600 != 0)
        local.rotate(-Font.Escapement / 10.0); // counter-clockwise on a page whose y axis points down
    const QTransform glyphTransform = local * FLogical * FBase;
    const TGlyphDrawing drawing = GlyphDrawing(glyphTransform, m.PixelSize());
    if (drawing == TGlyphDrawing::LeftOut)
        return;
    const qsizetype n = text.size();

    // Where each UTF-16 unit starts along the baseline, from the recorded advances.
    QVarLengthArray<double, 256> xs(n);
    QVarLengthArray<double, 256> ys(n);
    double x = 0, y = 0;
    for (qsizetype i = 0; i < n; ++i) {
        xs[i] = x;
        ys[i] = y;
        if (advances) {
            x += paired ? advances[2 * i] : advances[i];
            if (paired)
                y -= advances[2 * i + 1];
        } else {
            x += m.Advance(text, i);
        }
    }
    const double total = x;
    double startX = 0;
    if ((TextAlign & TA_CENTER) == TA_CENTER)
        startX = -total / 2;
    else if (TextAlign & TA_RIGHT)
        startX = -total;
    double baseline = m.Ascent();
    if ((TextAlign & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if (TextAlign & TA_BOTTOM)
        baseline = -m.Descent();

    Apply();
    bool clipped = (options & ETO_CLIPPED) && rect;
    // Text that lies wholly inside its clipping rectangle needs no clipping, which is costly.
    if (clipped && Font.Escapement % 3600 == 0
        && rect->contains(QRectF(reference.x() + startX, reference.y() + baseline - m.Ascent(), total, m.Height())
                              .adjusted(-m.Height() / 4.0, 0, m.Height() / 4.0, 0)))
        clipped = false;
    if (clipped)
        FPainter->save();
    if ((options & ETO_OPAQUE) && rect)
        FPainter->fillRect(*rect, ColorOfRef(BkColor));
    if (clipped)
        FPainter->setClipRect(*rect, FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);

    FPainter->setWorldTransform(glyphTransform);
    FTransformDirty = true;

    if (BkMode == OPAQUE && n > 0)
        FPainter->fillRect(QRectF(startX, baseline - m.Ascent(), total, m.Height()), ColorOfRef(BkColor));

    if (n > 0 && m.RawFont().isValid()) {
        QVarLengthArray<quint32, 256> glyphs(n);
        int count = int(n);
        m.RawFont().glyphIndexesForChars(reinterpret_cast<const QChar*>(text.data()), int(n), glyphs.data(), &count);
        QVarLengthArray<QPointF, 256> positions(count);
        int g = 0;
        bool lacking = false;
        for (qsizetype i = 0; i < n && g < count; ++i, ++g) {
            positions[g] = QPointF(startX + xs[i], baseline + ys[i]);
            lacking |= glyphs[g] == 0;
            if (QChar::isHighSurrogate(text[i].unicode()) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
                ++i;
        }
        std::vector<TGlyphs> fallbacks;
        if (lacking)
            g = TakeFallbackGlyphs(m, text, glyphs.data(), positions.data(), g, fallbacks);
        DrawGlyphs(drawing, m.RawFont(), glyphs.constData(), positions.constData(), g);
        DrawFallbackGlyphs(drawing, m, fallbacks, glyphTransform);
        DrawTextDecoration(m.RawFont(), startX, total, baseline);
    }
    if (clipped)
        FPainter->restore();
}

void TGdiPainter::DrawGlyphs(TGlyphDrawing drawing, const QRawFont& font, const quint32* glyphs,
                             const QPointF* positions, int count)
{
    if (count <= 0)
        return;
    if (drawing == TGlyphDrawing::Outlines) {
        FillGlyphOutlines(*FPainter, font, glyphs, positions, count, ColorOfRef(TextColor));
        return;
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setRawData(glyphs, positions, count);
    FPainter->setPen(ColorOfRef(TextColor));
    FPainter->drawGlyphRun(QPointF(0, 0), run);
}

// Fallback faces smaller than the font are drawn scaled up to it, about the origin of the run,
// and filled from their outlines, as Qt fills large glyphs itself: the face standing in for a
// script no installed face has would rasterise its box and scale the image to the whole size it
// is drawn at, however little of it the device shows.
void TGdiPainter::DrawFallbackGlyphs(TGlyphDrawing drawing, const TMeasuredFont& m, std::vector<TGlyphs>& fallbacks,
                                     const QTransform& glyphTransform)
{
    if (fallbacks.empty())
        return;
    const double up = double(m.PixelSize()) / m.FallbackPixelSize();
    if (up != 1) {
        drawing = TGlyphDrawing::Outlines;
        FPainter->setWorldTransform(QTransform::fromScale(up, up) * glyphTransform);
        for (TGlyphs& fallback : fallbacks)
            for (QPointF& p : fallback.Positions)
                p /= up;
    }
    for (const TGlyphs& fallback : fallbacks)
        DrawGlyphs(drawing, fallback.Font, fallback.Indexes.data(), fallback.Positions.data(),
                   int(fallback.Indexes.size()));
    if (up != 1)
        FPainter->setWorldTransform(glyphTransform);
}

// Characters the font lacks (glyph 0, its empty box) move to runs of the faces that have them,
// one run per face, at the places the text gave them; the rest close up in place. A character
// no face has keeps its box. Returns how many glyphs stay in the font's own run.
int TGdiPainter::TakeFallbackGlyphs(const TMeasuredFont& m, QStringView text, quint32* glyphs, QPointF* positions,
                                    int count, std::vector<TGlyphs>& fallbacks)
{
    int kept = 0;
    qsizetype i = 0;
    for (int g = 0; g < count; ++g, ++i) {
        char32_t ch = text[i].unicode();
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ch = QChar::surrogateToUcs4(char16_t(ch), text[++i].unicode());
        const TMeasuredFont::TFallbackGlyph* fallback = glyphs[g] == 0 ? &m.FallbackGlyph(ch) : nullptr;
        if (!fallback || !fallback->Font.isValid()) {
            glyphs[kept] = glyphs[g];
            positions[kept++] = positions[g];
            continue;
        }
        auto run = std::find_if(fallbacks.begin(), fallbacks.end(),
                                [&](const TGlyphs& r) { return r.Font == fallback->Font; });
        if (run == fallbacks.end())
            run = fallbacks.insert(fallbacks.end(), TGlyphs{fallback->Font, {}, {}});
        run->Indexes.push_back(fallback->Glyph);
        run->Positions.push_back(positions[g]);
    }
    return kept;
}

// Underline and strike-out drawn as lines of their own: a glyph run's decoration is placed
// differently, or not at all, by the raster painter, while print and screen must agree.
void TGdiPainter::DrawTextDecoration(const QRawFont& font, double startX, double width, double baseline)
{
    if ((!Font.Underline && !Font.StrikeOut) || width <= 0)
        return;
    // At least one device pixel thick, so that a small zoom keeps the line.
    const double scale = std::sqrt(std::abs(FPainter->worldTransform().determinant()));
    const double thickness = std::max(font.lineThickness(), scale > 0 ? 1.0 / scale : 1.0);
    const QColor color = ColorOfRef(TextColor);
    if (Font.Underline)
        FPainter->fillRect(QRectF(startX, baseline + font.underlinePosition() - thickness / 2, width, thickness), color);
    if (Font.StrikeOut)
        FPainter->fillRect(QRectF(startX, baseline - font.xHeight() / 2 - thickness / 2, width, thickness), color);
}

void TGdiPainter::DrawImage(const QRectF& dest, const QImage& image, const QRectF& source)
{
    if (!FPainter || image.isNull() || dest.width() == 0 || dest.height() == 0)
        return;
    Apply();
    const bool smooth = StretchMode == smHalftone;
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // A negative extent mirrors the image.
    const bool flipX = dest.width() < 0, flipY = dest.height() < 0;
    if (flipX || flipY) {
        // Only the part of the source inside the bitmap is copied, onto its share of the
        // destination: a damaged source rectangle would ask for a copy of any size.
        const QRectF wanted = source.normalized();
        const QRectF inside = wanted.intersected(QRectF(image.rect()));
        if (inside.isEmpty())
            return;
        const QRectF d = dest.normalized();
        const double sx = d.width() / wanted.width(), sy = d.height() / wanted.height();
        const double fromLeft = flipX ? wanted.right() - inside.right() : inside.left() - wanted.left();
        const double fromTop = flipY ? wanted.bottom() - inside.bottom() : inside.top() - wanted.top();
        const QRectF target(d.left() + fromLeft * sx, d.top() + fromTop * sy, inside.width() * sx, inside.height() * sy);
        FPainter->drawImage(target, image.copy(inside.toAlignedRect()).mirrored(flipX, flipY));
    } else {
        FPainter->drawImage(dest, image, source);
    }
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void TGdiPainter::IntersectClip(const QRectF& rect)
{
    if (!FPainter)
        return;
    Apply();
    FPainter->setClipRect(rect.normalized(), FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TGdiPainter::ExcludeClip(const QRectF& rect)
{
    if (!FPainter)
        return;
    Apply();
    QPainterPath area;
    if (FPainter->hasClipping()) {
        area = FPainter->clipPath();
    } else {
        area.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
    }
    QPainterPath cut;
    cut.addRect(rect.normalized());
    FPainter->setClipPath(area.subtracted(cut), Qt::ReplaceClip);
}

void TGdiPainter::DrawPath(const QPainterPath& path, bool fill, bool stroke)
{
    if (!FPainter)
        return;
    Apply();
    QBrush brush;
    if (fill && PrepareBrush(brush)) {
        QPainterPath filled = path;
        filled.setFillRule(PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        FPainter->fillPath(filled, brush);
    }
    QPen pen;
    if (stroke && PreparePen(pen))
        FPainter->strokePath(path.translated(0.5, 0.5), pen);
}

void TGdiPainter::SelectClip(const QPainterPath* area, uint32_t mode)
{
    if (!FPainter)
        return;
    FPainter->setWorldTransform(FBase);
    FTransformDirty = true;
    if (!area) {
        if (mode == RGN_COPY) {
            if (FHadClip)
                FPainter->setClipRegion(FInitialClip, Qt::ReplaceClip);
            else
                FPainter->setClipping(false);
        }
        return;
    }
    const bool hasClip = FPainter->hasClipping();
    QPainterPath current;
    if (hasClip)
        current = FPainter->clipPath();
    QPainterPath result;
    switch (mode) {
    case RGN_AND: result = hasClip ? current.intersected(*area) : *area; break;
    case RGN_OR: result = hasClip ? current.united(*area) : *area; break;
    case RGN_XOR: result = hasClip ? current.united(*area).subtracted(current.intersected(*area)) : *area; break;
    case RGN_DIFF:
        if (!hasClip)
            current.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
        result = current.subtracted(*area);
        break;
    default: {
        // A copied region replaces the metafile's clipping, never the painter's own.
        result = *area;
        if (FHadClip) {
            QPainterPath initial;
            initial.addRegion(FInitialClip);
            result = result.intersected(initial);
        }
        break;
    }
    }
    FPainter->setClipPath(result, Qt::ReplaceClip);
}

void TGdiPainter::Save()
{
    FSaved.push_back({Pen, Brush, Font, TextColor, BkColor, BkMode, TextAlign, StretchMode, PolyFillMode, Position, FLogical});
    if (FPainter)
        FPainter->save();
}

bool TGdiPainter::Restore(int levels)
{
    if (levels < 1 || levels > int(FSaved.size()))
        return false;
    const State s = FSaved[FSaved.size() - size_t(levels)];
    if (FPainter)
        for (int i = 0; i < levels; ++i)
            FPainter->restore();
    FSaved.resize(FSaved.size() - size_t(levels));
    Pen = s.Pen;
    Brush = s.Brush;
    Font = s.Font;
    TextColor = s.TextColor;
    BkColor = s.BkColor;
    BkMode = s.BkMode;
    TextAlign = s.TextAlign;
    StretchMode = s.StretchMode;
    PolyFillMode = s.PolyFillMode;
    Position = s.Position;
    FLogical = s.Logical;
    FTransformDirty = true;
    return true;
}

// --- TPainterCanvas ---

TPainterCanvas::TPainterCanvas(QPainter& painter)
    : FDevice(&painter)
{
}

TPainterCanvas::~TPainterCanvas() = default;

void TPainterCanvas::SyncPen()
{
    FDevice.Pen.Style = PenStyleOf(Pen.Style);
    FDevice.Pen.Width = Pen.Width;
    FDevice.Pen.Color = ColorRefOf(Pen.Color);
}

void TPainterCanvas::SyncBrush()
{
    FDevice.Brush.Style = Brush.Style == TBrushStyle::bsClear ? BS_NULL : BS_SOLID;
    FDevice.Brush.Color = ColorRefOf(Brush.Color);
}

void TPainterCanvas::SyncText()
{
    FDevice.Font = LogFontOf(Font);
    FDevice.TextColor = ColorRefOf(Font.Color);
    FDevice.BkMode = Brush.Style == TBrushStyle::bsClear ? TRANSPARENT : OPAQUE;
    FDevice.BkColor = ColorRefOf(Brush.Color);
    FDevice.TextAlign = TextAlign;
}

void TPainterCanvas::MoveTo(int x, int y)
{
    FDevice.MoveTo(QPointF(x, y));
}

void TPainterCanvas::LineTo(int x, int y)
{
    SyncPen();
    FDevice.LineTo(QPointF(x, y));
}

void TPainterCanvas::Rectangle(int left, int top, int right, int bottom)
{
    SyncPen();
    SyncBrush();
    FDevice.Rectangle(left, top, right, bottom);
}

void TPainterCanvas::FillRect(const QRect& rect)
{
    SyncBrush();
    FDevice.FillRect(QRectF(rect));
}

void TPainterCanvas::Polygon(std::span<const QPoint> points)
{
    SyncPen();
    SyncBrush();
    QVarLengthArray<QPointF, 64> p(qsizetype(points.size()));
    std::copy(points.begin(), points.end(), p.begin());
    FDevice.Polygon(std::span<const QPointF>(p.constData(), size_t(p.size())));
}

void TPainterCanvas::TextOut(int x, int y, const QString& text)
{
    ExtTextOut(x, y, 0, nullptr, text);
}

void TPainterCanvas::ExtTextOut(int x, int y, uint32_t options, const QRect* clip, const QString& text,
                                std::span<const int> dx)
{
    SyncText();
    options &= (ETO_CLIPPED | ETO_OPAQUE);
    const QRectF rect = clip ? QRectF(*clip) : QRectF();
    const bool useDx = qsizetype(dx.size()) >= text.size();
    FDevice.TextOut(QPointF(x, y), text, useDx ? dx.data() : nullptr, false, clip ? options : 0,
                    clip ? &rect : nullptr);
}

QSize TPainterCanvas::TextExtent(const QString& text)
{
    const TMeasuredFont& m = TextMeasure::Font(Font);
    return QSize(m.TextWidth(text), m.Height());
}

int TPainterCanvas::TextAdvances(const QString& text, int* dx)
{
    return TextMeasure::Font(Font).Advances(text, dx);
}

int TPainterCanvas::SaveDC()
{
    FSaved.push_back({Font, Pen, Brush, TextAlign, StretchMode});
    FDevice.Save();
    return int(FSaved.size());
}

void TPainterCanvas::RestoreDC(int saved)
{
    const int64_t depth = int64_t(FSaved.size());
    // In 64 bits: the most negative level has no 32-bit counterpart.
    const int64_t levels = saved < 0 ? -int64_t(saved) : depth - saved + 1;
    if (saved == 0 || levels < 1 || levels > depth)
        return;
    const Saved s = FSaved[size_t(depth - levels)];
    FSaved.resize(size_t(depth - levels));
    FDevice.Restore(int(levels));
    Font = s.Font;
    Pen = s.Pen;
    Brush = s.Brush;
    TextAlign = s.TextAlign;
    StretchMode = s.StretchMode;
}

void TPainterCanvas::IntersectClipRect(int left, int top, int right, int bottom)
{
    FDevice.IntersectClip(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

void TPainterCanvas::StretchDraw(const QRect& dest, const QImage& image, const QRect& src)
{
    FDevice.StretchMode = StretchMode;
    const QRect source = src.isValid() ? src : image.rect();
    FDevice.DrawImage(QRectF(dest), image, QRectF(source));
}
