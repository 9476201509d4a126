#pragma once

#include "platform/metafile/EmfReader.h"
#include "platform/gui/PainterCanvas.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <vector>

class QPainter;
class TMetafile;

// Plays the records of a validated metafile onto a QPainter, one at a time, keeping the state of
// the device context the records act on: the object table and the selected objects, text colour
// and mode, mapping and world transform, the SaveDC stack and clipping. The metafile's frame is
// mapped onto a target rectangle of the painter, as the platform's enumeration does. A record
// routine can read the state (the current font, text colour, pen width) and change the text
// colours around one record, so the preview can cull, highlight and search and the export can
// collect text. Without a painter the player only keeps the state.
class TEmfPlayer {
public:
    TEmfPlayer(const TEmfRecords& records, QPainter* painter, const QRectF& target);
    ~TEmfPlayer();
    TEmfPlayer(const TEmfPlayer&) = delete;
    TEmfPlayer& operator=(const TEmfPlayer&) = delete;

    // Plays one record (a record of the metafile the player was made for).
    void PlayRecord(const TEmfRecord& record);
    // Plays every record in order.
    void Play();
    // Calls routine for every record in order until it returns false; the routine plays the
    // records it wants played with PlayRecord. Returns false when the routine stopped it.
    bool Enumerate(const std::function<bool(TEmfPlayer&, const TEmfRecord&)>& routine);

    const TEmfRecords& Records() const { return FRecords; }
    // Metafile pixels to the target: the frame's width and height in pixels are mapped onto the
    // target's.
    double ScaleX() const { return FScaleX; }
    double ScaleY() const { return FScaleY; }
    // Logical coordinates of the records to device pixels of the painter (the platform's LPtoDP).
    QTransform LogicalToDevice() const { return FDevice.LogicalToDevice(); }

    // The device context state.
    const TLogFont& Font() const { return FDevice.Font; }
    uint32_t TextColor() const { return FDevice.TextColor; }
    void SetTextColor(uint32_t colorRef) { FDevice.TextColor = colorRef; }
    uint32_t BkColor() const { return FDevice.BkColor; }
    void SetBkColor(uint32_t colorRef) { FDevice.BkColor = colorRef; }
    uint32_t BkMode() const { return FDevice.BkMode; }
    void SetBkMode(uint32_t mode) { FDevice.BkMode = mode; }
    // The logical width of the selected pen (0 for one device pixel).
    int32_t PenWidth() const { return FDevice.Pen.Width; }
    TGdiPainter& Device() { return FDevice; }

private:
    // Which handler plays a record: what part of the device context it acts on.
    enum class RecordKind : uint8_t { None, State, Mapping, Objects, Drawing, Clipping, Paths };
    enum class ObjectKind : uint8_t { None, Pen, Brush, Font, Palette };
    struct Object {
        ObjectKind Kind = ObjectKind::None;
        TGdiPen Pen;
        TGdiBrush Brush;
        TLogFont Font;
    };
    struct Mapping {
        uint32_t MapMode = Emf::MM_TEXT;
        QPointF WindowOrg, ViewportOrg;
        QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
        QTransform World;
    };

    static RecordKind RecordKindOf(uint32_t type);
    // One handler per kind of record.
    void PlayState(const TEmfRecord& r);
    void PlayMapping(const TEmfRecord& r);
    void PlayObject(const TEmfRecord& r);
    void PlayDrawing(const TEmfRecord& r);
    void PlayClipping(const TEmfRecord& r);
    void PlayPath(const TEmfRecord& r);

    void RestoreDC(int32_t relative);
    // False when a denominator is 0: the extent stays as it was.
    bool ScaleExtent(const TEmfRecord& r);
    void ModifyWorldTransform(const TEmfRecord& r);
    // The slot a create-object record names, emptied and made an object of that kind; none when
    // the slot lies outside the table.
    Object* NewObject(const TEmfRecord& r, ObjectKind kind);
    void DeleteObject(uint32_t index);
    void PlayLineTo(QPointF to);
    // EMR_RECTANGLE and EMR_ELLIPSE, into the path while one is open.
    void PlayBox(const TEmfRecord& r);
    void PlayArc(const TEmfRecord& r);
    void UpdateTransform();
    void SelectStock(uint32_t index);
    void SelectObject(uint32_t index);
    QPointF Point32(const TEmfRecord& r, uint32_t offset) const;
    QPointF Point16(const TEmfRecord& r, uint32_t offset) const;
    void PlayPoly(const TEmfRecord& r, bool small);
    void PlayPolyPoly(const TEmfRecord& r, bool small);
    void PlayText(const TEmfRecord& r);
    void PlayPolyText(const TEmfRecord& r);
    void PlayBitmap(const TEmfRecord& r);
    void PlayRegion(const TEmfRecord& r);
    void FillPath(bool fill, bool stroke);
    QRegion RegionOf(const TEmfRecord& r, uint32_t offset, uint32_t cb) const;

    const TEmfRecords& FRecords;
    TGdiPainter FDevice;
    std::vector<Object> FObjects;
    Mapping FMapping;
    std::vector<Mapping> FSavedMappings;
    QTransform FFrameMap;
    double FScaleX = 1;
    double FScaleY = 1;
    bool FInPath = false;
    QPainterPath FPath;
};

// Plays a whole metafile into a rectangle of a painter.
void PlayMetafile(const TMetafile& metafile, QPainter& painter, const QRectF& target);
