#include "platform/gui/QtPrinter.h"

#include "platform/core/Exception.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
constexpr int kPdfResolution = 600;
}

TQtPrinter::TQtPrinter()
{
    ApplyTarget();
}

TQtPrinter::TQtPrinter(const QString& pdfFileName)
    : FPdfFileName(pdfFileName)
{
    ApplyTarget();
}

TQtPrinter::~TQtPrinter()
{
    if (FPainter && FPainter->isActive())
        FPainter->end();
}

void TQtPrinter::SetOutputFileName(const QString& pdfFileName)
{
    if (Printing())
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
        const QStringList names = Printers();
        FPrinter->setPrinterName(FIndex < 0 || FIndex >= names.size() ? QPrinterInfo::defaultPrinterName()
                                                                       : names[FIndex]);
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
    return QPrinterInfo::availablePrinterNames();
}

void TQtPrinter::SetPrinterIndex(int index)
{
    const QStringList names = Printers();
    if (index < -1 || index >= names.size())
        throw Exception(QStringLiteral("Stampante non valida"));
    FIndex = index;
    if (FPdfFileName.isEmpty())
        FPrinter->setPrinterName(index < 0 ? QPrinterInfo::defaultPrinterName() : names[index]);
}

QString TQtPrinter::Device() const
{
    return FPdfFileName.isEmpty() ? FPrinter->printerName() : QStringLiteral("PDF");
}

QString TQtPrinter::Driver() const
{
    return FPdfFileName.isEmpty() ? QStringLiteral("CUPS") : QStringLiteral("PDF");
}

QString TQtPrinter::Port() const
{
    return FPdfFileName.isEmpty() ? FPrinter->printerName() : FPdfFileName;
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
    const QPageSize::PageSizeId id = FMode.PaperSize == DMPAPER_USER ? QPageSize::Custom : QPageSize::id(FMode.PaperSize);
    const QPageSize size = id != QPageSize::Custom
        ? QPageSize(id)
        : QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    FPrinter->setPageSize(size);
    FPrinter->setPageOrientation(FMode.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TQtPrinter::BeginDoc()
{
    if (Printing())
        throw Exception(QStringLiteral("Stampa già in corso"));
    FPrinter->setDocName(Title);
    if (!FPdfFileName.isEmpty()) {
        ++FDocuments;
        QString name = FPdfFileName;
        if (FDocuments > 1) {
            const QFileInfo info(FPdfFileName);
            name = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-%1.").arg(FDocuments)
                + (info.suffix().isEmpty() ? QStringLiteral("pdf") : info.suffix());
        }
        FPrinter->setOutputFileName(name);
        FLastDocument = name;
    }
    ApplyDeviceMode();
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FPrinter.get())) {
        FPainter.reset();
        throw Exception(QStringLiteral("Impossibile avviare la stampa su \"%1\"").arg(FPdfFileName.isEmpty() ? Device() : FLastDocument));
    }
}

void TQtPrinter::NewPage()
{
    if (!Printing() || !FPrinter->newPage())
        throw Exception(QStringLiteral("Impossibile iniziare una nuova pagina"));
}

void TQtPrinter::EndDoc()
{
    if (!Printing())
        throw Exception(QStringLiteral("Nessuna stampa in corso"));
    const bool ok = FPainter->end();
    FPainter.reset();
    if (!ok)
        throw Exception(QStringLiteral("Errore durante la stampa su \"%1\"").arg(Device()));
}

void TQtPrinter::Abort()
{
    if (!FPainter)
        return;
    FPrinter->abort();
    if (FPainter->isActive())
        FPainter->end();
    FPainter.reset();
}

bool TQtPrinter::Printing() const
{
    return FPainter && FPainter->isActive();
}

QPainter* TQtPrinter::Canvas()
{
    if (!Printing())
        throw Exception(QStringLiteral("Nessuna stampa in corso"));
    return FPainter.get();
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
