/*
 * Tests of the locale conversions under Italian settings: numbers, currency amounts and dates are
 * turned into text by format kinds and patterns, and text is turned back into values, with each
 * case a table row compared against an expected string. Google Test builds a new fixture for each
 * test, so every test gets fresh Italian settings; some tests copy and alter them to show that
 * separators and short formats are read from the settings passed to each call. Failing parses are
 * checked both as a false return from the Try forms and as EConvertError with its Italian message.
 */
#include "platform/core/Exception.h"
#include "platform/locale/Locale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Builds a TDateTime as the sum of the encoded date and the encoded time fraction. If either
// encoding fails, the test records a failure and that part stays 0, so the test goes on rather
// than aborting.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    TDateTime date = 0, time = 0;
    EXPECT_TRUE(DateTime::TryEncodeDate(y, m, d, date));
    EXPECT_TRUE(DateTime::TryEncodeTime(h, n, s, ms, time));
    return date + time;
}

// Each test reads and copies the member it. The rows below show that it uses a comma as the
// decimal separator, a dot for thousands, the euro sign and Italian month and day names.
class Locale : public ::testing::Test {
protected:
    TFormatSettings it = TFormatSettings::Italian();
};

TEST_F(Locale, FloatToText)
{
    struct Row {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char* expected;
    };
    // Under ffGeneral the output switches to exponent form once the integer digits exceed the
    // precision (row 8) or the value falls below 1e-5 (row 10 against row 11). Under ffFixed at
    // most precision significant digits are kept, so 123456789.125 becomes 123456789.1 and is then
    // padded to "123456789,10". With more integer digits than that, the output falls back to
    // general exponent form. A negative value that rounds to zero loses its minus sign (row 18).
    const Row rows[] = {
        /* 1 */ {1.5, ffGeneral, 15, 0, "1,5"},
        /* 2 */ {0, ffGeneral, 15, 0, "0"},
        /* 3 */ {-2, ffGeneral, 15, 0, "-2"},
        /* 4 */ {1.0 / 3, ffGeneral, 15, 0, "0,333333333333333"},
        /* 5 */ {7.999999999999998, ffGeneral, 15, 0, "8"},
        /* 6 */ {0.1 + 0.2, ffGeneral, 15, 0, "0,3"},
        /* 7 */ {123456789012345, ffGeneral, 15, 0, "123456789012345"},
        /* 8 */ {1234567890123456, ffGeneral, 15, 0, "1,23456789012346E15"},
        /* 9 */ {1e15, ffGeneral, 15, 0, "1E15"},
        /* 10 */ {0.00001, ffGeneral, 15, 0, "0,00001"},
        /* 11 */ {0.000001, ffGeneral, 15, 0, "1E-6"},
        /* 12 */ {-1.5e-10, ffGeneral, 15, 0, "-1,5E-10"},
        /* 13 */ {1e100, ffGeneral, 15, 0, "1E100"},
        /* 14 */ {-0.7000000000000002, ffGeneral, 15, 0, "-0,7"},
        /* 15 */ {1234.5, ffFixed, 10, 2, "1234,50"},
        /* 16 */ {1234.5, ffNumber, 10, 2, "1.234,50"},
        /* 17 */ {-1234567.891, ffNumber, 10, 2, "-1.234.567,89"},
        /* 18 */ {-0.001, ffFixed, 10, 2, "0,00"},
        /* 19 */ {2.5, ffFixed, 10, 0, "3"},
        /* 20 */ {1.005, ffFixed, 10, 2, "1,01"},
        /* 21 */ {123456789.125, ffFixed, 10, 2, "123456789,10"},   // ten significant digits
        /* 22 */ {12345678901.5, ffFixed, 10, 2, "1,23456789E10"},  // more integer digits than precision
        /* 23 */ {9999999999.996, ffNumber, 10, 2, "1E10"},
        /* 24 */ {0.5, ffNumber, 10, 4, "0,5000"},
        /* 25 */ {1234.5, ffExponent, 4, 2, "1,235E+03"},
        /* 26 */ {1234.5, ffCurrency, 10, 2, "€ 1.234,50"},
        /* 27 */ {-5, ffCurrency, 10, 2, "-€ 5,00"},
        /* 28 */ {INFINITY, ffGeneral, 15, 0, "INF"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(FloatToStrF(r.value, r.format, r.precision, r.digits, it), QString::fromUtf8(r.expected))
            << "row " << i + 1;
    }
    // Default-constructed settings use a dot as the decimal separator, unlike the Italian ones.
    EXPECT_EQ(FloatToStr(1.5, TFormatSettings()), QStringLiteral("1.5"));
}

// Every number is cut to fifteen significant digits before it is shown: the digits must be the
// correctly rounded ones (halves to even), as the standard library prints them, over the whole
// range and where rounding is hardest: exact halves, neighbours of powers of ten and the
// subnormal numbers.
TEST_F(Locale, FifteenDigitMantissaMatchesCorrectlyRoundedPrinting)
{
    // This is the reference output. std::to_chars in scientific form with precision 14 gives one
    // digit, a point and fourteen more, which is fifteen correctly rounded significant digits.
    // These are then rewritten in the shape ffExponent produces.
    auto printed = [](double v) {
        char buf[64];
        // The magnitude is printed here, and the sign is added back in front when the output
        // string is built.
        const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14).ptr;
        std::string text(buf, end); // "d.ddddddddddddddde+XX"
        const size_t e = text.find('e');
        const int exponent = std::stoi(text.substr(e + 1));
        char out[64];
        // This swaps in the comma, uppercases the E, always writes the exponent sign and pads the
        // exponent to three digits. For example, 1234.5 becomes "1,23450000000000E+003".
        std::snprintf(out, sizeof out, "%s%c,%sE%c%03d", v < 0 ? "-" : "", text[0], text.substr(2, e - 2).c_str(),
                      exponent < 0 ? '-' : '+', std::abs(exponent));
        return std::string(out);
    };
    // Moves v by the given number of representable doubles, upward for positive steps and downward
    // for negative ones. This reaches the exact neighbours of a boundary value.
    auto neighbour = [](double v, int steps) {
        for (; steps > 0; --steps)
            v = std::nextafter(v, INFINITY);
        for (; steps < 0; ++steps)
            v = std::nextafter(v, -INFINITY);
        return v;
    };
    struct Row {
        const char* name;
        double value;
    };
    std::vector<Row> rows = {
        {"a tie rounded up to even", 123456789012345.5},
        {"a tie rounded down to even", 123456789012344.5},
        {"a tie below one", 0.1234567890123445},
        {"just below the largest fast magnitude", neighbour(1e15, -1)},
        {"the largest fast magnitude", 1e15},
        {"just below the smallest fast magnitude", neighbour(1e-4, -1)},
        {"the smallest fast magnitude", 1e-4},
        {"nines that carry into a new digit", 99999999999999.99},
        {"just below a tenth", neighbour(0.1, -1)},
        {"a tenth", 0.1},
        {"a sum with seventeen digits", 0.1 + 0.2},
        {"an amount", -1234.56},
        {"the smallest subnormal", std::numeric_limits<double>::denorm_min()},
        {"the largest double", std::numeric_limits<double>::max()},
    };
    // Neighbours of every power of ten the fast digits cover, and a sweep of binary exponents.
    for (int k = -5; k <= 16; ++k)
        for (int step : {-2, -1, 0, 1, 2})
            rows.push_back({"a neighbour of a power of ten", neighbour(std::pow(10.0, k), step)});
    // A fixed seed and a linear congruential step make the sweep the same sequence on every run,
    // so any failure can be reproduced.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 4000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits of the state divided by 2^53 give a fraction in [0, 1).
        const double mantissa = double(state >> 11) / double(1ull << 53);
        // 0.5 plus half the fraction lies in [0.5, 1), so the mantissa is normalised. The binary
        // exponent state % 140 - 40 ranges over [-40, 99], which spreads the values from about
        // 2^-41 to 2^99.
        rows.push_back({"a swept value", std::ldexp(0.5 + mantissa / 2, int(state % 140) - 40)});
    }
    for (const Row& row : rows) {
        // Both traces are attached to any failure inside this iteration, so a failing swept value
        // is reported with its exact number.
        SCOPED_TRACE(row.name);
        SCOPED_TRACE(row.value);
        // Digits 3 here is the minimum exponent width, which matches the three-digit padding in
        // the reference string.
        EXPECT_EQ(FloatToStrF(row.value, ffExponent, 15, 3, it).toStdString(), printed(row.value));
    }
}

