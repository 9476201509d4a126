/*
 * Keeps the process-wide paper and printer state that page layout and printing read. SetPaper
 * stores a new paper only when SamePaper finds it differs, then calls UpdatePaper. During a print
 * job, UpdatePaper writes the paper into the printer's device mode. Otherwise it rebuilds the
 * paper name and code lists and gives a table paper its table size. GetPageMetrics turns the
 * stored size, in tenths of a millimetre, into 96 dpi pixels. The single instance is created
 * lazily by PrinterSettings or by InitPrinterSettings, and DonePrinterSettings frees it.
 */
#include "engine/output/PrinterSettings.h"

#include "engine/EngineState.h"
#include "platform/core/Exception.h"
#include "platform/gui/Printer.h"

#include <algorithm>

// The sizes are the table's own, also where they differ a little from the platform's papers
// of the same name (codes 38, 48, 49, 52 and 54).
const std::array<TPaperInfo, kPaperCount> PaperTable = {{
    {1, "Lettera, 8 1/2 x 11\"", 2159, 2794},
    {2, "Lettera piccola, 8 1/2 x 11\"", 2159, 2794},
    {3, "Compresso, 11 x 17\"", 2794, 4318},
    {4, "Libro mastro, 17 x 11\"", 4318, 2794},
    {5, "Legale, 8 1/2 x 14\"", 2159, 3556},
    {6, "Dichiarazione, 5 1/2 x 8 1/2\"", 1397, 2159},
    {7, "Esecutivo, 7 1/4 x 10 1/2\"", 1842, 2667},
    {8, "A3 297 x 420 mm", 2970, 4200},
    {9, "A4 210 x 297 mm", 2100, 2970},
    {10, "A4 foglio piccolo, 210 x 297 mm", 2100, 2970},
    {11, "A5 148 x 210 mm", 1480, 2100},
    {12, "B4 250 x 354 mm", 2500, 3540},
    {13, "B5 182 x 257 mm", 1820, 2570},
    {14, "Foglio, 8 1/2 x 13\"", 2159, 3302},
    {15, "Foglio quarto, 215 x 275 mm", 2150, 2750},
    {16, "Foglio 10 x 14\"", 2540, 3556},
    {17, "Foglio 11 x 17\"", 2794, 4318},
    {18, "Note, 8 1/2 x 11\"", 2159, 2794},
    {19, "9 Busta, 3 7/8 x 8 7/8\"", 984, 2254},
    {20, "#10 Busta, 4 1/8  x 9 1/2\"", 1048, 2413},
    {21, "#11 Busta, 4 1/2 x 10 3/8\"", 1143, 2635},
    {22, "#12 Busta, 4 3/4 x 11\"", 1207, 2794},
    {23, "#14 Busta, 5 x 11 1/2\"", 1270, 2921},
    {24, "C Foglio, 17 x 22\"", 4318, 5588},
    {25, "D Foglio, 22 x 34\"", 5588, 8636},
    {26, "E Foglio, 34 x 44\"", 8636, 11176},
    {27, "DL Busta, 110 x 220 mm", 1100, 2200},
    {28, "C5 Busta, 162 x 229 mm", 1620, 2290},
    {29, "C3 Busta,  324 x 458 mm", 3240, 4580},
    {30, "C4 Busta,  229 x 324 mm", 2290, 3240},
    {31, "C6 Busta,  114 x 162 mm", 1140, 1620},
    {32, "C65 Busta, 114 x 229 mm", 1140, 2290},
    {33, "B4 Busta,  250 x 353 mm", 2500, 3530},
    {34, "B5 Busta,  176 x 250 mm", 1760, 2500},
    {35, "B6 Busta,  176 x 125 mm", 1760, 1250},
    {36, "Busta italiana, 110 x 230 mm", 1100, 2300},
    {37, "Busta re, 3 7/8 x 7 1/2\"", 984, 1905},
    {38, "6 3/4 Busta, 3 5/8 x 6 1/2\"", 920, 1651},
    {39, "Standard Fanfold americano, 14 7/8 x 11\"", 3778, 2794},
    {40, "Standard Fanfold tedesco, 8 1/2 x 12\"", 2159, 3048},
    {41, "Legale Fanfold tedesco, 8 1/2 x 13\"", 2159, 3302},
    {42, "B4 (ISO) 250 x 353 mm", 2500, 3530},
    {43, "Cartolina giapponese 100 x 148 mm", 1000, 1480},
    {44, "Foglio 9 x 11\"", 2286, 2794},
    {45, "Foglio 10 x 11\"", 2540, 2794},
    {46, "Foglio 15 x 11\"", 3810, 2794},
    {47, "Busta Invito 220 x 220 mm", 2200, 2200},
    {48, "Lettera Extra 9 \\ 275 x 12\"", 2355, 3048},
    {49, "Legale Extra 9 \\275 x 15\"", 2355, 3810},
    {50, "Compresso Extra 11.69 x 18\"", 2969, 4572},
    {51, "A4 Extra 9.27 x 12.69\"", 2354, 3223},
    {52, "Lettera Trasversale 8 \\275 x 11\"", 2101, 2794},
    {53, "A4 Transversale 210 x 297 mm", 2100, 2970},
    {54, "Lettera Extra Trasversale 9\\275 x 12\"", 2355, 3048},
    {55, "SuperASuperAA4 227 x 356 mm", 2270, 3560},
    {56, "SuperBSuperBA3 305 x 487 mm", 3050, 4870},
    {57, "Lettera Plus 8.5 x 12.69\"", 2159, 3223},
    {58, "A4 Plus 210 x 330 mm", 2100, 3300},
    {59, "A5 Trasversale 148 x 210 mm", 1480, 2100},
    {60, "B5 (JIS) Trasversale 182 x 257 mm", 1820, 2570},
    {61, "A3 Extra 322 x 445 mm", 3220, 4450},
    {62, "A5 Extra 174 x 235 mm", 1740, 2350},
    {63, "B5 (ISO) Extra 201 x 276 mm", 2010, 2760},
    {64, "A2 420 x 594 mm", 4200, 5940},
    {65, "A3 Trasversale 297 x 420 mm", 2970, 4200},
    {66, "A3 Extra Trasversale 322 x 445 mm", 3220, 4450},
    {256, "Personalizzato", 0, 0},
}};

