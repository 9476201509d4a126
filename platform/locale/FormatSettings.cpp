/*
 * Builds locale settings either from fixed Italian conventions or from the system locale, and
 * keeps one process-wide instance. FromSystemLocale uses the Italian set when the system locale is
 * C; otherwise it sets only the separators, currency symbol and month and day names, so date and
 * time formats and the currency layouts keep the struct's defaults.
 */
#include "platform/locale/FormatSettings.h"

#include <QLocale>

namespace {
void FillNames(TFormatSettings& fs, const QLocale& locale)
{
    for (int m = 0; m < 12; ++m) {
        fs.ShortMonthNames[size_t(m)] = locale.monthName(m + 1, QLocale::ShortFormat);
        fs.LongMonthNames[size_t(m)] = locale.monthName(m + 1, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        // With d from 0 to 6, d = 0 maps to 7 (Sunday) and d = 1 to 6 map unchanged to Monday to
        // Saturday.
        const int qtDay = d == 0 ? 7 : d; // Qt counts Monday as 1, the names start from Sunday
        fs.ShortDayNames[size_t(d)] = locale.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames[size_t(d)] = locale.dayName(qtDay, QLocale::LongFormat);
    }
}
} // namespace

TFormatSettings TFormatSettings::Italian()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.CurrencyString = QStringLiteral("€");
    // Through PlaceCurrencySymbol, 2 gives "€ 1" and 9 gives "-€ 1".
    fs.CurrencyFormat = 2;
    fs.NegCurrFormat = 9;
    fs.CurrencyDecimals = 2;
    static const char* const months[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                         "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    static const char* const days[] = {"domenica", "lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato"};
    for (int m = 0; m < 12; ++m) {
        fs.LongMonthNames[size_t(m)] = QString::fromUtf8(months[m]);
        // Short names are the first three letters, for example "settembre" gives "set".
        fs.ShortMonthNames[size_t(m)] = fs.LongMonthNames[size_t(m)].left(3);
    }
    for (int d = 0; d < 7; ++d) {
        fs.LongDayNames[size_t(d)] = QString::fromUtf8(days[d]);
        fs.ShortDayNames[size_t(d)] = fs.LongDayNames[size_t(d)].left(3);
    }
    return fs;
}

TFormatSettings TFormatSettings::FromSystemLocale()
{
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        return Italian(); // no locale configured: the engine's texts are Italian, so are its formats
    TFormatSettings fs;
    fs.DecimalSeparator = locale.decimalPoint().at(0);
    // A locale may have no group separator; a space is used then.
    fs.ThousandSeparator = locale.groupSeparator().isEmpty() ? QChar(u' ') : locale.groupSeparator().at(0);
    fs.CurrencyString = locale.currencySymbol();
    FillNames(fs, locale);
    return fs;
}

TFormatSettings& DefaultFormatSettings()
{
    // Built on the first call only; changes made through the reference are seen by every later
    // caller.
    static TFormatSettings settings = TFormatSettings::FromSystemLocale();
    return settings;
}
