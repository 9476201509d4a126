// One prepared page of 250 text runs drawn into the standard preview's page panel, at 100 % and
// 200 %: a panel large enough for the whole page, and at 200 % also an ordinary 900 x 700 panel,
// where the records outside its clip box are culled. The time is per painting of the panel.

#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/template/Page.h"
#include "engine/Report.h"
#include "platform/gui/Canvas.h"
#include "preview/PaintPanel.h"
#include "preview/PreviewUnits.h"
#include "preview/StandardPreview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <memory>

namespace {
// The preview needs a widget application; made before any benchmark runs, so benchmarks that
// only need a GUI application find it already there. It is never destroyed: at exit Qt's own
// globals may already be gone.
struct TWidgetApplication {
    int Argc = 1;
    char Name[8] = "nbbench";
    char* Argv[2] = {Name, nullptr};
    TWidgetApplication()
    {
        if (QCoreApplication::instance())
            return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(Argc, Argv);
    }
};
TWidgetApplication gApplication;

struct TPreviewFixture {
    std::unique_ptr<TnbReport> Report;
    std::unique_ptr<TStandardPreview> Preview;

    TPreviewFixture(double zoom, int panelWidth, int panelHeight)
    {
        StartWindowedEngineUnits();
        ResetEngineState();
        Report = std::make_unique<TnbReport>();
        TnbPage design(9, 0, 0, 0, Report.get());
        Report->EMFPages->Add(&design);
        TCanvas& c = *Engine().OutputCanvas;
        c.Brush.Style = TBrushStyle::bsClear;
        // 50 lines of five columns: a typical list page.
        for (int line = 0; line < 50; ++line)
            for (int column = 0; column < 5; ++column)
                c.TextOut(40 + column * 145, 40 + line * 20,
                          QStringLiteral("Cliente %1 riga %2").arg(column + 1).arg(line + 1));
        Report->EMFPages->CloseCanvas(0);
        Preview = std::make_unique<TStandardPreview>();
        Preview->Report = Report.get();
        Preview->show();
        Preview->resize(panelWidth + Preview->VPanel->width(), panelHeight + 48 + Preview->HPanel->height());
        QCoreApplication::processEvents();
        Preview->SetZoom(zoom);
        QCoreApplication::processEvents();
    }
    ~TPreviewFixture()
    {
        // Not through close(): the window would release itself later.
        Preview.reset();
        Report.reset();
    }
};

void DrawPanel(benchmark::State& state, double zoom, int panelWidth, int panelHeight)
{
    TPreviewFixture f(zoom, panelWidth, panelHeight);
    TPaintPanel& panel = *f.Preview->PaintPanel;
    QImage image(panel.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["text_runs"] = 250;
}

void BM_PreviewPage100(benchmark::State& state)
{
    DrawPanel(state, 100, 1000, 1200);
}
BENCHMARK(BM_PreviewPage100)->Unit(benchmark::kMillisecond);

void BM_PreviewPage200(benchmark::State& state)
{
    DrawPanel(state, 200, 1700, 2400);
}
BENCHMARK(BM_PreviewPage200)->Unit(benchmark::kMillisecond);

void BM_PreviewPage200InOrdinaryPanel(benchmark::State& state)
{
    DrawPanel(state, 200, 900, 700);
}
BENCHMARK(BM_PreviewPage200InOrdinaryPanel)->Unit(benchmark::kMillisecond);
} // namespace
