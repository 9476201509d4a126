/*
 * Tests the paper table and the printer settings built on it: page metrics, the printer list, the
 * device mode written during a print job, printer selection and device-mode field flags. The
 * fixture resets the engine state and installs a recording printer, keeping a raw pointer to it as
 * Recorder. It then initialises the settings, so the settings start out with that printer
 * installed. TearDown reverses these steps: it clears the job flag, releases the settings, then
 * removes the printer.
 */
#include "engine/EngineState.h"
#include "engine/output/PrinterSettings.h"
#include "platform/gui/Printer.h"

#include <gtest/gtest.h>

namespace {

class TPrinterSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEngineState();
        auto printer = std::make_unique<TRecordingPrinter>();
        // The pointer is taken before ownership moves into InstallPrinter; it stays usable until
        // TearDown installs nullptr.
        Recorder = printer.get();
        InstallPrinter(std::move(printer));
        InitPrinterSettings();
    }
    void TearDown() override
    {
        // Some tests set IsPrinting; it is cleared here before the settings and the printer are
        // released.
        Engine().IsPrinting = false;
        DonePrinterSettings();
        InstallPrinter(nullptr);
    }
    TRecordingPrinter* Recorder = nullptr;
};

} // namespace

TEST(PaperTable, HoldsTheSixtySevenPapersInTableOrder)
{
    ASSERT_EQ(PaperTable.size(), 67u);
    // Zero-based index i holds code i + 1 for the first 66 entries; the 67th entry carries the
    // custom code 256, checked at the end.
    for (int i = 0; i < 66; ++i)
        EXPECT_EQ(PaperTable[size_t(i)].Code, i + 1);
    struct Row {
        int Index;
        const char* Name;
        int Width, Height;
    };
    // Sizes are in tenths of a millimetre, e.g. index 8 (code 9) is A4 at 2100 x 2970; the custom
    // entry has no size.
    const Row rows[] = {
        /* 1 */ {0, "Lettera, 8 1/2 x 11\"", 2159, 2794},
        /* 2 */ {8, "A4 210 x 297 mm", 2100, 2970},
        /* 3 */ {19, "#10 Busta, 4 1/8  x 9 1/2\"", 1048, 2413},
        /* 4 */ {28, "C3 Busta,  324 x 458 mm", 3240, 4580},
        /* 5 */ {37, "6 3/4 Busta, 3 5/8 x 6 1/2\"", 920, 1651},
        /* 6 */ {47, "Lettera Extra 9 \\ 275 x 12\"", 2355, 3048},
        /* 7 */ {53, "Lettera Extra Trasversale 9\\275 x 12\"", 2355, 3048},
        /* 8 */ {65, "A3 Extra Trasversale 322 x 445 mm", 3220, 4450},
        /* 9 */ {66, "Personalizzato", 0, 0},
    };
    for (const Row& r : rows) {
        const TPaperInfo& p = PaperTable[size_t(r.Index)];
        EXPECT_STREQ(p.Name, r.Name) << "row at index " << r.Index;
        EXPECT_EQ(p.Width, r.Width) << p.Name;
        EXPECT_EQ(p.Height, r.Height) << p.Name;
    }
    EXPECT_EQ(PaperTable.back().Code, 256);
}