TEST_F(Locale, FormatFloatPatterns)
{
    struct Row {
        const char* pattern;
        double value;
        const char* expected;
    };
    // A pattern can hold up to three sections split by ";": positive, negative and zero. An empty
    // negative section falls back to the positive one with a minus sign. The zero section is
    // chosen after rounding (row 18). "E+" always writes the exponent sign, while "E-" writes only
    // a minus (row 23 gives "E3"). Quoted text is copied literally, even when it contains ";".
    const Row rows[] = {
        /* 1 */ {"0.##", 1234.5, "1234,5"},
        /* 2 */ {"0,.##", 1234.5, "1.234,5"},
        /* 3 */ {"#,##0.00", 1234567.891, "1.234.567,89"},
        /* 4 */ {"#,##0", -1234, "-1.234"},
        /* 5 */ {"0.00", 1.005, "1,01"},
        /* 6 */ {"000", 5, "005"},
        /* 7 */ {"#0#", 5, "05"},               // leading zeros from the leftmost 0
        /* 8 */ {"#", 0, ""},
        /* 9 */ {"#.##", 0.5, ",5"},
        /* 10 */ {"0.0#", 2, "2,0"},
        /* 11 */ {"0.##", 0.999, "1"},
        /* 12 */ {"0", 123456, "123456"},
        /* 13 */ {"00-00", 1234, "12-34"},
        /* 14 */ {"00-00", 123456, "1234-56"},  // excess digits go to the first placeholder
        /* 15 */ {"0.00;(0.00)", -5, "(5,00)"},
        /* 16 */ {"0.00;(0.00)", 5, "5,00"},
        /* 17 */ {"0.00;;'zero'", 0, "zero"},
        /* 18 */ {"0.00;;\"zero\"", 0.001, "zero"},  // rounds to zero
        /* 19 */ {"0.0", -0.01, "0,0"},               // no minus before a zero
        /* 20 */ {"0.00;", -5, "-5,00"},              // an empty negative section
        /* 21 */ {"0.00E+00", 1234, "1,23E+03"},
        /* 22 */ {"0.00E-00", 0.00012, "1,20E-04"},
        /* 23 */ {"0.0E-0", 1234, "1,2E3"},
        /* 24 */ {"00.0E+0", 1234, "12,3E+2"},
        /* 25 */ {"0.00E+00", 0, "0,00E+00"},
        /* 26 */ {"'Tot: '0.00", 5, "Tot: 5,00"},
        /* 27 */ {"\"a;b\" 0", 5, "a;b 5"},             // a quoted ";" splits nothing
        /* 28 */ {"", 1.5, "1,5"},
        /* 29 */ {"0.00", 1e20, "100000000000000000000,00"},
        /* 30 */ {"x", 5, "x"},                           // no placeholder: literals only
        /* 31 */ {"$#,##0.00", -1234.5, "-$1.234,50"},
        /* 32 */ {"0.000", 2.0005, "2,001"},
        /* 33 */ {"#,##0.00", 999.999, "1.000,00"},
        /* 34 */ {"0.##", -1234.5, "-1234,5"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        // The pattern is included in the message, because several rows share the same value.
        EXPECT_EQ(FormatFloat(QString::fromUtf8(r.pattern), r.value, it), QString::fromUtf8(r.expected))
            << "row " << i + 1 << " [" << r.pattern << "]";
    }
}

TEST_F(Locale, FormatDateTimePatterns)
{
    // 18:05:09.007 has an hour above 12, which exercises the am/pm conversion, and a non-zero
    // millisecond, which exercises z and zzz.
    const TDateTime t = At(2000, 1, 1, 18, 5, 9, 7); // a Saturday
    struct Row {
        const char* pattern;
        const char* expected;
    };
    // An m that follows an hour means minutes, while m alone means month. c is the short date
    // followed by the long time, and an empty pattern behaves like c. ddddd, dddddd, t and tt
    // expand to the locale's short date, long date, short time and long time. Uppercase letters
    // are accepted as well. A dot stays literal, whereas "/" and ":" are replaced by the settings'
    // separators.
    const Row rows[] = {
        /* 1 */ {"dd/mm/yyyy", "01/01/2000"},
        /* 2 */ {"dd/mm/yy", "01/01/00"},
        /* 3 */ {"d mmm yyyy", "1 gen 2000"},
        /* 4 */ {"d mmmm yyyy", "1 gennaio 2000"},
        /* 5 */ {"hh:nn:ss", "18:05:09"},
        /* 6 */ {"h:nn", "18:05"},
        /* 7 */ {"hh:mm", "18:05"},               // m right after an hour is minutes
        /* 8 */ {"mm", "01"},
        /* 9 */ {"dddd ddd", "sabato sab"},
        /* 10 */ {"h am/pm", "6 pm"},
        /* 11 */ {"h AM/PM", "6 PM"},
        /* 12 */ {"hh a/p", "06 p"},
        /* 13 */ {"h ampm", "6 PM"},
        /* 14 */ {"zzz z", "007 7"},
        /* 15 */ {"'Oggi' dd", "Oggi 01"},
        /* 16 */ {"\"d\" d", "d 1"},
        /* 17 */ {"c", "01/01/2000 18:05:09"},
        /* 18 */ {"", "01/01/2000 18:05:09"},
        /* 19 */ {"ddddd", "01/01/2000"},
        /* 20 */ {"dddddd", "sabato 1 gennaio 2000"},
        /* 21 */ {"dd.mm.yy", "01.01.00"},
        /* 22 */ {"tt", "18:05:09"},
        /* 23 */ {"t", "18:05"},
        /* 24 */ {"YYYY-MM-DD", "2000-01-01"},
        /* 25 */ {"h:n:s", "18:5:9"},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(rows[i].pattern), t, it), QString::fromUtf8(rows[i].expected))
            << "row " << i + 1 << " [" << rows[i].pattern << "]";

    TFormatSettings dashes = it;
    dashes.DateSeparator = u'-';
    dashes.TimeSeparator = u'.';
    // The separators come from the settings passed in, not from the characters written in the
    // pattern.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm hh:nn"), t, dashes), QStringLiteral("01-01 18.05"));
    // At midnight, c leaves out the time part altogether.
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), At(2000, 1, 1), it), QStringLiteral("01/01/2000"));
    // Day zero has no date part shown, so only the time is printed.
    EXPECT_EQ(DateTimeToStr(0, it), QStringLiteral("00:00:00"));
    // A format that names itself ends instead of recursing for ever.
    TFormatSettings loop = it;
    // The short date format now expands to itself. Expanding c must therefore stop rather than
    // recurse, and it must not throw.
    loop.ShortDateFormat = QStringLiteral("ddddd");
    EXPECT_NO_THROW(FormatDateTime(QStringLiteral("c"), t, loop));
    // 1e12 days is out of the encodable range, so formatting fails with EConvertError instead of
    // producing text.
    EXPECT_THROW(FormatDateTime(QStringLiteral("yyyy"), 1e12, it), EConvertError);
}

