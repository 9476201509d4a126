#pragma once

#include "platform/gui/Canvas.h"
#include "platform/metafile/EmfWriter.h"

#include <array>
#include <memory>
#include <vector>

class TMeasuredFont;
class TMetafile;

// The metafile recorder: a canvas whose every primitive becomes enhanced-metafile records of
// the metafile it was opened on, with a 96 dpi screen as reference device. Font, pen and brush
// objects are created once per page and selected only when the canvas's state differs from
// what is selected; text is stored as Unicode with one whole-pixel advance per character.
// Freeing the canvas (or Close) completes the metafile.
class TMetafileCanvas final : public TCanvas {
public:
    // kept: the metafile is kept after its canvas closes while others are recorded (prepared
    // pages): its bytes go to the page store, and the recording buffer is the heap's to reuse.
    explicit TMetafileCanvas(TMetafile& metafile, bool kept = false);
    ~TMetafileCanvas() override;
    TMetafileCanvas(const TMetafileCanvas&) = delete;
    TMetafileCanvas& operator=(const TMetafileCanvas&) = delete;

    // Completes the metafile now; later drawing is an error.
    void Close();
    // Drops what was recorded without completing it: the metafile stays as it was before.
    void Discard();
    bool IsClosed() const { return !FWriter; }
    // The metafile as it would be if the canvas were closed now.
    QByteArray Snapshot() const;
    TMetafile& Metafile() const { return FMetafile; }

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

    // Records written so far, with the header (for tests and measurements).
    uint32_t RecordCount() const;
    // The bytes recorded so far; 0 once closed.
    size_t RecordedBytes() const;
    // The metafile's own frame: nothing drawn outside it shows.
    QRect ShownArea() const override;

private:
    struct FontObject {
        TFontDesc Desc;
        uint32_t Handle = 0;
        const TMeasuredFont* Measured = nullptr;
        uint64_t LastUse = 0;
    };
    struct PenObject {
        TPenDesc Desc;
        uint32_t Handle = 0;
        uint64_t LastUse = 0;
    };
    struct BrushObject {
        TBrushDesc Desc;
        uint32_t Handle = 0;
        uint64_t LastUse = 0;
    };
    // What the metafile's device context holds, as far as this canvas has set it.
    struct Realized {
        uint32_t Font = 0; // object index, or a stock object
        uint32_t Pen = 0;
        uint32_t Brush = 0;
        int FontSlot = -1; // index into FFonts of the selected font, -1 for the stock font
        uint32_t TextColor = 0;
        uint32_t BkColor = 0xFFFFFF;
        uint32_t BkMode = 2;
        uint32_t TextAlign = 0;
        uint32_t StretchMode = smBlackOnWhite;
        QPoint Position;
    };
    struct SavedState {
        Realized Real;
        TFontDesc Font;
        TPenDesc Pen;
        TBrushDesc Brush;
        uint32_t TextAlign;
        TStretchMode StretchMode;
    };

    TEmfWriter& Writer();
    void RealizeFont();
    int CreateFontObject();
    void RealizePen();
    void RealizeBrush();
    void RealizeTextColors();
    void RealizeTextAlign();
    uint32_t AllocateHandle();
    bool HandleInUse(uint32_t handle) const;
    template <class Objects> int EvictionCandidate(const Objects& objects) const;
    const TMeasuredFont& MeasuredFont();
    QRect TextBounds(const TMeasuredFont& m, int x, int y, int width, const QRect* clip, uint32_t options) const;
    int PenHalfWidth() const;
    void ReleaseObjects();

    TMetafile& FMetafile;
    std::unique_ptr<TEmfWriter> FWriter;
    bool FKept;
    Realized FReal;
    std::vector<SavedState> FSaved;
    std::vector<FontObject> FFonts;
    std::array<int16_t, 64> FFontBuckets;
    std::vector<PenObject> FPens;
    std::vector<BrushObject> FBrushes;
    std::vector<uint32_t> FFreeHandles;
    uint32_t FNextHandle = 1;
    uint32_t FHandleCount = 1;
    uint64_t FUseClock = 0;
    std::vector<int> FDxScratch;
    // The last text TextExtent measured, with its font and advances: text objects measure a
    // line to place it and then draw that same line, which takes the advances from here.
    struct LastMeasure {
        QString Text;
        const TMeasuredFont* Font = nullptr;
        int Width = 0;
        std::vector<int> Dx;
    };
    LastMeasure FLastMeasure;
    // The last line TextAdvances measured: a wrapped line is measured whole to be cut, and its
    // pieces are drawn next, in order, taking their advances from here. Next is where the piece
    // after the last one taken begins.
    struct LastLine {
        QString Text;
        const TMeasuredFont* Font = nullptr;
        std::vector<int> Dx;
        qsizetype Next = 0;
    };
    LastLine FLastLine;
    // The advances of text when it is a piece of the last measured line in the selected font
    // (the piece after the last one taken, or the line's beginning); null otherwise.
    const int* PieceAdvances(const QString& text);
};