TEST_F(TPrinterSettingsTest, PageMetricsFollowTheTableOrTheCustomSize)
{
    struct Row {
        int Code, Width, Height;
        uint8_t Orientation;
        int PaperWidth, PaperHeight; // as the settings choose it
        int MetricsWidth, MetricsHeight;
    };
    // Metrics are the sheet at 96 pixels per inch, truncated: A4 210 mm / 25.4 * 96 = 793.7 ->
    // 793, and 1500 -> 566. A table code ignores the width and height it is given (row 4). A
    // custom sheet or an unknown code keeps them, even in landscape. Row 8 gives 755905511, so
    // 2000000000 * 96 must not be computed in 32 bits.
    const Row rows[] = {
        /* 1 A4 portrait */ {9, 0, 0, 0, 2100, 2970, 793, 1122},
        /* 2 A4 landscape */ {9, 0, 0, 1, 2970, 2100, 1122, 793},
        /* 3 Letter */ {1, 0, 0, 0, 2159, 2794, 816, 1056},
        /* 4 the table wins */ {9, 1000, 1000, 0, 2100, 2970, 793, 1122},
        /* 5 custom */ {256, 1500, 1000, 0, 1500, 1000, 566, 377},
        /* 6 custom landscape keeps its size */ {256, 1500, 1000, 1, 1500, 1000, 566, 377},
        /* 7 a code outside the table keeps its size */ {300, 1234, 567, 0, 1234, 567, 466, 214},
        /* 8 a huge custom size from a file never overflows */
        {256, 2000000000, 1000, 0, 2000000000, 1000, 755905511, 377},
    };
    TPrinterSettings& s = PrinterSettings();
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        s.SetPaper(r.Code, r.Width, r.Height, r.Orientation);
        EXPECT_EQ(s.PaperWidth, r.PaperWidth) << "row " << i + 1;
        EXPECT_EQ(s.PaperHeight, r.PaperHeight) << "row " << i + 1;
        TPageMetrics m;
        // Preset so the test can check that GetPageMetrics leaves the printer's own fields alone.
        m.PrinterWidth = 4000; // printing's fields are kept
        s.GetPageMetrics(m);
        EXPECT_EQ(m.Width, r.MetricsWidth) << "row " << i + 1;
        EXPECT_EQ(m.Height, r.MetricsHeight) << "row " << i + 1;
        // The printable area is inset 18 pixels on every side, hence the size minus 36.
        EXPECT_EQ(m.PrintableLeft, 18);
        EXPECT_EQ(m.PrintableTop, 18);
        EXPECT_EQ(m.PrintableWidth, r.MetricsWidth - 36);
        EXPECT_EQ(m.PrintableHeight, r.MetricsHeight - 36);
        EXPECT_EQ(m.PrinterWidth, 4000);
    }
    // The paper count, names and codes are parallel to PaperTable.
    EXPECT_EQ(s.PaperCount, 67);
    EXPECT_EQ(s.PaperNames.Count(), 67);
    EXPECT_EQ(s.PaperNames[8], "A4 210 x 297 mm");
    EXPECT_EQ(s.PaperCodes[66], 256);
}

TEST_F(TPrinterSettingsTest, ThePrinterListIsTheDefaultPrinterOnly)
{
    // Three printers are offered, yet the list holds only the default entry, and the out-of-range
    // index 2 falls back to 0.
    Recorder->PrinterNames = {"Uno", "Due", "Tre"};
    TPrinterSettings& s = PrinterSettings();
    s.PrinterIndex = 2;
    s.LoadPrinterList(Recorder);
    ASSERT_EQ(s.PrinterNames.Count(), 1);
    EXPECT_EQ(s.PrinterNames[0], "Stampante predefinita");
    EXPECT_EQ(s.PrinterIndex, 0);
    EXPECT_EQ(s.Printer, Recorder);
}

