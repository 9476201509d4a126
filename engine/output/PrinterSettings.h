#pragma once

#include "platform/core/StringList.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class TPrinter;

// The page metrics of a design page and of a prepared page: the paper and its printable area
// in pixels at 96 per inch, and, once the page has been printed, its size and offsets in
// printer pixels.
struct TPageMetrics {
    int32_t PrinterWidth = 0;
    int32_t PrinterHeight = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    int32_t PrintableLeft = 0;
    int32_t PrintableTop = 0;
    int32_t PrintableWidth = 0;
    int32_t PrintableHeight = 0;
    bool operator==(const TPageMetrics&) const = default;
};
static_assert(sizeof(TPageMetrics) == 40);

// One paper of the engine's paper table: sizes in tenths of a millimetre, portrait.
struct TPaperInfo {
    int32_t Code;
    const char* Name; // UTF-8
    int32_t Width;
    int32_t Height;
};

constexpr int kPaperCount = 67;
constexpr int kCustomPaper = 256;
extern const std::array<TPaperInfo, kPaperCount> PaperTable;

// The paper the engine lays pages out on and prints them on, for the whole process: the page
// metrics come from it, and while a print job runs it writes the paper into the printer's
// device mode. Outside a print job a paper of the table always takes the table's size.
class TPrinterSettings {
public:
    TPrinterSettings();
    ~TPrinterSettings();

    // The printer's names as it reports them while a job runs.
    QString Device;
    QString Driver;
    QString Port;
    TPrinter* Printer = nullptr; // not owned
    TStringList PaperNames;
    TStringList PrinterNames;
    int32_t PrinterIndex = 0;
    uint8_t Orientation = 0;
    int32_t PaperSize = 0;
    int32_t PaperWidth = 0;
    int32_t PaperHeight = 0;
    std::array<uint16_t, 256> PaperCodes{};
    int32_t PaperCount = 0;

    // Fills the 96 dpi fields of metrics from the current paper; the printer fields are kept.
    void GetPageMetrics(TPageMetrics& metrics) const;
    bool SamePaper(int32_t code, int32_t width, int32_t height, uint8_t orientation) const;
    void SetPaper(int32_t code, int32_t width, int32_t height, uint8_t orientation);
    void UpdatePaper();
    void SelectPrinter(int32_t index);
    void LoadPrinterList(TPrinter* printer);
    // Bits of the printer's device mode field mask; false without a printer.
    bool IsFieldSupported(uint32_t flag) const;
    void SetFieldFlag(uint32_t flag);

    // The device mode's paper number for a paper code of the table: the codes after 47 name the
    // papers the platform numbers two higher.
    static int16_t DeviceModePaperNumber(int32_t code);
};

// The one instance, created when the unit NB_Prntr starts (with the platform printer, when one
// is installed) and freed when it ends.
TPrinterSettings& PrinterSettings();
void InitPrinterSettings();
void DonePrinterSettings();
