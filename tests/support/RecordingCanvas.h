/*
 * Records each drawing primitive as a TCanvasCall so that tests can check what was drawn and
 * where. Record copies the canvas's current Font, Pen and Brush into each call, so every call
 * carries the state in force when it was made. SaveDC and RestoreDC keep their own stack of that
 * state, with TextAlign and StretchMode, and are logged as calls too. TextExtent counts every
 * measurement and answers by the fixed-width rule for kFixedFont, or otherwise from TextMeasure.
 * Tests read Calls directly, or filter them through TextCalls and Log; Clear empties only Calls
 * and leaves MeasureCount and the saved-state stack as they are.
 */
#pragma once

// A canvas for tests: it records every primitive with the font, pen and brush in force, and
// measures the fixed-width test font kFixedFont (every character kFixedAdvance pixels wide, the
// cell as tall as the character height) or any other font as the metafile recorder does.

#include "platform/gui/Canvas.h"
#include "platform/gui/TextMeasure.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// Only the fields that a call's Kind uses are set; the rest keep their defaults, so comparing two
// whole calls also compares those unused defaults.
struct TCanvasCall {
    enum Kind { MoveTo, LineTo, Rectangle, FillRect, Polygon, TextOut, ExtTextOut, SaveDC, RestoreDC,
                IntersectClipRect, StretchDraw };
    Kind Op = MoveTo;
    int X = 0, Y = 0;       // the point, or left and top
    int X2 = 0, Y2 = 0;     // right and bottom of Rectangle and IntersectClipRect
    QRect Rect;             // FillRect, StretchDraw's target, ExtTextOut's clip (x, y, width, height)
    bool HasClip = false;
    uint32_t Options = 0;
    QString Text;
    std::vector<int> Dx;
    std::vector<QPoint> Points;
    TFontDesc Font;
    TPenDesc Pen;
    TBrushDesc Brush;

    bool IsText() const { return Op == TextOut || Op == ExtTextOut; }
    // A short readable form, e.g. "TextOut 10,4 \"abc\"" or "ExtTextOut 10,4 clip 3,2,50,20 \"abc\"".
    QString ToString() const
    {
        // Formats a QRect as x,y,width,height, while Rectangle and IntersectClipRect print their
        // right and bottom edges instead.
        auto rect = [](const QRect& r) {
            return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        switch (Op) {
        case MoveTo: return QStringLiteral("MoveTo %1,%2").arg(X).arg(Y);
        case LineTo: return QStringLiteral("LineTo %1,%2").arg(X).arg(Y);
        case Rectangle: return QStringLiteral("Rectangle %1,%2,%3,%4").arg(X).arg(Y).arg(X2).arg(Y2);
        case FillRect: return QStringLiteral("FillRect ") + rect(Rect);
        case Polygon: return QStringLiteral("Polygon %1").arg(Points.size());
        case TextOut: return QStringLiteral("TextOut %1,%2 \"%3\"").arg(X).arg(Y).arg(Text);
        // The clip part appears only when HasClip is set, and it ends with a blank before the
        // quoted text; Options and Dx are not printed, so calls that differ only in them log the
        // same.
        case ExtTextOut:
            return QStringLiteral("ExtTextOut %1,%2 %3\"%4\"")
                .arg(X)
                .arg(Y)
                .arg(HasClip ? QStringLiteral("clip ") + rect(Rect) + u' ' : QString())
                .arg(Text);
        case SaveDC: return QStringLiteral("SaveDC");
        // X holds the index that was passed to RestoreDC, not the depth that is restored.
        case RestoreDC: return QStringLiteral("RestoreDC %1").arg(X);
        case IntersectClipRect: return QStringLiteral("IntersectClipRect %1,%2,%3,%4").arg(X).arg(Y).arg(X2).arg(Y2);
        case StretchDraw: return QStringLiteral("StretchDraw ") + rect(Rect);
        }
        // Reached only for a Kind value outside the enum.
        return {};
    }
};

class TRecordingCanvas : public TCanvas {
public:
    static inline const QString kFixedFont = QStringLiteral("Fixed");
    // A kFixedFont string is measured at this many pixels per UTF-16 unit, so "abc" is 18 pixels
    // wide.
    static constexpr int kFixedAdvance = 6;

    std::vector<TCanvasCall> Calls;
    // Counts both measuring paths and is not reset by Clear.
    int MeasureCount = 0;

