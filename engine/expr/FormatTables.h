#pragma once

// The tables behind the display format word: the names the format dialog lists and the fixed
// patterns and texts the formatting applies. Texts are UTF-8.
namespace FormatTables {
// Category names, by category 0-4.
extern const char* const CategoryNames[5];
// Kind entries of each category, by kind 0-4, each a sample of what the kind produces; an empty
// entry is no kind.
extern const char* const KindNames[5][5];
// Number kinds 0 and 2.
extern const char* const PlainNumberPattern;     // "0.##"
extern const char* const ThousandsNumberPattern; // "0,.##"
// Date kinds 0-3 and time kinds 0-3.
extern const char* const DatePatterns[4];
extern const char* const TimePatterns[4];
// Boolean kinds 0 and 2: the text for zero, then for any other number.
extern const char* const BooleanTexts[2][2];
// Category 0 texts of date-time values.
extern const char* const DateTimeTextPattern; // "dd/mm/yyyy hh:nn:ss"
extern const char* const DateTextPattern;     // "dd/mm/yyyy"
extern const char* const TimeTextPattern;     // "hh:nn:ss"
} // namespace FormatTables
