/*
 * Tests two printer back ends. TRecordingPrinter logs its calls and renders each page to an image.
 * TQtPrinter writes PDF files and, when built without a file name, hands finished documents to a
 * printer through its replaceable ListPrinters and SubmitDocument functions. Pages are drawn by
 * playing the SquarePage metafile onto the printer canvas into a target rectangle, and the PDFs
 * are checked with ReadPdfSheets or by counting page objects. Output files live in
 * NB_TEST_OUTPUT_DIR and are reused across rows and tests. Several tests check that a job's
 * documents appear only when EndDoc or EndJob completes, and that Abort leaves earlier files
 * unchanged.
 */
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/core/Exception.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtPrinter.h"
#include "support/PdfSheets.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

namespace {

QString OutputFile(const QString& name)
{
    // mkpath creates the output directory if it is missing, so tests can write there on a fresh
    // build.
    QDir().mkpath(QStringLiteral(NB_TEST_OUTPUT_DIR));
    return QStringLiteral(NB_TEST_OUTPUT_DIR "/") + name;
}

// A page of 200 x 100 pixels with a black square at (50, 25) of 20 pixels.
TMetafile SquarePage()
{
    // Metafile units are pixels of the 200 x 100 page, so the square covers x 50 to 70 and y 25 to
    // 45.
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
    // At 192 dpi, with paper sizes in tenths of a millimetre, the 100 mm width is 100 / 25.4 * 192
    // = 755.9, so 756 pixels. The 50 mm length gives 377.95, so 378.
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
    // The page drawn so far is the first sheet. NewPage starts a second, empty sheet, which EndDoc
    // keeps.
    printer.NewPage();
    printer.EndDoc();
    printer.BeginDoc();
    printer.Abort();
    EXPECT_EQ(printer.Log, QStringList({"BeginDoc NimboReport- Prova", "NewPage", "EndDoc", "BeginDoc NimboReport- Prova", "Abort"}));
    // Traced for the first page: the 200 x 100 page is played into 400 x 200 starting at (-10,
    // -20), a scale of 2. The square's x 50 to 70 lands on canvas x 90 to 130, and the offset 10
    // moves it to 100 to 140 on the sheet. Likewise y 25 to 45 becomes 30 to 70, then 50 to 90.
    // The probes at x 98, 120, 139 and 141 fall on either side of those edges.
    ASSERT_EQ(printer.PrintedPages.size(), 2u) << "the aborted document's page is dropped";
    const QImage& page = printer.PrintedPages[0];
    EXPECT_EQ(page.size(), QSize(756, 378));
    EXPECT_EQ(page.pixel(120, 60), qRgb(0, 0, 0)) << "the square at twice its size on the sheet";
    EXPECT_EQ(page.pixel(98, 60), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(139, 89), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(141, 89), qRgb(255, 255, 255));
    // After Abort no document is open, so NewPage throws.
    EXPECT_THROW(printer.NewPage(), Exception) << "no document is open";
    // FailBeginDoc makes BeginDoc throw, and the printer must not be left in a printing state.
    printer.FailBeginDoc = true;
    EXPECT_THROW(printer.BeginDoc(), Exception);
    EXPECT_FALSE(printer.Printing());
}

TEST(RecordingPrinter, LandscapeTurnsThePhysicalPage)
{
    TRecordingPrinter printer;
    // A3 is 297 x 420 mm, and landscape puts the 420 mm side across. The results match 96 pixels
    // per inch: 420 / 25.4 * 96 = 1587.4 and 297 / 25.4 * 96 = 1122.5.
    printer.Mode.PaperSize = 8; // A3
    printer.Mode.Orientation = DMORIENT_LANDSCAPE;
    EXPECT_EQ(printer.PhysicalWidth(), 1587);
    EXPECT_EQ(printer.PhysicalHeight(), 1123);
}

TEST(QtPrinter, PrintsPagesIntoAPdfFileWithTheDeviceModesPaper)
{
    const QString name = OutputFile("stampa.pdf");
    // The old file is removed so that what is read back comes from this run only.
    QFile::remove(name);
    TQtPrinter printer(name);
    TDeviceMode mode;
    mode.PaperSize = DMPAPER_A4;
    mode.Orientation = DMORIENT_LANDSCAPE;
    printer.SetDeviceMode(mode);
    // At 600 dpi, the 297 mm width of landscape A4 is 297 / 25.4 * 600, about 7016 device pixels,
    // within a tolerance of 5.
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
    // "/Type /Page" is counted only when followed by a newline, a carriage return or a space, so
    // "/Type /Pages" does not match; two sheets were printed.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);

    // A second document of the same job (a paper change) does not overwrite the first.
    mode.PaperSize = 8;
    printer.SetDeviceMode(mode);
    printer.BeginDoc();
    printer.EndDoc();
    // The second document of the job gets "-2" added before the extension, leaving stampa.pdf in
    // place.
    EXPECT_EQ(printer.LastDocumentFileName(), OutputFile("stampa-2.pdf"));
    EXPECT_TRUE(QFile::exists(OutputFile("stampa-2.pdf")));
}

TEST(QtPrinter, EachPaperNumberPrintsOnThePlatformsSheet)
{
    // Sheets in points; the platform's papers: checked against their names (inches and mm).
    struct Row {
        const char* Name;
        int16_t Number;
        int16_t Orientation;
        double Width, Height;
    };
    const Row rows[] = {
        {"A4", 9, DMORIENT_PORTRAIT, 595.3, 841.9},
        {"A4 landscape", 9, DMORIENT_LANDSCAPE, 841.9, 595.3},
        {"Letter", 1, DMORIENT_PORTRAIT, 612, 792},
        {"B4 250 x 354 mm, not the Japanese B4", 12, DMORIENT_PORTRAIT, 708.7, 1003.5},
        {"Folio 8.5 x 13 in, not A4", 14, DMORIENT_PORTRAIT, 612, 936},
        {"Folio landscape", 14, DMORIENT_LANDSCAPE, 936, 612},
        {"C sheet 17 x 22 in, not the architectural C", 24, DMORIENT_PORTRAIT, 1224, 1584},
        {"D sheet 22 x 34 in", 25, DMORIENT_PORTRAIT, 1584, 2448},
        {"E sheet 34 x 44 in", 26, DMORIENT_PORTRAIT, 2448, 3168},
        {"Letter Extra 9.5 x 12 in", 50, DMORIENT_PORTRAIT, 684, 864},
    };
    const QString name = OutputFile("carta.pdf");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row reuses the same file name, so each row's single-document file replaces the one
        // before and must hold exactly one sheet.
        TQtPrinter printer(name);
        TDeviceMode mode;
        mode.PaperSize = row.Number;
        mode.Orientation = row.Orientation;
        printer.SetDeviceMode(mode);
        printer.BeginDoc();
        // A word near each corner of the sheet the printer reports, half an inch in.
        const int w = printer.PhysicalWidth(), h = printer.PhysicalHeight(), inch = printer.LogPixelsX();
        QPainter& p = *printer.Canvas();
        p.setFont(QFont(QStringLiteral("Liberation Sans"), 12));
        p.drawText(inch / 2, inch / 2, QStringLiteral("NO"));
        p.drawText(w - inch, inch / 2, QStringLiteral("NE"));
        p.drawText(inch / 2, h - inch / 2, QStringLiteral("SO"));
        p.drawText(w - inch, h - inch / 2, QStringLiteral("SE"));
        printer.EndDoc();
        const std::vector<TPdfSheet> sheets = ReadPdfSheets(name);
        ASSERT_EQ(sheets.size(), 1u);
        const TPdfSheet& sheet = sheets[0];
        // Sizes are compared in points, 72 per inch: A4's 210 mm is 210 / 25.4 * 72 = 595.3.
        EXPECT_NEAR(sheet.Size.width(), row.Width, 1);
        EXPECT_NEAR(sheet.Size.height(), row.Height, 1);
        for (const char* word : {"NO", "NE", "SO", "SE"}) {
            const QRectF box = sheet.Find(word);
            EXPECT_TRUE(!box.isEmpty() && QRectF(QPointF(0, 0), sheet.Size).contains(box)) << word << " lies off the sheet";
            // A second letter E must lie right of the sheet's centre and a first letter S below
            // it, so a turned or mirrored sheet fails.
            EXPECT_EQ(box.center().x() > sheet.Size.width() / 2, word[1] == 'E') << word;
            EXPECT_EQ(box.center().y() > sheet.Size.height() / 2, word[0] == 'S') << word;
        }
    }
}