    void MoveTo(int x, int y) override { Record(TCanvasCall::MoveTo, x, y); }
    void LineTo(int x, int y) override { Record(TCanvasCall::LineTo, x, y); }
    void Rectangle(int left, int top, int right, int bottom) override
    {
        // Right and bottom are stored as edges in X2 and Y2, not as a width and height.
        TCanvasCall& c = Record(TCanvasCall::Rectangle, left, top);
        c.X2 = right;
        c.Y2 = bottom;
    }
    // X and Y repeat the rectangle's origin, so position checks read the same way as for other
    // calls.
    void FillRect(const QRect& rect) override { Record(TCanvasCall::FillRect, rect.x(), rect.y()).Rect = rect; }
    void Polygon(std::span<const QPoint> points) override
    {
        // Logged at 0,0; the points live in Points, and ToString shows only their count.
        Record(TCanvasCall::Polygon, 0, 0).Points.assign(points.begin(), points.end());
    }
    void TextOut(int x, int y, const QString& text) override { Record(TCanvasCall::TextOut, x, y).Text = text; }
    void ExtTextOut(int x, int y, uint32_t options, const QRect* clip, const QString& text,
                    std::span<const int> dx = {}) override
    {
        TCanvasCall& c = Record(TCanvasCall::ExtTextOut, x, y);
        c.Options = options;
        c.HasClip = clip != nullptr;
        // The rectangle itself is stored, not the pointer, so the call stays readable after the
        // caller's rectangle is gone.
        if (clip)
            c.Rect = *clip;
        c.Text = text;
        c.Dx.assign(dx.begin(), dx.end());
    }
    QSize TextExtent(const QString& text) override
    {
        ++MeasureCount;
        // The sign of the height is dropped, so heights of -10 and 10 both give a 10-pixel cell;
        // "abc" at -10 measures 18 by 10.
        if (Font.Name == kFixedFont)
            return QSize(kFixedAdvance * int(text.size()), Font.Height < 0 ? -Font.Height : Font.Height);
        const TMeasuredFont& measured = TextMeasure::Font(Font);
        return QSize(measured.TextWidth(text), measured.Height());
    }
    int SaveDC() override
    {
        Record(TCanvasCall::SaveDC, 0, 0);
        FSaved.push_back({Font, Pen, Brush, TextAlign, StretchMode});
        // Returns the new depth, 1 for the first save, which is the value RestoreDC expects back.
        return int(FSaved.size());
    }
    void RestoreDC(int saved) override
    {
        Record(TCanvasCall::RestoreDC, saved, 0);
        // A positive index n restores the state of the nth save and keeps n-1 entries, so after
        // three saves RestoreDC(2) restores FSaved[1] and leaves one entry. A negative index
        // counts back from the newest: -1 restores the last save, and -5 with three saved is
        // limited to restoring the first. An index of 0 is treated like 1.
        const size_t keep = saved < 0 ? FSaved.size() - std::min<size_t>(FSaved.size(), size_t(-saved))
                                      : size_t(std::max(saved - 1, 0));
        // When keep reaches past the stack, for example RestoreDC(5) with three saves, the call is
        // still logged but no state changes.
        if (keep < FSaved.size()) {
            Font = FSaved[keep].Font;
            Pen = FSaved[keep].Pen;
            Brush = FSaved[keep].Brush;
            TextAlign = FSaved[keep].TextAlign;
            StretchMode = FSaved[keep].StretchMode;
            FSaved.resize(keep);
        }
    }
    // The clip is only recorded; it is neither tracked nor applied to later calls.
    void IntersectClipRect(int left, int top, int right, int bottom) override
    {
        TCanvasCall& c = Record(TCanvasCall::IntersectClipRect, left, top);
        c.X2 = right;
        c.Y2 = bottom;
    }
    // The image and the source rectangle are ignored; only the destination is kept.
    void StretchDraw(const QRect& dest, const QImage&, const QRect& = QRect()) override
    {
        Record(TCanvasCall::StretchDraw, dest.x(), dest.y()).Rect = dest;
    }

    // Returns copies of the text calls, in the order they were drawn.
    std::vector<TCanvasCall> TextCalls() const
    {
        std::vector<TCanvasCall> texts;
        for (const TCanvasCall& c : Calls)
            if (c.IsText())
                texts.push_back(c);
        return texts;
    }
    // The readable form of every call, or of the text calls only.
    QStringList Log(bool textOnly = false) const
    {
        QStringList log;
        for (const TCanvasCall& c : Calls)
            if (!textOnly || c.IsText())
                log << c.ToString();
        return log;
    }
    void Clear() { Calls.clear(); }

private:
    // What SaveDC pushes; TextAlign and StretchMode are restored from it but never copied into
    // recorded calls.
    struct State {
        TFontDesc Font;
        TPenDesc Pen;
        TBrushDesc Brush;
        uint32_t TextAlign;
        TStretchMode StretchMode;
    };
    // The returned reference points at the back of Calls and is valid only until the next push, so
    // callers fill in the rest of the call at once.
    TCanvasCall& Record(TCanvasCall::Kind op, int x, int y)
    {
        TCanvasCall c;
        c.Op = op;
        c.X = x;
        c.Y = y;
        c.Font = Font;
        c.Pen = Pen;
        c.Brush = Brush;
        Calls.push_back(std::move(c));
        return Calls.back();
    }
    // Index 0 holds the oldest save.
    std::vector<State> FSaved;
};
