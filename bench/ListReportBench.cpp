// A list report as business programs print it, prepared end to end against its floor: the same
// pages' text runs recorded straight through the metafile canvas.
//
//   nbbench --benchmark_filter=ListReport/
//
// The report: a page header with a title and "Pagina [PAGE#] di [TOTALPAGES]"; a column header
// with six captions; a group on a category (200 records per group) with a header and a footer
// summing the amount in a currency pattern; a data band with an integer, a text, a city, an amount
// in "€ #,##0.00", a date in "dd/mm/yyyy" and a word-wrapped description of about two lines; a
// report footer with COUNT() and SUM. The records come from an in-memory client dataset.
//
// Arguments: the record count and the passes (1 single, 2 double). Counters:
//   per_record_us    preparation time per record, in microseconds of this thread's processor
//                    time (as every time here: colleagues' work on the machine stretches wall time)
//   first_record_us  the same for the first preparation of this benchmark alone: the later ones
//                    of several get back the memory the earlier ones gave up, which a machine
//                    whose fresh memory is dear (a virtual machine backing it on first touch)
//                    makes much cheaper
//   floor_ratio      mean preparation time / floor time, both from this run and both the
//                    processor time of this thread
//   floor_ms         the floor: every page's text runs (font, colour, clip rectangle, advances)
//                    recorded through a fresh metafile canvas per page, taken from the pages this
//                    preparation produced (the least of a few tries)
//   fresh_memory_ms  what taking as much fresh memory as the pages hold costs this machine (see
//                    FreshMemorySeconds): part of every preparation, no part of the floor
//   pages, metafile_MB  the output
//   dataset_MB       what building the dataset added to the resident memory
//   peak_MB          the process's resident high-water mark during the last preparation, less
//                    its resident memory before any dataset was built, after one small
//                    preparation had loaded the fonts
//   peak_ratio       peak_MB / (metafile_MB + dataset_MB)
// With NBBENCH_LIST_SAVE=<folder>, the prepared pages of each run are also saved there as
// list-<records>-<passes>.nbp, for comparing outputs byte for byte.

#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/Dataset.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/expr/FormatValue.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfReader.h"
#include "platform/locale/Locale.h"

#include "bench/BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <malloc.h>
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Bench::EnsureApplication;
using Bench::TBenchWindow;

// Seconds of processor time this thread has used: colleagues' builds on the same machine stretch
// wall-clock time, not this.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Resident memory in bytes from /proc/self/status: "VmRSS" now or "VmHWM", the high-water mark.
double StatusBytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return 0;
}

// Starts a new high-water mark at the resident memory of now.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The resident memory that does not grow with the report; see its definition below.
double ResidentBefore();

constexpr int kRecordsPerGroup = 200;
const uint8_t kComma = uint8_t(',');

struct TListReport {
    std::unique_ptr<TBenchWindow> Form;
    TnbReport* Report = nullptr;
    int Records = 0;
    double DatasetBytes = 0;

    // warmUp: the preparation that sets the baseline of ResidentBefore.
    explicit TListReport(int records, bool warmUp = false) : Records(records)
    {
        if (!warmUp)
            ResidentBefore();
        EnsureApplication();
        StartEngineUnits();
        ResetEngineState();
        DefaultFormatSettings() = TFormatSettings::Italian();
        Engine().ScreenPixelsPerInch = 96;
        Form = std::make_unique<TBenchWindow>();
        Form->SetName(QStringLiteral("FormBench"));
        Report = new TnbReport(Form.get());
        Report->ShowProgress = false;
        Report->PixelsPerInch = 96;
        Report->Title = QStringLiteral("Movimenti");

        malloc_trim(0);
        const double before = StatusBytes("VmRSS");
        TClientDataSet* table = MakeTable();
        DatasetBytes = std::max(0.0, StatusBytes("VmRSS") - before);
        auto* ds = new TnbDBDataSet(Form.get());
        ds->SetName(QStringLiteral("dsMovimenti"));
        ds->SetDataSet(table);
        Design();
    }
    ~TListReport()
    {
        Form.reset();
        ResetEngineState();
        malloc_trim(0);
    }

