// Code 128 with start A, B or C, and GS1-128, which is Code 128 with FNC1 after the start.

#include "barcode/Barcode.h"

#include "barcode/Barcode_p.h"

#include <array>
#include <cstdint>
#include <vector>

using namespace BarcodePrivate;

namespace {

struct TCode128Symbol {
    char16_t SetA;
    char16_t SetB;
    const char* SetC;   // a pair of digits
    const char* Widths; // six elements, bar first
};

// Indexed by the symbol value. The function and shift symbols (values 96 to 102 in sets A and
// B, 100 to 102 in set C) hold spaces in the text columns, since no text selects them.
constexpr std::array<TCode128Symbol, 103> Code128Table = {{
    {u' ', u' ', "00", "212222"}, {u'!', u'!', "01", "222122"}, {u'"', u'"', "02", "222221"}, {u'#', u'#', "03", "121223"},
    {u'$', u'$', "04", "121322"}, {u'%', u'%', "05", "131222"}, {u'&', u'&', "06", "122213"}, {u'\'', u'\'', "07", "122312"},
    {u'(', u'(', "08", "132212"}, {u')', u')', "09", "221213"}, {u'*', u'*', "10", "221312"}, {u'+', u'+', "11", "231212"},
    {u',', u',', "12", "112232"}, {u'-', u'-', "13", "122132"}, {u'.', u'.', "14", "122231"}, {u'/', u'/', "15", "113222"},
    {u'0', u'0', "16", "123122"}, {u'1', u'1', "17", "123221"}, {u'2', u'2', "18", "223211"}, {u'3', u'3', "19", "221132"},
    {u'4', u'4', "20", "221231"}, {u'5', u'5', "21", "213212"}, {u'6', u'6', "22", "223112"}, {u'7', u'7', "23", "312131"},
    {u'8', u'8', "24", "311222"}, {u'9', u'9', "25", "321122"}, {u':', u':', "26", "321221"}, {u';', u';', "27", "312212"},
    {u'<', u'<', "28", "322112"}, {u'=', u'=', "29", "322211"}, {u'>', u'>', "30", "212123"}, {u'?', u'?', "31", "212321"},
    {u'@', u'@', "32", "232121"}, {u'A', u'A', "33", "111323"}, {u'B', u'B', "34", "131123"}, {u'C', u'C', "35", "131321"},
    {u'D', u'D', "36", "112313"}, {u'E', u'E', "37", "132113"}, {u'F', u'F', "38", "132311"}, {u'G', u'G', "39", "211313"},
    {u'H', u'H', "40", "231113"}, {u'I', u'I', "41", "231311"}, {u'J', u'J', "42", "112133"}, {u'K', u'K', "43", "112331"},
    {u'L', u'L', "44", "132131"}, {u'M', u'M', "45", "113123"}, {u'N', u'N', "46", "113321"}, {u'O', u'O', "47", "133121"},
    {u'P', u'P', "48", "313121"}, {u'Q', u'Q', "49", "211331"}, {u'R', u'R', "50", "231131"}, {u'S', u'S', "51", "213113"},
    {u'T', u'T', "52", "213311"}, {u'U', u'U', "53", "213131"}, {u'V', u'V', "54", "311123"}, {u'W', u'W', "55", "311321"},
    {u'X', u'X', "56", "331121"}, {u'Y', u'Y', "57", "312113"}, {u'Z', u'Z', "58", "312311"}, {u'[', u'[', "59", "332111"},
    {u'\\', u'\\', "60", "314111"}, {u']', u']', "61", "221411"}, {u'^', u'^', "62", "431111"}, {u'_', u'_', "63", "111224"},
    {u' ', u'`', "64", "111422"}, {u' ', u'a', "65", "121124"}, {u' ', u'b', "66", "121421"}, {u' ', u'c', "67", "141122"},
    {u' ', u'd', "68", "141221"}, {u' ', u'e', "69", "112214"}, {u' ', u'f', "70", "112412"}, {u' ', u'g', "71", "122114"},
    {u' ', u'h', "72", "122411"}, {u' ', u'i', "73", "142112"}, {u' ', u'j', "74", "142211"}, {u' ', u'k', "75", "241211"},
    {u' ', u'l', "76", "221114"}, {u' ', u'm', "77", "413111"}, {u' ', u'n', "78", "241112"}, {u' ', u'o', "79", "134111"},
    {u' ', u'p', "80", "111242"}, {u' ', u'q', "81", "121142"}, {u' ', u'r', "82", "121241"}, {u' ', u's', "83", "114212"},
    {u' ', u't', "84", "124112"}, {u' ', u'u', "85", "124211"}, {u' ', u'v', "86", "411212"}, {u' ', u'w', "87", "421112"},
    {u' ', u'x', "88", "421211"}, {u' ', u'y', "89", "212141"}, {u' ', u'z', "90", "214121"}, {u' ', u'{', "91", "412121"},
    {u' ', u'|', "92", "111143"}, {u' ', u'}', "93", "111341"}, {u' ', u'~', "94", "131141"}, {u' ', u' ', "95", "114113"},
    {u' ', u' ', "96", "114311"}, {u' ', u' ', "97", "411113"}, {u' ', u' ', "98", "411311"}, {u' ', u' ', "99", "113141"},
    {u' ', u' ', "  ", "114131"}, {u' ', u' ', "  ", "311141"}, {u' ', u' ', "  ", "411131"},
}};

// The start values lie past the 103 table rows, so their widths come from StartWidths at start -
// StartA. FNC1 is table row 102.
constexpr int StartA = 103;
constexpr int StartB = 104;
constexpr int StartC = 105;
constexpr int FNC1 = 102;
constexpr const char* StartWidths[] = {"211412", "211214", "211232"};
constexpr const char* StopWidths = "2331112"; // with its final bar

// Returns the first value whose set A character matches. The space is value 0, so the spaces that
// fill the unused rows are never reached for it; lower-case letters and control characters also
// give 0.
int SetAValue(QChar c)
{
    for (size_t v = 0; v < Code128Table.size(); ++v)
        if (Code128Table[v].SetA == c.unicode())
            return int(v);
    return 0; // what set A does not hold is encoded as a space
}

// Same search on set B. A character set B lacks, such as a control character or a non-ASCII one,
// also becomes value 0.
int SetBValue(QChar c)
{
    for (size_t v = 0; v < Code128Table.size(); ++v)
        if (Code128Table[v].SetB == c.unicode())
            return int(v);
    return 0;
}

// Compares the pair with the "00" to "99" entries. The blank entries of values 100 to 102 match
// only two spaces, and any unmatched pair gives 0.
int SetCValue(QStringView pair)
{
    for (size_t v = 0; v < Code128Table.size(); ++v)
        if (pair == QLatin1String(Code128Table[v].SetC))
            return int(v);
    return 0; // the value of "00"
}

} // namespace

