// Codabar: always started with "A" and stopped with "B"; no check character.

#include "barcode/Barcode.h"

#include <array>

namespace {

struct TCodabarSymbol {
    char16_t Character;
    const char* Pattern; // seven elements, bar first
};

constexpr std::array<TCodabarSymbol, 20> CodabarTable = {{
    {u'1', "5050615"}, {u'2', "5051506"}, {u'3', "6150505"}, {u'4', "5060515"}, {u'5', "6050515"},
    {u'6', "5150506"}, {u'7', "5150605"}, {u'8', "5160505"}, {u'9', "6051505"}, {u'0', "5050516"},
    {u'-', "5051605"}, {u'$', "5061505"}, {u':', "6050606"}, {u'/', "6060506"}, {u'.', "6060605"},
    {u'+', "5060606"}, {u'A', "5061515"}, {u'B', "5151506"}, {u'C', "5051516"}, {u'D', "5051615"},
}};

// Linear search of the twenty symbols. It returns nullptr for a character the table lacks, which
// EncodeCodabar turns into an internal error.
const char* FindCodabar(QChar c)
{
    for (const TCodabarSymbol& symbol : CodabarTable)
        if (symbol.Character == c.unicode())
            return symbol.Pattern;
    return nullptr;
}

} // namespace

// Each symbol's seven elements are followed by a narrow space '0' as the gap between characters,
// except after the stop. Example: "12" gives A, gap, 1, gap, 2, gap, B. Letters A to D in the text
// are encoded like any other symbol.
QString TBarcode::EncodeCodabar()
{
    QString pattern = QLatin1String(FindCodabar(u'A')) + u'0';
    for (QChar c : FText) {
        const char* symbol = FindCodabar(c);
        if (!symbol)
            RaiseInternalError();
        pattern += QLatin1String(symbol) + u'0';
    }
    return pattern + QLatin1String(FindCodabar(u'B'));
}
