#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/core/Exception.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtPrinter.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QString OutputFile(const QString& name)
{
    QDir().mkpath(QStringLiteral(NB_TEST_OUTPUT_DIR));
    return QStringLiteral(NB_TEST_OUTPUT_DIR "/") + name;
}

// A page of 200 x 100 pixels with a black square at (50, 25) of 20 pixels.
TMetafile SquarePage()
{
    TMetafile mf;
    mf.SetWidth(200);
    mf.SetHeight(100);
    TMetafileCanvas c(mf);
    c.Brush.Color = clBlack;
    c.FillRect(QRect(50, 25, 20, 20));
    return mf;
}

} // namespace

TEST(RecordingPrinter, LogsTheJobAndRendersEachPageAtItsResolution)
{
    TRecordingPrinter printer;
    printer.Resolution = 192;
    printer.OffsetX = 10;
    printer.OffsetY = 20;
    printer.Mode.PaperSize = DMPAPER_USER;
    printer.Mode.PaperWidth = 1000;  // 100 mm
    printer.Mode.PaperLength = 500;  // 50 mm
    EXPECT_EQ(printer.PhysicalWidth(), 756);
    EXPECT_EQ(printer.PhysicalHeight(), 378);
    printer.Title = "NimboReport- Prova";
    printer.BeginDoc();
    // The canvas's origin is the printable corner: the sheet starts at minus the offsets.
    PlayMetafile(SquarePage(), *printer.Canvas(), QRectF(-10, -20, 400, 200));
    printer.NewPage();
    printer.EndDoc();
    printer.BeginDoc();
    printer.Abort();
    EXPECT_EQ(printer.Log, QStringList({"BeginDoc NimboReport- Prova", "NewPage", "EndDoc", "BeginDoc NimboReport- Prova", "Abort"}));
    ASSERT_EQ(printer.PrintedPages.size(), 2u) << "the aborted document's page is dropped";
    const QImage& page = printer.PrintedPages[0];
    EXPECT_EQ(page.size(), QSize(756, 378));
    EXPECT_EQ(page.pixel(120, 60), qRgb(0, 0, 0)) << "the square at twice its size on the sheet";
    EXPECT_EQ(page.pixel(98, 60), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(139, 89), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(141, 89), qRgb(255, 255, 255));
    EXPECT_THROW(printer.NewPage(), Exception) << "no document is open";
    printer.FailBeginDoc = true;
    EXPECT_THROW(printer.BeginDoc(), Exception);
    EXPECT_FALSE(printer.Printing());
}

TEST(RecordingPrinter, LandscapeTurnsThePhysicalPage)
{
    TRecordingPrinter printer;
    printer.Mode.PaperSize = 8; // A3
    printer.Mode.Orientation = DMORIENT_LANDSCAPE;
    EXPECT_EQ(printer.PhysicalWidth(), 1587);
    EXPECT_EQ(printer.PhysicalHeight(), 1123);
}

TEST(QtPrinter, PrintsPagesIntoAPdfFileWithTheDeviceModesPaper)
{
    const QString name = OutputFile("stampa.pdf");
    QFile::remove(name);
    TQtPrinter printer(name);
    TDeviceMode mode;
    mode.PaperSize = DMPAPER_A4;
    mode.Orientation = DMORIENT_LANDSCAPE;
    printer.SetDeviceMode(mode);
    EXPECT_EQ(printer.LogPixelsX(), 600);
    EXPECT_NEAR(printer.PhysicalWidth(), 297 * 600 / 25.4, 5); // the paper as Qt sizes it, in points
    EXPECT_NEAR(printer.PhysicalHeight(), 210 * 600 / 25.4, 5);
    EXPECT_EQ(printer.PhysicalOffsetX(), 0);
    printer.Title = "NimboReport- Nessun nome";
    printer.BeginDoc();
    PlayMetafile(SquarePage(), *printer.Canvas(), QRectF(0, 0, 2000, 1000));
    printer.NewPage();
    PlayMetafile(SquarePage(), *printer.Canvas(), QRectF(0, 0, 2000, 1000));
    printer.EndDoc();
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);

    // A second document of the same job (a paper change) does not overwrite the first.
    mode.PaperSize = 8;
    printer.SetDeviceMode(mode);
    printer.BeginDoc();
    printer.EndDoc();
    EXPECT_EQ(printer.LastDocumentFileName(), OutputFile("stampa-2.pdf"));
    EXPECT_TRUE(QFile::exists(OutputFile("stampa-2.pdf")));
}

TEST(QtPrinter, APrinterIsInstalledForTheProgram)
{
    EXPECT_EQ(Printer(), nullptr);
    InstallPrinter(std::make_unique<TRecordingPrinter>());
    ASSERT_NE(Printer(), nullptr);
    EXPECT_EQ(Printer()->Printers(), QStringList({"Stampante di prova"}));
    InstallPrinter(nullptr);
    EXPECT_EQ(Printer(), nullptr);
}
