/*
 * Validates Windows metafiles that carry a placeable header and plays their records onto a
 * QPainter. ReadPlaceable checks the key, the checksum and the standard header, then walks every
 * record once, so size errors are thrown before any drawing. Play reads the object count from the
 * header, builds a TPlayer and passes it each record in file order through ForEachRecord. TPlayer
 * keeps a device-context state (pen, brush, font, colours, alignment, current position, window)
 * plus a stack of saved copies that moves in step with QPainter's save and restore, and an object
 * table that create records fill and select records read. The window's origin and extent are
 * mapped onto the target rectangle by a transform built on the painter's transform at entry.
 */
#include "platform/metafile/Wmf.h"

#include "platform/core/Exception.h"
#include "platform/gui/PainterCanvas.h"
#include "platform/locale/Win1252.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

namespace {

constexpr qsizetype kPlaceableSize = 22;
// Records begin right after both headers, at byte 40.
constexpr qsizetype kHeaderSize = 18; // the metafile header, 9 words
// Caps the pixel count of an embedded bitmap before a BMP image is built for it.
constexpr qint64 kMaxDibPixels = 50'000'000;

// Record functions of the drawing records pictures use.
enum : uint16_t {
    META_EOF = 0x0000,
    META_REALIZEPALETTE = 0x0035,
    META_SETPALENTRIES = 0x0037,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETRELABS = 0x0105,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCHAREXTRA = 0x0108,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_OFFSETWINDOWORG = 0x020F,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_SELECTPALETTE = 0x0234,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_CREATEREGION = 0x06FF,
    META_CREATEPALETTE = 0x00F7,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33,
    META_STRETCHDIB = 0x0F43,
    META_SAVEDC = 0x001E,
};

[[noreturn]] void Invalid(const QString& why)
{
    throw Exception(QStringLiteral("Metafile non valido: %1").arg(why));
}

uint16_t U16(const char* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

int16_t I16(const char* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

uint32_t U32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One record: its function and the parameter words, read with bounds checks.
struct TRecord {
    uint16_t Function = 0;
    const char* Params = nullptr;
    qsizetype Size = 0; // bytes of parameters

    // Every accessor below checks against the parameter bytes and yields 0 past the end: Word(2)
    // needs 6 bytes.
    bool Has(qsizetype bytes) const { return bytes <= Size; }
    int16_t Word(int i) const { return Has(2 * (i + 1)) ? I16(Params + 2 * i) : 0; }
    uint16_t UWord(int i) const { return Has(2 * (i + 1)) ? U16(Params + 2 * i) : 0; }
    // i counts words, so DWord(3) reads bytes 6 to 9.
    uint32_t DWord(int i) const { return Has(2 * i + 4) ? U32(Params + 2 * i) : 0; }
};

// Walks the records after the headers, each checked to lie inside the data; stops after the
// end record. visit returns false to stop early.
template <class Visit> void ForEachRecord(const QByteArray& data, Visit&& visit)
{
    qsizetype offset = kPlaceableSize + kHeaderSize;
    while (offset < data.size()) {
        // Six bytes hold the 32-bit size and the 16-bit function, the least any record has.
        if (data.size() - offset < 6)
            Invalid(QStringLiteral("record troncato"));
        const uint32_t words = U32(data.constData() + offset);
        // The size counts 16-bit words including the 6-byte prefix; the product is taken in qint64
        // so a size near 2^32 cannot wrap past the check.
        if (words < 3 || qint64(words) * 2 > data.size() - offset)
            Invalid(QStringLiteral("dimensione di record errata"));
        TRecord record;
        record.Function = U16(data.constData() + offset + 4);
        record.Params = data.constData() + offset + 6;
        // For example, words = 5 gives 10 bytes, of which 4 are parameters.
        record.Size = qsizetype(words) * 2 - 6;
        // The end record is still passed to visit, and anything after it is ignored; data that
        // simply runs out without an end record ends the loop without an error.
        if (!visit(record) || record.Function == META_EOF)
            return;
        offset += qsizetype(words) * 2;
    }
}

QColor ColorRef(uint32_t c)
{
    // Red is the low byte, then green, then blue; the top byte is ignored.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A device-independent bitmap of a record, turned into an image through a BMP file image.
QImage DibImage(const char* dib, qsizetype size)
{
    if (size < 12)
        return {};
    const uint32_t headerSize = U32(dib);
    if (headerSize < 12 || headerSize > uint32_t(size))
        return {};
    qint64 width, height;
    uint32_t bitCount, colors = 0, compression = 0;
    qint64 paletteEntry = 4;
    // The 12-byte header has 16-bit width and height and 3-byte palette entries; every longer
    // header is read in the 40-byte layout.
    if (headerSize == 12) {
        width = U16(dib + 4);
        height = U16(dib + 6);
        bitCount = U16(dib + 10);
        paletteEntry = 3;
    } else {
        if (headerSize < 40)
            return {};
        width = qint32(U32(dib + 4));
        height = qint32(U32(dib + 8));
        bitCount = U16(dib + 14);
        compression = U32(dib + 16);
        colors = U32(dib + 32);
    }
    // A negative height is accepted, and only its magnitude is checked; the bitmap data itself is
    // passed on unchanged.
    height = std::abs(height);
    if (width <= 0 || height <= 0 || width * height > kMaxDibPixels)
        return {};
    // An 8-bit bitmap with no stated count gets 256 entries; 24-bit and 32-bit bitmaps have no
    // palette.
    if (colors == 0 && bitCount <= 8)
        colors = 1u << bitCount;
    if (colors > 256)
        return {};
    // This is the pixel offset in the BMP file; for example, a 40-byte header with 256 four-byte
    // entries gives 14 + 40 + 1024 = 1078.
    qint64 bitsOffset = 14 + qint64(headerSize) + qint64(colors) * paletteEntry;
    // With compression 3 or 6, colour masks follow a 40-byte header: three masks (12 bytes) or
    // four (16 bytes).
    if (headerSize == 40 && (compression == 3 || compression == 6))
        bitsOffset += compression == 3 ? 12 : 16;
    QByteArray bmp;
    bmp.reserve(14 + size);
    bmp.append("BM", 2);
    const uint32_t fileSize = uint32_t(14 + size);
    const uint32_t offset = uint32_t(bitsOffset);
    const uint32_t zero = 0;
    bmp.append(reinterpret_cast<const char*>(&fileSize), 4);
    bmp.append(reinterpret_cast<const char*>(&zero), 4);
    bmp.append(reinterpret_cast<const char*>(&offset), 4);
    bmp.append(dib, size);
    // QImage's BMP reader checks the rest and returns a null image on failure.
    return QImage::fromData(bmp, "BMP");
}

struct TPenObject {
    QPen Pen;
};
struct TBrushObject {
    QBrush Brush;
};
struct TFontObject {
    QFont Font;
    int Escapement = 0; // tenths of a degree
};
struct TOtherObject {};
using TObject = std::variant<TPenObject, TBrushObject, TFontObject, TOtherObject>;

// The whole state is copied onto Saved by SAVEDC; the defaults are a black hairline pen, a white
// brush, 12-pixel Arial and an opaque white background.
struct TDcState {
    QPen Pen{QColor(Qt::black), 0};
    QBrush Brush{QColor(Qt::white)};
    TFontObject Font;
    QColor TextColor{Qt::black};
    QColor BkColor{Qt::white};
    bool OpaqueBk = true;
    uint16_t TextAlign = 0;
    Qt::FillRule FillRule = Qt::OddEvenFill;
    QPointF Position;
    QPointF WindowOrg;
    QSizeF WindowExt;
};

class TPlayer {
public:
    // The object table gets as many empty slots as the header declares.
    TPlayer(QPainter& painter, const Wmf::TPlaceableHeader& header, const QRectF& target, int objectCount)
        : P(painter), Target(target), Objects(size_t(objectCount))
    {
        // Without any window records, the placeable bounds fill the target.
        State.WindowOrg = header.Bounds.topLeft();
        State.WindowExt = header.Bounds.size();
        State.Font.Font.setFamily(QStringLiteral("Arial"));
        State.Font.Font.setPixelSize(12);
        // ApplyWindow always starts from this entry transform, so each window change replaces the
        // mapping instead of stacking onto it.
        Base = P.transform();
        ApplyWindow();
        ApplyPenAndBrush();
    }

    void Play(const TRecord& r)
    {
        switch (r.Function) {
        // Pushing both the painter and State lets RESTOREDC unwind them together.
        case META_SAVEDC:
            P.save();
            Saved.push_back(State);
            break;
        case META_RESTOREDC: Restore(r.Word(0)); break;
        case META_SETBKCOLOR: State.BkColor = ColorRef(r.DWord(0)); break;
        // Only mode 2 is opaque; any other value makes the background transparent.
        case META_SETBKMODE: State.OpaqueBk = r.UWord(0) == 2; break;
        case META_SETTEXTCOLOR: State.TextColor = ColorRef(r.DWord(0)); break;
        case META_SETTEXTALIGN: State.TextAlign = r.UWord(0); break;
        case META_SETPOLYFILLMODE: State.FillRule = r.UWord(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case META_SETWINDOWORG:
            // Point records store y before x, so word 1 is x.
            State.WindowOrg = QPointF(r.Word(1), r.Word(0));
            ApplyWindow();
            break;
        case META_OFFSETWINDOWORG:
            State.WindowOrg += QPointF(r.Word(1), r.Word(0));
            ApplyWindow();
            break;
        case META_SETWINDOWEXT:
            // A zero extent is ignored because ApplyWindow would divide by it.
            if (r.Word(0) != 0 && r.Word(1) != 0) {
                State.WindowExt = QSizeF(r.Word(1), r.Word(0));
                ApplyWindow();
            }
            break;
        case META_MOVETO: State.Position = QPointF(r.Word(1), r.Word(0)); break;
        case META_LINETO: {
            const QPointF to(r.Word(1), r.Word(0));
            P.drawLine(State.Position, to);
            State.Position = to;
            break;
        }
        case META_RECTANGLE: P.drawRect(Rect(r, 0)); break;
        case META_ELLIPSE: P.drawEllipse(Rect(r, 0)); break;
        // Words 0 and 1 hold the corner ellipse's height and width, halved to give radii; the
        // rectangle starts at word 2.
        case META_ROUNDRECT: P.drawRoundedRect(Rect(r, 2), r.Word(1) / 2.0, r.Word(0) / 2.0); break;
        // The colour occupies words 0 and 1, followed by y and x.
        case META_SETPIXEL: P.fillRect(QRectF(r.Word(3), r.Word(2), 1, 1), ColorRef(r.DWord(0))); break;
        case META_POLYGON:
        case META_POLYLINE: {
            const int count = r.Word(0);
            // A count word plus count x,y pairs: count 3 needs 2 + 12 = 14 bytes.
            if (count <= 0 || !r.Has(2 + qsizetype(count) * 4))
                break;
            const QPolygonF polygon = Points(r, 1, count);
            if (r.Function == META_POLYGON)
                P.drawPolygon(polygon, State.FillRule);
            else
                P.drawPolyline(polygon);
            break;
        }
        case META_POLYPOLYGON: PolyPolygon(r); break;
        case META_INTERSECTCLIPRECT: P.setClipRect(Rect(r, 0), Qt::IntersectClip); break;
        case META_TEXTOUT: {
            const int count = r.Word(0);
            // The string is padded to whole words: count 5 takes 6 bytes, so y and x sit at words
            // 4 and 5, and the check needs 2 + 6 + 4 = 12 bytes.
            const qsizetype padded = (qsizetype(count) + 1) & ~qsizetype(1);
            if (count <= 0 || !r.Has(2 + padded + 4))
                break;
            const QString text = Win1252::Decode(r.Params + 2, count);
            const int at = int(1 + padded / 2);
            DrawText(QPointF(r.Word(at + 1), r.Word(at)), text, nullptr, 0);
            break;
        }
        case META_EXTTEXTOUT: ExtTextOut(r); break;
        case META_CREATEPENINDIRECT: CreatePen(r); break;
        case META_CREATEBRUSHINDIRECT: CreateBrush(r); break;
        case META_CREATEFONTINDIRECT: CreateFont(r); break;
        case META_CREATEPALETTE:
        case META_CREATEPATTERNBRUSH:
        case META_DIBCREATEPATTERNBRUSH:
        // Palettes and regions still take a slot, so later object indexes stay aligned; pattern
        // brushes stand in as plain gray.
        case META_CREATEREGION: AddObject(r.Function == META_CREATEPALETTE || r.Function == META_CREATEREGION
                                              ? TObject(TOtherObject{})
                                              : TObject(TBrushObject{QBrush(Qt::gray)})); break;
        case META_SELECTOBJECT: Select(r.UWord(0)); break;
        case META_DELETEOBJECT:
            // Freeing the slot lets AddObject reuse it, while a selected pen, brush or font keeps
            // its copy in State.
            if (r.UWord(0) < Objects.size())
                Objects[r.UWord(0)].reset();
            break;
        case META_STRETCHDIB:
            // rop, usage, source height, width, y, x, destination height, width, y, x, bitmap
            Blit(r, r.DWord(0), 11, {r.Word(6), r.Word(5), r.Word(4), r.Word(3)},
                 {r.Word(10), r.Word(9), r.Word(8), r.Word(7)});
            break;
        case META_DIBSTRETCHBLT:
            // rop, source height, width, y, x, destination height, width, y, x, bitmap
            Blit(r, r.DWord(0), 10, {r.Word(5), r.Word(4), r.Word(3), r.Word(2)},
                 {r.Word(9), r.Word(8), r.Word(7), r.Word(6)});
            break;
        case META_DIBBITBLT:
            // rop, source y, x, height, width, destination y, x, bitmap
            Blit(r, r.DWord(0), 8, {r.Word(3), r.Word(2), r.Word(5), r.Word(4)},
                 {r.Word(7), r.Word(6), r.Word(5), r.Word(4)});
            // This record has no separate destination size, so the source width and height are
            // used again.
            break;
        case META_SETDIBTODEV:
            // usage, scan count, first scan, source y, x, height, width, destination y, x, bitmap
            Blit(r, 0x00CC0020, 9, {r.Word(4), r.Word(3), r.Word(6), r.Word(5)},
                 {r.Word(8), r.Word(7), r.Word(6), r.Word(5)});
            break;
        default: break; // mapping modes, palettes, raster operations: the picture draws without them
        }
    }

    void Finish()
    {
        // Saves that the metafile left open are unwound, so the painter returns to the depth at
        // which Play began.
        while (!Saved.empty()) {
            Saved.pop_back();
            P.restore();
        }
    }

private:
    struct TArea {
        int X, Y, W, H;
    };

    void ApplyWindow()
    {
        const QSizeF ext = State.WindowExt;
        if (ext.width() == 0 || ext.height() == 0)
            return;
        QTransform t = Base;
        t.translate(Target.left(), Target.top());
        // For example, a 200x100 target at (10,20) with extent 1000x500 and origin (0,0) maps
        // window point (500,250) to (110,70).
        t.scale(Target.width() / ext.width(), Target.height() / ext.height());
        t.translate(-State.WindowOrg.x(), -State.WindowOrg.y());
        P.setTransform(t);
    }

    void ApplyPenAndBrush()
    {
        P.setPen(State.Pen);
        P.setBrush(State.Brush);
    }

    void Restore(int which)
    {
        // A negative value pops that many states; a positive value is an absolute level: with 3
        // saved, level 2 pops 2 and leaves 1.
        int pops = which < 0 ? -which : int(Saved.size()) - which + 1;
        // Clamping means a level beyond the stack pops nothing and a large negative value pops
        // only what is saved.
        pops = std::clamp(pops, 0, int(Saved.size()));
        for (int i = 0; i < pops; ++i) {
            State = Saved.back();
            Saved.pop_back();
            P.restore();
        }
        // The painter is set again from the restored State, so its transform, pen and brush agree
        // with it.
        ApplyWindow();
        ApplyPenAndBrush();
    }

    // A rectangle stored as bottom, right, top, left from parameter word first.
    QRectF Rect(const TRecord& r, int first) const
    {
        const int bottom = r.Word(first), right = r.Word(first + 1), top = r.Word(first + 2),
                  left = r.Word(first + 3);
        // normalized gives a positive size when the corners come swapped.
        return QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    }

    static QPolygonF Points(const TRecord& r, int firstWord, int count)
    {
        QPolygonF polygon;
        polygon.reserve(count);
        for (int i = 0; i < count; ++i)
            polygon << QPointF(r.Word(firstWord + 2 * i), r.Word(firstWord + 2 * i + 1));
        return polygon;
    }

    void PolyPolygon(const TRecord& r)
    {
        const int polygons = r.Word(0);
        // Word 0 is the polygon count, then one point count per polygon, then all the points in
        // sequence.
        if (polygons <= 0 || !r.Has(2 + qsizetype(polygons) * 2))
            return;
        qint64 total = 0;
        // Negative counts are treated as zero; the sum is kept in qint64 so the size check cannot
        // overflow.
        for (int i = 0; i < polygons; ++i)
            total += std::max<int>(0, r.Word(1 + i));
        if (!r.Has(2 + qsizetype(polygons) * 2 + total * 4))
            return;
        QPainterPath path;
        path.setFillRule(State.FillRule);
        int word = 1 + polygons;
        for (int i = 0; i < polygons; ++i) {
            const int count = std::max<int>(0, r.Word(1 + i));
            if (count > 0) {
                QPolygonF polygon = Points(r, word, count);
                // Repeating the first point closes each ring inside the shared path.
                polygon << polygon.first();
                path.addPolygon(polygon);
            }
            // Each point takes two words, so the cursor moves past this polygon even when it was
            // skipped.
            word += 2 * count;
        }
        P.drawPath(path);
    }

    void ExtTextOut(const TRecord& r)
    {
        const QPointF at(r.Word(1), r.Word(0));
        const int count = r.Word(2);
        const uint16_t options = r.UWord(3);
        int word = 4;
        QRectF clip;
        // Option 2 fills the rectangle with the background colour and option 4 clips the text to
        // it; either one means the four rectangle words are present.
        const bool hasRect = options & (2 | 4);
        if (hasRect) {
            // The rectangle is stored left, top, right, bottom.
            clip = QRectF(QPointF(r.Word(4), r.Word(5)), QPointF(r.Word(6), r.Word(7))).normalized();
            word += 4;
        }
        if (count <= 0 || !r.Has(qsizetype(word) * 2 + count))
            return;
        const QString text = Win1252::Decode(r.Params + word * 2, count);
        // The spacing array follows the string padded to words: count 5 starts it 3 words later.
        const int dxWord = word + (count + 1) / 2;
        std::vector<int> dx;
        // Spacing is used only when all count entries are present; otherwise the font metrics
        // place the glyphs.
        if (r.Has(qsizetype(dxWord + count) * 2))
            for (int i = 0; i < count; ++i)
                dx.push_back(r.Word(dxWord + i));
        // Save and restore confine the clip and the fill to this one call.
        P.save();
        if (hasRect && (options & 2))
            P.fillRect(clip, State.BkColor);
        if (hasRect && (options & 4))
            P.setClipRect(clip, Qt::IntersectClip);
        DrawText(at, text, dx.empty() ? nullptr : dx.data(), int(dx.size()));
        P.restore();
    }

    void DrawText(const QPointF& at, const QString& text, const int* dx, int dxCount)
    {
        P.save();
        P.setFont(State.Font.Font);
        const QFontMetricsF metrics(State.Font.Font, P.device());
        qreal width = 0;
        if (dx)
            for (int i = 0; i < dxCount; ++i)
                width += dx[i];
        else
            width = metrics.horizontalAdvance(text);
        // Alignment bit 1 draws at the current position and advances it instead of using the
        // record's point.
        QPointF origin = (State.TextAlign & 1) ? State.Position : at;
        P.translate(origin);
        // Escapement is counter-clockwise in tenths of a degree, while Qt rotates clockwise, so
        // 900 becomes -90.
        P.rotate(-State.Font.Escapement / 10.0);
        qreal x = 0, y = 0;
        // 6 centres the text, 2 right-aligns it, and anything else leaves it left; vertically, 0
        // puts the top at the point, 8 the bottom, and any other value the baseline.
        const uint16_t horizontal = State.TextAlign & 6;
        if (horizontal == 6)
            x = -width / 2;
        else if (horizontal == 2)
            x = -width;
        const uint16_t vertical = State.TextAlign & 24;
        if (vertical == 0)
            y = metrics.ascent();
        else if (vertical == 8)
            y = -metrics.descent();
        // The background box runs from the top of the text cell and is as wide as the measured
        // text or the sum of the spacings.
        if (State.OpaqueBk)
            P.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), State.BkColor);
        // A window far wider than high (or turned text under one) stretches the glyphs beyond
        // what the font engine rasterises: they are filled from their outlines, or left out.
        const TGlyphDrawing drawing = GlyphDrawing(P.combinedTransform(), State.Font.Font.pixelSize());
        QPainterPath outlines;
        auto draw = [&](const QPointF& at, const QString& part) {
            if (drawing == TGlyphDrawing::Rasterised)
                P.drawText(at, part);
            else if (drawing == TGlyphDrawing::Outlines)
                outlines.addText(at, State.Font.Font, part);
        };
        P.setPen(State.TextColor);
        if (!dx) {
            draw(QPointF(x, y), text);
        } else {
            qreal cx = x;
            for (qsizetype i = 0; i < text.size(); ++i) {
                draw(QPointF(cx, y), QString(text[i]));
                // Past the last spacing entry, the glyph's own advance is used.
                cx += i < dxCount ? dx[i] : metrics.horizontalAdvance(text[i]);
            }
        }
        // Collected outlines are filled in a single pass with the text colour.
        if (!outlines.isEmpty())
            P.fillPath(outlines, State.TextColor);
        P.restore();
        // The current position advances by the same width that was used for alignment.
        if (State.TextAlign & 1)
            State.Position += QPointF(width, 0);
    }

    void AddObject(TObject object)
    {
        // The lowest empty slot is taken, and SELECTOBJECT and DELETEOBJECT indexes refer to the
        // slot chosen here.
        for (auto& slot : Objects) {
            if (!slot) {
                slot = std::move(object);
                return;
            }
        }
        // More objects than the header declared: the metafile draws on without them.
    }

    void CreatePen(const TRecord& r)
    {
        const uint16_t style = r.UWord(0);
        const int width = r.Word(1);
        QPen pen(ColorRef(r.DWord(3)));
        // Only the low four bits pick the dash pattern; 0 and unknown values are solid.
        switch (style & 0x0F) {
        case 1: pen.setStyle(Qt::DashLine); break;
        case 2: pen.setStyle(Qt::DotLine); break;
        case 3: pen.setStyle(Qt::DashDotLine); break;
        case 4: pen.setStyle(Qt::DashDotDotLine); break;
        case 5: pen.setStyle(Qt::NoPen); break;
        default: pen.setStyle(Qt::SolidLine); break;
        }
        // A zero or negative width gives a cosmetic hairline, one pixel whatever the transform.
        if (width <= 0) {
            pen.setWidth(0);
            pen.setCosmetic(true);
        } else {
            pen.setWidthF(width);
        }
        AddObject(TPenObject{pen});
    }

    void CreateBrush(const TRecord& r)
    {
        const uint16_t style = r.UWord(0);
        const QColor color = ColorRef(r.DWord(1));
        QBrush brush;
        // Style 1 is hollow, style 2 is hatched with one of six hatches from word 3, and every
        // other style is solid.
        if (style == 1) {
            brush = QBrush(Qt::NoBrush);
        } else if (style == 2) {
            static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                          Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            const uint16_t hatch = r.UWord(3);
            brush = QBrush(color, hatch < 6 ? kHatches[hatch] : Qt::SolidPattern);
        } else {
            brush = QBrush(color);
        }
        AddObject(TBrushObject{brush});
    }

    void CreateFont(const TRecord& r)
    {
        TFontObject font;
        const int height = r.Word(0);
        font.Escapement = r.Word(2);
        const int weight = r.Word(4);
        // Height, width, escapement, orientation and weight are words; then bytes.
        const uint8_t italic = r.Has(11) ? uint8_t(r.Params[10]) : 0;
        const uint8_t underline = r.Has(12) ? uint8_t(r.Params[11]) : 0;
        const uint8_t strikeOut = r.Has(13) ? uint8_t(r.Params[12]) : 0;
        QString face;
        // The face name starts at byte 18, takes at most 32 bytes and ends at the first NUL byte.
        if (r.Size > 18) {
            const qsizetype n = std::min<qsizetype>(32, r.Size - 18);
            const char* name = r.Params + 18;
            const qsizetype length = qsizetype(strnlen(name, size_t(n)));
            face = Win1252::Decode(name, length);
        }
        font.Font.setFamily(face.isEmpty() ? QStringLiteral("Arial") : face);
        // The magnitude of a negative height is used, and a height of 0 falls back to 12 pixels.
        font.Font.setPixelSize(height == 0 ? 12 : std::max(1, std::abs(height)));
        if (weight > 0)
            font.Font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
        font.Font.setItalic(italic != 0);
        font.Font.setUnderline(underline != 0);
        font.Font.setStrikeOut(strikeOut != 0);
        AddObject(font);
    }

    void Select(uint16_t index)
    {
        // An index out of range or already deleted is ignored; a palette or region changes
        // nothing, but the pen and brush are still reapplied.
        if (index >= Objects.size() || !Objects[index])
            return;
        const TObject& object = *Objects[index];
        if (const auto* pen = std::get_if<TPenObject>(&object))
            State.Pen = pen->Pen;
        else if (const auto* brush = std::get_if<TBrushObject>(&object))
            State.Brush = brush->Brush;
        else if (const auto* font = std::get_if<TFontObject>(&object))
            State.Font = *font;
        ApplyPenAndBrush();
    }

    void Blit(const TRecord& r, uint32_t rop, int dibWord, TArea src, TArea dst)
    {
        const QRectF target = QRectF(dst.X, dst.Y, dst.W, dst.H).normalized();
        // At least 12 bytes of bitmap header must follow, or the record is treated as a fill.
        if (!r.Has(qsizetype(dibWord) * 2 + 12)) {
            // No bitmap: a pattern or constant fill of the destination.
            if (rop == 0x00FF0062)
                P.fillRect(target, Qt::white);
            else if (rop == 0x00000042)
                P.fillRect(target, Qt::black);
            else
                P.fillRect(target, State.Brush);
            return;
        }
        const QImage image = DibImage(r.Params + dibWord * 2, r.Size - qsizetype(dibWord) * 2);
        if (image.isNull())
            return;
        // DIB rows run bottom-up, so source y is flipped: height 100, Y 10 and H 20 give a top of
        // 70.
        QRectF source(src.X, image.height() - src.Y - src.H, src.W, src.H);
        // A zero source size means the whole image is drawn.
        if (src.W == 0 || src.H == 0)
            source = image.rect();
        P.drawImage(target, image, source.normalized());
    }

    QPainter& P;
    QRectF Target;
    QTransform Base;
    TDcState State;
    std::vector<TDcState> Saved;
    std::vector<std::optional<TObject>> Objects;
};

} // namespace

Wmf::TPlaceableHeader Wmf::ReadPlaceable(const QByteArray& data)
{
    if (data.size() < kPlaceableSize + kHeaderSize)
        Invalid(QStringLiteral("intestazione troncata"));
    const char* d = data.constData();
    if (U32(d) != kPlaceableKey)
        Invalid(QStringLiteral("chiave errata"));
    uint16_t checksum = 0;
    // The checksum is the XOR of the first ten words and is stored in the eleventh, at byte 20.
    for (int i = 0; i < 10; ++i)
        checksum ^= U16(d + 2 * i);
    if (checksum != U16(d + 20))
        Invalid(QStringLiteral("somma di controllo errata"));
    TPlaceableHeader header;
    const int left = I16(d + 6), top = I16(d + 8), right = I16(d + 10), bottom = I16(d + 12);
    // The file's right and bottom edges are exclusive, so one is subtracted, and Bounds.width()
    // equals right minus left.
    header.Bounds = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    header.UnitsPerInch = U16(d + 14);
    if (header.UnitsPerInch == 0)
        Invalid(QStringLiteral("unità per pollice nulle"));
    const char* h = d + kPlaceableSize;
    const uint16_t type = U16(h);
    // The type must be 1 or 2, and the header size must be 9 words.
    if ((type != 1 && type != 2) || U16(h + 2) != 9)
        Invalid(QStringLiteral("intestazione errata"));
    // Walking every record once here means a malformed record throws before any drawing starts.
    ForEachRecord(data, [](const TRecord&) { return true; });
    return header;
}

QSize Wmf::PixelSize(const TPlaceableHeader& header)
{
    auto scale = [&](int units) {
        // Adding half a unit rounds to the nearest pixel: 1000 units at 1440 per inch give (96000
        // + 720) / 1440 = 67.
        return int((qint64(std::abs(units)) * 96 + header.UnitsPerInch / 2) / header.UnitsPerInch);
    };
    return QSize(scale(header.Bounds.width()), scale(header.Bounds.height()));
}

void Wmf::Play(QPainter& painter, const QByteArray& data, const QRectF& target)
{
    const TPlaceableHeader header = ReadPlaceable(data);
    // The object count is word 5 of the metafile header.
    const int objects = U16(data.constData() + kPlaceableSize + 10);
    painter.save();
    // Clipping to the target keeps drawing outside the window from spilling past it.
    painter.setClipRect(target, Qt::IntersectClip);
    TPlayer player(painter, header, target, objects);
    ForEachRecord(data, [&](const TRecord& r) {
        player.Play(r);
        return true;
    });
    // The player unwinds its own saves before the painter's outer save is restored.
    player.Finish();
    painter.restore();
}
