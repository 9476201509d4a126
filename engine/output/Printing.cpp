#include "engine/output/Printing.h"

#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/output/PrinterSettings.h"
#include "engine/output/ProgressForm.h"
#include "engine/Report.h"
#include "platform/core/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/core/Exception.h"
#include "platform/locale/Numbers.h"
#include "platform/gui/Printer.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace {
TnbPreviewClass& RegisteredPreviewClass()
{
    static TnbPreviewClass previewClass;
    return previewClass;
}

QString JobTitle(const TnbReport& report)
{
    return report.Title.isEmpty() ? QStringLiteral("NimboReport- Nessun nome")
                                  : QStringLiteral("NimboReport- ") + report.Title;
}

// A range that holds none of the prepared pages would print nothing and look printed: the host
// or the user is told which range was asked and which pages there are.
void CheckPrintRange(int32_t fromPage, int32_t toPage, int32_t pageCount)
{
    if (std::max(fromPage, 1) <= std::min(toPage, pageCount))
        return;
    QString text = QStringLiteral("Nessuna pagina da stampare: sono state chieste le pagine da %1 a %2, ")
                       .arg(fromPage)
                       .arg(toPage);
    if (pageCount == 0)
        text += QStringLiteral("ma il report non ha pagine preparate.");
    else if (pageCount == 1)
        text += QStringLiteral("ma il report ha solo la pagina 1.");
    else
        text += QStringLiteral("ma il report ha le pagine da 1 a %1.").arg(pageCount);
    throw Exception(text);
}

void RemoveFromPreviewList(TComponent* window)
{
    auto& list = Globals().PreviewList;
    const auto it = std::find(list.begin(), list.end(), window);
    if (it != list.end())
        list.erase(it);
}

// The pages of a job in the order they print: each copy of the range in turn when collated,
// else each page as many times as there are copies; from the last page back when reversed.
struct TPrintOrder {
    int First, Count, Copies;
    bool Collate, Reverse;

    int64_t Total() const { return int64_t(Count) * Copies; }
    // The page printed at position k (0-based) of the job.
    int PageAt(int64_t k) const
    {
        const int i = int(Collate ? k % Count : k / Copies);
        return Reverse ? First + Count - 1 - i : First + i;
    }
};

// One print job: the drawing-only preview window, the range and the first-page flag.
class TPrintJob {
public:
    TPrintJob(TnbReport& report, const TFreeWatch& reportGone, TPrinter& printer, TnbPreviewWindow* window)
        : FReport(report), FReportGone(reportGone), FPrinter(printer), FWindow(window)
    {
    }

    // The printer's physical offsets and the page's size in printer pixels.
    void ScalePageToPrinter(int pageIndex)
    {
        TPageMetrics& m = FReport.EMFPages->Pages(pageIndex).PrinterInfo;
        m.OffsetX = FPrinter.PhysicalOffsetX();
        m.OffsetY = FPrinter.PhysicalOffsetY();
        m.PrinterHeight = Numbers::RoundToInt32(double(m.Height) * FPrinter.LogPixelsY() / 96.0);
        m.PrinterWidth = Numbers::RoundToInt32(double(m.Width) * FPrinter.LogPixelsX() / 96.0);
    }

    // The job starts on the paper of the page it prints first. The printer's device mode may
    // hold any paper (the driver's default, the last job's), while preparing has already made
    // the report's paper current: that page writes its paper and orientation whether or not the
    // settings hold it.
    void StartOnPaperOf(int pageIndex)
    {
        TnbOutputPage& page = FReport.EMFPages->Pages(pageIndex);
        TPrinterSettings& settings = PrinterSettings();
        if (settings.SamePaper(page.PaperSize, page.PaperWidth, page.PaperHeight, page.Orientation))
            settings.UpdatePaper();
        else
            settings.SetPaper(page.PaperSize, page.PaperWidth, page.PaperHeight, page.Orientation);
        settings.GetPageMetrics(page.PrinterInfo);
        ScalePageToPrinter(pageIndex);
    }

