// MSI: four bits per digit and a modulo-10 check digit that is always added.

#include "barcode/Barcode.h"

#include <array>

namespace {

// The bits of the digit, most significant first: "51" for 0, "60" for 1.
constexpr std::array<const char*, 10> MSITable = {
    "51515151", "51515160", "51516051", "51516060", "51605151",
    "51605160", "51606051", "51606060", "60515151", "60515160",
};

int Digit(QChar c) { return c.unicode() - u'0'; }

} // namespace

QString TBarcode::EncodeMSI()
{
    QString pattern = QStringLiteral("60");
    for (QChar digit : FText)
        pattern += QLatin1String(MSITable[Digit(digit)]);

    // Every second digit from the rightmost on is doubled, and the digits of the products count.
    int sum = 0;
    bool doubled = true;
    for (qsizetype i = FText.size() - 1; i >= 0; --i) {
        const int digit = Digit(FText[i]);
        sum = (sum + (doubled ? DigitSum(2 * digit) : digit)) % 10;
        doubled = !doubled;
    }
    pattern += QLatin1String(MSITable[(10 - sum) % 10]);
    return pattern + QStringLiteral("515");
}
