// Exporting prepared pages through a filter against playing the same pages' records.
//
//   nbbench --benchmark_filter=Export
//
// Both run over 2,000 prepared pages of 250 text runs each (three fonts, four colours, clipped
// text with its advances). BM_ExportDiscard exports them to a filter that discards every run:
// the records read through the validating reader, played to keep the device state, the runs
// collected and sorted by position and sent. BM_ExportPlayFloor only plays every page's records
// into the device state, as the preview does before it draws. The ratio of the two is the cost
// of collecting. The pages share one metafile's bytes, so both read memory that is equally warm.

#include "BenchApplication.h"

#include "engine/output/EMFPages.h"
#include "engine/output/Export.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/metafile/EmfReader.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPages = 2000;
constexpr int kRunsPerPage = 250;

// One listing page: 50 lines of five cells, each clipped to its cell as a text object paints it.
QByteArray ListingPage()
{
    const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
    const TColor colours[] = {clBlack, 0x800000, 0x0000C0, 0x008000};
    TMetafile metafile;
    metafile.SetWidth(793);
    metafile.SetHeight(1122);
    TMetafileCanvas canvas(metafile);
    canvas.Brush.Style = TBrushStyle::bsClear;
    for (int i = 0; i < kRunsPerPage; ++i) {
        const int line = i / 5, column = i % 5;
        canvas.Font.Name = faces[column % 3];
        canvas.Font.Color = colours[line % 4];
        const QRect cell(40 + column * 145, 40 + line * 20, 140, 18);
        canvas.ExtTextOut(cell.left() + 2, cell.top() + 1, ETO_CLIPPED, &cell,
                          QStringLiteral("Cliente %1 riga %2").arg(column + 1).arg(line + 1));
    }
    canvas.Close();
    return metafile.Data();
}

void FillPages(TnbReport& report)
{
    const QByteArray bytes = ListingPage();
    for (int i = 0; i < kPages; ++i) {
        auto page = std::make_unique<TnbOutputPage>();
        page->Metafile.AssignRecorded(bytes);
        report.EMFPages->Items.push_back(std::move(page));
    }
}

class TDiscardFilter : public TnbExportFilter {
public:
    using TnbExportFilter::TnbExportFilter;
    void AddText(int32_t x, int32_t y, const QString& text, const TFontDesc& font) override
    {
        benchmark::DoNotOptimize(x + y + text.size() + font.Height);
    }
};

void BM_ExportDiscard(benchmark::State& state)
{
    Bench::EnsureApplication();
    StartEngineUnits();
    TnbReport report;
    FillPages(report);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("export.txt"));
    for (auto _ : state)
        report.ExportTo(ExportFilterClassOf<TDiscardFilter>(), target);
    state.SetItemsProcessed(state.iterations() * kPages * kRunsPerPage);
}
BENCHMARK(BM_ExportDiscard)->Unit(benchmark::kMillisecond);

void BM_ExportPlayFloor(benchmark::State& state)
{
    Bench::EnsureApplication();
    TnbReport report;
    FillPages(report);
    for (auto _ : state) {
        for (const auto& page : report.EMFPages->Items) {
            const TEmfRecords records(page->MetafileData(), TEmfRecords::TrustedTag{});
            TEmfPlayer player(records, nullptr, QRectF(0, 0, page->Metafile.Width(), page->Metafile.Height()));
            player.Play();
            benchmark::DoNotOptimize(player.TextColor());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPages * kRunsPerPage);
}
BENCHMARK(BM_ExportPlayFloor)->Unit(benchmark::kMillisecond);

} // namespace
