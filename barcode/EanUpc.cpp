// The EAN/UPC family: EAN-8, EAN-13, UPC-A, UPC-E and the 2- and 5-digit add-ons.

#include "barcode/Barcode.h"

#include "barcode/Barcode_p.h"
#include "platform/core/Exception.h"
#include "platform/locale/Locale.h"

#include <array>

using namespace BarcodePrivate;

namespace {

// Number set A (odd parity) and B (even parity): space, bar, space, bar.
constexpr std::array<const char*, 10> EANTableA = {
    "2605", "1615", "1516", "0805", "0526", "0625", "0508", "0706", "0607", "2506",
};
constexpr std::array<const char*, 10> EANTableB = {
    "0517", "0616", "1606", "0535", "1705", "0715", "3505", "1525", "2515", "1507",
};
// Number set C, the right half: bar, space, bar, space.
constexpr std::array<const char*, 10> EANTableC = {
    "7150", "6160", "6061", "5350", "5071", "5170", "5053", "5251", "5152", "7051",
};

// The parity of the left half of EAN-13, by its leading digit.
constexpr std::array<const char*, 10> EAN13Parity = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// The parity of UPC-E number system 0 by its check digit, "E" even and "o" odd; the 5-digit
// add-on reads its columns 2 to 6.
constexpr std::array<const char*, 10> UPCEParity = {
    "EEEooo", "EEoEoo", "EEooEo", "EEoooE", "EoEEoo", "EooEEo", "EoooEE", "EoEoEo", "EoEooE", "EooEoE",
};

constexpr const char* Guard = "505";
constexpr const char* CentreGuard = "05050";
constexpr const char* UPCEEndGuard = "050505";
constexpr const char* AddOnStart = "506";
constexpr const char* AddOnSeparator = "05";

int Digit(QChar c) { return c.unicode() - u'0'; }

QLatin1String SetA(QChar digit) { return QLatin1String(EANTableA[Digit(digit)]); }
QLatin1String SetB(QChar digit) { return QLatin1String(EANTableB[Digit(digit)]); }
QLatin1String SetC(QChar digit) { return QLatin1String(EANTableC[Digit(digit)]); }

// The UPC-A number that six UPC-E data digits stand for, without its check digit: the zeros
// that UPC-E suppresses are put back where the last data digit says.
QString ExpandUPCE(QChar numberSystem, const QString& d)
{
    QString upca(numberSystem);
    switch (Digit(d[5])) {
    case 0:
    case 1:
    case 2:
        upca += d.mid(0, 2) + d.mid(5, 1) + QStringLiteral("0000") + d.mid(2, 3);
        break;
    case 3:
        upca += d.mid(0, 3) + QStringLiteral("00000") + d.mid(3, 2);
        break;
    case 4:
        upca += d.mid(0, 4) + QStringLiteral("00000") + d.mid(4, 1);
        break;
    default:
        upca += d.mid(0, 5) + QStringLiteral("0000") + d.mid(5, 1);
        break;
    }
    return upca;
}

} // namespace

QString TBarcode::EncodeEAN8()
{
    QString s;
    if (FCheckSum)
        s = ApplyCheckSumMethod(PadLeftZeros(7).right(7));
    else
        s = PadLeftZeros(8);
    SetCheckedDisplayText(s);
    if (s.size() != 8)
        throw Exception(QString::fromUtf8(SBadLengthEAN8));

    QString pattern = QLatin1String(Guard);
    for (int i = 0; i < 4; ++i)
        pattern += SetA(s[i]);
    pattern += QLatin1String(CentreGuard);
    for (int i = 4; i < 8; ++i)
        pattern += SetC(s[i]);
    return pattern + QLatin1String(Guard);
}

QString TBarcode::EncodeEAN13()
{
    const QString s = FCheckSum ? ApplyCheckSumMethod(PadLeftZeros(12)) : PadLeftZeros(13);
    SetCheckedDisplayText(s);
    if (s.size() != 13)
        throw Exception(QString::fromUtf8(SBadLengthEAN13));

    // The leading digit is not drawn: the parity of the next six carries it.
    const char* parity = EAN13Parity[Digit(s[0])];
    QString pattern = QLatin1String(Guard);
    for (int i = 1; i < 7; ++i)
        pattern += parity[i - 1] == 'A' ? SetA(s[i]) : SetB(s[i]);
    pattern += QLatin1String(CentreGuard);
    for (int i = 7; i < 13; ++i)
        pattern += SetC(s[i]);
    return pattern + QLatin1String(Guard);
}

QString TBarcode::EncodeUPCA()
{
    FText = PadLeftZeros(12);
    QString s = FText;
    if (FCheckSum) {
        // Computed even when no check method is chosen: twelve positions need twelve digits.
        s = AppendModulo10(FText.left(11));
        FText = s;
    }
    SetCheckedDisplayText(s);

    QString pattern = QLatin1String(Guard);
    for (int i = 0; i < 6; ++i)
        pattern += SetA(s[i]);
    pattern += QLatin1String(CentreGuard);
    for (int i = 6; i < 12; ++i)
        pattern += SetC(s[i]);
    return pattern + QLatin1String(Guard);
}

QString TBarcode::EncodeUPCE0()
{
    return EncodeUPCE(false);
}

QString TBarcode::EncodeUPCE1()
{
    return EncodeUPCE(true);
}

QString TBarcode::EncodeUPCE(bool numberSystem1)
{
    FText = PadLeftZeros(7);
    // The parity carries the check digit of the UPC-A number the six data digits stand for,
    // which is what a reader verifies; it is computed whether or not Checksum is set.
    const QString upca = ExpandUPCE(numberSystem1 ? u'1' : u'0', FText.left(6));
    const QChar check = AppendModulo10(upca).back();
    QString s = FText;
    if (FCheckSum) {
        s = FText.left(6) + check;
        FText = s;
    }
    SetCheckedDisplayText(s);

    const char* parity = UPCEParity[Digit(check)];
    QString pattern = QLatin1String(Guard);
    for (int i = 0; i < 6; ++i) {
        const bool even = parity[i] == 'E';
        pattern += even != numberSystem1 ? SetB(s[i]) : SetA(s[i]);
    }
    return pattern + QLatin1String(UPCEEndGuard);
}

QString TBarcode::EncodeSupp2()
{
    FText = PadLeftZeros(2);
    // Every digit counts in the value, though only the first two are drawn.
    static constexpr const char* Parity[4] = {"oo", "oE", "Eo", "EE"};
    const char* parity = Parity[StrToInt(FText) % 4];
    FDisplayText = FText;
    return QLatin1String(AddOnStart) + (parity[0] == 'E' ? SetB(FText[0]) : SetA(FText[0])) +
           QLatin1String(AddOnSeparator) + (parity[1] == 'E' ? SetB(FText[1]) : SetA(FText[1]));
}

QString TBarcode::EncodeSupp5()
{
    FText = PadLeftZeros(5);
    // The routine replaces the last character of its text by the check digit of the others.
    const QChar check = AddOnCheckDigit(FText.left(5) + u'0').back();
    QString s = FText;
    if (FCheckSum) {
        s = FText.left(5) + check;
        FText = s;
    }
    SetCheckedDisplayText(s);

    // The check digit is never drawn as a character: the parity of the five carries it.
    const char* parity = UPCEParity[Digit(check)];
    QString pattern = QLatin1String(AddOnStart);
    for (int k = 0; k < 5; ++k) {
        if (k > 0)
            pattern += QLatin1String(AddOnSeparator);
        pattern += parity[k + 1] == 'E' ? SetB(s[k]) : SetA(s[k]);
    }
    return pattern;
}