    TClientDataSet* MakeTable()
    {
        static const char* const cities[] = {"Milano", "Roma", "Torino", "Napoli", "Bologna", "Firenze", "Genova",
                                             "Bari", "Verona", "Padova", "Trieste"};
        static const char* const goods[] = {"carta per stampanti", "toner e cartucce", "materiale di cancelleria",
                                            "mobili per ufficio", "assistenza tecnica", "licenze software"};
        auto* table = new TClientDataSet(Form.get());
        table->SetName(QStringLiteral("Movimenti"));
        table->FieldDefs().Add(QStringLiteral("Codice"), ftInteger);
        table->FieldDefs().Add(QStringLiteral("Cliente"), ftString, 40);
        table->FieldDefs().Add(QStringLiteral("Citta"), ftString, 30);
        table->FieldDefs().Add(QStringLiteral("Importo"), ftFloat);
        table->FieldDefs().Add(QStringLiteral("Data"), ftDate);
        table->FieldDefs().Add(QStringLiteral("Descrizione"), ftString, 120);
        table->FieldDefs().Add(QStringLiteral("Categoria"), ftString, 20);
        table->CreateDataSet();
        for (int i = 1; i <= Records; ++i) {
            table->Append();
            table->Fields(0)->SetValue(i);
            table->Fields(1)->SetValue(QStringLiteral("Cliente %1 S.r.l.").arg(i * 7 % 100003));
            table->Fields(2)->SetValue(QString::fromUtf8(cities[i % 11]));
            table->Fields(3)->SetValue(double(i % 997) * 13.37 + (i % 7) * 1000.0);
            table->Fields(4)->SetValue(43831.0 + i % 2500); // from 1 January 2020
            table->Fields(5)->SetValue(QStringLiteral("Fornitura di %1, consegna n. %2 in sede")
                                           .arg(QString::fromUtf8(goods[i % 6]))
                                           .arg(i));
            table->Fields(6)->SetValue(QStringLiteral("Categoria %1").arg((i - 1) / kRecordsPerGroup + 1, 5, 10,
                                                                          QChar(u'0')));
            table->Post();
        }
        table->First();
        return table;
    }

    void Design()
    {
        TnbPage* page = Report->Pages->Pages(0);
        const TnbFormat currency = MakeFormat(fcNumber, 4, 2, kComma);
        const QString currencyPattern = QStringLiteral("€ #,##0.00");

        AddBand(page, btPageHeader, 10, 50, 0);
        TnbMemoView* title = AddMemo(page, 20, 12, 500, 26, QStringLiteral("Elenco movimenti per categoria"));
        title->Font.Height = -19;
        title->Font.Style = fsBold;
        TnbMemoView* pageNo = AddMemo(page, 560, 16, 210, 18, QStringLiteral("Pagina [PAGE#] di [TOTALPAGES]"));
        pageNo->Alignment = taRight;

        AddBand(page, btColumnHeader, 70, 22, 0);
        const int columns[][2] = {{20, 60}, {85, 170}, {260, 100}, {365, 100}, {470, 80}, {555, 215}};
        const char* const captions[] = {"Codice", "Cliente", "Città", "Importo", "Data", "Descrizione"};
        for (int c = 0; c < 6; ++c) {
            TnbMemoView* caption = AddMemo(page, columns[c][0], 72, columns[c][1], 18, QString::fromUtf8(captions[c]));
            caption->Font.Style = fsBold;
            caption->Font.Color = 0x800000;
        }

        AddBand(page, btGroupHeader, 100, 24, 0, QStringLiteral("Categoria"));
        AddMemo(page, 20, 102, 400, 18, QStringLiteral("[Categoria]"))->Font.Style = fsBold;

        AddBand(page, btMasterData, 130, 20, boStretched, QStringLiteral("dsMovimenti"));
        AddMemo(page, columns[0][0], 131, columns[0][1], 18, QStringLiteral("[Codice]"))->Alignment = taRight;
        AddMemo(page, columns[1][0], 131, columns[1][1], 18, QStringLiteral("[Cliente]"));
        AddMemo(page, columns[2][0], 131, columns[2][1], 18, QStringLiteral("[Citta]"));
        TnbMemoView* amount = AddMemo(page, columns[3][0], 131, columns[3][1], 18, QStringLiteral("[Importo]"));
        amount->Alignment = taRight;
        amount->Format = currency;
        amount->FormatStr = currencyPattern;
        TnbMemoView* date = AddMemo(page, columns[4][0], 131, columns[4][1], 18, QStringLiteral("[Data]"));
        date->Format = MakeFormat(fcDate, 4, 0, kComma);
        date->FormatStr = QStringLiteral("dd/mm/yyyy");
        TnbMemoView* text = AddMemo(page, columns[5][0], 131, columns[5][1], 18, QStringLiteral("[Descrizione]"));
        text->Flags = flStretched | flWordWrap;

        AddBand(page, btGroupFooter, 160, 24, 0);
        AddMemo(page, 200, 162, 160, 18, QStringLiteral("Totale categoria"))->Font.Style = fsBold;
        TnbMemoView* sum = AddMemo(page, columns[3][0] - 40, 162, columns[3][1] + 40, 18, QStringLiteral("[SUM(Importo)]"));
        sum->Alignment = taRight;
        sum->Format = currency;
        sum->FormatStr = currencyPattern;

        AddBand(page, btReportFooter, 200, 30, 0);
        AddMemo(page, 20, 204, 300, 18, QStringLiteral("Movimenti: [COUNT()]"));
        TnbMemoView* total = AddMemo(page, columns[3][0] - 80, 204, columns[3][1] + 80, 18, QStringLiteral("[SUM(Importo)]"));
        total->Alignment = taRight;
        total->Format = currency;
        total->FormatStr = currencyPattern;
        total->Font.Style = fsBold;
    }

