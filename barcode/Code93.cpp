// Code 93 and its full ASCII form; both always carry the check characters C and K.

#include "barcode/Barcode.h"

#include "barcode/Barcode_p.h"
#include "platform/core/Exception.h"

#include <array>
#include <vector>

using namespace BarcodePrivate;

namespace {

struct TCode93Symbol {
    char16_t Character;
    const char* Widths; // six elements, bar first
};

// Indexed by the symbol value; the four shift characters ($), (%), (/), (+) are written
// "[", "]", "{", "}".
constexpr std::array<TCode93Symbol, 47> Code93Table = {{
    {u'0', "131112"}, {u'1', "111213"}, {u'2', "111312"}, {u'3', "111411"}, {u'4', "121113"},
    {u'5', "121212"}, {u'6', "121311"}, {u'7', "111114"}, {u'8', "131211"}, {u'9', "141111"},
    {u'A', "211113"}, {u'B', "211212"}, {u'C', "211311"}, {u'D', "221112"}, {u'E', "221211"},
    {u'F', "231111"}, {u'G', "112113"}, {u'H', "112212"}, {u'I', "112311"}, {u'J', "122112"},
    {u'K', "132111"}, {u'L', "111123"}, {u'M', "111222"}, {u'N', "111321"}, {u'O', "121122"},
    {u'P', "131121"}, {u'Q', "212112"}, {u'R', "212211"}, {u'S', "211122"}, {u'T', "211221"},
    {u'U', "221121"}, {u'V', "222111"}, {u'W', "112122"}, {u'X', "112221"}, {u'Y', "122121"},
    {u'Z', "123111"}, {u'-', "121131"}, {u'.', "311112"}, {u' ', "311211"}, {u'$', "321111"},
    {u'/', "112131"}, {u'+', "113121"}, {u'%', "211131"}, {u'[', "121221"}, {u']', "312111"},
    {u'{', "311121"}, {u'}', "122211"},
}};

// The full ASCII form, with "-" and "." written through the (/) shift as "{M" and "{N".
constexpr std::array<const char*, 128> Code93ExtendedTable = {
    "]U", "[A", "[B", "[C", "[D", "[E", "[F", "[G", "[H", "[I", "[J", "[K", "[L", "[M", "[N", "[O",
    "[P", "[Q", "[R", "[S", "[T", "[U", "[V", "[W", "[X", "[Y", "[Z", "]A", "]B", "]C", "]D", "]E",
    " ",  "{A", "{B", "{C", "{D", "{E", "{F", "{G", "{H", "{I", "{J", "{K", "{L", "{M", "{N", "{O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "{Z", "]F", "]G", "]H", "]I", "]J",
    "]V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "]K", "]L", "]M", "]N", "]O",
    "]W", "}A", "}B", "}C", "}D", "}E", "}F", "}G", "}H", "}I", "}J", "}K", "}L", "}M", "}N", "}O",
    "}P", "}Q", "}R", "}S", "}T", "}U", "}V", "}W", "}X", "}Y", "}Z", "]P", "]Q", "]R", "]S", "]T",
};

constexpr const char* StartWidths = "111141";
constexpr const char* StopWidths = "1111411"; // with its termination bar

// The index is the symbol value; -1 marks a character that Code 93 cannot encode.
int FindCode93(QChar c)
{
    for (size_t v = 0; v < Code93Table.size(); ++v)
        if (Code93Table[v].Character == c.unicode())
            return int(v);
    return -1;
}

// Weights run 1 to maxWeight from firstWeight at the rightmost value, then from 1 again.
int WeightedSum(const std::vector<int>& values, int firstWeight, int maxWeight)
{
    // Each product is reduced modulo 47 as it is added, so the result is a symbol value from 0 to
    // 46.
    int sum = 0;
    int weight = firstWeight;
    for (auto v = values.rbegin(); v != values.rend(); ++v) {
        sum = (sum + *v * weight) % 47;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum;
}

} // namespace

// Symbols follow each other with no separating space: each six-element group ends in a space, so
// the next one starts with a bar. A character outside the table stops the encoding with an
// exception naming the class and quoting all of FText, even when data is its expanded form.
// Example: "AB", values 10 and 11, gives C = 11x1 + 10x2 = 31, then K = 31x1 + 11x2 + 10x3 = 83,
// and 83 % 47 = 36.
QString TBarcode::EncodeCode93Characters(const QString& data) const
{
    QString pattern;
    AppendWidths(pattern, StartWidths);
    std::vector<int> values;
    values.reserve(size_t(data.size()) + 2);
    for (QChar c : data) {
        const int value = FindCode93(c);
        if (value < 0)
            throw Exception(FormatMessage(SCode93BadData, {ClassName(), FText}));
        values.push_back(value);
    }
    for (int value : values)
        AppendWidths(pattern, Code93Table[size_t(value)].Widths);

    // C weights start again at 1 after 20 and K weights after 15, so a long text cycles through
    // its weights instead of increasing them.
    const int c = WeightedSum(values, 1, 20);
    values.push_back(c); // K covers C too, at weight 1
    const int k = WeightedSum(values, 1, 15);
    AppendWidths(pattern, Code93Table[size_t(c)].Widths);
    AppendWidths(pattern, Code93Table[size_t(k)].Widths);
    AppendWidths(pattern, StopWidths);
    return pattern;
}

// Checksum and ShowCheckSumText play no part here, and the display text is left as it was before
// the build.
QString TBarcode::EncodeCode93()
{
    return EncodeCode93Characters(FText);
}

// Codes of 128 and above are dropped. Every other code becomes its table entry, so "a" becomes
// "}A", and C and K are computed over the expanded symbols.
QString TBarcode::EncodeCode93Extended()
{
    QString expanded;
    for (QChar c : FText)
        if (c.unicode() < Code93ExtendedTable.size())
            expanded += QLatin1String(Code93ExtendedTable[c.unicode()]);
    return EncodeCode93Characters(expanded);
}
