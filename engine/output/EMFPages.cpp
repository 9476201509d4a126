#include "engine/output/EMFPages.h"

#include "engine/EngineState.h"
#include "engine/Preparation.h"
#include "engine/template/Page.h"
#include "engine/template/StringListBlock.h"
#include "platform/metafile/EmfReader.h"
#include "platform/core/Exception.h"
#include "platform/locale/Numbers.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"

#include <QFileInfo>

#include <limits>

namespace {

// The smallest page record: its 16 bytes of paper data and a metafile of a header and EMR_EOF.
constexpr qint64 kMinPageRecord = 16 + Emf::HeaderMinSize + Emf::EofSize;

[[noreturn]] void BadFile(const QString& detail)
{
    throw EReadError(QStringLiteral("File del report non valido: ") + detail);
}

int32_t Scaled(int32_t value, double divisor)
{
    return Numbers::RoundToInt32(value / divisor);
}

} // namespace

TnbOutputPage::TnbOutputPage() = default;

TnbOutputPage::~TnbOutputPage()
{
    TnbEngineState& e = Engine();
    if (Canvas && e.OutputCanvas == Canvas.get())
        e.OutputCanvas = nullptr;
}

QByteArray TnbOutputPage::MetafileData() const
{
    return Canvas ? Canvas->Snapshot() : Metafile.StoredData();
}

TnbEMFPages::TnbEMFPages(TnbReport* report)
    : Report(report)
{
}

TnbEMFPages::~TnbEMFPages()
{
    Clear();
}

TnbOutputPage& TnbEMFPages::Pages(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("Indice di lista fuori dai limiti (%1)").arg(index));
    return *Items[size_t(index)];
}

void TnbEMFPages::ReleaseCanvas(TnbOutputPage& page)
{
    if (!page.Canvas)
        return;
    // A canvas that is freed is no drawing target any more.
    TnbEngineState& e = Engine();
    if (e.OutputCanvas == page.Canvas.get())
        e.OutputCanvas = nullptr;
    page.Canvas.reset();
}

void TnbEMFPages::Clear()
{
    for (auto& page : Items)
        ReleaseCanvas(*page);
    Items.clear();
}

void TnbEMFPages::Add(TnbPage* page)
{
    // A scale of 0 or less has no meaning: such a page is output at its own size.
    const double a = page->ScaleX > 0 ? 100.0 / page->ScaleX : 1.0;
    const double b = page->ScaleY > 0 ? 100.0 / page->ScaleY : 1.0;
    auto out = std::make_unique<TnbOutputPage>();
    out->PaperSize = int16_t(a == 1.0 && b == 1.0 ? page->PaperSize : kCustomPaper);
    out->PaperWidth = Scaled(page->PaperWidth, a);
    out->PaperHeight = Scaled(page->PaperHeight, b);
    out->Orientation = page->Orientation;
    out->Marker = 1;
    TPageMetrics& m = out->PrinterInfo;
    m = page->PrinterInfo;
    m.Width = Scaled(m.Width, a);
    m.PrintableWidth = Scaled(m.PrintableWidth, a);
    m.Height = Scaled(m.Height, b);
    m.PrintableHeight = Scaled(m.PrintableHeight, b);
    // The metafile keeps the design page's own size; the paper is the scaled one, so a page at
    // 50 % is drawn at full size and printed on paper of half the size.
    out->Metafile.SetWidth(Numbers::RoundToInt32(m.Width * a));
    out->Metafile.SetHeight(Numbers::RoundToInt32(m.Height * b));
    out->Canvas = std::make_unique<TMetafileCanvas>(out->Metafile, true);
    TnbEngineState& e = Engine();
    if (e.OutputCharset != 1)
        out->Canvas->Font.Charset = e.OutputCharset;
    e.OutputCanvas = out->Canvas.get();
    Items.push_back(std::move(out));
}

void TnbEMFPages::SaveToStream(TStream& stream) const
{
    WriteStringList(stream, TStringList());
    stream.WriteI32(Count());
    for (const auto& page : Items) {
        const qint64 start = stream.Position();
        stream.WriteI32(0);
        stream.WriteI16(page->PaperSize);
        stream.WriteI32(page->PaperWidth);
        stream.WriteI32(page->PaperHeight);
        stream.WriteU8(page->Orientation);
        stream.WriteU8(page->Marker);
        stream.WriteBytes(page->MetafileData());
        const qint64 end = stream.Position();
        if (end > std::numeric_limits<int32_t>::max())
            throw Exception(QStringLiteral("Report troppo grande per il file"));
        stream.SetPosition(start);
        stream.WriteI32(int32_t(end));
        stream.SetPosition(end);
    }
}

