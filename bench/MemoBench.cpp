// A text object of five word-wrapped lines measured and painted 10,000 times into one metafile
// page, against recording the same text runs directly on the recorder. The time is per page; the
// bytes counter shows that both record the same metafile.

#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/Report.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"

#include "bench/BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>
#include <vector>

namespace {

using Bench::EnsureApplication;

constexpr int kDraws = 10000;

const QString kText = QStringLiteral(
    "Il presente documento riepiloga le fatture emesse nel corso dell'anno, suddivise per cliente "
    "e per data di scadenza, con gli importi gia pagati e quelli ancora da incassare alla data.");

struct TMemoFixture {
    std::unique_ptr<TnbReport> Report;
    std::unique_ptr<TnbMemoView> Memo;

    TMemoFixture()
    {
        EnsureApplication();
        StartEngineUnits();
        ResetEngineState();
        Engine().EngineMode = 1;
        Engine().ScreenPixelsPerInch = 96;
        Report = std::make_unique<TnbReport>();
        Memo = std::make_unique<TnbMemoView>(Report.get());
        Memo->X = 40;
        Memo->Y = 40;
        Memo->DX = 250;
        Memo->DY = 90;
        Memo->Flags = flWordWrap;
        Memo->Memo.Add(kText);
    }
};

// What one paint of the object sends to the canvas.
struct TRun {
    int X, Y;
    QString Text;
    bool Clipped;
    QRect Clip;
};

class TRunCollector final : public TCanvas {
public:
    std::vector<TRun> Runs;
    TMetafileCanvas* Measure = nullptr;
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void Rectangle(int, int, int, int) override {}
    void FillRect(const QRect&) override {}
    void Polygon(std::span<const QPoint>) override {}
    void TextOut(int x, int y, const QString& text) override { Runs.push_back({x, y, text, false, {}}); }
    void ExtTextOut(int x, int y, uint32_t options, const QRect* clip, const QString& text, std::span<const int>) override
    {
        Runs.push_back({x, y, text, (options & ETO_CLIPPED) != 0, clip ? *clip : QRect()});
    }
    QSize TextExtent(const QString& text) override
    {
        Measure->Font = Font;
        return Measure->TextExtent(text);
    }
    int SaveDC() override { return 1; }
    void RestoreDC(int) override {}
    void IntersectClipRect(int, int, int, int) override {}
    void StretchDraw(const QRect&, const QImage&, const QRect&) override {}
};

// One iteration records a whole page: the recorder's growing buffer is part of the cost on
// both sides, as it is when a report is built.
void BM_MemoMeasureAndPaint(benchmark::State& state)
{
    TMemoFixture f;
    int lines = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        TMetafile mf;
        mf.SetWidth(794);
        mf.SetHeight(1123);
        TMetafileCanvas canvas(mf);
        for (int i = 0; i < kDraws; ++i) {
            f.Memo->DrawMode = dmMeasure;
            f.Memo->Draw(canvas);
            f.Memo->DrawMode = dmPaint;
            f.Memo->Draw(canvas);
        }
        canvas.Close();
        lines = f.Memo->DisplayLines.Count();
        bytes = mf.Data().size();
    }
    state.counters["lines"] = lines;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_MemoMeasureAndPaint)->Unit(benchmark::kMillisecond);

void BM_MemoTextRunsDirect(benchmark::State& state)
{
    TMemoFixture f;
    // The runs and the font the object paints, collected once.
    TMetafile probe;
    TMetafileCanvas measure(probe);
    TRunCollector collector;
    collector.Measure = &measure;
    f.Memo->DrawMode = dmDraw;
    f.Memo->Draw(collector);
    const std::vector<TRun> runs = collector.Runs;
    const TFontDesc font = f.Memo->Font;
    qsizetype bytes = 0;
    for (auto _ : state) {
        TMetafile mf;
        mf.SetWidth(794);
        mf.SetHeight(1123);
        TMetafileCanvas canvas(mf);
        canvas.Brush.Style = TBrushStyle::bsClear;
        for (int i = 0; i < kDraws; ++i) {
            canvas.Font = font;
            for (const TRun& run : runs) {
                if (run.Clipped)
                    canvas.ExtTextOut(run.X, run.Y, ETO_CLIPPED, &run.Clip, run.Text);
                else
                    canvas.TextOut(run.X, run.Y, run.Text);
            }
        }
        canvas.Close();
        bytes = mf.Data().size();
    }
    state.counters["lines"] = double(runs.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_MemoTextRunsDirect)->Unit(benchmark::kMillisecond);

} // namespace
