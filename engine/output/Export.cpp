/*
 * Keeps the table of export filters and runs an export through it. ExportTo opens the target
 * stream, makes the filter and lets it set up. ExportPages prepares the report when no pages
 * exist, then runs the progress window, whose work routine RunExport passes each page to SendPage.
 * SendPage plays the page's metafile to collect its text runs, orders them by position and hands
 * each one to the filter between BeginPage and EndPage. The report's ExportFilter,
 * ProgressFilterForm and ExportCancelled are shared by these steps; scope guards clear the first
 * two, and the stream is committed only after a complete export.
 */
#include "engine/output/Export.h"

#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/output/ProgressForm.h"
#include "engine/Report.h"
#include "platform/core/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include <algorithm>
#include <tuple>

std::array<TnbExportFilterInfo, kMaxExportFilters> ExportFilters;
int ExportFilterCount = 0;
TProgressFilterForm* ProgressFilterForm = nullptr;
bool ExportCancelled = false;

void RegisterExportFilter(TnbExportFilterClass filterClass, const QString& description, const QString& mask)
{
    if (ExportFilterCount >= kMaxExportFilters)
        throw Exception(
            QStringLiteral("Impossibile registrare il filtro di esportazione \"%1\": la tabella dei filtri è piena.")
                .arg(description));
    // Duplicates are not checked; DescriptionOf finds the first entry for a class.
    ExportFilters[size_t(ExportFilterCount)] = {filterClass, description, mask};
    ++ExportFilterCount;
}

QString ZeroPad(const QString& text, int width)
{
    // Nothing is cut: "7" at width 3 gives "007", while "123" at width 2 stays "123".
    return text.rightJustified(width, u'0');
}

void TextRunOrder(const TnbTextRuns& runs, std::vector<uint32_t>& order)
{
    // Numbers, not text keys: a minus sign would not sort like a digit. Sorting small places
    // rather than the runs themselves spares moving their texts.
    struct Place {
        int32_t Y, X;
        uint32_t Index;
        bool operator<(const Place& o) const { return std::tie(Y, X, Index) < std::tie(o.Y, o.X, o.Index); }
    };
    std::vector<Place> places;
    places.reserve(runs.size());
    for (uint32_t i = 0; i < uint32_t(runs.size()); ++i)
        places.push_back({runs[i].Y, runs[i].X, i});
    // Index in the key keeps ties in drawing order. For runs at (y10,x5), (y10,x5), (y2,x9), the
    // sorted places are (2,9,2), (10,5,0), (10,5,1), and the order is 2, 0.
    std::sort(places.begin(), places.end());
    order.clear();
    // Only the first place at each point is kept, which after sorting is the run drawn first.
    for (size_t i = 0; i < places.size(); ++i)
        if (i == 0 || places[i].Y != places[i - 1].Y || places[i].X != places[i - 1].X)
            order.push_back(places[i].Index);
}

bool CollectTextRecord(TEmfPlayer& player, const TEmfRecord& record, TnbTextRuns& runs)
{
    if (record.Type == Emf::EMR_EXTTEXTOUTA || record.Type == Emf::EMR_EXTTEXTOUTW) {
        const TEmfTextRun t = TEmfRecords::TextRun(record);
        const TLogFont& font = player.Font();
        Rec& run = runs.emplace_back();
        run.X = t.Reference.x();
        run.Y = t.Reference.y();
        run.Text = t.Text();
        run.FontName = font.FaceName;
        run.FontHeight = font.Height;
        run.Color = int32_t(player.TextColor());
        // Only a weight of exactly 700 counts as bold, so 800 or 900 gives no fsBold.
        run.Style = uint8_t((font.Weight == 700 ? fsBold : 0) | (font.Italic ? fsItalic : 0)
                            | (font.Underline ? fsUnderline : 0));
    }
    // The record is played after its run is taken, so the font and colour read above are the ones
    // set by earlier records.
    player.PlayRecord(record);
    return true;
}

void EnumPageText(const QByteArray& metafile, const QRect& rect, TnbTextRuns& runs)
{
    const TEmfRecords records(metafile);
    // No painter: the player keeps the device state the text records are read in, and draws nothing.
    TEmfPlayer player(records, nullptr, QRectF(rect));
    player.Enumerate([&runs](TEmfPlayer& p, const TEmfRecord& r) { return CollectTextRecord(p, r, runs); });
}