void TnbEMFPages::LoadFromStream(TStream& stream)
{
    TStringList ignored;
    ReadStringList(stream, ignored, TBlockForm::Counted);
    const int32_t count = stream.ReadI32();
    if (count < 0 || count > stream.Remaining() / kMinPageRecord)
        BadFile(QStringLiteral("numero di pagine %1 non plausibile").arg(count));

    std::vector<std::unique_ptr<TnbOutputPage>> pages;
    pages.reserve(size_t(count));
    TPrinterSettings& settings = PrinterSettings();
    for (int32_t i = 0; i < count; ++i) {
        const qint64 start = stream.Position();
        const int32_t end = stream.ReadI32();
        if (end < start + kMinPageRecord || end > stream.Size())
            BadFile(QStringLiteral("fine della pagina %1 fuori dal file").arg(i + 1));
        auto page = std::make_unique<TnbOutputPage>();
        page->PaperSize = stream.ReadI16();
        page->PaperWidth = stream.ReadI32();
        page->PaperHeight = stream.ReadI32();
        page->Orientation = stream.ReadU8();
        page->Marker = stream.ReadU8();
        {
            // The metafile must lie inside its page record.
            const QByteArray bytes = stream.ReadBytes(end - stream.Position());
            TBufferStream inside(bytes);
            page->Metafile.LoadFromStream(inside);
        }
        settings.SetPaper(page->PaperSize, page->PaperWidth, page->PaperHeight, page->Orientation);
        settings.GetPageMetrics(page->PrinterInfo);
        stream.SetPosition(end);
        pages.push_back(std::move(page));
    }
    Clear();
    Items = std::move(pages);
}

bool TnbEMFPages::HasMetafile(int index) const
{
    return index >= 0 && index < Count();
}

void TnbEMFPages::CloseCanvas(int index)
{
    if (!HasMetafile(index) || !Items[size_t(index)]->Canvas)
        return;
    TnbOutputPage& page = *Items[size_t(index)];
    // Closed here rather than by freeing the canvas, whose destructor must swallow a failure: a
    // page that cannot be completed is an error of the build, never a blank page.
    QString failure;
    const size_t bytes = page.Canvas->RecordedBytes();
    if (qint64(bytes) > Engine().OutputPageByteLimit) {
        failure = QStringLiteral("Metafile troppo grande (%1 byte)").arg(bytes);
    } else {
        try {
            page.Canvas->Close();
        } catch (const Exception& error) {
            failure = error.Message();
        }
    }
    if (failure.isEmpty()) {
        ReleaseCanvas(page);
        return;
    }
    // The page stays in the list, blank, so that what was built can still be saved and shown.
    page.Canvas->Discard();
    ReleaseCanvas(page);
    TMetafileCanvas(page.Metafile, true).Close();
    SetPreparationError(QStringLiteral("Impossibile completare la pagina %1 del report: %2").arg(index + 1).arg(failure));
}

void TnbEMFPages::Reorder(const std::vector<int>& order)
{
    if (int(order.size()) != Count())
        return;
    std::vector<bool> used(order.size());
    for (int i : order) {
        if (i < 0 || i >= Count() || used[size_t(i)])
            return;
        used[size_t(i)] = true;
    }
    std::vector<std::unique_ptr<TnbOutputPage>> reordered;
    reordered.reserve(order.size());
    for (int i : order)
        reordered.push_back(std::move(Items[size_t(i)]));
    Items = std::move(reordered);
}

QString PreparedReportFileName(const QString& fileName)
{
    // Any "." counts, also one in a folder name, as the platform's extension change sees it.
    return fileName.contains(QLatin1Char('.')) ? fileName : fileName + QStringLiteral(".nbp");
}

void SavePreparedReport(const TnbEMFPages& pages, const QString& fileName)
{
    // Before the extension is added: a cancelled save dialog must not write a hidden ".nbp".
    CheckFileNameGiven(fileName);
    TFileStream file(PreparedReportFileName(fileName), TFileStream::fmCreate);
    pages.SaveToStream(file);
    file.Commit();
}

bool HoldsPreparedReport(TStream& stream)
{
    try {
        stream.SetPosition(0);
        TStringList ignored;
        ReadStringList(stream, ignored, TBlockForm::Counted);
        const int32_t count = stream.ReadI32();
        if (count <= 0)
            return count == 0 && stream.Remaining() == 0;
        stream.ReadBytes(4 + 12); // the page's end offset and its paper
        const uint32_t type = stream.ReadU32();
        stream.ReadBytes(36); // the header's size and its two rectangles
        return type == Emf::EMR_HEADER && stream.ReadU32() == Emf::ENHMETA_SIGNATURE;
    } catch (const Exception&) {
        return false;
    }
}

void LoadPreparedReport(TnbEMFPages& pages, const QString& fileName)
{
    CheckFileNameGiven(fileName);
    const QString path = PreparedReportFileName(fileName);
    TFileStream file(path, TFileStream::fmOpenRead);
    try {
        pages.LoadFromStream(file);
    } catch (const Exception& error) {
        // The reader knows only a stream; the user must learn which of the files is damaged.
        throw EReadError(QStringLiteral("Il file \"%1\" non è un report preparato leggibile: %2").arg(path, error.Message()));
    }
}