    void AddBand(TnbPage* page, int type, int y, int dy, uint16_t flags, const QString& formatStr = QString())
    {
        Bench::AddBand(Report, page, type, y, dy, flags, formatStr);
    }
    TnbMemoView* AddMemo(TnbPage* page, int x, int y, int dx, int dy, const QString& text)
    {
        return Bench::AddMemo(Report, page, x, y, dx, dy, text);
    }
};

// One text run of a prepared page as the canvas is given it.
struct TFloorRun {
    TFontDesc Font;
    QPoint At;
    uint32_t Options = 0;
    QRect Clip;
    QString Text;
    std::vector<int> Dx;
};

std::vector<TFloorRun> PageTextRuns(const QByteArray& metafile)
{
    std::vector<TFloorRun> runs;
    const TEmfRecords records(metafile);
    std::vector<TFontDesc> fonts;
    TFontDesc font;
    TColor color = clBlack;
    for (const TEmfRecord& r : records) {
        if (r.Type == Emf::EMR_EXTCREATEFONTINDIRECTW) {
            const uint32_t index = r.U32(8);
            const TLogFont lf = TEmfRecords::LogFontOf(r);
            TFontDesc desc;
            desc.Name = lf.FaceName;
            desc.Height = lf.Height;
            desc.Style = uint8_t((lf.Weight >= 700 ? fsBold : 0) | (lf.Italic ? fsItalic : 0)
                                 | (lf.Underline ? fsUnderline : 0) | (lf.StrikeOut ? fsStrikeOut : 0));
            desc.Escapement = lf.Escapement;
            desc.Orientation = lf.Orientation;
            desc.Charset = lf.CharSet;
            if (fonts.size() <= index)
                fonts.resize(index + 1);
            fonts[index] = desc;
        } else if (r.Type == Emf::EMR_SELECTOBJECT && r.U32(8) < fonts.size() && !fonts[r.U32(8)].Name.isEmpty()) {
            font = fonts[r.U32(8)];
        } else if (r.Type == Emf::EMR_SETTEXTCOLOR) {
            color = TColor(r.U32(8));
        } else if (r.Type == Emf::EMR_EXTTEXTOUTW) {
            const TEmfTextRun t = TEmfRecords::TextRun(r);
            TFloorRun run{font, t.Reference, t.Options, t.Rectangle, t.Text(), {}};
            run.Font.Color = color;
            run.Dx.resize(t.Chars);
            for (uint32_t i = 0; i < t.Chars; ++i)
                run.Dx[i] = t.AdvanceX(i);
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

// The floor's work for one page: its text runs recorded through a new metafile canvas. Kept
// out of line so that callgrind can count its instructions alone
// (--toggle-collect='*RecordFloorPage*', against --toggle-collect='TnbReport::PrepareReport*').
[[gnu::noinline]] void RecordFloorPage(const TnbOutputPage& page, const std::vector<TFloorRun>& runs)
{
    TMetafile metafile;
    metafile.SetWidth(page.Metafile.Width());
    metafile.SetHeight(page.Metafile.Height());
    TMetafileCanvas canvas(metafile);
    canvas.Brush.Style = TBrushStyle::bsClear;
    for (const TFloorRun& run : runs) {
        canvas.Font = run.Font;
        canvas.ExtTextOut(run.At.x(), run.At.y(), run.Options, run.Clip.isNull() ? nullptr : &run.Clip, run.Text,
                          run.Dx);
    }
    canvas.Close();
    benchmark::DoNotOptimize(metafile.Data().size());
}

// What it costs this machine to hand out as much memory as the pages hold, fresh: mapped and
// written once, in huge pages where it gives them, as the page store takes it. Taken while the
// pages are still held, so it is memory the process has not just given back. The floor reuses
// one buffer and never pays this; a preparation that keeps its pages cannot avoid it.
double FreshMemorySeconds(double bytes)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    const size_t size = (size_t(bytes) + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 0;
    madvise(memory, size, MADV_HUGEPAGE);
    const double start = ThreadSeconds();
    auto* bytesAt = static_cast<volatile char*>(memory);
    for (size_t at = 0; at < size; at += 4096)
        bytesAt[at] = 1;
    const double seconds = ThreadSeconds() - start;
    munmap(memory, size);
    return seconds;
}

// Seconds to record every page's text runs; reading the runs out of the prepared pages is not
// timed.
double FloorSeconds(const TnbEMFPages& pages)
{
    double spent = 0;
    for (int i = 0; i < pages.Count(); ++i) {
        const TnbOutputPage& page = pages.Pages(i);
        const std::vector<TFloorRun> runs = PageTextRuns(page.MetafileData());
        const double start = ThreadSeconds();
        RecordFloorPage(page, runs);
        spent += ThreadSeconds() - start;
    }
    return spent;
}

// Taken once, after a small preparation of the same report that is freed again: Qt, the fonts
// (their files are mapped when text is first measured with them) and the engine's own state.
double ResidentBefore()
{
    static const double bytes = [] {
        {
            TListReport warmUp(kRecordsPerGroup, true);
            warmUp.Report->PrepareReport();
        }
        malloc_trim(0);
        return StatusBytes("VmRSS");
    }();
    return bytes;
}

void BM_ListReport(benchmark::State& state)
{
    const int records = int(state.range(0));
    const bool twoPasses = state.range(1) == 2;
    auto list = std::make_unique<TListReport>(records);
    list->Report->TwoPass = twoPasses ? -1 : 0;
    double prepareSeconds = 0;
    double firstSeconds = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->Report->EMFPages->Clear();
        malloc_trim(0);
        ResetPeak();
        state.ResumeTiming();
        const double start = ThreadSeconds();
        list->Report->PrepareReport();
        const double seconds = ThreadSeconds() - start;
        if (prepareSeconds == 0)
            firstSeconds = seconds;
        prepareSeconds += seconds;
        if (Engine().PreparationFailed) {
            state.SkipWithError(Engine().PreparationError.toStdString().c_str());
            return;
        }
        state.PauseTiming();
        peak = StatusBytes("VmHWM") - ResidentBefore();
        state.ResumeTiming();
    }
    const TnbEMFPages& pages = *list->Report->EMFPages;
    double metafileBytes = 0;
    for (int i = 0; i < pages.Count(); ++i)
        metafileBytes += double(pages.Pages(i).MetafileData().size());
    double floor = 1e300;
    for (int attempt = 0; attempt < (records >= 1000000 ? 1 : 3); ++attempt)
        floor = std::min(floor, FloorSeconds(pages));
    if (const QByteArray folder = qgetenv("NBBENCH_LIST_SAVE"); !folder.isEmpty())
        SavePreparedReport(pages, QDir(QString::fromLocal8Bit(folder))
                                      .filePath(QStringLiteral("list-%1-%2.nbp").arg(records).arg(state.range(1))));

    constexpr double MB = 1024.0 * 1024.0;
    state.counters["pages"] = pages.Count();
    state.counters["per_record_us"] = prepareSeconds / double(state.iterations()) / double(records) * 1e6;
    state.counters["floor_ms"] = floor * 1000.0;
    state.counters["fresh_memory_ms"] = FreshMemorySeconds(metafileBytes) * 1000.0;
    state.counters["first_record_us"] = firstSeconds / double(records) * 1e6;
    state.counters["floor_ratio"] = prepareSeconds / double(state.iterations()) / floor;
    state.counters["metafile_MB"] = metafileBytes / MB;
    state.counters["dataset_MB"] = list->DatasetBytes / MB;
    state.counters["peak_MB"] = peak / MB;
    state.counters["peak_ratio"] = peak / (metafileBytes + list->DatasetBytes);
}
BENCHMARK(BM_ListReport)->Args({10000, 1})->Args({10000, 2})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListReport)->Args({100000, 1})->Args({100000, 2})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListReport)->Args({1000000, 1})->Args({1000000, 2})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