namespace {

// A function-local static, so the pointer exists before any caller needs it; after
// DonePrinterSettings resets it, the next PrinterSettings call builds a fresh instance.
std::unique_ptr<TPrinterSettings>& Instance()
{
    static std::unique_ptr<TPrinterSettings> instance;
    return instance;
}

const QString kDefaultPrinter = QStringLiteral("Stampante predefinita");

// Device mode fields are 16-bit: a value out of range is clamped rather than wrapped, so 40000
// becomes 32767 and -40000 becomes -32768.
int16_t ToDeviceModeField(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

TPrinterSettings::TPrinterSettings() = default;
TPrinterSettings::~TPrinterSettings() = default;

// Codes 48 to 66 move up by two, so 48 becomes 50 and 66 becomes 68; every other code, 256
// included, passes through only clamped.
int16_t TPrinterSettings::DeviceModePaperNumber(int32_t code)
{
    if (code >= 48 && code <= 66)
        return int16_t(code + 2);
    return ToDeviceModeField(code);
}

// Converts tenths of a millimetre (254 per inch) to 96 dpi, truncating: an A4 width of 2100 gives
// 201600 / 254 = 793 pixels and a height of 2970 gives 1122, so the printable area is 757 x 1086
// inside an 18-pixel margin.
void TPrinterSettings::GetPageMetrics(TPageMetrics& m) const
{
    // In 64 bits: a paper size from a prepared-report file or a host may be any 32-bit value.
    m.Width = int32_t(int64_t(PaperWidth) * 96 / 254);
    m.Height = int32_t(int64_t(PaperHeight) * 96 / 254);
    m.PrintableLeft = 18;
    m.PrintableTop = 18;
    m.PrintableWidth = m.Width - 36;
    m.PrintableHeight = m.Height - 36;
}

// A table paper is identified by code and orientation alone, since UpdatePaper derives its size
// from the table; only the custom code also compares width and height.
bool TPrinterSettings::SamePaper(int32_t code, int32_t width, int32_t height, uint8_t orientation) const
{
    if (code != PaperSize || orientation != Orientation)
        return false;
    return code != kCustomPaper || (width == PaperWidth && height == PaperHeight);
}

void TPrinterSettings::SetPaper(int32_t code, int32_t width, int32_t height, uint8_t orientation)
{
    // An unchanged paper returns before UpdatePaper, so the device mode is not rewritten; a caller
    // that must write it anyway calls UpdatePaper directly.
    if (SamePaper(code, width, height, orientation))
        return;
    PaperSize = code;
    PaperWidth = width;
    PaperHeight = height;
    Orientation = orientation;
    UpdatePaper();
}

void TPrinterSettings::UpdatePaper()
{
    // Inside a print job the printer must exist, because its device mode is the target of the
    // paper.
    if (Engine().IsPrinting) {
        if (!Printer)
            throw Exception(QStringLiteral("Nessuna stampante installata"));
        Device = Printer->Device();
        Driver = Printer->Driver();
        Port = Printer->Port();
        TDeviceMode mode = Printer->DeviceMode();
        // A size of its own is the page as it was laid out, already turned for a landscape page
        // (a page at another scale, a paper of the report's own size): the sheet stands upright
        // and is turned only when the page is wider than tall, whatever orientation it carries,
        // so that it prints on a sheet of its own shape. A driver that takes no orientation gets
        // the sheet as it was laid out.
        const bool ownSize = PaperSize == kCustomPaper;
        // A table paper is turned by its orientation flag. A custom 2970 x 2100 page on a driver
        // that lists orientation is turned: length 2970, width 2100, landscape. A 2100 x 2970 page
        // stays portrait.
        const bool turned = ownSize ? (mode.Fields & DM_ORIENTATION) && PaperWidth > PaperHeight : Orientation != 0;
        if (ownSize) {
            // A size of its own goes to the driver whether or not it lists the fields.
            mode.Fields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
            mode.PaperLength = ToDeviceModeField(turned ? PaperWidth : PaperHeight);
            mode.PaperWidth = ToDeviceModeField(turned ? PaperHeight : PaperWidth);
        }
        // Paper number and orientation are written only when the driver lists those fields, unlike
        // the custom size above.
        if (mode.Fields & DM_PAPERSIZE)
            mode.PaperSize = DeviceModePaperNumber(PaperSize);
        if (mode.Fields & DM_ORIENTATION)
            mode.Orientation = turned ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        Printer->SetDeviceMode(mode);
        return;
    }
    // The names are rebuilt on every call. Entry i of PaperCodes holds the code of table row i, so
    // only the first 67 of its 256 slots are set.
    PaperNames.Clear();
    for (size_t i = 0; i < PaperTable.size(); ++i) {
        const TPaperInfo& paper = PaperTable[i];
        PaperNames.Add(QString::fromUtf8(paper.Name));
        PaperCodes[i] = uint16_t(paper.Code);
        if (paper.Code == PaperSize && paper.Code != kCustomPaper) {
            // Orientation 1 swaps the table's portrait size: A4 becomes 2970 wide and 2100 high.
            // The custom code keeps whatever size SetPaper stored.
            PaperWidth = Orientation == 1 ? paper.Height : paper.Width;
            PaperHeight = Orientation == 1 ? paper.Width : paper.Height;
        }
    }
    PaperCount = kPaperCount;
}

void TPrinterSettings::SelectPrinter(int32_t index)
{
    PrinterIndex = index;
    // Outside a job, selecting a printer only refreshes the table sizes. Inside one, the printer
    // is switched and its device mode reset, and only when it reports at least one printer.
    if (!Engine().IsPrinting) {
        UpdatePaper();
        return;
    }
    if (Printer && !Printer->Printers().isEmpty()) {
        Printer->SetPrinterIndex(index);
        Printer->ResetDeviceMode();
    }
}

// The name list holds only the default-printer entry, so index 0 is the only one it names.
void TPrinterSettings::LoadPrinterList(TPrinter* printer)
{
    Printer = printer;
    PrinterNames.Clear();
    PrinterNames.Add(kDefaultPrinter);
    PrinterIndex = 0;
}

bool TPrinterSettings::IsFieldSupported(uint32_t flag) const
{
    // Every bit of flag must be set; a mask of two bits with one missing gives false.
    return Printer && (Printer->DeviceMode().Fields & flag) == flag;
}

void TPrinterSettings::SetFieldFlag(uint32_t flag)
{
    if (!Printer)
        return;
    TDeviceMode mode = Printer->DeviceMode();
    mode.Fields |= flag;
    Printer->SetDeviceMode(mode);
}

// Creates the instance on first use, so callers need not call InitPrinterSettings first.
TPrinterSettings& PrinterSettings()
{
    auto& instance = Instance();
    if (!instance)
        InitPrinterSettings();
    return *instance;
}

void InitPrinterSettings()
{
    // Replaces any existing instance, dropping its paper state; the platform printer may be null,
    // and then the field checks report false and SetFieldFlag does nothing.
    Instance() = std::make_unique<TPrinterSettings>();
    Instance()->LoadPrinterList(Printer());
}

void DonePrinterSettings()
{
    Instance().reset();
}
