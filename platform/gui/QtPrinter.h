#pragma once

#include "platform/gui/Printer.h"

#include <memory>

class QPrinter;

// The printer over QPrinter: the system's printers through CUPS, or a PDF file. The device
// mode becomes the page layout of the next document: the paper number through the platform's
// paper numbers, a size of its own in tenths of a millimetre, and the orientation.
class TQtPrinter : public TPrinter {
public:
    // The system's default printer.
    TQtPrinter();
    // Every document goes to a PDF file; a second document of the same job (after a paper change)
    // goes to "<name>-2.pdf" and so on, until SetOutputFileName starts over.
    explicit TQtPrinter(const QString& pdfFileName);
    ~TQtPrinter() override;

    // An empty name sends the documents to the selected printer again.
    void SetOutputFileName(const QString& pdfFileName) override;
    QString OutputFileName() const override { return FPdfFileName; }
    // The file the last document was written to (PDF output only).
    QString LastDocumentFileName() const { return FLastDocument; }

    QStringList Printers() const override;
    int PrinterIndex() const override { return FIndex; }
    void SetPrinterIndex(int index) override;
    QString Device() const override;
    QString Driver() const override;
    QString Port() const override;
    TDeviceMode DeviceMode() const override { return FMode; }
    void SetDeviceMode(const TDeviceMode& mode) override;
    void ResetDeviceMode() override;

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
    void ApplyTarget();
    void ApplyDeviceMode();

    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<QPainter> FPainter;
    TDeviceMode FMode;
    int FIndex = -1;
    QString FPdfFileName;
    QString FLastDocument;
    int FDocuments = 0;
};
