// Loading and saving a template of 2,000 objects, against reading the same bytes from memory.

#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/objects/PictureView.h"
#include "engine/Report.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Streams.h"

#include <benchmark/benchmark.h>


namespace {

constexpr int kObjects = 2000;

// Twenty design pages of 100 objects each: a band, a small picture and 98 text objects.
QByteArray TemplateOf2000Objects()
{
    StartEngineUnits();
    TnbReport report;
    // Nineteen pages are added to the report's first, so that Pages(i / 100) reaches index 19 for
    // i up to 1,999; for example, object 1,234 goes on page 12.
    for (int p = 1; p < 20; ++p)
        report.Pages->Add();
    for (int i = 0; i < kObjects; ++i) {
        TnbPage* page = report.Pages->Pages(i / 100);
        TnbView* view;
        // Within each block of 100 objects, index 0 is a band, index 1 a picture and the other 98
        // memos; i = 301 gives the picture on page 3.
        if (i % 100 == 0) {
            auto* band = new TnbBandView(&report);
            band->FrameLines = btMasterData;
            view = band;
        } else if (i % 100 == 1) {
            view = new TnbPictureView(&report);
        } else {
            auto* memo = new TnbMemoView(&report);
            memo->Memo.Add(QStringLiteral("Cliente [Cognome] [Nome] numero %1").arg(i));
            memo->Memo.Add(QStringLiteral("Importo: [Importo]"));
            view = memo;
        }
        view->Name = QStringLiteral("Oggetto%1").arg(i);
        // X cycles over seven columns 100 apart (0 to 600) and Y over fifty rows 20 apart (0 to
        // 980).
        view->X = (i % 7) * 100;
        view->Y = (i % 50) * 20;
        view->DX = 90;
        view->DY = 18;
        page->Objects.push_back(view);
    }
    TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Data();
}

const QByteArray& Template()
{
    // A function-local static, built on the first call, so building the template falls outside
    // every timed loop and all three benchmarks use the same bytes.
    static const QByteArray bytes = TemplateOf2000Objects();
    return bytes;
}

void BM_TemplateReadBytesFromMemory(benchmark::State& state)
{
    const QByteArray& bytes = Template();
    for (auto _ : state) {
        // A fresh stream over the shared bytes each time; copying them out is the floor that
        // loading is compared against.
        TMemoryStream stream(bytes);
        QByteArray copy = stream.ReadBytes(stream.Size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_TemplateReadBytesFromMemory)->Unit(benchmark::kMicrosecond);

void BM_TemplateLoad2000Objects(benchmark::State& state)
{
    const QByteArray& bytes = Template();
    TScopedRecordingUserInterface ui;
    // The report is made once, outside the timed loop, and each iteration loads into it.
    TnbReport report;
    for (auto _ : state) {
        TMemoryStream stream(bytes);
        // A failed load marks the benchmark as errored, but the loop goes on.
        if (!report.LoadFromStream(stream))
            state.SkipWithError("the template did not load");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["objects"] = kObjects;
}
BENCHMARK(BM_TemplateLoad2000Objects)->Unit(benchmark::kMicrosecond);

void BM_TemplateSave2000Objects(benchmark::State& state)
{
    const QByteArray& bytes = Template();
    TnbReport report;
    // Loaded once, untimed, so each iteration times only the save.
    TMemoryStream source(bytes);
    report.LoadFromStream(source);
    for (auto _ : state) {
        TMemoryStream stream;
        report.SaveToStream(stream);
        benchmark::DoNotOptimize(stream.Data().constData());
    }
    // Throughput is counted in template bytes, not in the bytes each save writes.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_TemplateSave2000Objects)->Unit(benchmark::kMicrosecond);

} // namespace