    void PrintPage(int pageIndex)
    {
        TnbOutputPage& page = FReport.EMFPages->Pages(pageIndex);
        TPrinterSettings& settings = PrinterSettings();
        if (!settings.SamePaper(page.PaperSize, page.PaperWidth, page.PaperHeight, page.Orientation)) {
            // The driver takes a new paper only with a new document, under the same title.
            FPrinter.EndDoc();
            settings.SetPaper(page.PaperSize, page.PaperWidth, page.PaperHeight, page.Orientation);
            FPrinter.BeginDoc();
        } else if (!FFirstPage) {
            FPrinter.NewPage();
        }
        settings.GetPageMetrics(page.PrinterInfo);
        ScalePageToPrinter(pageIndex);
        const TPageMetrics& m = page.PrinterInfo;
        // The whole sheet, moved so that its corner lies at the printer's physical corner: the
        // printer draws from the corner of its printable area.
        const QRect rect(-m.OffsetX, -m.OffsetY, m.PrinterWidth, m.PrinterHeight);
        QPainter* dc = FPrinter.Canvas();
        if (FWindow)
            FWindow->DrawPage(dc, pageIndex, rect);
        else if (dc)
            PlayMetafile(page.Metafile, *dc, QRectF(rect));
        FReport.ReportProgress(pageIndex + 1);
        Application::ProcessMessages();
        FFirstPage = false;
    }

    // Prints the job's pages in their order; false when the user cancelled after a page, or the
    // host freed the report while the page's messages ran (then nothing of it is touched again).
    bool PrintPages(const TPrintOrder& order)
    {
        const int64_t total = order.Total();
        for (int64_t k = 0; k < total; ++k) {
            PrintPage(order.PageAt(k));
            if (FReportGone.Freed)
                return false;
            if (FReport.OnProgress)
                FReport.OnProgress(int((k + 1) * 100 / total));
            if (FReportGone.Freed || FReport.Terminated)
                return false;
        }
        return true;
    }

    bool FFirstPage = true;

private:
    TnbReport& FReport;
    const TFreeWatch& FReportGone;
    TPrinter& FPrinter;
    TnbPreviewWindow* FWindow;
};
} // namespace

void SetPreviewClass(TnbPreviewClass previewClass)
{
    RegisteredPreviewClass() = std::move(previewClass);
}

const TnbPreviewClass& PreviewClass()
{
    return RegisteredPreviewClass();
}

void RequireGuiApplication()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Exception(QStringLiteral("Il motore dei report richiede una QGuiApplication (una QApplication per "
                                       "l'anteprima): con una QCoreApplication non può misurare né disegnare "
                                       "il testo."));
}

QString NoPreviewMessage()
{
    return QStringLiteral("L'anteprima non è disponibile: il programma non ha avviato l'unità dell'anteprima "
                          "(UnitNB_Prev, che richiede una QApplication).");
}

void TnbReport::ShowPreparedReport()
{
    Engine().IsPrinting = false;
    const QString caption =
        Title.isEmpty() ? QStringLiteral("Anteprima") : QStringLiteral("Anteprima - ") + Title;
    const TnbPreviewClass& previewClass = PreviewClass();
    if (!previewClass)
        throw Exception(NoPreviewMessage());
    TnbPreviewWindow* window = previewClass(nullptr);
    Globals().PreviewList.push_back(window);
    try {
        window->SetCaption(caption);
        window->ShowReport(this);
    } catch (...) {
        // A window that could not be shown would otherwise stay listed, and alive, until the
        // engine ends.
        RemoveFromPreviewList(window);
        delete window;
        throw;
    }
}

