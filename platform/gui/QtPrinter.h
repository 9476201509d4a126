#pragma once

#include "platform/gui/Printer.h"

#include <functional>
#include <memory>
#include <vector>

class QPageLayout;
class QPrinter;

// The printer over QPrinter: the system's printers through CUPS, or a PDF file. The device
// mode becomes the page layout of the next document: the paper number through the platform's
// paper numbers, a size of its own in tenths of a millimetre, and the orientation.
//
// Every document is drawn into a PDF file of its own that nobody else sees, and only a document
// that is complete (and, within a job, only when the job ends) is moved into its file or handed
// to the printer: a cancelled or failed job leaves no file and sends nothing.
class TQtPrinter : public TPrinter {
public:
    // The system's default printer.
    TQtPrinter();
    // Every document goes to a PDF file; a second document of the same job (after a paper change)
    // goes to "<name>-2.pdf" and so on, until the next job (or SetOutputFileName) starts over.
    explicit TQtPrinter(const QString& pdfFileName);
    ~TQtPrinter() override;

    // An empty name sends the documents to the selected printer again.
    void SetOutputFileName(const QString& pdfFileName) override;
    QString OutputFileName() const override { return FPdfFileName; }
    // The file the last document was written to (PDF output only).
    QString LastDocumentFileName() const { return FLastDocument; }

    // Hands a complete document (a PDF file, removed afterwards) to a printer of the system;
    // CUPS unless replaced.
    using TSubmitDocument = std::function<void(const QString& printerName, const QString& pdfFile,
                                               const QString& title, const QPageLayout& layout)>;
    TSubmitDocument SubmitDocument;

    // The system's printers and its default one (empty when it has none); Qt's, from CUPS,
    // unless replaced.
    struct TSystemPrinters {
        QStringList Names;
        QString Default;
    };
    using TListPrinters = std::function<TSystemPrinters()>;
    TListPrinters ListPrinters;

    QStringList Printers() const override;
    int PrinterIndex() const override { return FIndex; }
    void SetPrinterIndex(int index) override;
    QString Device() const override;
    QString Driver() const override;
    QString Port() const override;
    TDeviceMode DeviceMode() const override { return FMode; }
    void SetDeviceMode(const TDeviceMode& mode) override;
    void ResetDeviceMode() override;

    void BeginJob() override;
    void EndJob() override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override;
    QPainter* Canvas() override;

    int PhysicalWidth() const override;
    int PhysicalHeight() const override;
    int PhysicalOffsetX() const override;
    int PhysicalOffsetY() const override;
    int LogPixelsX() const override;
    int LogPixelsY() const override;

private:
    struct TDocument;

    void ApplyTarget();
    // The printer a document goes to: the one chosen, else the system's default; empty when
    // there is neither.
    QString ChosenPrinter() const;
    void ApplyDeviceMode();
    QString NextDocumentFileName();
    void Deliver(TDocument& document);

    // The target's page layout and resolution; the pages are drawn on the document's own file.
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<TDocument> FDocument;
    std::vector<std::unique_ptr<TDocument>> FHeld;
    bool FInJob = false;
    TDeviceMode FMode;
    int FIndex = -1;
    QString FPdfFileName;
    QString FLastDocument;
    int FDocuments = 0;
};
