/*
 * Keeps the program's one installed printer, turns platform paper numbers into Qt page sizes and
 * tenths of a millimetre, and implements the recording printer for tests. The recording printer
 * paints each page into a white RGB32 image sized from the current device mode and resolution.
 * BeginDoc opens the first page and NewPage finishes one page and opens the next. EndDoc moves the
 * document's pages and modes into PrintedPages and PageModes, or, while a job is open, into held
 * lists that EndJob appends. Abort drops both the current document and the held pages.
 */
#include "platform/gui/Printer.h"

#include "platform/core/Exception.h"

#include <QPageSize>
#include <QPainter>

#include <cmath>

namespace {
std::unique_ptr<TPrinter>& InstalledPrinter()
{
    // A function-local static is created on its first use, so no other static's start-up order can
    // reach it before it exists.
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

// The platform's papers whose numbers Qt gives to papers of another size (the Japanese B4, an
// A4 for the folio, the architectural sheets), or to none.
struct TOwnPaper {
    int Number;
    double Width, Length;
    QPageSize::Unit Unit;
    const char* Name;
};
// Searched before Qt's own numbers, so these papers get their own size and name. Sizes are
// portrait, in the entry's unit.
constexpr TOwnPaper kOwnPapers[] = {
    {.Number = 12, .Width = 250, .Length = 354, .Unit = QPageSize::Millimeter, .Name = "B4 250 x 354 mm"},
    {.Number = 14, .Width = 8.5, .Length = 13, .Unit = QPageSize::Inch, .Name = "Folio 8.5 x 13 in"},
    {.Number = 24, .Width = 17, .Length = 22, .Unit = QPageSize::Inch, .Name = "C 17 x 22 in"},
    {.Number = 25, .Width = 22, .Length = 34, .Unit = QPageSize::Inch, .Name = "D 22 x 34 in"},
    {.Number = 26, .Width = 34, .Length = 44, .Unit = QPageSize::Inch, .Name = "E 34 x 44 in"},
};

QString ModeText(const TDeviceMode& m)
{
    return QStringLiteral("DeviceMode campi=%1 carta=%2 %3x%4 orientamento=%5")
        .arg(m.Fields)
        .arg(m.PaperSize)
        .arg(m.PaperWidth)
        .arg(m.PaperLength)
        .arg(m.Orientation);
}
} // namespace

QPageSize PaperNumberPageSize(int number)
{
    for (const TOwnPaper& paper : kOwnPapers)
        if (paper.Number == number)
            return QPageSize(QSizeF(paper.Width, paper.Length), paper.Unit, QString::fromLatin1(paper.Name),
                             QPageSize::ExactMatch);
    // 256 is sent straight to Custom rather than looked up among Qt's ids. Numbers Qt does not
    // know also give Custom, and both end as an invalid QPageSize.
    const QPageSize::PageSizeId id = number == DMPAPER_USER ? QPageSize::Custom : QPageSize::id(number);
    return id == QPageSize::Custom ? QPageSize() : QPageSize(id);
}

void DeviceModePaperSize(const TDeviceMode& mode, int& width, int& length)
{
    width = mode.PaperWidth;
    length = mode.PaperLength;
    if (mode.PaperSize != DMPAPER_USER) {
        const QPageSize paper = PaperNumberPageSize(mode.PaperSize);
        if (paper.isValid()) {
            const QSizeF mm = paper.size(QPageSize::Millimeter);
            // For example, paper 9 is A4, 210 x 297 mm, which gives 2100 x 2970.
            width = int(std::lround(mm.width() * 10));
            length = int(std::lround(mm.height() * 10));
            return;
        }
    }
    // A size of its own, as far as the driver takes it.
    if (!(mode.Fields & DM_PAPERWIDTH) || width <= 0)
        width = 2100;
    if (!(mode.Fields & DM_PAPERLENGTH) || length <= 0)
        length = 2970;
}

TPrinter* Printer()
{
    return InstalledPrinter().get();
}

void InstallPrinter(std::unique_ptr<TPrinter> printer)
{
    InstalledPrinter() = std::move(printer);
}

TRecordingPrinter::TRecordingPrinter()
{
    DefaultMode = Mode;
}

TRecordingPrinter::~TRecordingPrinter()
{
    if (FPainter)
        FPainter->end();
}

void TRecordingPrinter::SetPrinterIndex(int index)
{
    // -1 stands for the system default; an index out of range raises and leaves the selection
    // unchanged.
    if (index < -1 || index >= PrinterNames.size())
        throw Exception(QStringLiteral("Stampante non valida"));
    FIndex = index;
    Log << QStringLiteral("PrinterIndex %1").arg(index);
}

QString TRecordingPrinter::Device() const
{
    if (PrinterNames.isEmpty())
        return QString();
    // The default printer (-1) reports the first name.
    return PrinterNames.value(FIndex < 0 ? 0 : FIndex);
}

void TRecordingPrinter::SetDeviceMode(const TDeviceMode& mode)
{
    Mode = mode;
    Log << ModeText(mode);
}

void TRecordingPrinter::ResetDeviceMode()
{
    Mode = DefaultMode;
    Log << QStringLiteral("ResetDeviceMode");
}

int TRecordingPrinter::PhysicalWidth() const
{
    int w, l;
    DeviceModePaperSize(Mode, w, l);
    // Landscape swaps the portrait sides here, since DeviceModePaperSize never does.
    const int tenths = Mode.Orientation == DMORIENT_LANDSCAPE ? l : w;
    // 254 tenths of a millimetre make an inch. For example, 2100 at 96 dpi is 793.7, which rounds
    // to 794 pixels.
    return int(std::lround(tenths / 254.0 * Resolution));
}

int TRecordingPrinter::PhysicalHeight() const
{
    int w, l;
    DeviceModePaperSize(Mode, w, l);
    const int tenths = Mode.Orientation == DMORIENT_LANDSCAPE ? w : l;
    return int(std::lround(tenths / 254.0 * Resolution));
}

void TRecordingPrinter::StartPage()
{
    FPage = QImage(PhysicalWidth(), PhysicalHeight(), QImage::Format_RGB32);
    FPage.fill(Qt::white);
    FPainter = std::make_unique<QPainter>(&FPage);
    // Shifts the origin to the corner of the printable area, as the TPrinter contract asks of
    // Canvas.
    FPainter->translate(OffsetX, OffsetY);
}

void TRecordingPrinter::FinishPage()
{
    if (!FPainter)
        return;
    // The painter must end before the image is stored, so the stored page holds everything drawn.
    FPainter->end();
    FPainter.reset();
    FDocumentPages.push_back(FPage);
    // The size was fixed at StartPage, but the mode is taken now, so a mode set during the page is
    // what gets recorded.
    FDocumentModes.push_back(Mode);
    FPage = QImage();
}

void TRecordingPrinter::BeginJob()
{
    // Only one job at a time, and a job cannot start while a document is open.
    if (FInJob || FPrinting)
        throw Exception(QStringLiteral("Stampa già in corso"));
    FInJob = true;
}

void TRecordingPrinter::EndJob()
{
    if (FPrinting)
        throw Exception(QStringLiteral("Stampa già in corso"));
    // Held documents keep their order and land after any pages already printed.
    PrintedPages.insert(PrintedPages.end(), FHeldPages.begin(), FHeldPages.end());
    PageModes.insert(PageModes.end(), FHeldModes.begin(), FHeldModes.end());
    FHeldPages.clear();
    FHeldModes.clear();
    FInJob = false;
}

void TRecordingPrinter::BeginDoc()
{
    if (FPrinting)
        throw Exception(QStringLiteral("Stampa già in corso"));
    if (FailBeginDoc)
        throw Exception(QStringLiteral("Stampante non disponibile"));
    Log << QStringLiteral("BeginDoc %1").arg(Title);
    FPrinting = true;
    FDocumentPages.clear();
    FDocumentModes.clear();
    StartPage();
}

void TRecordingPrinter::NewPage()
{
    if (!FPrinting)
        throw Exception(QStringLiteral("Nessuna stampa in corso"));
    Log << QStringLiteral("NewPage");
    FinishPage();
    StartPage();
}

void TRecordingPrinter::EndDoc()
{
    if (!FPrinting)
        throw Exception(QStringLiteral("Nessuna stampa in corso"));
    Log << QStringLiteral("EndDoc");
    FinishPage();
    // Within a job the document waits in the held lists until EndJob or Abort.
    std::vector<QImage>& pages = FInJob ? FHeldPages : PrintedPages;
    std::vector<TDeviceMode>& modes = FInJob ? FHeldModes : PageModes;
    pages.insert(pages.end(), FDocumentPages.begin(), FDocumentPages.end());
    modes.insert(modes.end(), FDocumentModes.begin(), FDocumentModes.end());
    FDocumentPages.clear();
    FDocumentModes.clear();
    FPrinting = false;
}

void TRecordingPrinter::Abort()
{
    Log << QStringLiteral("Abort");
    if (FPainter) {
        FPainter->end();
        FPainter.reset();
    }
    FDocumentPages.clear();
    FDocumentModes.clear();
    FHeldPages.clear();
    FHeldModes.clear();
    FPrinting = false;
    FInJob = false;
}

QPainter* TRecordingPrinter::Canvas()
{
    if (!FPrinting)
        throw Exception(QStringLiteral("Nessuna stampa in corso"));
    // While printing, StartPage has always made a painter, so the pointer is not null here.
    return FPainter.get();
}