TEST(QtPrinter, OnlyAJobThatEndsLeavesItsFiles)
{
    // One sheet printed on the current paper; a paper change starts the job's second document.
    auto sheet = [](TQtPrinter& p) { PlayMetafile(SquarePage(), *p.Canvas(), QRectF(0, 0, 2000, 1000)); };
    auto document = [&](TQtPrinter& p, int16_t paper) {
        TDeviceMode mode;
        mode.PaperSize = paper;
        p.SetDeviceMode(mode);
        p.BeginDoc();
        sheet(p);
    };
    struct Row {
        const char* Name;
        std::function<void(TQtPrinter&)> Job;
        int Sheets, SecondSheets; // in the file and in its "-2" file; -1: the file as it was before
    };
    const Row rows[] = {
        {"a document outside a job is printed when it ends",
         [&](TQtPrinter& p) {
             // Without BeginJob, EndDoc alone completes the file, which holds two sheets; the "-2"
             // file keeps its old text.
             document(p, 9);
             p.NewPage();
             sheet(p);
             p.EndDoc();
         },
         2, -1},
        {"a job of two papers leaves both documents when it ends",
         [&](TQtPrinter& p) {
             // Inside a job, paper 9 and then paper 8 produce the file and its "-2" file, with one
             // sheet each.
             p.BeginJob();
             document(p, 9);
             p.EndDoc();
             document(p, 8);
             p.EndDoc();
             p.EndJob();
         },
         1, 1},
        {"aborted on its second sheet",
         [&](TQtPrinter& p) {
             p.BeginJob();
             // Abort on the second sheet leaves both files as they were.
             document(p, 9);
             p.NewPage();
             p.Abort();
         },
         -1, -1},
        {"aborted in its second document, after the first has ended",
         [&](TQtPrinter& p) {
             // The first document has ended, yet the Abort still leaves both old files unchanged,
             // so documents are written only when the job ends.
             p.BeginJob();
             document(p, 9);
             p.EndDoc();
             document(p, 8);
             p.Abort();
         },
         -1, -1},
        {"a job after a cancelled one prints to the file's own name again",
         [&](TQtPrinter& p) {
             // After an aborted job, the next job's first document goes to lavoro.pdf again, not
             // to lavoro-2.pdf.
             p.BeginJob();
             document(p, 9);
             p.Abort();
             p.BeginJob();
             document(p, 9);
             p.EndDoc();
             p.EndJob();
         },
         1, -1},
        {"aborted outside a job",
         [&](TQtPrinter& p) {
             document(p, 9);
             p.Abort();
         },
         -1, -1},
    };
    const QString name = OutputFile("lavoro.pdf");
    const QString second = OutputFile("lavoro-2.pdf");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Both files are seeded with a marker text before each row, so a row that must not touch a
        // file can be checked byte for byte.
        for (const QString& file : {name, second}) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("stampa precedente");
        }
        {
            // The printer lives only in this block, so its destructor has run before the files are
            // inspected.
            TQtPrinter printer(name);
            row.Job(printer);
            EXPECT_FALSE(printer.Printing());
        }
        const std::pair<QString, int> files[] = {{name, row.Sheets}, {second, row.SecondSheets}};
        for (const auto& [file, sheets] : files) {
            SCOPED_TRACE(file.toStdString());
            if (sheets < 0)
                EXPECT_EQ(FileBytes(file), QByteArray("stampa precedente"));
            else
                EXPECT_EQ(ReadPdfSheets(file).size(), size_t(sheets));
        }
        // Temporary output starts with ".lavoro" and is hidden; none may remain once the printer
        // is gone.
        EXPECT_EQ(QDir(OutputFile("")).entryList({".lavoro*"}, QDir::Files | QDir::Hidden), QStringList())
            << "no temporary file stays";
    }
}

