/*
 * Defines the tables declared in the header: the names the format dialog lists by category and
 * kind, and the fixed patterns and boolean texts the value formatting picks by kind.
 */
#include "engine/expr/FormatTables.h"

namespace FormatTables {
const char* const CategoryNames[5] = {"Testo", "Numero", "Data", "Orario", "Logico"};
// Rows are categories and columns are kinds. The last entry of the number, date and time rows is
// kind 4, the custom pattern.
const char* const KindNames[5][5] = {
    {"[Nessuno]", "", "", "", ""},
    {"1234,5", "1234,50", "1.234,5", "1.234,50", "Personalizzato"},
    {"05/11/98", "05/11/1998", "5 nov 1998", "5 novembre 1998", "Personalizzato"},
    {"02:43:35", "2:43:35", "02:43", "2:43", "Personalizzato"},
    {"0/1", "Si/No", "X/_", "", ""},
};
const char* const PlainNumberPattern = "0.##";
const char* const ThousandsNumberPattern = "0,.##";
const char* const DatePatterns[4] = {"dd/mm/yy", "dd/mm/yyyy", "d mmm yyyy", "d mmmm yyyy"};
const char* const TimePatterns[4] = {"hh:nn:ss", "h:nn:ss", "hh:nn", "h:nn"};
// FormatValue picks the row by kind / 2, so kind 0 uses row 0 and kind 2 uses row 1. Within a row
// it takes the first text for integer zero and the second for anything else.
const char* const BooleanTexts[2][2] = {{"0", "1"}, {" ", "X"}};
const char* const DateTimeTextPattern = "dd/mm/yyyy hh:nn:ss";
const char* const DateTextPattern = "dd/mm/yyyy";
const char* const TimeTextPattern = "hh:nn:ss";
} // namespace FormatTables