// Date patterns are kept in a small table once read, but a locale format a pattern names is read
// from the settings of each call. Here the naming pattern is also still being shown while the
// changed format is read into a full table whose next place is the naming pattern's own.
TEST_F(Locale, APatternNamingALocaleFormatFollowsTheSettingsOfEachCall)
{
    const TDateTime t = At(2024, 3, 5, 14, 7);
    // The pattern names the short date format through ddddd, so its output depends on the
    // ShortDateFormat of whichever settings are passed in.
    const QString naming = QStringLiteral("'<'ddddd'>' hh:nn");
    EXPECT_EQ(FormatDateTime(naming, t, it), QStringLiteral("<05/03/2024> 14:07"));
    // Seven other patterns fill the rest of the table.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy'-%1'").arg(i), t, it), QStringLiteral("2024-%1").arg(i));
    TFormatSettings changed = it;
    changed.ShortDateFormat = QStringLiteral("yyyy.mm.dd 'short'");
    // The pattern is reused from the table, but ddddd must be re-read from the changed settings. A
    // result kept from the first call would still show "05/03/2024".
    EXPECT_EQ(FormatDateTime(naming, t, changed), QStringLiteral("<2024.03.05 short> 14:07"));
    // Going back to the original settings restores the original expansion, so nothing from the
    // changed call sticks.
    EXPECT_EQ(FormatDateTime(naming, t, it), QStringLiteral("<05/03/2024> 14:07"));
}