TEST(QtPrinter, APrinterReceivesAJobsDocumentsOnlyWhenTheJobEnds)
{
    struct Sent {
        QString File;
        size_t Sheets;
        QPageLayout::Orientation Orientation;
    };
    std::vector<Sent> sent;
    TQtPrinter printer;
    // ListPrinters and SubmitDocument replace the system calls with one printer that is also the
    // default. Each submitted file is read at once, before the printer removes it.
    printer.ListPrinters = [] { return TQtPrinter::TSystemPrinters{{QStringLiteral("Ufficio")}, QStringLiteral("Ufficio")}; };
    printer.SubmitDocument = [&](const QString&, const QString& file, const QString&, const QPageLayout& layout) {
        sent.push_back({file, ReadPdfSheets(file).size(), layout.orientation()});
    };
    TDeviceMode mode;
    printer.SetDeviceMode(mode);
    printer.BeginJob();
    printer.BeginDoc();
    printer.EndDoc();
    mode.Orientation = DMORIENT_LANDSCAPE;
    printer.SetDeviceMode(mode);
    printer.BeginDoc();
    printer.NewPage();
    // Abort during the second document drops the whole job, including the document that already
    // ended.
    printer.Abort();
    EXPECT_TRUE(sent.empty()) << "an aborted job sends nothing, not even its ended document";

    // The mode is still landscape, so the second job's first document is landscape with two
    // sheets; the second document is portrait with one sheet.
    printer.BeginJob();
    printer.BeginDoc();
    printer.NewPage();
    printer.EndDoc();
    mode.Orientation = DMORIENT_PORTRAIT;
    printer.SetDeviceMode(mode);
    printer.BeginDoc();
    printer.EndDoc();
    EXPECT_TRUE(sent.empty()) << "held until the job ends";
    printer.EndJob();
    // Both documents are submitted only at EndJob, in the order they were printed.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Sheets, 2u);
    EXPECT_EQ(sent[0].Orientation, QPageLayout::Landscape);
    EXPECT_EQ(sent[1].Sheets, 1u);
    EXPECT_EQ(sent[1].Orientation, QPageLayout::Portrait);
    for (const Sent& s : sent)
        EXPECT_FALSE(QFile::exists(s.File)) << "the printed file is removed";
}

