#pragma once

// A canvas for the barcode tests that records what is painted.

#include "platform/gui/Canvas.h"

#include <QImage>

#include <ostream>
#include <vector>

// Lets the tests' failure messages show texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class TRecordingCanvas : public TCanvas {
public:
    struct TPolygon {
        std::vector<QPoint> Points;
        TPenDesc Pen;
        TBrushDesc Brush;
    };
    // The polygons in the order they were painted.
    std::vector<TPolygon> Polygons;
    int OtherCalls = 0; // anything painted other than polygons

    // MoveTo is counted too, though it paints nothing by itself.
    void MoveTo(int, int) override { ++OtherCalls; }
    void LineTo(int, int) override { ++OtherCalls; }
    void Rectangle(int, int, int, int) override { ++OtherCalls; }
    void FillRect(const QRect&) override { ++OtherCalls; }
    void Polygon(std::span<const QPoint> points) override
    {
        Polygons.push_back({{points.begin(), points.end()}, Pen, Brush});
    }
    void TextOut(int, int, const QString&) override { ++OtherCalls; }
    void ExtTextOut(int, int, uint32_t, const QRect*, const QString&, std::span<const int>) override { ++OtherCalls; }
    // A fixed text size, 7 pixels a character by 14 high, so results do not depend on fonts.
    QSize TextExtent(const QString& text) override { return {int(text.size()) * 7, 14}; }
    // Saving and restoring the state are neither recorded nor counted.
    int SaveDC() override { return 1; }
    void RestoreDC(int) override {}
    void IntersectClipRect(int, int, int, int) override { ++OtherCalls; }
    void StretchDraw(const QRect&, const QImage&, const QRect&) override { ++OtherCalls; }
};