void TnbReport::PrintPreparedReport(int32_t fromPage, int32_t toPage, int32_t copies, bool collate, bool reverse)
{
    const TEngineUse use;
    CheckNotWorking(QStringLiteral("PrintPreparedReport"));
    // The host may free the report from here on: see below.
    const TReportWork work(*this, TReportWork::wkPrint);
    RequireGuiApplication();
    CheckPrintRange(fromPage, toPage, EMFPages->Count());
    Terminated = false;
    PrintFromPage = fromPage;
    PrintToPage = toPage;
    PrintCopies = copies;
    PrintCollate = collate;
    PrintReverse = reverse;
    // The host's events run before and during the job; one of them may free the report (a timer,
    // its window closing). The work above then only lets it go (FLetGo): the job stops as if
    // cancelled and nothing of the report is touched again.
    struct TResetTerminated {
        TnbReport& report;
        ~TResetTerminated()
        {
            if (!report.FLetGo)
                report.Terminated = false;
        }
    } reset{*this};
    TProgressForm* window = ProgressWindow();
    if (OnProgress || !ShowProgress || !window) {
        Application::ProcessMessages();
        if (!FLetGo)
            RunPrint(nullptr);
        return;
    }
    window->SetCaption(Title.isEmpty() ? QStringLiteral("Report in preparazione")
                                       : QStringLiteral("Report in preparazione - ") + Title);
    window->CaptionPrefix = QStringLiteral("Pagina in stampa:");
    window->SetLabel(window->CaptionPrefix);
    window->OnWork = [this](TProgressForm* sender) {
        if (!FLetGo)
            RunPrint(sender);
    };
    Application::ProcessMessages();
    if (!FLetGo)
        window->RunModal(this);
}

void TnbReport::RunPrint(TProgressForm* sender)
{
    TFreeWatch gone(this);
    Application::ProcessMessages();
    if (!gone.Freed)
        ExecutePrintJob(PrintFromPage, PrintToPage, PrintCopies, PrintCollate, PrintReverse);
    if (sender)
        sender->SetModalResult(mrOk);
}

void TnbReport::ExecutePrintJob(int32_t fromPage, int32_t toPage, int32_t copies, bool collate, bool reverse)
{
    TPrinter* printer = Printer();
    if (!printer)
        throw Exception(QStringLiteral("Nessuna stampante installata"));
    // Owned by the report and freed by the job, whatever happens; a report freed during the job
    // has freed it already.
    const TnbPreviewClass& previewClass = PreviewClass();
    TnbPreviewWindow* window = previewClass ? previewClass(this) : nullptr;
    TFreeWatch windowGone(window);
    struct TFreeWindow {
        TnbPreviewWindow* window;
        const TFreeWatch& gone;
        ~TFreeWindow()
        {
            if (!gone.Freed)
                delete window;
        }
    } freeWindow{window, windowGone};
    TFreeWatch reportGone(this);
    TPrinterSettings& settings = PrinterSettings();
    settings.SelectPrinter(printer->PrinterIndex());

    TnbEngineState& e = Engine();
    e.IsPrinting = true;
    struct TEndJob {
        ~TEndJob() { Engine().IsPrinting = false; }
    } endJob;

    if (window)
        window->Report = this;
    bool continuePrint = true;
    if (OnBeforePrint)
        OnBeforePrint(continuePrint);
    if (reportGone.Freed || !continuePrint)
        return;
    e.ActiveReport = this;
    settings.LoadPrinterList(printer);

    // A range that starts before the first page starts at it; one that ends after the last ends
    // there.
    CheckPrintRange(fromPage, toPage, EMFPages->Count());
    const int first = std::max(0, fromPage - 1);
    const int last = std::min(toPage - 1, EMFPages->Count() - 1);
    const TPrintOrder order{.First = first, .Count = last - first + 1, .Copies = std::max(1, copies),
                            .Collate = collate, .Reverse = reverse};

    TPrintJob job(*this, reportGone, *printer, window);
    job.StartOnPaperOf(order.PageAt(0));
    printer->Title = JobTitle(*this);
    // The job's documents are held back until its end: a job that is cancelled or fails leaves
    // nothing printed, neither a file nor pages at the printer.
    printer->BeginJob();
    try {
        printer->BeginDoc();
        if (!job.PrintPages(order)) {
            printer->Abort();
            return;
        }
        printer->EndDoc();
        printer->EndJob();
    } catch (...) {
        // A page that fails ends the job, and nothing of it is printed; the failure goes on to
        // the caller (or the progress window), so nobody takes the job for printed.
        try {
            printer->Abort();
        } catch (...) {
        }
        throw;
    }
    if (OnAfterPrint)
        OnAfterPrint();
}
