// Placing 20,000 text objects on a page in code, each taking the first free name of its class,
// against placing the same objects on a report of no pages, where there is nothing to search.

#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 20000;

void BM_NameObjectsOnAPage(benchmark::State& state)
{
    StartEngineUnits();
    for (auto _ : state) {
        TnbReport report;
        report.Pages->Clear();
        TnbPage* page = report.Pages->Add();
        for (int i = 0; i < kObjects; ++i)
            page->Objects.push_back(new TnbMemoView(&report));
        benchmark::DoNotOptimize(page->Objects.back()->Name);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_NameObjectsOnAPage)->Unit(benchmark::kMillisecond);

// The floor: the same objects made and freed without a page to name them against.
void BM_NameObjectsFloor(benchmark::State& state)
{
    StartEngineUnits();
    for (auto _ : state) {
        TnbReport report;
        report.Pages->Clear();
        std::vector<std::unique_ptr<TnbMemoView>> views;
        views.reserve(kObjects);
        for (int i = 0; i < kObjects; ++i)
            views.push_back(std::make_unique<TnbMemoView>(&report));
        benchmark::DoNotOptimize(views.back()->Name);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_NameObjectsFloor)->Unit(benchmark::kMillisecond);

} // namespace
