// The 2 of 5 family: interleaved, industrial and matrix. Digits only, no check character.

#include "barcode/Barcode.h"

#include <array>

namespace {

// Five elements per digit, two of them wide ("1").
constexpr std::array<const char*, 10> TwoOfFiveTable = {
    "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010",
};

bool IsWide(QChar digit, int j) { return TwoOfFiveTable[digit.unicode() - u'0'][j] == '1'; }

} // namespace

QString TBarcode::Encode2of5Interleaved()
{
    const QString s = FText.size() % 2 == 1 ? QStringLiteral("0") + FText : FText;
    // The first digit of a pair is carried by the bars, the second by the spaces between them.
    QString pattern = QStringLiteral("5050");
    for (qsizetype i = 0; i + 1 < s.size(); i += 2) {
        for (int j = 0; j < 5; ++j) {
            pattern += IsWide(s[i], j) ? u'6' : u'5';
            pattern += IsWide(s[i + 1], j) ? u'1' : u'0';
        }
    }
    return pattern + QStringLiteral("605");
}

QString TBarcode::Encode2of5Industrial()
{
    QString pattern = QStringLiteral("606050");
    for (QChar digit : FText)
        for (int j = 0; j < 5; ++j)
            pattern += IsWide(digit, j) ? QStringLiteral("60") : QStringLiteral("50");
    return pattern + QStringLiteral("605060");
}

QString TBarcode::Encode2of5Matrix()
{
    QString pattern = QStringLiteral("705050");
    for (QChar digit : FText) {
        for (int j = 0; j < 5; ++j) {
            const bool bar = j % 2 == 0;
            if (IsWide(digit, j))
                pattern += bar ? u'6' : u'1';
            else
                pattern += bar ? u'5' : u'0';
        }
        pattern += u'0';
    }
    return pattern + QStringLiteral("70505");
}
