#include "platform/gui/QtPrinter.h"

#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <cstdio>
#include <sys/stat.h>

namespace {
constexpr int kPdfResolution = 600;

void SubmitToCups(const QString& printerName, const QString& pdfFile, const QString& title, const QPageLayout& layout)
{
    // CUPS takes the printer's own name, without the instance after a slash.
    const QByteArray printer = printerName.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray media = layout.pageSize().key().toLocal8Bit();
    cups_option_t* options = nullptr;
    int count = cupsAddOption("media", media.constData(), 0, &options);
    if (layout.orientation() == QPageLayout::Landscape)
        count = cupsAddOption("landscape", "", count, &options);
    const int job = cupsPrintFile(printer.constData(), QFile::encodeName(pdfFile).constData(),
                                  title.toLocal8Bit().constData(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        throw Exception(QStringLiteral("La stampante \"%1\" non ha accettato il documento (%2)")
                            .arg(printerName, QString::fromLocal8Bit(cupsLastErrorString())));
}

TQtPrinter::TSystemPrinters QtSystemPrinters()
{
    return {QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
}

// A file that replaces another keeps its permissions; a new one gets those any new file gets.
void GivePermissions(const QString& file, const QString& target)
{
    const QByteArray targetName = QFile::encodeName(target);
    struct stat info {};
    mode_t mode;
    if (::stat(targetName.constData(), &info) == 0) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(QFile::encodeName(file).constData(), mode);
}
} // namespace

// One document: drawn into a temporary PDF file, which becomes the target file or goes to the
// printer once the document (or its job) is complete, and is removed otherwise.
struct TQtPrinter::TDocument {
    QTemporaryFile File;
    QString Target; // the PDF file it becomes; empty: it goes to Printer
    QString Printer;
    QString Title;
    QPageLayout Layout;
    std::unique_ptr<QPdfWriter> Writer;
    std::unique_ptr<QPainter> Painter;
};

TQtPrinter::TQtPrinter()
{
    SubmitDocument = SubmitToCups;
    ListPrinters = QtSystemPrinters;
    ApplyTarget();
}

TQtPrinter::TQtPrinter(const QString& pdfFileName)
    : FPdfFileName(pdfFileName)
{
    SubmitDocument = SubmitToCups;
    ListPrinters = QtSystemPrinters;
    ApplyTarget();
}

TQtPrinter::~TQtPrinter()
{
    Abort();
}

void TQtPrinter::SetOutputFileName(const QString& pdfFileName)
{
    if (Printing() || FInJob)
        throw Exception(QStringLiteral("Stampa già in corso"));
    FPdfFileName = pdfFileName;
    FDocuments = 0;
    ApplyTarget();
}

// A fresh device for the target, so that nothing of a PDF file's layout stays with a printer
// and the other way round.
void TQtPrinter::ApplyTarget()
{
    FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (FPdfFileName.isEmpty()) {
        FPrinter->setPrinterName(ChosenPrinter());
    } else {
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        FPrinter->setResolution(kPdfResolution);
        // A file has no unprintable edge: the whole sheet is the printable area.
        FPrinter->setFullPage(false);
        FPrinter->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    ApplyDeviceMode();
}

QStringList TQtPrinter::Printers() const
{
    if (!FPdfFileName.isEmpty())
        return {QStringLiteral("PDF")};
    return ListPrinters().Names;
}

QString TQtPrinter::ChosenPrinter() const
{
    const TSystemPrinters printers = ListPrinters();
    return FIndex >= 0 && FIndex < printers.Names.size() ? printers.Names[FIndex] : printers.Default;
}

void TQtPrinter::SetPrinterIndex(int index)
{
    const QStringList names = Printers();
    if (index < -1 || index >= names.size())
        throw Exception(QStringLiteral("Stampante non valida"));
    FIndex = index;
    if (FPdfFileName.isEmpty())
        FPrinter->setPrinterName(ChosenPrinter());
}

QString TQtPrinter::Device() const
{
    return FPdfFileName.isEmpty() ? ChosenPrinter() : QStringLiteral("PDF");
}

QString TQtPrinter::Driver() const
{
    return FPdfFileName.isEmpty() ? QStringLiteral("CUPS") : QStringLiteral("PDF");
}

QString TQtPrinter::Port() const
{
    return FPdfFileName.isEmpty() ? ChosenPrinter() : FPdfFileName;
}

void TQtPrinter::SetDeviceMode(const TDeviceMode& mode)
{
    FMode = mode;
    ApplyDeviceMode();
}

void TQtPrinter::ResetDeviceMode()
{
    FMode = TDeviceMode();
    ApplyDeviceMode();
}

void TQtPrinter::ApplyDeviceMode()
{
    int width, length;
    DeviceModePaperSize(FMode, width, length);
    const QPageSize paper = PaperNumberPageSize(FMode.PaperSize);
    const QPageSize size = paper.isValid()
        ? paper
        : QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    FPrinter->setPageSize(size);
    FPrinter->setPageOrientation(FMode.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TQtPrinter::BeginJob()
{
    if (Printing() || FInJob)
        throw Exception(QStringLiteral("Stampa già in corso"));
    FInJob = true;
    // A job's first document goes to the file's own name, whatever jobs came before.
    FDocuments = 0;
}

void TQtPrinter::EndJob()
{
    if (Printing())
        throw Exception(QStringLiteral("Stampa già in corso"));
    std::vector<std::unique_ptr<TDocument>> held = std::move(FHeld);
    FHeld.clear();
    FInJob = false;
    for (auto& document : held)
        Deliver(*document);
}

// The second document of a job on a PDF file goes to "<name>-2.pdf", and so on.
QString TQtPrinter::NextDocumentFileName()
{
    ++FDocuments;
    if (FDocuments == 1)
        return FPdfFileName;
    const QFileInfo info(FPdfFileName);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-%1.").arg(FDocuments)
        + (info.suffix().isEmpty() ? QStringLiteral("pdf") : info.suffix());
}

void TQtPrinter::BeginDoc()
{
    if (Printing())
        throw Exception(QStringLiteral("Stampa già in corso"));
    auto document = std::make_unique<TDocument>();
    document->Title = Title;
    if (!FPdfFileName.isEmpty()) {
        document->Target = NextDocumentFileName();
        FLastDocument = document->Target;
        // The finished file is renamed over the target, which would replace a read-only one.
        CheckWritableTarget(document->Target);
        // Beside the target, so that the finished file replaces it in one step.
        const QFileInfo target(document->Target);
        document->File.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                       + QStringLiteral(".XXXXXX"));
    } else {
        // Refused before anything is drawn: a fresh system, a virtual machine or a build server
        // often has no printer at all, and the job could only fail once every page was drawn.
        document->Printer = ChosenPrinter();
        if (document->Printer.isEmpty())
            throw Exception(QStringLiteral("Nessuna stampante installata o scelta: scegliere una stampante, "
                                           "o \"Stampa su file (PDF)\", nella finestra di stampa."));
        if (FPrinter->printerName() != document->Printer)
            FPrinter->setPrinterName(document->Printer);
        document->File.setFileTemplate(QDir::tempPath() + QStringLiteral("/nimbo-stampa-XXXXXX.pdf"));
    }
    ApplyDeviceMode();
    document->Layout = FPrinter->pageLayout();
    const QString where = FPdfFileName.isEmpty() ? Device() : FLastDocument;
    if (!document->File.open())
        throw Exception(QStringLiteral("Impossibile avviare la stampa su \"%1\"").arg(where));
    document->Writer = std::make_unique<QPdfWriter>(&document->File);
    document->Writer->setResolution(FPrinter->resolution());
    document->Writer->setPageLayout(document->Layout);
    document->Writer->setTitle(Title);
    document->Painter = std::make_unique<QPainter>();
    if (!document->Painter->begin(document->Writer.get()))
        throw Exception(QStringLiteral("Impossibile avviare la stampa su \"%1\"").arg(where));
    FDocument = std::move(document);
}

void TQtPrinter::NewPage()
{
    if (!Printing() || !FDocument->Writer->newPage())
        throw Exception(QStringLiteral("Impossibile iniziare una nuova pagina"));
}

void TQtPrinter::EndDoc()
{
    if (!Printing())
        throw Exception(QStringLiteral("Nessuna stampa in corso"));
    std::unique_ptr<TDocument> document = std::move(FDocument);
    const bool ended = document->Painter->end();
    document->Painter.reset();
    document->Writer.reset();
    document->File.close();
    if (!ended || document->File.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Errore durante la stampa su \"%1\"")
                            .arg(document->Target.isEmpty() ? document->Printer : document->Target));
    if (FInJob)
        FHeld.push_back(std::move(document));
    else
        Deliver(*document);
}

void TQtPrinter::Deliver(TDocument& document)
{
    if (document.Target.isEmpty()) {
        SubmitDocument(document.Printer, document.File.fileName(), document.Title, document.Layout);
        return;
    }
    GivePermissions(document.File.fileName(), document.Target);
    if (std::rename(QFile::encodeName(document.File.fileName()).constData(),
                    QFile::encodeName(document.Target).constData())
        != 0)
        throw Exception(QStringLiteral("Impossibile scrivere il file \"%1\"").arg(document.Target));
    document.File.setAutoRemove(false);
}

void TQtPrinter::Abort()
{
    // Ending the painter completes the temporary file, which goes with its document.
    if (FDocument && FDocument->Painter && FDocument->Painter->isActive())
        FDocument->Painter->end();
    FDocument.reset();
    FHeld.clear();
    FInJob = false;
}

bool TQtPrinter::Printing() const
{
    return FDocument && FDocument->Painter && FDocument->Painter->isActive();
}

QPainter* TQtPrinter::Canvas()
{
    if (!Printing())
        throw Exception(QStringLiteral("Nessuna stampa in corso"));
    return FDocument->Painter.get();
}

int TQtPrinter::PhysicalWidth() const
{
    return FPrinter->pageLayout().fullRectPixels(FPrinter->resolution()).width();
}

int TQtPrinter::PhysicalHeight() const
{
    return FPrinter->pageLayout().fullRectPixels(FPrinter->resolution()).height();
}

int TQtPrinter::PhysicalOffsetX() const
{
    return FPrinter->pageLayout().paintRectPixels(FPrinter->resolution()).left();
}

int TQtPrinter::PhysicalOffsetY() const
{
    return FPrinter->pageLayout().paintRectPixels(FPrinter->resolution()).top();
}

int TQtPrinter::LogPixelsX() const
{
    return FPrinter->resolution();
}

int TQtPrinter::LogPixelsY() const
{
    return FPrinter->resolution();
}