namespace {
QString DescriptionOf(TnbExportFilterClass filterClass)
{
    // A class that was never registered gets an empty description.
    for (int i = 0; i < ExportFilterCount; ++i)
        if (ExportFilters[size_t(i)].FilterClass == filterClass)
            return ExportFilters[size_t(i)].Description;
    return QString();
}

void SendPage(TnbExportFilter& filter, const TnbOutputPage& page, TnbTextRuns& runs, std::vector<uint32_t>& order)
{
    const int32_t width = page.Metafile.Width();
    const int32_t height = page.Metafile.Height();
    filter.BeginPage(width, height);
    EnumPageText(page.MetafileData(), QRect(0, 0, width, height), runs);
    // The order is rebuilt for each page. Clearing runs afterwards lets the next page start empty
    // while the two vectors keep their capacity.
    TextRunOrder(runs, order);
    TFontDesc font;
    for (const uint32_t index : order) {
        const Rec& run = runs[index];
        // Runs of one font share its name; assigning it again would only count references.
        if (!font.Name.isSharedWith(run.FontName))
            font.Name = run.FontName;
        font.Height = run.FontHeight;
        font.Style = run.Style;
        font.Color = run.Color;
        filter.AddText(run.X, run.Y, run.Text, font);
    }
    runs.clear();
    filter.EndPage();
}
} // namespace

// The export writes a temporary file, which replaces the target only after a complete export:
// a cancelled setup, a cancel, a failed preparation or an error leaves the old file as it was.
void TnbReport::ExportTo(TnbExportFilterClass filterClass, const QString& fileName)
{
    CheckNotWorking(QStringLiteral("ExportTo"));
    if (!filterClass)
        throw Exception(QStringLiteral("Nessun filtro di esportazione indicato."));
    const QString description = DescriptionOf(filterClass);
    // The stream exists before the filter, which is given it to write to; without Commit the
    // target file is not replaced.
    TFileStream stream(fileName, TFileStream::fmCreate);
    bool complete = false;
    {
        std::unique_ptr<TnbExportFilter> filter = filterClass(stream);
        ExportFilter = filter.get();
        struct TClearFilter {
            TnbReport& report;
            ~TClearFilter() { report.ExportFilter = nullptr; }
        } clearFilter{*this};
        filter->Report = this;
        filter->FileName = fileName;
        // When Setup returns false, complete stays false and no page is sent.
        if (filter->Setup())
            complete = ExportPages(*filter, description);
    }
    if (complete)
        stream.Commit();
}

bool TnbReport::ExportPages(TnbExportFilter& filter, const QString& description)
{
    // Preparation runs only when no pages exist. If it fails, the filter still gets EndDocument,
    // and false keeps the file from being committed.
    if (EMFPages->Count() == 0 && !PrepareForExport()) {
        filter.EndDocument();
        return false;
    }
    const std::unique_ptr<TProgressFilterForm> window = CreateProgressFilterForm();
    ProgressFilterForm = window.get();
    struct TClearWindow {
        ~TClearWindow() { ProgressFilterForm = nullptr; }
    } clearWindow;
    window->SetLabel(description);
    window->OnWork = [this](TProgressFilterForm* sender) { RunExport(sender); };
    window->OnCancel = [] { ExportCancelled = true; };
    // Reset before the window runs, so a cancel from an earlier export does not stop this one.
    ExportCancelled = false;
    window->RunModal();
    return !ExportCancelled;
}

bool TnbReport::PrepareForExport()
{
    struct TClearFailed {
        // The failure flag is cleared on every exit, including a throw, so a later export does not
        // see this failure.
        ~TClearFailed() { Engine().PreparationFailed = false; }
    } clearFailed;
    PrepareReport();
    const TnbEngineState& e = Engine();
    if (!e.PreparationFailed)
        return true;
    MessageBox(e.PreparationError, QStringLiteral("Errore"), MB_ICONERROR);
    return false;
}

void TnbReport::RunExport(TProgressFilterForm* sender)
{
    TnbExportFilter& filter = *ExportFilter;
    const int count = EMFPages->Count();
    sender->SetProgressMax(count);
    sender->SetProgress(0);
    TnbTextRuns runs;
    std::vector<uint32_t> order;
    // The cancel flag is checked before each page; after a cancel the remaining pages are skipped,
    // but EndDocument is still called.
    for (int i = 0; i < count && !ExportCancelled; ++i) {
        SendPage(filter, EMFPages->Pages(i), runs, order);
        sender->SetProgress(i + 1);
        // Where Cancel is handled.
        Application::ProcessMessages();
    }
    filter.EndDocument();
    sender->Close();
}
