// Recording prepared pages as metafiles against the raw speed of appending their records, and
// playing one page back.
//
//   nbbench --benchmark_filter=Emf
//
// BM_EmfRecordPages records 2,000 pages of 250 text runs each (font, colour, clipped text with
// its advances) through the metafile canvas; BM_EmfAppendRecords appends the very same record
// bytes, record by record, to a plain byte buffer. The ratio of the two is the canvas's cost.
// BM_EmfPlayPage plays one such page into an A4 image at 100 %.

#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/metafile/EmfReader.h"
#include "platform/gui/TextMeasure.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPages = 2000;
constexpr int kRunsPerPage = 250;
constexpr int kPageWidth = 793;
constexpr int kPageHeight = 1122;

// Fonts need the application's font database; the benchmark program has no application object.
void EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "nbbench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

struct Run {
    TFontDesc Font;
    QRect Clip;
    QPoint At;
    QString Text;
    std::vector<int> Dx;
};

// One page's text runs: lines of a listing in three fonts and four colours, each run clipped to
// its cell as a text object paints it.
const std::vector<Run>& PageRuns()
{
    static const std::vector<Run> runs = [] {
        EnsureGuiApplication();
        const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
        const TColor colours[] = {clBlack, 0x800000, 0x0000C0, 0x008000};
        const QString words[] = {QStringLiteral("Rossi Mario"), QStringLiteral("Via Roma 12"),
                                 QStringLiteral("€ 1.234,50"), QStringLiteral("Codice fiscale RSSMRA80A01H501U"),
                                 QStringLiteral("Totale:"), QStringLiteral("31/12/2024")};
        std::vector<Run> result;
        for (int i = 0; i < kRunsPerPage; ++i) {
            Run r;
            r.Font.Name = faces[i % 3];
            r.Font.Height = (i % 5 == 0) ? -16 : -13;
            r.Font.Style = (i % 7 == 0) ? fsBold : 0;
            r.Font.Color = colours[(i / 3) % 4];
            const int column = i % 5, row = i / 5;
            r.At = QPoint(40 + column * 145, 40 + row * 20);
            r.Clip = QRect(r.At.x() - 1, r.At.y(), 140, 18);
            r.Text = words[i % 6];
            r.Dx.resize(size_t(r.Text.size()));
            TextMeasure::Font(r.Font).Advances(r.Text, r.Dx.data());
            result.push_back(std::move(r));
        }
        return result;
    }();
    return runs;
}

void RecordPage(TMetafile& mf)
{
    mf.SetWidth(kPageWidth);
    mf.SetHeight(kPageHeight);
    TMetafileCanvas canvas(mf);
    canvas.Brush.Style = TBrushStyle::bsClear;
    for (const Run& r : PageRuns()) {
        canvas.Font = r.Font;
        canvas.ExtTextOut(r.At.x(), r.At.y(), ETO_CLIPPED, &r.Clip, r.Text, r.Dx);
    }
}

void BM_EmfRecordPages(benchmark::State& state)
{
    PageRuns();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int page = 0; page < kPages; ++page) {
            TMetafile mf;
            RecordPage(mf);
            bytes += mf.Data().size();
            benchmark::DoNotOptimize(mf.Data().constData());
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmfRecordPages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_EmfAppendRecords(benchmark::State& state)
{
    // The records of one recorded page, appended one by one as they stand.
    TMetafile recorded;
    RecordPage(recorded);
    const TEmfRecords records(recorded.Data());
    struct Piece {
        const uint8_t* Data;
        uint32_t Size;
    };
    std::vector<Piece> pieces;
    for (const TEmfRecord& r : records)
        pieces.push_back({r.Data, r.Size});
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int page = 0; page < kPages; ++page) {
            TByteBuffer buffer;
            for (const Piece& p : pieces)
                buffer.Append(p.Data, p.Size);
            bytes += int64_t(buffer.Size());
            benchmark::DoNotOptimize(buffer.Data());
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmfAppendRecords)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_EmfRecordOnePage(benchmark::State& state)
{
    PageRuns();
    for (auto _ : state) {
        TMetafile mf;
        RecordPage(mf);
        benchmark::DoNotOptimize(mf.Data().constData());
    }
}
BENCHMARK(BM_EmfRecordOnePage)->Unit(benchmark::kMicrosecond);

void BM_EmfPlayPage(benchmark::State& state)
{
    TMetafile mf;
    RecordPage(mf);
    QImage image(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        PlayMetafile(mf, painter, QRectF(0, 0, kPageWidth, kPageHeight));
    }
}
BENCHMARK(BM_EmfPlayPage)->Unit(benchmark::kMicrosecond);

// The caller's share of BM_EmfRecordOnePage: giving the canvas each run's font (a TFontDesc copy,
// whose face name is a shared string) without drawing anything.
void BM_EmfFontAssignments(benchmark::State& state)
{
    TMetafile mf;
    mf.SetWidth(kPageWidth);
    mf.SetHeight(kPageHeight);
    TMetafileCanvas canvas(mf);
    for (auto _ : state) {
        for (const Run& r : PageRuns())
            canvas.Font = r.Font;
        benchmark::DoNotOptimize(canvas.Font.Height);
    }
}
BENCHMARK(BM_EmfFontAssignments)->Unit(benchmark::kMicrosecond);

} // namespace
