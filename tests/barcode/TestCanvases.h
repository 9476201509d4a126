#pragma once

// Canvases for the barcode tests: one that records what is painted, and one that paints into an
// image for the decoder.

#include "platform/Canvas.h"

#include <QImage>
#include <QPainter>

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
    std::vector<TPolygon> Polygons;
    int OtherCalls = 0; // anything painted other than polygons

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
    QSize TextExtent(const QString& text) override { return {int(text.size()) * 7, 14}; }
    int SaveDC() override { return 1; }
    void RestoreDC(int) override {}
    void IntersectClipRect(int, int, int, int) override { ++OtherCalls; }
    void StretchDraw(const QRect&, const QImage&, const QRect&) override { ++OtherCalls; }
};

// Paints polygons and rectangles into an image, without antialiasing, pixel for pixel as the
// platform's device context does: an outline with a 1-pixel pen covers its corner points.
class TImageCanvas : public TCanvas {
public:
    TImageCanvas(int width, int height);
    // Ends the painting and gives the image.
    QImage TakeImage();

    void MoveTo(int x, int y) override { FPosition = {x, y}; }
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void FillRect(const QRect& rect) override;
    void Polygon(std::span<const QPoint> points) override;
    void TextOut(int x, int y, const QString& text) override;
    void ExtTextOut(int x, int y, uint32_t options, const QRect* clip, const QString& text,
                    std::span<const int> dx) override;
    QSize TextExtent(const QString& text) override;
    int SaveDC() override { return 1; }
    void RestoreDC(int) override {}
    void IntersectClipRect(int, int, int, int) override {}
    void StretchDraw(const QRect& dest, const QImage& image, const QRect& src) override;

private:
    void Realise();

    QImage FImage;
    QPainter FPainter;
    QPoint FPosition;
};
