// The standard preview's page drawing, record by record, and its text search.

#include "engine/output/EMFPages.h"
#include "engine/Report.h"
#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/metafile/EmfReader.h"
#include "platform/locale/Numbers.h"
#include "platform/locale/Win1252.h"
#include "preview/PaintPanel.h"
#include "preview/StandardPreview.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

using namespace Emf;

namespace {
int Round(double value)
{
    return Numbers::RoundToInt32(value);
}

// The records that draw, which are culled against the clip box and can carry the search hit.
bool IsDrawingRecord(uint32_t type)
{
    switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO: case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_SETPIXELV:
    case EMR_ANGLEARC: case EMR_ELLIPSE: case EMR_RECTANGLE: case EMR_ROUNDRECT: case EMR_ARC:
    case EMR_CHORD: case EMR_PIE: case EMR_EXTFLOODFILL: case EMR_ARCTO: case EMR_POLYDRAW:
    case EMR_FILLRGN: case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN: case EMR_MASKBLT:
    case EMR_PLGBLT: case EMR_STRETCHDIBITS: case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW:
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: case EMR_POLYDRAW16:
    case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW:
        return true;
    default:
        return false;
    }
}

// Three drawing records hold a point, not a bounds rectangle, after their header: they are
// never culled.
bool HasBounds(uint32_t type)
{
    return type != EMR_SETPIXELV && type != EMR_ANGLEARC && type != EMR_EXTFLOODFILL;
}

// The record's bounds grown by half the pen's width and 4 pixels, scaled to the device:
// left, top, right, bottom.
struct TEdges {
    int Left, Top, Right, Bottom;
};
TEdges ScaledBounds(const TEmfRecord& r, int32_t penWidth, double scaleX, double scaleY)
{
    const int64_t grow = penWidth / 2 + 4;
    return {Round((r.I32(8) - grow) * scaleX), Round((r.I32(12) - grow) * scaleY),
            Round((r.I32(16) + grow) * scaleX), Round((r.I32(20) + grow) * scaleY)};
}

// A bit-block transfer with its source bitmap, drawn straight from the record's bits.
void DrawBits(TEmfPlayer& player, const TEmfRecord& r)
{
    const QImage image = TEmfRecords::DecodeBitmap(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80));
    if (image.isNull())
        return;
    const bool stretch = r.Type == EMR_STRETCHBLT;
    const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
    const QRectF source(r.I32(44), r.I32(48), stretch ? r.I32(100) : r.I32(32), stretch ? r.I32(104) : r.I32(36));
    player.Device().DrawImage(dest, image, source);
}

// A record as the preview draws it on any device but its page panel: every record unchanged, a
// bit-block transfer's bitmap straight from its bits.
void PlayOnDevice(TEmfPlayer& player, const TEmfRecord& r)
{
    if ((r.Type == EMR_BITBLT || r.Type == EMR_STRETCHBLT) && r.U32(96) != 0)
        DrawBits(player, r);
    else
        player.PlayRecord(r);
}

// The twelve characters that end a word for the whole-word search.
bool IsWordBoundary(QChar c)
{
    return QStringView(u" !\"'().:;?[]").contains(c);
}

} // namespace

void TStandardPreview::DrawPage(QPainter* dc, int pageIndex, const QRect& rect)
{
    if (!Report)
        return;
    const TnbOutputPage& page = Report->EMFPages->Pages(pageIndex);
    // The pages' metafiles were checked when they were read, or written by our own recorder.
    const TEmfRecords records(page.MetafileData(), TEmfRecords::TrustedTag{});
    TPageDrawContext context;
    context.PageIndex = pageIndex;
    context.TargetRect = rect;
    const int mfW = page.Metafile.Width();
    const int mfH = page.Metafile.Height();
    context.ScaleX = mfW > 0 ? page.PaperWidth * kPreviewK / mfW * Zoom / 100 : 0;
    context.ScaleY = mfH > 0 ? page.PaperHeight * kPreviewK / mfH * Zoom / 100 : 0;
    context.Preview = this;
    context.ForeignDC = dc != PaintPanel->Canvas();
    TEmfPlayer player(records, dc, QRectF(rect));
    player.Enumerate([&](TEmfPlayer& p, const TEmfRecord& r) { return EnumPageRecord(dc, p, r, context); });
}

