// A 1,000-record list report prepared end to end: one master data band with four text objects
// (two fields, a formatted number and a line counter), a page header and a page footer with the
// page number, on A4 pages. The time is per preparation; the counters give it per record and per
// output page. A second case runs the same records through a stretched band, which measures its
// text objects before it paints them.

#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/Dataset.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"

#include "bench/BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

namespace {

constexpr int kRecords = 1000;

struct TListReport : Bench::TBenchReportWindow {
    explicit TListReport(bool stretched) : TBenchReportWindow(QStringLiteral("FormBench"))
    {
        auto* table = new TClientDataSet(Form.get());
        table->SetName(QStringLiteral("Clienti"));
        table->FieldDefs().Add(QStringLiteral("Codice"), ftInteger);
        table->FieldDefs().Add(QStringLiteral("Cognome"), ftString, 50);
        table->FieldDefs().Add(QStringLiteral("Nome"), ftString, 50);
        table->FieldDefs().Add(QStringLiteral("Saldo"), ftFloat);
        table->CreateDataSet();
        for (int i = 1; i <= kRecords; ++i) {
            table->Append();
            table->Fields(0)->SetValue(i);
            table->Fields(1)->SetValue(QStringLiteral("Cognome %1").arg(i));
            table->Fields(2)->SetValue(QStringLiteral("Nome %1").arg(i % 97));
            table->Fields(3)->SetValue(i * 12.5);
            table->Post();
        }
        table->First();
        auto* ds = new TnbDBDataSet(Form.get());
        ds->SetName(QStringLiteral("dsClienti"));
        ds->SetDataSet(table);

        TnbPage* page = Report->Pages->Pages(0);
        AddBand(page, btPageHeader, 20, 24, 0);
        AddMemo(page, 40, 22, 400, 18, QStringLiteral("Elenco clienti"));
        AddBand(page, btMasterData, 100, 20, stretched ? boStretched : 0, QStringLiteral("dsClienti"));
        AddMemo(page, 40, 100, 60, 18, QStringLiteral("[LINE#]"));
        AddMemo(page, 110, 100, 200, 18, QStringLiteral("[Cognome]"), stretched);
        AddMemo(page, 320, 100, 200, 18, QStringLiteral("[Nome]"));
        AddMemo(page, 530, 100, 150, 18, QStringLiteral("[Saldo * 1.22]"));
        AddBand(page, btPageFooter, 1000, 24, 0);
        AddMemo(page, 40, 1002, 300, 18, QStringLiteral("Pagina [PAGE#]"));
    }

    void AddBand(TnbPage* page, int type, int y, int dy, uint16_t flags, const QString& dataSet = QString())
    {
        Bench::AddBand(Report, page, type, y, dy, flags, dataSet);
    }
    void AddMemo(TnbPage* page, int x, int y, int dx, int dy, const QString& text, bool stretched = false)
    {
        Bench::AddMemo(Report, page, x, y, dx, dy, text)->Flags = stretched ? (flStretched | flWordWrap) : 0;
    }
};

void Run(benchmark::State& state, bool stretched)
{
    TListReport list(stretched);
    int pages = 0;
    for (auto _ : state) {
        list.Report->PrepareReport();
        if (Engine().PreparationFailed) {
            state.SkipWithError(Engine().PreparationError.toStdString().c_str());
            return;
        }
        pages = list.Report->EMFPages->Count();
        benchmark::DoNotOptimize(pages);
    }
    using C = benchmark::Counter;
    state.counters["pages"] = pages;
    state.counters["per_record"] = C(double(kRecords), C::kIsIterationInvariantRate | C::kInvert);
    state.counters["per_page"] = C(double(pages), C::kIsIterationInvariantRate | C::kInvert);
}

void BM_ListReport1000(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_ListReport1000)->Unit(benchmark::kMillisecond);

void BM_ListReport1000Stretched(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_ListReport1000Stretched)->Unit(benchmark::kMillisecond);

} // namespace
