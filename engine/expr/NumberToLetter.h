#pragma once

#include "platform/locale/FormatSettings.h"
#include "platform/locale/Numbers.h"

#include <QString>

// Italian number words.
namespace NumberWords {
extern const char* const Units[20];   // "", "uno" ... "diciannove"
extern const char* const Tens[10];    // "", "", "venti" ... "novanta"
extern const char* const Singular[6]; // groups of value one: "", "mille", "unmilione" ...
extern const char* const Plural[6];   // after a group's own words: "", "mila", "milioni" ...
extern const char* const Zero;        // "zero"
extern const char* const Hundred;     // "cento"
extern const char* const Comma;       // "virgola"
extern const char* const Minus;       // "meno "
} // namespace NumberWords

// An amount in Italian words, as a cheque writes it: "milleduecentotrentaquattro virgola
// cinquantasei"; decimals are read as a whole number after "virgola", each leading zero as
// "zero"; a negative amount starts with "meno ".
QString NumberToLetter(TCurrency amount, const TFormatSettings& fs = DefaultFormatSettings());