TEST_F(Locale, TextToNumbers)
{
    struct Row {
        const char* text;
        double expected; // NaN: fails
    };
    // A NaN expectation marks a row that must fail. It cannot be compared with EXPECT_EQ, so
    // std::isnan picks out these rows.
    const double bad = std::nan("");
    // Only the comma is accepted as a decimal point, and the thousands separator is rejected.
    // Surrounding spaces are trimmed, and a bare leading or trailing separator is allowed. An
    // exponent with no digits fails. Overflow (1e400) fails, while underflow (1e-400) gives 0.
    // "inf" is not accepted.
    const Row floats[] = {
        /* 1 */ {"1,5", 1.5},
        /* 2 */ {"  1,5 ", 1.5},
        /* 3 */ {"1.5", bad},
        /* 4 */ {"-,5", -0.5},
        /* 5 */ {"5,", 5},
        /* 6 */ {"+3", 3},
        /* 7 */ {"1e3", 1000},
        /* 8 */ {"1E-2", 0.01},
        /* 9 */ {"1e", bad},
        /* 10 */ {"abc", bad},
        /* 11 */ {"", bad},
        /* 12 */ {",", bad},
        /* 13 */ {"1e400", bad},
        /* 14 */ {"1e-400", 0},
        /* 15 */ {"inf", bad},
        /* 16 */ {"1,2,3", bad},
        /* 17 */ {"1.000", bad},             // no thousands separators
        /* 18 */ {"1 5", bad},
    };
    for (size_t i = 0; i < std::size(floats); ++i) {
        const QString text = QString::fromUtf8(floats[i].text);
        // The value is preset to -99, so an accepted row that left the value untouched would not
        // match its expected value.
        double value = -99;
        const bool ok = TryStrToFloat(text, value, it);
        if (std::isnan(floats[i].expected)) {
            EXPECT_FALSE(ok) << "row " << i + 1;
            // The throwing form must reject the same inputs that the Try form rejects.
            EXPECT_THROW(StrToFloat(text, it), EConvertError) << "row " << i + 1;
        } else {
            EXPECT_TRUE(ok) << "row " << i + 1;
            EXPECT_EQ(value, floats[i].expected) << "row " << i + 1;
        }
    }
    try {
        StrToFloat(QStringLiteral("x"), it);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        // The message quotes the input text inside the Italian wording.
        EXPECT_EQ(e.Message(), QStringLiteral("'x' non è un valore numerico con virgola valido"));
    }

    int32_t n = 0;
    EXPECT_TRUE(TryStrToInt(QStringLiteral(" -7 "), n));
    EXPECT_EQ(n, -7);
    // The lowest int32 is accepted, but one above the maximum (2147483648) is rejected rather than
    // wrapped. Rejection is reported through the false return.
    EXPECT_TRUE(TryStrToInt(QStringLiteral("-2147483648"), n));
    EXPECT_EQ(n, INT32_MIN);
    for (const char* badInt : {"2147483648", "1,5", "", "-", "12a", "99999999999999999999"})
        EXPECT_FALSE(TryStrToInt(QString::fromUtf8(badInt), n)) << badInt;
    try {
        StrToInt(QStringLiteral("abc"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' non è un valore numerico valido"));
    }
}

TEST_F(Locale, TextToDatesAndTimes)
{
    TDateTime v = 0;
    EXPECT_EQ(StrToDate(QStringLiteral("05/11/1998"), it), At(1998, 11, 5));
    // Surrounding spaces, single-digit fields and two-digit years are accepted: 98 maps to 1998
    // and 05 to 2005.
    EXPECT_EQ(StrToDate(QStringLiteral(" 5/11/98 "), it), At(1998, 11, 5));
    EXPECT_EQ(StrToDate(QStringLiteral("5/11/05"), it), At(2005, 11, 5));
    // When the year is left out, the current year is used, so the expected value is computed at
    // run time.
    EXPECT_EQ(StrToDate(QStringLiteral("05/11"), it), At(QDate::currentDate().year(), 11, 5));
    // Each of these fails: an impossible day, the wrong separator, trailing text, empty input and
    // too many fields.
    for (const char* badDate : {"31/02/2000", "abc", "05-11-1998", "05/11/1998 x", "", "1/2/3/4"})
        EXPECT_FALSE(TryStrToDate(QString::fromUtf8(badDate), v, it)) << badDate;
    TFormatSettings us = it;
    // The order of the fields is taken from ShortDateFormat, so "11/5" reads as month 11 and day 5
    // here.
    us.ShortDateFormat = QStringLiteral("m/d/yyyy");
    EXPECT_EQ(StrToDate(QStringLiteral("11/5/1998"), us), At(1998, 11, 5));

    // A time-only result is dated 1899-12-30, which the checks below show to be day zero. 12:00 AM
    // equals 0.0, and 18:00 alone equals 0.75, since 18 / 24 = 0.75.
    EXPECT_EQ(StrToTime(QStringLiteral("14:30"), it), At(1899, 12, 30, 14, 30));
    EXPECT_EQ(StrToTime(QStringLiteral("14:30:15.5"), it), At(1899, 12, 30, 14, 30, 15, 500));
    EXPECT_EQ(StrToTime(QStringLiteral("2:30 pm"), it), At(1899, 12, 30, 14, 30));
    EXPECT_EQ(StrToTime(QStringLiteral("12:00 AM"), it), 0.0);
    // Each of these fails: an hour or minute out of range, an hour with no minutes, a PM hour
    // above 12, and non-numeric text.
    for (const char* badTime : {"25:00", "14", "14:61", "13:00 PM", "x"})
        EXPECT_FALSE(TryStrToTime(QString::fromUtf8(badTime), v, it)) << badTime;

    EXPECT_EQ(StrToDateTime(QStringLiteral("01/01/2000 18:00:00"), it), At(2000, 1, 1, 18));
    EXPECT_EQ(StrToDateTime(QStringLiteral("18:00"), it), 0.75);
    try {
        StrToDate(QStringLiteral("x"), it);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'x' non è una data valida"));
    }
}

// FromRaw takes the amount in ten-thousandths: 15000 is 1.5 and 12345 is 1.2345. CurrToStr drops
// trailing zeros.
TEST_F(Locale, CurrencyTexts)
{
    EXPECT_EQ(CurrToStr(TCurrency::FromRaw(15000), it), QStringLiteral("1,5"));
    EXPECT_EQ(CurrToStr(TCurrency::FromRaw(50000), it), QStringLiteral("5"));
    EXPECT_EQ(CurrToStr(TCurrency::FromRaw(-12345600), it), QStringLiteral("-1234,56"));
    // The most negative raw value prints in full, with all four fraction digits, and does not
    // overflow.
    EXPECT_EQ(CurrToStr(TCurrency::FromRaw(INT64_MIN), it), QStringLiteral("-922337203685477,5808"));
    EXPECT_EQ(CurrToStrF(TCurrency::FromRaw(12345000), ffCurrency, 2, it), QStringLiteral("€ 1.234,50"));
    EXPECT_EQ(CurrToStrF(TCurrency::FromRaw(-50000), ffCurrency, 2, it), QStringLiteral("-€ 5,00"));
    EXPECT_EQ(CurrToStrF(TCurrency::FromRaw(12345), ffFixed, 2, it), QStringLiteral("1,23"));
    // The raw value 12355 is 1.2355; its dropped digits 55 are above a half, so it rounds up to
    // 1,24. The raw value 12345 drops 45 and rounds down to 1,23.
    EXPECT_EQ(CurrToStrF(TCurrency::FromRaw(12355), ffFixed, 2, it), QStringLiteral("1,24"));
    // -0.004 rounds to zero and is printed without a minus sign.
    EXPECT_EQ(CurrToStrF(TCurrency::FromRaw(-40), ffFixed, 2, it), QStringLiteral("0,00"));
    // 9.9995 rounds up and carries into a new integer digit, giving 10,00.
    EXPECT_EQ(CurrToStrF(TCurrency::FromRaw(99995), ffNumber, 2, it), QStringLiteral("10,00"));
    // Asking for more fraction digits than the four that are stored pads with zeros.
    EXPECT_EQ(CurrToStrF(TCurrency::FromRaw(10000), ffFixed, 6, it), QStringLiteral("1,000000"));
    // The sixteen negative forms place the symbol and the sign as the locale says.
    const char* const negative[] = {"(€1)", "-€1", "€-1", "€1-", "(1€)", "-1€", "1-€", "1€-",
                                    "-1 €", "-€ 1", "1 €-", "€ 1-", "€ -1", "1- €", "(€ 1)", "(1 €)"};
    // The arguments are the text, whether it is negative, the positive format and the negative
    // format. Each negative format from 0 to 15 is checked against its position in the array, with
    // the positive format held at 0.
    for (int f = 0; f < 16; ++f)
        EXPECT_EQ(PlaceCurrencySymbol(QStringLiteral("1"), true, 0, f, it), QString::fromUtf8(negative[f])) << f;
    const char* const positive[] = {"€1", "1€", "€ 1", "1 €"};
    // Here the positive formats 0 to 3 are checked, with the negative format unused and passed as
    // 0.
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(PlaceCurrencySymbol(QStringLiteral("1"), false, f, 0, it), QString::fromUtf8(positive[f])) << f;
}

} // namespace
