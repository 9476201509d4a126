// Code 39 and its full ASCII form.

#include "barcode/Barcode.h"

#include <array>

namespace {

struct TCode39Symbol {
    char16_t Character;
    const char* Pattern; // nine elements, bar first
    int Value;           // in the modulo-43 check
};

// Searched in order, so the check value 0 finds "0" before the start and stop "*".
constexpr std::array<TCode39Symbol, 44> Code39Table = {{
    {u'0', "505160605", 0},  {u'1', "605150506", 1},  {u'2', "506150506", 2},  {u'3', "606150505", 3},
    {u'4', "505160506", 4},  {u'5', "605160505", 5},  {u'6', "506160505", 6},  {u'7', "505150606", 7},
    {u'8', "605150605", 8},  {u'9', "506150605", 9},  {u'A', "605051506", 10}, {u'B', "506051506", 11},
    {u'C', "606051505", 12}, {u'D', "505061506", 13}, {u'E', "605061505", 14}, {u'F', "506061505", 15},
    {u'G', "505051606", 16}, {u'H', "605051605", 17}, {u'I', "506051605", 18}, {u'J', "505061605", 19},
    {u'K', "605050516", 20}, {u'L', "506050516", 21}, {u'M', "606050515", 22}, {u'N', "505060516", 23},
    {u'O', "605060515", 24}, {u'P', "506060515", 25}, {u'Q', "505050616", 26}, {u'R', "605050615", 27},
    {u'S', "506050615", 28}, {u'T', "505060615", 29}, {u'U', "615050506", 30}, {u'V', "516050506", 31},
    {u'W', "616050505", 32}, {u'X', "515060506", 33}, {u'Y', "615060505", 34}, {u'Z', "516060505", 35},
    {u'-', "515050606", 36}, {u'.', "615050605", 37}, {u' ', "516050605", 38}, {u'*', "515060605", 0},
    {u'$', "515151505", 39}, {u'/', "515150515", 40}, {u'+', "515051515", 41}, {u'%', "505151515", 42},
}};

// The full ASCII form: each code as the one or two Code 39 characters that stand for it.
constexpr std::array<const char*, 128> Code39ExtendedTable = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "/M", "/N", "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

// Linear search in table order, first match wins. It returns nullptr for a character outside the
// table.
const TCode39Symbol* FindCode39(QChar c)
{
    for (const TCode39Symbol& symbol : Code39Table)
        if (symbol.Character == c.unicode())
            return &symbol;
    return nullptr;
}

// Dereferenced without a test because "*" is a table entry.
const TCode39Symbol& StartStop() { return *FindCode39(u'*'); }

} // namespace

// Starts and ends with the "*" symbol, puts a narrow space after every symbol except the stop, and
// adds the value of each symbol found, modulo 43. With Checksum set, the symbol whose value equals
// the sum is encoded before the stop and returned through checkCharacter. Otherwise checkCharacter
// is not written. Example: "AB" sums 10 + 11 = 21, so the check character is "L".
QString TBarcode::EncodeCode39Characters(const QString& data, QChar* checkCharacter) const
{
    QString pattern = QString::fromLatin1(StartStop().Pattern) + u'0';
    int sum = 0;
    for (QChar c : data) {
        // What the table does not hold, lower-case letters included, leaves no trace.
        if (const TCode39Symbol* symbol = FindCode39(c)) {
            pattern += QString::fromLatin1(symbol->Pattern) + u'0';
            sum = (sum + symbol->Value) % 43;
        }
    }
    if (FCheckSum) {
        for (const TCode39Symbol& symbol : Code39Table) {
            if (symbol.Value == sum) {
                pattern += QString::fromLatin1(symbol.Pattern) + u'0';
                *checkCharacter = QChar(symbol.Character);
                break;
            }
        }
    }
    return pattern + QString::fromLatin1(StartStop().Pattern);
}

// The display text changes only with Checksum set; otherwise it stays as DrawBarcode set it before
// the build.
QString TBarcode::EncodeCode39()
{
    QChar check;
    const QString pattern = EncodeCode39Characters(FText, &check);
    if (FCheckSum)
        FDisplayText = FShowCheckSumText ? FText + check : FText;
    return pattern;
}

// Each code below 128 is replaced by its one or two Code 39 characters, so "a" becomes "+A"; other
// codes are dropped. The check is computed over the expanded text, while the display text is built
// from FText.
QString TBarcode::EncodeCode39Extended()
{
    QString expanded;
    for (QChar c : FText)
        if (c.unicode() < Code39ExtendedTable.size())
            expanded += QLatin1String(Code39ExtendedTable[c.unicode()]);
    QChar check;
    const QString pattern = EncodeCode39Characters(expanded, &check);
    if (FCheckSum)
        FDisplayText = FShowCheckSumText ? FText + check : FText;
    return pattern;
}