TEST(QtPrinter, ADocumentGoesToThePrinterChosenOrTheDefaultAndNeedsOneBeforeAnyPage)
{
    // Fresh systems, virtual machines and build servers often have no printer at all.
    const QString noPrinter = QStringLiteral("Nessuna stampante installata o scelta: scegliere una stampante, o "
                                             "\"Stampa su file (PDF)\", nella finestra di stampa.");
    const QStringList two{QStringLiteral("Ufficio"), QStringLiteral("Magazzino")};
    struct Row {
        const char* Name;
        TQtPrinter::TSystemPrinters System;
        int Index;
        QString SentTo, Error;
    };
    const Row rows[] = {
        {"no printer installed", {}, -1, "", noPrinter},
        {"printers, but no default and none chosen", {two, ""}, -1, "", noPrinter},
        {"the system's default", {two, "Magazzino"}, -1, "Magazzino", ""},
        {"the printer chosen", {two, "Magazzino"}, 0, "Ufficio", ""},
        {"a printer chosen, without a default", {two, ""}, 1, "Magazzino", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TQtPrinter printer;
        // Printers comes from ListPrinters. Device is the chosen index, or else the system
        // default, and is empty when there is neither.
        printer.ListPrinters = [&] { return row.System; };
        QStringList sent;
        printer.SubmitDocument = [&](const QString& name, const QString&, const QString&, const QPageLayout&) {
            sent << name;
        };
        // Index -1 means no printer was chosen, so the default applies.
        printer.SetPrinterIndex(row.Index);
        EXPECT_EQ(printer.Printers(), row.System.Names);
        EXPECT_EQ(printer.Device(), row.SentTo);
        QString error;
        printer.BeginJob();
        // When there is no device, something in this block throws the message above. Abort then
        // ends the job and nothing is submitted.
        try {
            printer.BeginDoc();
            PlayMetafile(SquarePage(), *printer.Canvas(), QRectF(0, 0, 2000, 1000));
            printer.EndDoc();
            printer.EndJob();
        } catch (const Exception& e) {
            error = e.Message();
            printer.Abort();
        }
        EXPECT_EQ(error, row.Error);
        EXPECT_EQ(sent, row.SentTo.isEmpty() ? QStringList() : QStringList{row.SentTo});
        EXPECT_FALSE(printer.Printing());
    }
}

TEST(QtPrinter, APrinterIsInstalledForTheProgram)
{
    // Printer() is empty until a printer is installed. InstallPrinter replaces it, and installing
    // nullptr removes it again.
    EXPECT_EQ(Printer(), nullptr);
    InstallPrinter(std::make_unique<TRecordingPrinter>());
    ASSERT_NE(Printer(), nullptr);
    EXPECT_EQ(Printer()->Printers(), QStringList({"Stampante di prova"}));
    InstallPrinter(nullptr);
    EXPECT_EQ(Printer(), nullptr);
}