// Appends the start, an FNC1 for GS1-128, then one symbol per character in sets A and B or per
// digit pair in set C, then the modulo-103 check symbol and the stop. The check weighs the start
// by 1 and each later value by its position, with FNC1 at position 1 when present. Example:
// Code128B "AB" gives (104 + 33x1) % 103 = 34, then (34 + 34x2) % 103 = 102, so the check symbol
// is value 102.
QString TBarcode::EncodeCode128()
{
    const bool gs1 = FTyp == bcCodeEAN128A || FTyp == bcCodeEAN128B || FTyp == bcCodeEAN128C;
    const bool setA = FTyp == bcCode128A || FTyp == bcCodeEAN128A;
    const bool setC = FTyp == bcCode128C || FTyp == bcCodeEAN128C;
    const int start = setA ? StartA : setC ? StartC : StartB;

    QString pattern;
    AppendWidths(pattern, StartWidths[start - StartA]);
    // Kept modulo 103 as it grows, so that no text is long enough to overflow it.
    int64_t sum = start;
    int64_t position = 1;

    QString w = FText;
    if (gs1) {
        AppendWidths(pattern, Code128Table[FNC1].Widths);
        sum += FNC1;
        position = 2;
        // The modulo-10 digit is part of the data: it is encoded, and checked by its reader.
        if (FCheckSum)
            w = ApplyCheckSumMethod(FText);
        SetCheckedDisplayText(w);
    }

    std::vector<int> values;
    if (setC) {
        // Set C needs an even count of digits, so an odd text gets a leading zero: "123" becomes
        // "0123", encoded as values 1 and 23. Only plain Code128C writes this back to FText; for
        // GS1-128C the stored and displayed text keep their length.
        if (w.size() % 2 == 1) {
            w = QStringLiteral("0") + w;
            if (FTyp == bcCode128C)
                FText = w;
        }
        for (qsizetype i = 0; i + 1 < w.size(); i += 2)
            values.push_back(SetCValue(QStringView(w).mid(i, 2)));
    } else {
        for (QChar c : w)
            values.push_back(setA ? SetAValue(c) : SetBValue(c));
    }

    for (int value : values) {
        AppendWidths(pattern, Code128Table[size_t(value)].Widths);
        sum = (sum + value * position) % 103;
        ++position;
    }
    AppendWidths(pattern, Code128Table[size_t(sum % 103)].Widths);
    // The stop's seventh element is the final bar, so every Code 128 pattern ends in a bar.
    AppendWidths(pattern, StopWidths);
    return pattern;
}
