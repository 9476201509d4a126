// Barcodes encoded and drawn on a metafile page, against the same number of rectangles recorded
// directly on such a page.

#include "barcode/Barcode.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCount = 10000;
constexpr int kPageWidth = 794; // A4 at 96 pixels per inch
constexpr int kPageHeight = 1123;

// Texts of the demonstration's kind: a twelve-digit article code, a customer line.
std::vector<QString> Texts(TBarcodeType type)
{
    std::vector<QString> texts;
    texts.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        if (type == bcCodeEAN13)
            texts.push_back(QString::number(800000000000LL + i * 7919LL));
        else
            texts.push_back(QStringLiteral("Cliente %1/B").arg(i));
    }
    return texts;
}

// Four columns of 20 barcodes, then the same places again.
QPoint Place(int i) { return {20 + (i % 4) * 190, 20 + (i / 4 % 20) * 54}; }

// As the barcode object does it: a fresh component per drawing, its properties, then paint.
void DrawBarcodes(benchmark::State& state, TBarcodeType type)
{
    const std::vector<QString> texts = Texts(type);
    int64_t bytes = 0;
    int64_t elements = 0;
    for (auto _ : state) {
        TMetafile page;
        page.SetWidth(kPageWidth);
        page.SetHeight(kPageHeight);
        {
            TMetafileCanvas canvas(page);
            for (int i = 0; i < kCount; ++i) {
                TBarcode barcode;
                barcode.SetTop(Place(i).y());
                barcode.SetLeft(Place(i).x());
                barcode.SetHeight(40);
                barcode.SetChecksum(true);
                barcode.SetTyp(type);
                barcode.SetText(texts[size_t(i)]);
                barcode.DrawBarcode(canvas);
            }
        }
        bytes = page.Data().size();
        benchmark::DoNotOptimize(page.Data().constData());
    }
    for (const QString& text : texts) {
        TBarcode barcode;
        barcode.SetChecksum(true);
        barcode.SetTyp(type);
        barcode.SetText(text);
        elements += barcode.BuildPattern().size();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["elements_per_barcode"] = double(elements) / kCount;
    state.counters["metafile_bytes_per_barcode"] = double(bytes) / kCount;
}
BENCHMARK_CAPTURE(DrawBarcodes, EAN13, bcCodeEAN13)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawBarcodes, Code128B, bcCode128B)->Unit(benchmark::kMillisecond);

// One painted element of a barcode, as TBarcode lays it out.
struct TElementRect {
    QRect Rect;
    TColor Color;
};

std::vector<TElementRect> ElementsOf(TBarcodeType type)
{
    std::vector<TElementRect> rects;
    const std::vector<QString> texts = Texts(type);
    for (int i = 0; i < kCount; ++i) {
        TBarcode barcode;
        barcode.SetChecksum(true);
        barcode.SetTyp(type);
        barcode.SetText(texts[size_t(i)]);
        int x = Place(i).x();
        for (QChar c : barcode.BuildPattern()) {
            const TBarcode::TBarElement element = barcode.GetElement(c);
            const TColor color = element.Kind == bekSpace ? clWhite : clBlack;
            rects.push_back({QRect(x, Place(i).y(), element.Width, 41), color});
            x += element.Width;
        }
    }
    return rects;
}

// The baselines, recorded directly: range(0) 0 gives one rectangle per barcode; 1 and 2 give the
// elements of the EAN-13 and Code 128 barcodes above as rectangles, in their colours. range(1) 0
// records them as rectangles, 1 as the four-point polygons that TBarcode records, so that the
// page holds the same records and only the encoding and the component differ.
void RecordRectangles(benchmark::State& state)
{
    const bool asPolygons = state.range(1) == 1;
    std::vector<TElementRect> rects;
    if (state.range(0) == 0) {
        for (int i = 0; i < kCount; ++i)
            rects.push_back({QRect(Place(i), QSize(95, 41)), clBlack});
    } else {
        rects = ElementsOf(state.range(0) == 1 ? bcCodeEAN13 : bcCode128B);
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        TMetafile page;
        page.SetWidth(kPageWidth);
        page.SetHeight(kPageHeight);
        {
            TMetafileCanvas canvas(page);
            for (const TElementRect& r : rects) {
                canvas.Pen.Color = r.Color;
                canvas.Brush.Color = r.Color;
                if (asPolygons) {
                    const QPoint corners[4] = {r.Rect.topLeft(), r.Rect.bottomLeft(), r.Rect.bottomRight(),
                                               r.Rect.topRight()};
                    canvas.Polygon(corners);
                } else {
                    canvas.Rectangle(r.Rect.left(), r.Rect.top(), r.Rect.right() + 1, r.Rect.bottom() + 1);
                }
            }
        }
        bytes = page.Data().size();
        benchmark::DoNotOptimize(page.Data().constData());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rects.size()));
    state.counters["rectangles"] = double(rects.size());
    state.counters["metafile_bytes"] = double(bytes);
}
BENCHMARK(RecordRectangles)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// Encoding alone, to tell it from the recording.
void EncodeOnly(benchmark::State& state, TBarcodeType type)
{
    const std::vector<QString> texts = Texts(type);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            TBarcode barcode;
            barcode.SetChecksum(true);
            barcode.SetTyp(type);
            barcode.SetText(texts[size_t(i)]);
            benchmark::DoNotOptimize(barcode.BuildPattern());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK_CAPTURE(EncodeOnly, EAN13, bcCodeEAN13)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeOnly, Code128B, bcCode128B)->Unit(benchmark::kMillisecond);

} // namespace