TEST_F(TPrinterSettingsTest, DuringAPrintJobThePaperGoesIntoTheDeviceMode)
{
    TPrinterSettings& s = PrinterSettings();
    Engine().IsPrinting = true;
    struct Row {
        uint32_t DriverFields;
        int Code, Width, Height;
        uint8_t Orientation;
        TDeviceMode Expected;
    };
    // The driver's field mask, reset per row, decides what SetPaper may write. A custom sheet is
    // stored with the larger side first, and its shape picks the orientation whatever flag is
    // passed (rows 3, 6). Without DM_ORIENTATION the two sizes come out in the other order (row
    // 7). Standard sheets write no sizes (row 8), code 48 is written as 50, and a mask without
    // DM_PAPERSIZE gets only the orientation.
    const uint32_t all = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    const Row rows[] = {
        /* 1 A4 */ {all, 9, 2100, 2970, 0, {all, DMORIENT_PORTRAIT, 9, 0, 0}},
        /* 2 custom, laid out wide, driver lists no size fields: the upright sheet, turned */
        {DM_ORIENTATION | DM_PAPERSIZE, 256, 1500, 1000, 1, {all, DMORIENT_LANDSCAPE, 256, 1500, 1000}},
        /* 3 custom of 1000 x 1500 that carries landscape was laid out tall: it stays upright */
        {all, 256, 1000, 1500, 1, {all, DMORIENT_PORTRAIT, 256, 1500, 1000}},
        /* 4 A4 landscape at 50 % */ {all, 256, 1485, 1050, 1, {all, DMORIENT_LANDSCAPE, 256, 1485, 1050}},
        /* 5 A4 portrait at 50 % */ {all, 256, 1050, 1485, 0, {all, DMORIENT_PORTRAIT, 256, 1485, 1050}},
        /* 6 laid out wide without the landscape flag: turned all the same */
        {all, 256, 1500, 1000, 0, {all, DMORIENT_LANDSCAPE, 256, 1500, 1000}},
        /* 7 a driver without orientation gets the sheet as laid out */
        {DM_PAPERSIZE, 256, 1485, 1050, 1, {DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, DMORIENT_PORTRAIT, 256, 1050, 1485}},
        /* 8 A4 landscape at 100 % */ {all, 9, 2970, 2100, 1, {all, DMORIENT_LANDSCAPE, 9, 0, 0}},
        /* 9 the table's code 48 is the platform's paper 50 */ {all, 48, 0, 0, 0, {all, DMORIENT_PORTRAIT, 50, 0, 0}},
        /* 10 a driver without paper sizes keeps its own */ {DM_ORIENTATION, 5, 0, 0, 1, {DM_ORIENTATION, DMORIENT_LANDSCAPE, 9, 0, 0}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        Recorder->Mode = TDeviceMode();
        Recorder->Mode.Fields = r.DriverFields;
        // SetPaper skips a paper equal to the current one, so -1 forces each row to be written.
        s.PaperSize = -1; // not the same paper: SetPaper applies
        s.SetPaper(r.Code, r.Width, r.Height, r.Orientation);
        EXPECT_EQ(Recorder->Mode, r.Expected) << "row " << i + 1 << ": " << Recorder->Log.last().toStdString();
        EXPECT_EQ(s.Device, "Stampante di prova");
    }
    // The same standard paper again writes nothing; a custom paper of another size does.
    Recorder->Log.clear();
    // The same standard code with other sizes writes once. A custom paper writes again only when
    // its size changes, so the log count reaches 3.
    s.SetPaper(9, 1, 1, 0);
    s.SetPaper(9, 2, 2, 0);
    EXPECT_EQ(Recorder->Log.size(), 1);
    s.SetPaper(256, 1500, 1000, 0);
    s.SetPaper(256, 1500, 1000, 0);
    s.SetPaper(256, 1500, 1001, 0);
    EXPECT_EQ(Recorder->Log.size(), 3);
}

TEST_F(TPrinterSettingsTest, SelectPrinterOutsideAJobOnlyRefreshesThePapers)
{
    TPrinterSettings& s = PrinterSettings();
    // Outside a job only the paper list is refreshed and nothing is logged. During a job the index
    // is logged, the device mode is reset, and the changed paper size 8 is undone.
    s.SelectPrinter(0);
    EXPECT_EQ(s.PaperCount, 67);
    EXPECT_TRUE(Recorder->Log.isEmpty());
    Engine().IsPrinting = true;
    Recorder->Mode.PaperSize = 8;
    s.SelectPrinter(0);
    EXPECT_EQ(Recorder->Mode, Recorder->DefaultMode) << "during a job the printer's default mode returns";
    EXPECT_EQ(Recorder->Log, QStringList({"PrinterIndex 0", "ResetDeviceMode"}));
}

TEST_F(TPrinterSettingsTest, FieldFlagsAreTheDeviceModesOwn)
{
    TPrinterSettings& s = PrinterSettings();
    // IsFieldSupported needs every bit asked for. SetFieldFlag adds to the recorder's mode, and
    // with no printer loaded nothing is supported.
    Recorder->Mode.Fields = DM_ORIENTATION;
    EXPECT_TRUE(s.IsFieldSupported(DM_ORIENTATION));
    EXPECT_FALSE(s.IsFieldSupported(DM_ORIENTATION | DM_PAPERSIZE));
    s.SetFieldFlag(DM_PAPERSIZE);
    EXPECT_TRUE(s.IsFieldSupported(DM_ORIENTATION | DM_PAPERSIZE));
    s.LoadPrinterList(nullptr);
    EXPECT_FALSE(s.IsFieldSupported(DM_ORIENTATION));
}
