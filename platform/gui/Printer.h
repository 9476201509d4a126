#pragma once

#include <QImage>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

// The fields of a printer's device mode that the engine reads and writes, with the flags that
// tell which of them the driver takes.
constexpr uint32_t DM_ORIENTATION = 0x00000001;
constexpr uint32_t DM_PAPERSIZE = 0x00000002;
constexpr uint32_t DM_PAPERLENGTH = 0x00000004;
constexpr uint32_t DM_PAPERWIDTH = 0x00000008;
constexpr int16_t DMORIENT_PORTRAIT = 1;
constexpr int16_t DMORIENT_LANDSCAPE = 2;
constexpr int16_t DMPAPER_A4 = 9;
constexpr int16_t DMPAPER_USER = 256;

struct TDeviceMode {
    uint32_t Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    int16_t Orientation = DMORIENT_PORTRAIT;
    int16_t PaperSize = DMPAPER_A4; // the platform's paper numbers; 256 a size of its own
    int16_t PaperLength = 0;        // tenths of a millimetre, for a size of its own
    int16_t PaperWidth = 0;
    bool operator==(const TDeviceMode&) const = default;
};

// The paper a platform paper number names, portrait; an invalid size for a number that names
// none. Qt's page size of the same number where it is that paper, else a size of its own: Qt
// numbers some papers of the platform as others of another size.
QPageSize PaperNumberPageSize(int number);

// The size in tenths of a millimetre, portrait, of a paper the device mode names: its own size
// for 256 (or when no paper number is known), else the platform's size of that paper number.
// Landscape is not applied.
void DeviceModePaperSize(const TDeviceMode& mode, int& width, int& length);

// The printer: the printers of the system, the device mode of the selected one, print jobs and
// the capabilities of the device. Pages are drawn with the QPainter of Canvas, whose origin is
// the corner of the printable area and whose unit is one printer pixel.
class TPrinter {
public:
    virtual ~TPrinter() = default;

    virtual QStringList Printers() const = 0;
    // -1 for the system's default printer.
    virtual int PrinterIndex() const = 0;
    virtual void SetPrinterIndex(int index) = 0;
    // The selected printer's names and device mode (the platform's GetPrinter / SetPrinter).
    virtual QString Device() const = 0;
    virtual QString Driver() const = 0;
    virtual QString Port() const = 0;
    virtual TDeviceMode DeviceMode() const = 0;
    virtual void SetDeviceMode(const TDeviceMode& mode) = 0;
    // Back to the driver's default device mode.
    virtual void ResetDeviceMode() = 0;
    // A PDF file that every document goes to in place of the selected printer; empty for the
    // printer.
    virtual void SetOutputFileName(const QString& fileName) = 0;
    virtual QString OutputFileName() const = 0;

    QString Title; // the print job's name

    // A job may run over several documents, one for each paper. Between BeginJob and EndJob the
    // documents that end are held back, and only EndJob prints them (or moves them into their
    // files), so that a job that is cancelled or fails leaves nothing of itself. Outside a job a
    // document is printed when it ends.
    virtual void BeginJob() = 0;
    virtual void EndJob() = 0;
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Drops the document being printed and the documents the job holds back, and ends the job.
    virtual void Abort() = 0;
    virtual bool Printing() const = 0;
    // The page being printed; valid between BeginDoc and EndDoc.
    virtual QPainter* Canvas() = 0;

    // Device capabilities for the current device mode, in printer pixels.
    virtual int PhysicalWidth() const = 0;
    virtual int PhysicalHeight() const = 0;
    virtual int PhysicalOffsetX() const = 0;
    virtual int PhysicalOffsetY() const = 0;
    virtual int LogPixelsX() const = 0;
    virtual int LogPixelsY() const = 0;
};

// The program's printer (the platform's Printer): none until the program installs one, as the
// demonstration does at start-up and tests do with a recording printer.
TPrinter* Printer();
// Installs a printer, replacing (and freeing) the one before; null removes it.
void InstallPrinter(std::unique_ptr<TPrinter> printer);

// A printer for tests: it keeps a log of what a print job asked ("BeginDoc <title>",
// "NewPage", "EndDoc", "Abort" and every device mode handed to it) and renders every printed
// page into an image at its resolution, so pages can be probed.
class TRecordingPrinter : public TPrinter {
public:
    TRecordingPrinter();
    ~TRecordingPrinter() override;

    QStringList PrinterNames{QStringLiteral("Stampante di prova")};
    TDeviceMode Mode;
    TDeviceMode DefaultMode;
    int Resolution = 96;
    int OffsetX = 0;
    int OffsetY = 0;
    bool FailBeginDoc = false; // BeginDoc raises, as with a printer that is not there

    QStringList Log;
    // Every page of every document printed, in order; a document's pages are kept when it ends
    // (or, within a job, when the job ends) and dropped when it is aborted.
    std::vector<QImage> PrintedPages;
    // The device mode each of those pages was printed with.
    std::vector<TDeviceMode> PageModes;

    QStringList Printers() const override { return PrinterNames; }
    int PrinterIndex() const override { return FIndex; }
    void SetPrinterIndex(int index) override;
    QString Device() const override;
    QString Driver() const override { return QStringLiteral("recording"); }
    QString Port() const override { return QStringLiteral("memoria"); }
    TDeviceMode DeviceMode() const override { return Mode; }
    void SetDeviceMode(const TDeviceMode& mode) override;
    void ResetDeviceMode() override;
    // Only kept: the pages are recorded wherever the job is sent.
    void SetOutputFileName(const QString& fileName) override { FOutputFileName = fileName; }
    QString OutputFileName() const override { return FOutputFileName; }

    void BeginJob() override;
    void EndJob() override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override { return FPrinting; }
    QPainter* Canvas() override;

    int PhysicalWidth() const override;
    int PhysicalHeight() const override;
    int PhysicalOffsetX() const override { return OffsetX; }
    int PhysicalOffsetY() const override { return OffsetY; }
    int LogPixelsX() const override { return Resolution; }
    int LogPixelsY() const override { return Resolution; }

private:
    void StartPage();
    void FinishPage();

    int FIndex = 0;
    QString FOutputFileName;
    bool FPrinting = false;
    bool FInJob = false;
    std::unique_ptr<QPainter> FPainter;
    QImage FPage;
    // The pages of the document being printed, then, within a job, of the documents held back.
    std::vector<QImage> FDocumentPages;
    std::vector<TDeviceMode> FDocumentModes;
    std::vector<QImage> FHeldPages;
    std::vector<TDeviceMode> FHeldModes;
};