void TPreviewPageDrawer::ShowReport(TnbReport*)
{
    throw Exception(QStringLiteral("L'anteprima si può mostrare solo nel thread principale del programma: "
                                   "in un altro thread un report si può preparare e stampare."));
}

void TPreviewPageDrawer::DrawPage(QPainter* dc, int pageIndex, const QRect& rect)
{
    if (!Report || !dc)
        return;
    const TnbOutputPage& page = Report->EMFPages->Pages(pageIndex);
    const TEmfRecords records(page.MetafileData(), TEmfRecords::TrustedTag{});
    TEmfPlayer player(records, dc, QRectF(rect));
    player.Enumerate([](TEmfPlayer& p, const TEmfRecord& r) {
        PlayOnDevice(p, r);
        return true;
    });
}

bool TStandardPreview::EnumPageRecord(QPainter*, TEmfPlayer& player, const TEmfRecord& r, TPageDrawContext& context)
{
    if (Searching)
        return SearchRecord(r, player, context);
    context.RecordOrdinal = r.Type == EMR_HEADER ? context.PageIndex * 10000 : context.RecordOrdinal + 1;
    // A bit-block transfer is never culled; one without a bitmap is a raster operation, such as
    // a pattern fill.
    if (r.Type == EMR_BITBLT || r.Type == EMR_STRETCHBLT || !IsDrawingRecord(r.Type) || context.ForeignDC) {
        PlayOnDevice(player, r);
        return true;
    }
    if (!RecordVisible(r, player, context))
        return true;
    const bool hit = Found && context.PageIndex == FoundPage && context.RecordOrdinal == HitRecord;
    if (!hit || BlinkTick % 2 == 0) {
        player.PlayRecord(r);
        return true;
    }
    // The hit flashes white on black, or blue on black when its text already is white.
    const uint32_t textColor = player.TextColor();
    const uint32_t bkColor = player.BkColor();
    const uint32_t bkMode = player.BkMode();
    player.SetTextColor((textColor & 0xFFFFFF) == 0xFFFFFF ? 0xFF0000 : 0xFFFFFF);
    player.SetBkColor(0x000000);
    player.SetBkMode(OPAQUE);
    player.PlayRecord(r);
    player.SetTextColor(textColor);
    player.SetBkColor(bkColor);
    player.SetBkMode(bkMode);
    return true;
}

bool TStandardPreview::RecordVisible(const TEmfRecord& r, const TEmfPlayer& player,
                                     const TPageDrawContext& context) const
{
    if (!HasBounds(r.Type) || r.Size < 24)
        return true;
    const QRect box = PaintPanel->ClipBox().adjusted(-1, -1, 1, 1);
    const int clipLeft = box.left(), clipTop = box.top();
    const int clipRight = box.left() + box.width(), clipBottom = box.top() + box.height();
    TEdges b = ScaledBounds(r, player.PenWidth(), context.ScaleX, context.ScaleY);
    b.Left += context.TargetRect.left();
    b.Right += context.TargetRect.left();
    b.Top += context.TargetRect.top();
    b.Bottom += context.TargetRect.top();
    return !(b.Right < clipLeft || b.Left > clipRight || b.Top > clipBottom || b.Bottom < clipTop);
}

