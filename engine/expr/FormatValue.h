#pragma once

#include "engine/expr/Variant.h"
#include "platform/locale/FormatSettings.h"

#include <QString>

#include <cstdint>

// The display format word of a report object: bits 0-7 the decimal separator (one Windows-1252
// byte), 8-15 the decimals of number kinds 1 and 3, 16-23 the kind within the category (4 in
// categories 1-3 means the custom pattern), 24-27 the category, 28-31 zero.
using TnbFormat = uint32_t;
enum TnbFormatCategory : uint8_t { fcText = 0, fcNumber = 1, fcDate = 2, fcTime = 3, fcBoolean = 4 };

constexpr int FormatCategory(TnbFormat f) { return int((f >> 24) & 15); }
constexpr int FormatKind(TnbFormat f) { return int((f >> 16) & 255); }
constexpr int FormatDecimals(TnbFormat f) { return int((f >> 8) & 255); }
constexpr uint8_t FormatSeparator(TnbFormat f) { return uint8_t(f & 255); }
constexpr TnbFormat MakeFormat(int category, int kind, int decimals, uint8_t separator)
{
    return (TnbFormat(category & 15) << 24) | (TnbFormat(kind & 255) << 16) | (TnbFormat(decimals & 255) << 8)
           | separator;
}
// The word of a new object: text, two decimals, the locale's decimal separator.
TnbFormat DefaultFormatWord(const TFormatSettings& fs = DefaultFormatSettings());

// The text of a value under a format word and custom pattern. Empty and Null give the empty
// text. The time separator is ":" throughout; numbers use the word's decimal separator. Any
// failure gives the value's plain text instead: nothing is thrown.
QString FormatValue(const Variant& value, TnbFormat format, const QString& formatStr,
                    const TFormatSettings& fs = DefaultFormatSettings());
