// Master/detail through a subreport against a plain list of the same detail rows: 1,000 master
// records, each printing a subreport of 5 detail rows, and a list report of 5,000 rows with the
// same detail band. Both are prepared in every iteration; the counters give the preparation time
// per printed row of each (the subreport form also prints its 1,000 master rows) and their ratio.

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
#include "engine/objects/SubReportView.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"

#include "bench/BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <memory>

namespace {

constexpr int kMasters = 1000;
constexpr int kDetailsPerMaster = 5;

// A report whose datasets are tables of rows named prefix 1, prefix 2, ... with an amount.
struct TBenchReport : Bench::TBenchReportWindow {
    using TBenchReportWindow::TBenchReportWindow;

    void AddTable(const QString& dataSet, int rows)
    {
        auto* table = new TClientDataSet(Form.get());
        table->SetName("T" + dataSet);
        table->FieldDefs().Add(QStringLiteral("Codice"), ftInteger);
        table->FieldDefs().Add(QStringLiteral("Descrizione"), ftString, 50);
        table->FieldDefs().Add(QStringLiteral("Importo"), ftFloat);
        table->CreateDataSet();
        for (int i = 1; i <= rows; ++i) {
            table->Append();
            table->Fields(0)->SetValue(i);
            table->Fields(1)->SetValue(QStringLiteral("Riga %1").arg(i));
            table->Fields(2)->SetValue(i * 12.5);
            table->Post();
        }
        table->First();
        auto* ds = new TnbDBDataSet(Form.get());
        ds->SetName(dataSet);
        ds->SetDataSet(table);
    }
    void AddBand(TnbPage* page, int type, int y, int dy, const QString& dataSet)
    {
        Bench::AddBand(Report, page, type, y, dy, 0, dataSet);
    }
    void AddMemo(TnbPage* page, int x, int y, int dx, const QString& text)
    {
        Bench::AddMemo(Report, page, x, y, dx, 18, text);
    }
    // The detail band both reports print.
    void AddDetailBand(TnbPage* page, const QString& dataSet)
    {
        AddBand(page, btMasterData, 100, 20, dataSet);
        AddMemo(page, 60, 100, 60, QStringLiteral("[Codice]"));
        AddMemo(page, 130, 100, 250, QStringLiteral("[Descrizione]"));
        AddMemo(page, 390, 100, 150, QStringLiteral("[Importo * 1.22]"));
    }
    // Prepares the report; the number of pages, or -1 after an error.
    int Prepare()
    {
        Report->PrepareReport();
        return Engine().PreparationFailed ? -1 : Report->EMFPages->Count();
    }
};

std::unique_ptr<TBenchReport> MakeListReport()
{
    auto list = std::make_unique<TBenchReport>(QStringLiteral("FormElenco"));
    list->AddTable(QStringLiteral("dsRighe"), kMasters * kDetailsPerMaster);
    list->AddDetailBand(list->Report->Pages->Pages(0), QStringLiteral("dsRighe"));
    return list;
}

std::unique_ptr<TBenchReport> MakeSubReportReport()
{
    auto master = std::make_unique<TBenchReport>(QStringLiteral("FormSottoreport"));
    master->AddTable(QStringLiteral("dsClienti"), kMasters);
    master->AddTable(QStringLiteral("dsRighe"), kDetailsPerMaster);
    TnbPage* page = master->Report->Pages->Pages(0);
    master->AddBand(page, btMasterData, 100, 40, QStringLiteral("dsClienti"));
    master->AddMemo(page, 40, 100, 300, QStringLiteral("[Descrizione]"));
    auto* sub = new TnbSubReportView(master->Report);
    sub->PageIndex = 1;
    sub->Y = 120;
    sub->DX = 700;
    sub->DY = 20;
    page->Objects.push_back(sub);
    master->AddDetailBand(master->Report->Pages->Add(), QStringLiteral("dsRighe"));
    return master;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_SubReportAgainstList(benchmark::State& state)
{
    auto list = MakeListReport();
    auto sub = MakeSubReportReport();
    double listTime = 0, subTime = 0;
    int listPages = 0, subPages = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        listPages = list->Prepare();
        auto t1 = std::chrono::steady_clock::now();
        subPages = sub->Prepare();
        auto t2 = std::chrono::steady_clock::now();
        if (listPages < 0 || subPages < 0) {
            state.SkipWithError(Engine().PreparationError.toStdString().c_str());
            return;
        }
        listTime += Seconds(t1 - t0);
        subTime += Seconds(t2 - t1);
    }
    const double n = double(state.iterations());
    const double listPerRow = listTime / n / (kMasters * kDetailsPerMaster);
    const double subPerRow = subTime / n / (kMasters * (kDetailsPerMaster + 1));
    state.counters["list_us_per_row"] = listPerRow * 1e6;
    state.counters["subreport_us_per_row"] = subPerRow * 1e6;
    state.counters["ratio"] = subPerRow / listPerRow;
    // The same figure counting only the detail rows, which both reports print.
    state.counters["detail_ratio"] = subTime / listTime;
    state.counters["list_pages"] = listPages;
    state.counters["subreport_pages"] = subPages;
}
BENCHMARK(BM_SubReportAgainstList)->Unit(benchmark::kMillisecond);

} // namespace
