/*
 * Checks FormatValue, which turns a Variant into display text from a packed format word, an
 * optional pattern and locale settings (here always the Italian ones). A table test runs each
 * category and kind over nulls, numbers, texts, currency and date-times. A second test checks
 * which separators come from the settings and which from the word, and that the settings passed in
 * are left unchanged. A third unpacks the word's fields, checks the default word, and compares the
 * kind names in FormatTables with the output they name.
 */
#include "ExprTestSupport.h"

#include "engine/expr/FormatTables.h"
#include "engine/expr/FormatValue.h"

using namespace ExprTest;

namespace {

// Builds a format word with decimals defaulting to 2 and the separator to ',', so W(fcNumber, 1)
// asks for two decimals with a comma.
TnbFormat W(int category, int kind, int decimals = 2, char separator = ',')
{
    // The char is narrowed to uint8_t before packing, so a byte such as 0x80 keeps the value 128
    // rather than a negative char value.
    return MakeFormat(category, kind, decimals, uint8_t(separator));
}

TEST(FormatValue, EveryCategoryAndKind)
{
    // Italian settings use a comma as decimal point, a dot between thousands and day/month/year
    // dates; every expected text below depends on them.
    const TFormatSettings it = TFormatSettings::Italian();
    // One case: the value, its format word, the pattern (given here only for kind 4) and the text
    // FormatValue must return.
    struct Row {
        Variant value;
        TnbFormat format;
        const char* pattern;
        const char* expected;
    };
    // 2 h 43 min 35 s is 9815 seconds, so the value is 9815 / 86400 of a day with no date part;
    // the time kinds print it as 02:43:35 and its shorter forms.
    const Variant time = Variant::FromDateTime((2 * 3600 + 43 * 60 + 35) / 86400.0);
    // Null and Empty give empty text in any category, and so do number and date kind 5, boolean
    // kind 3 and the raw categories 5 and 15. Numbers take their separator from the word (row 21)
    // and round to the decimals asked, so 1234.5 with 0 decimals gives 1235. Booleans read integer
    // text as No for 0 and Si otherwise, but keep any other text as it is.
    const Row rows[] = {
        /* 1 */ {Null(), W(fcText, 0), "", ""},
        /* 2 */ {Null(), W(fcNumber, 1), "", ""},
        /* 3 */ {Null(), W(fcDate, 0), "", ""},
        /* 4 */ {Null(), W(fcBoolean, 1), "", ""},
        /* 5 */ {Variant(), W(fcNumber, 0), "", ""},
        // Text: the value's own text; date-times by their parts.
        /* 6 */ {Variant::FromDateTime(0), W(fcText, 0), "", ""},
        /* 7 */ {Variant::FromDateTime(0.75), W(fcText, 0), "", "18:00:00"},
        /* 8 */ {D(2000, 1, 1), W(fcText, 0), "", "01/01/2000"},
        /* 9 */ {D(2000, 1, 1, 18), W(fcText, 0), "", "01/01/2000 18:00:00"},
        /* 10 */ {F(1.5), W(fcText, 0, 2, '.'), "", "1,5"},        // the locale's separator, not the word's
        /* 11 */ {T("abc"), W(fcText, 0), "", "abc"},
        /* 12 */ {C(15000), W(fcText, 0), "", "1,5"},
        /* 13 */ {Variant::FromDateTime(1e12), W(fcText, 0), "", "1000000000000"},  // beyond the calendar
        // Numbers.
        /* 14 */ {F(1234.5), W(fcNumber, 0), "", "1234,5"},
        /* 15 */ {F(1234.5), W(fcNumber, 1), "", "1234,50"},
        /* 16 */ {F(1234.5), W(fcNumber, 2), "", "1.234,5"},
        /* 17 */ {F(1234.5), W(fcNumber, 3), "", "1.234,50"},
        /* 18 */ {F(1234.5), W(fcNumber, 4), "#,##0.000", "1.234,500"},
        /* 19 */ {F(1234.5), W(fcNumber, 5), "", ""},
        /* 20 */ {T("n.d."), W(fcNumber, 1), "", "n.d."},
        /* 21 */ {F(1234.5), W(fcNumber, 1, 2, '.'), "", "1234.50"},
        /* 22 */ {F(1234.5), W(fcNumber, 1, 0), "", "1235"},
        /* 23 */ {F(1.5), W(fcNumber, 1, 200), "", "1,500000000000000000"},  // at most 18 decimals
        /* 24 */ {I(-7), W(fcNumber, 3, 1), "", "-7,0"},
        /* 25 */ {F(12345678901.0), W(fcNumber, 1), "", "1,23456789E10"},
        /* 26 */ {D(2000, 1, 1), W(fcNumber, 0), "", "36526"},
        /* 27 */ {F(0.5), W(fcNumber, 1, 2, char(0x80)), "", "0€50"},     // a Windows-1252 separator byte
        // Dates.
        /* 28 */ {D(1998, 11, 5), W(fcDate, 0), "", "05/11/98"},
        /* 29 */ {D(1998, 11, 5), W(fcDate, 1), "", "05/11/1998"},
        /* 30 */ {D(1998, 11, 5), W(fcDate, 2), "", "5 nov 1998"},
        /* 31 */ {D(1998, 11, 5), W(fcDate, 3), "", "5 novembre 1998"},
        /* 32 */ {D(1998, 11, 5), W(fcDate, 4), "yyyy-mm-dd", "1998-11-05"},
        /* 33 */ {D(1998, 11, 5), W(fcDate, 5), "", ""},
        /* 34 */ {T("05/11/1998"), W(fcDate, 1), "", "05/11/1998"},
        /* 35 */ {T("abc"), W(fcDate, 1), "", "abc"},
        /* 36 */ {I(36526), W(fcDate, 1), "", "01/01/2000"},
        // Times.
        /* 37 */ {time, W(fcTime, 0), "", "02:43:35"},
        /* 38 */ {time, W(fcTime, 1), "", "2:43:35"},
        /* 39 */ {time, W(fcTime, 2), "", "02:43"},
        /* 40 */ {time, W(fcTime, 3), "", "2:43"},
        /* 41 */ {time, W(fcTime, 4), "h.nn", "2.43"},
        // Booleans.
        /* 42 */ {T("0"), W(fcBoolean, 1), "", "No"},
        /* 43 */ {T("7"), W(fcBoolean, 1), "", "Si"},
        /* 44 */ {T("abc"), W(fcBoolean, 1), "", "abc"},
        /* 45 */ {F(1.5), W(fcBoolean, 1), "", "1,5"},             // its text "1,5" is no integer
        /* 46 */ {I(0), W(fcBoolean, 0), "", "0"},
        /* 47 */ {F(3), W(fcBoolean, 0), "", "1"},
        /* 48 */ {I(0), W(fcBoolean, 2), "", " "},
        /* 49 */ {I(1), W(fcBoolean, 2), "", "X"},
        /* 50 */ {F(0.4), W(fcBoolean, 2), "", " "},               // rounds to 0
        /* 51 */ {F(3e9), W(fcBoolean, 0), "", "3000000000"},
        /* 52 */ {I(1), W(fcBoolean, 3), "", ""},
        // A logical value (a handler's result, a field) gives its word in every kind.
        /* 53 */ {Variant::FromBoolean(true), W(fcBoolean, 1), "", "Si"},
        /* 54 */ {Variant::FromBoolean(false), W(fcBoolean, 1), "", "No"},
        /* 55 */ {Variant::FromBoolean(true), W(fcBoolean, 0), "", "1"},
        /* 56 */ {Variant::FromBoolean(false), W(fcBoolean, 2), "", " "},
        /* 57 */ {I(3), W(fcBoolean, 1), "", "Si"},
        /* 58 */ {I(1), MakeFormat(5, 0, 2, ','), "", ""},
        /* 59 */ {I(1), MakeFormat(15, 0, 2, ','), "", ""},
    };
    // The row number in a failure message counts from 1, matching the labels in the table.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(FormatValue(r.value, r.format, QString::fromUtf8(r.pattern), it), QString::fromUtf8(r.expected))
            << "row " << i + 1 << ": " << r.value.DebugText().toStdString();
    }
}