bool TStandardPreview::SearchRecord(const TEmfRecord& r, const TEmfPlayer& player, TPageDrawContext& context)
{
    if (context.ForeignDC || Found)
        return true;
    HitRecord = r.Type == EMR_HEADER ? context.PageIndex * 10000 : HitRecord + 1;
    if (r.Type != EMR_EXTTEXTOUTA && r.Type != EMR_EXTTEXTOUTW)
        return true;
    // The text as the system's single-byte code page holds it, without control characters.
    QString text = TEmfRecords::TextRun(r).Text();
    if (r.Type == EMR_EXTTEXTOUTW)
        text = Win1252::Decode(Win1252::Encode(text));
    text.removeIf([](QChar c) { return c.unicode() < 32; });
    QString search = SearchText;
    if (!MatchCase) {
        text = UpperAscii(text);
        search = UpperAscii(search);
    }
    const qsizetype at = search.isEmpty() ? -1 : text.indexOf(search);
    bool hit = at >= 0;
    // Whole words: only the first occurrence is tested.
    if (hit && !PartOfWord && search != text) {
        const qsizetype end = at + search.size();
        if ((at > 0 && !IsWordBoundary(text.at(at - 1))) || (end < text.size() && !IsWordBoundary(text.at(end))))
            hit = false;
    }
    if (!hit) {
        Found = false;
        return true;
    }
    ++HitCount;
    bool accepted = true;
    if (SearchNext)
        accepted = HitCount == LastHit + 1;
    else if (SearchPrevious)
        accepted = HitCount == LastHit - 1;
    else if (SearchFromCurrent)
        accepted = context.PageIndex >= CurrentPage - 1;
    if (!accepted) {
        Found = false;
        return true;
    }
    Found = true;
    LastHit = HitCount;
    const TEdges b = ScaledBounds(r, player.PenWidth(), context.ScaleX, context.ScaleY);
    FoundRect = QRect(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom));
    FoundPage = context.PageIndex;
    BlinkTick = 0;
    Timer->start();
    return false;
}

bool TStandardPreview::SearchPages(const QString& text, bool matchCase, bool partOfWord, bool next, bool previous,
                                   bool fromCurrent)
{
    if (Found) {
        BlinkTick = 8;
        TimerTimer();
    }
    Application::ProcessMessages();
    Searching = true;
    Found = false;
    SearchText = text;
    MatchCase = matchCase;
    PartOfWord = partOfWord;
    SearchNext = next;
    SearchPrevious = previous;
    SearchFromCurrent = fromCurrent;
    HitCount = 0;
    {
        // The search reads the pages through the panel's own canvas, where nothing is drawn.
        QImage scratch(10, 10, QImage::Format_RGB32);
        QPainter canvas(&scratch);
        PaintPanel->SetCanvas(&canvas, QRect(0, 0, 10, 10));
        struct TEnd {
            TStandardPreview& preview;
            ~TEnd()
            {
                preview.PaintPanel->SetCanvas(nullptr, QRect());
                preview.Searching = false;
            }
        } end{*this};
        for (int i = 0; i < PageCount() && !Found; ++i)
            DrawPage(&canvas, i, QRect(0, 0, 10, 10));
    }
    if (!Found)
        return false;
    if (CurrentPage != FoundPage + 1)
        GoToPage(FoundPage + 1);
    QPoint origin = PageOrigin(FoundPage);
    HScroll->setValue(origin.x() + HScroll->value() + FoundRect.left()
                      - (PaintPanel->width() - (FoundRect.right() - FoundRect.left())) / 2);
    origin = PageOrigin(FoundPage);
    VScroll->setValue(origin.y() + VScroll->value() + FoundRect.top()
                      - (PaintPanel->height() - (FoundRect.bottom() - FoundRect.top())) / 2);
    TimerTimer();
    return true;
}

QRect TStandardPreview::FoundPanelRect() const
{
    return FoundRect.translated(PageOrigin(FoundPage));
}

void TStandardPreview::TimerTimer()
{
    ++BlinkTick;
    PaintPanel->update(FoundPanelRect());
    if (BlinkTick >= 9) {
        Timer->stop();
        Found = false;
        PaintPanel->update(FoundPanelRect());
    }
}
