// A list whose every record shows the same picture from the template (a company logo in a
// master band), prepared end to end against its floor: the picture's bitmap, at the size it
// shows, written into a metafile once per record, which every preparation must do as well.
//
//   nbbench --benchmark_filter=PictureList/
//
// The picture is a 400 by 300 metafile of frames, fills and text; the object shows it stretched
// to 120 by 90. Argument: the record count. Counters:
//   per_record_us   preparation time per record, in microseconds
//   floor_ratio     preparation time / floor time, both from this run
//   floor_us        the floor per record: the picture's bitmap, rendered once at the size it
//                   shows, written through a metafile canvas
//   render_us       what rendering the picture once at that size costs: a preparation that
//                   renders it for every record pays it per record on top of the floor
//   pages           the output

#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/Dataset.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/objects/PictureGraphic.h"
#include "engine/objects/PictureView.h"
#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"

#include "bench/BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

QByteArray LogoMetafile()
{
    TMetafile metafile;
    metafile.SetWidth(kPictureWidth);
    metafile.SetHeight(kPictureHeight);
    {
        TMetafileCanvas canvas(metafile);
        for (int i = 0; i < 12; ++i) {
            canvas.Brush.Color = TColor(0x102030 * (i + 1) & 0xFFFFFF);
            canvas.Rectangle(10 + i * 30, 10 + i * 20, 120 + i * 22, 90 + i * 16);
        }
        for (int line = 0; line < 8; ++line)
            canvas.TextOut(20, 20 + line * 32, QStringLiteral("Ditta Esempio S.p.A. - riga %1").arg(line + 1));
    }
    return metafile.StoredData();
}

struct TPictureList : Bench::TBenchReportWindow {
    TnbPictureView* Picture = nullptr;

    explicit TPictureList(int records) : TBenchReportWindow(QStringLiteral("FormLogo"))
    {
        auto* table = new TClientDataSet(Form.get());
        table->SetName(QStringLiteral("Clienti"));
        table->FieldDefs().Add(QStringLiteral("Nome"), ftString, 40);
        table->CreateDataSet();
        for (int i = 1; i <= records; ++i) {
            table->Append();
            table->Fields(0)->SetValue(QStringLiteral("Cliente %1").arg(i));
            table->Post();
        }
        table->First();
        auto* ds = new TnbDBDataSet(Form.get());
        ds->SetName(QStringLiteral("dsClienti"));
        ds->SetDataSet(table);

        TnbPage* page = Report->Pages->Pages(0);
        Bench::AddBand(Report, page, btMasterData, 100, 100, 0, QStringLiteral("dsClienti"));
        Bench::AddMemo(Report, page, 200, 100, 300, 18, QStringLiteral("[Nome]"));
        Picture = new TnbPictureView(Report);
        Picture->X = 40;
        Picture->Y = 100;
        Picture->DX = 120;
        Picture->DY = 90;
        Picture->Picture = CreateGraphic(gfMetafile);
        Picture->Picture->LoadFromBytes(LogoMetafile());
        page->Objects.push_back(Picture);
    }
    ~TPictureList()
    {
        Form.reset();
        ResetEngineState();
    }
    int Prepare()
    {
        Report->PrepareReport();
        return Engine().PreparationFailed ? -1 : Report->EMFPages->Count();
    }
};

// The object shows the picture in proportion, 400 x 300 in 120 x 91 of its inner rectangle.
QImage RenderOnce(const TGraphic& graphic)
{
    QImage image(120, 91, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    graphic.Draw(painter, image.rect());
    return image;
}

// The least of a few tries at writing the rendered picture once per record, into a fresh
// metafile for each page of records as the preparation prints them.
double FloorSeconds(const QImage& image, int records, int pages)
{
    const int perPage = (records + pages - 1) / std::max(pages, 1);
    double best = 1e9;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int first = 0; first < records; first += perPage) {
            TMetafile metafile;
            metafile.SetWidth(793);
            metafile.SetHeight(1123);
            TMetafileCanvas canvas(metafile);
            for (int i = first; i < records && i < first + perPage; ++i)
                canvas.StretchDraw(QRect(40, 100 + (i - first) * 100, image.width(), image.height()), image);
        }
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - t0));
    }
    return best;
}

void BM_PictureList(benchmark::State& state)
{
    const int records = int(state.range(0));
    TPictureList list(records);
    const TGraphic& graphic = *list.Picture->Picture;
    const auto r0 = std::chrono::steady_clock::now();
    const QImage rendered = RenderOnce(graphic);
    const double render = Seconds(std::chrono::steady_clock::now() - r0);
    double total = 0;
    int pages = list.Prepare();
    const double floor = FloorSeconds(rendered, records, pages);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pages = list.Prepare();
        total += Seconds(std::chrono::steady_clock::now() - t0);
        if (pages < 0) {
            state.SkipWithError(Engine().PreparationError.toStdString().c_str());
            return;
        }
    }
    const double perPreparation = total / double(state.iterations());
    state.counters["per_record_us"] = perPreparation / records * 1e6;
    state.counters["floor_ratio"] = perPreparation / floor;
    state.counters["floor_us"] = floor / records * 1e6;
    state.counters["render_us"] = render * 1e6;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PictureList)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