TEST(FormatValue, TimeSeparatorIsAColonAndTheCallersSettingsStay)
{
    // Even with '.' as time separator, the time parts are joined by ':'. Dates follow the '-' date
    // separator, and numbers use the word's own separator.
    TFormatSettings fs = TFormatSettings::Italian();
    fs.TimeSeparator = u'.';
    fs.DateSeparator = u'-';
    // A copy taken before the calls; comparing with it afterwards shows FormatValue leaves the
    // caller's settings unchanged.
    const TFormatSettings before = fs;
    EXPECT_EQ(FormatValue(D(2000, 1, 1, 18), W(fcText, 0), QString(), fs), QStringLiteral("01-01-2000 18:00:00"));
    EXPECT_EQ(FormatValue(Variant::FromDateTime(0.75), W(fcTime, 2), QString(), fs), QStringLiteral("18:00"));
    EXPECT_EQ(FormatValue(F(1.5), W(fcNumber, 1, 2, '.'), QString(), fs), QStringLiteral("1.50"));
    // Text that is no date comes back unchanged under a date kind.
    EXPECT_EQ(FormatValue(T("x"), W(fcDate, 0), QString(), fs), QStringLiteral("x"));
    EXPECT_EQ(fs.TimeSeparator, before.TimeSeparator);
    EXPECT_EQ(fs.DecimalSeparator, before.DecimalSeparator);
}

TEST(FormatValue, WordFieldsAndTables)
{
    // The word packs category, kind, decimals and separator one byte each, highest first: category
    // 0x01, kind 0x03, decimals 0x04, then 0x2C, the ',' character.
    const TnbFormat f = MakeFormat(fcNumber, 3, 4, ',');
    EXPECT_EQ(f, 0x0103042Cu);
    EXPECT_EQ(FormatCategory(f), 1);
    EXPECT_EQ(FormatKind(f), 3);
    EXPECT_EQ(FormatDecimals(f), 4);
    EXPECT_EQ(FormatSeparator(f), ',');
    // 0x22C unpacks as category 0, kind 0, two decimals and ','.
    EXPECT_EQ(DefaultFormatWord(TFormatSettings::Italian()), 0x22Cu);
    // Each kind's sample is what the kind produces for the sample values.
    const TFormatSettings it = TFormatSettings::Italian();
    // One date-time covers both the date and the time samples: 5 November 1998 at 02:43:35.
    const Variant date = D(1998, 11, 5, 2, 43, 35);
    // Kinds 0 to 3 need no pattern, so their output can be compared with the stored sample text.
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(FormatValue(F(1234.5), W(fcNumber, kind), QString(), it),
                  QString::fromUtf8(FormatTables::KindNames[fcNumber][kind]));
        EXPECT_EQ(FormatValue(date, W(fcDate, kind), QString(), it), QString::fromUtf8(FormatTables::KindNames[fcDate][kind]));
        EXPECT_EQ(FormatValue(date, W(fcTime, kind), QString(), it), QString::fromUtf8(FormatTables::KindNames[fcTime][kind]));
    }
    EXPECT_STREQ(FormatTables::CategoryNames[fcBoolean], "Logico");
    EXPECT_STREQ(FormatTables::KindNames[fcBoolean][1], "Si/No");
}

} // namespace
