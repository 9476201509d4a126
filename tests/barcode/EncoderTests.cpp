// The encoder, symbology by symbology: one table of cases, checked by one loop.

#include "RecordingCanvas.h"
#include "barcode/Barcode.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Nonfinite ratios are fed to SetRatio to check what the build puts in their place: rows 7 to 9a
// expect 2.0 or 3.0 to come back, depending on the symbology.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// One encoder case. Rows are written with designated initializers, which C++ requires in
// declaration order, so a new field must go where its position in the rows allows. Defaults
// describe a plain build: no check digit, modulo 10, module 1, ratio 2.0.
struct TEncoderRow {
    TBarcodeType Typ;
    const char* Text;
    // Passed to SetChecksum. With ShowCheckSumText off, the check digit may be encoded but left
    // out of the display text (rows 25 and 36).
    bool Checksum = false;
    bool ShowCheckSumText = false;
    // Matters only where a check digit is computed. Rows 53, 58 and 62 show that csmNone changes
    // length checks and display, not just the digit.
    TCheckSumMethod Method = csmModulo10;
    int Modul = 1;
    double Ratio = 2.0;
    // Element pattern; blanks are ignored, "w:" gives it as digit widths (bar first), and a
    // leading "..." checks only how the pattern ends. nullptr: not checked.
    const char* Pattern = nullptr;
    // Compared with barcode.Text() after the build, which may trim blanks or pad with zeros. For
    // example, row 33 turns "12345" into "012345" for Code 128 C.
    const char* TextAfter = nullptr;   // nullptr: Text as given
    // Checked on error rows too, but only when given, because a build that fails may already have
    // set the display text (rows 52 and 56).
    const char* DisplayText = nullptr; // after DrawBarcode; nullptr: Text as given
    // The exact message of the Exception the build must raise. Error rows skip every other check
    // except DisplayText and the empty canvas.
    const char* Error = nullptr;
    // Expected ElementWidths() after the build. Rows 0 and 1 show the rounding of half to even.
    // Ratio 2.5 at module 1 gives a second width of 2, and at module 3 it gives 8, because 7.5
    // rounds to 8.
    std::array<int, 4> Widths = {1, 2, 3, 4};
    // Left empty when the build should keep the ratio that was set. Otherwise this is the value
    // Ratio() must report after the build has replaced an unusable one.
    std::optional<double> RatioAfter = {}; // default: Ratio as given
};

// Rows run in order under one barcode setup each. The row index in the trace counts entries, so
// inserting a row shifts the numbers reported for every later row.
const TEncoderRow EncoderRows[] = {
    // Element widths: half to even, clamping, and settings that give no usable width.
    /* 0 */ {.Typ = bcCode128B, .Text = "A", .Ratio = 2.5, .Widths = {1, 2, 3, 4}},
    /* 1 */ {.Typ = bcCode128B, .Text = "A", .Modul = 3, .Ratio = 2.5, .Widths = {3, 8, 12, 16}},
    /* 2 */ {.Typ = bcCode39, .Text = "A", .Ratio = 3.0, .Widths = {1, 3, 4, 6}},
    /* 3 */ {.Typ = bcCode_2_5_matrix, .Text = "1", .Ratio = 1.0, .RatioAfter = 2.25},
    /* 4 */ {.Typ = bcCodeEAN13, .Text = "1", .Ratio = 5.0, .DisplayText = "0000000000001", .Widths = {1, 3, 4, 6}, .RatioAfter = 3.0},
    /* 5 */ {.Typ = bcCodeEAN13, .Text = "1", .Ratio = 1.0, .DisplayText = "0000000000001", .RatioAfter = 2.0},
    /* 6 */ {.Typ = bcCode128B, .Text = "A", .Ratio = 1.0, .Widths = {1, 1, 1, 2}},
    /* 7 */ {.Typ = bcCodeEAN13, .Text = "1", .Ratio = NaN, .DisplayText = "0000000000001", .RatioAfter = 2.0},
    /* 8 */ {.Typ = bcCode128B, .Text = "A", .Ratio = Inf, .RatioAfter = 2.0},
    /* 9 */ {.Typ = bcCode39, .Text = "A", .Ratio = Inf, .Widths = {1, 3, 4, 6}, .RatioAfter = 3.0},
    /* 9a */ {.Typ = bcCode39, .Text = "A", .Ratio = -Inf, .RatioAfter = 2.0},
    /* 10 */ {.Typ = bcCode128B, .Text = "A", .Modul = 49, .Ratio = 3.0, .Widths = {49, 147, 220, 294}},
    /* 11 */ {.Typ = bcCode128B, .Text = "A", .Ratio = 0.4, .Error = "TBarcode: Errore interno"},
    /* 12 */ {.Typ = bcCode128B, .Text = "A", .Ratio = -2.0, .Error = "TBarcode: Errore interno"},
    /* 13 */ {.Typ = bcCode128B, .Text = "A", .Ratio = 1e12, .Error = "TBarcode: Errore interno"},

    // The type and the numeric check.
    /* 14 */ {.Typ = TBarcodeType(23), .Text = "1", .Error = "TBarcode: Tipo di codice a barre errato"},
    /* 15 */ {.Typ = TBarcodeType(255), .Text = "1", .Error = "TBarcode: Tipo di codice a barre errato"},
    /* 16 */ {.Typ = bcCodeEAN13, .Text = "12a", .Error = "Il codice a barre deve essere di tipo numerico"},
    /* 17 */ {.Typ = bcCodeEAN13, .Text = " \t0123 ", .TextAfter = "0123", .DisplayText = "0000000000123"},
    /* 18 */ {.Typ = bcCode128C, .Text = " 12 ", .Pattern = "w:211232 112232 122231 2331112", .TextAfter = "12"},
    /* 19 */ {.Typ = bcCodeMSI, .Text = "1.5", .Error = "Il codice a barre deve essere di tipo numerico"},

    // 2 of 5.
    /* 20 */ {.Typ = bcCode_2_5_interleaved, .Text = "123", .Pattern = "5050 5150606051 5161505060 605"},
    /* 21 */ {.Typ = bcCode_2_5_industrial, .Text = "1", .Pattern = "606050 60 50 50 50 60 605060"},
    /* 22 */ {.Typ = bcCode_2_5_matrix, .Text = "1", .Pattern = "705050 60506 0 70505", .RatioAfter = 2.25},
    /* 23 */ {.Typ = bcCode_2_5_interleaved, .Text = "", .Pattern = "5050 605"},

    // Code 39: the optional check character and its display; what the table lacks is skipped.
    /* 24 */ {.Typ = bcCode39, .Text = "CODE39", .Checksum = true, .ShowCheckSumText = true, .DisplayText = "CODE39W"},
    /* 25 */ {.Typ = bcCode39, .Text = "CODE39", .Checksum = true, .DisplayText = "CODE39"},
    /* 26 */ {.Typ = bcCode39, .Text = "abc", .Pattern = "515060605 0 515060605"},
    /* 27 */ {.Typ = bcCode39, .Text = "", .Checksum = true, .ShowCheckSumText = true,
              .Pattern = "515060605 0 505160605 0 515060605", .DisplayText = "0"},
    /* 28 */ {.Typ = bcCode39Extended, .Text = "ab", .Checksum = true, .ShowCheckSumText = true, .DisplayText = "abH"},
    /* 29 */ {.Typ = bcCode39Extended, .Text = "a\u00e9\u20ac",
              .Pattern = "515060605 0 515051515 0 605051506 0 515060605"},

    // Code 128 and GS1-128.
    /* 30 */ {.Typ = bcCode128B, .Text = "Hi", .Pattern = "w:211214 231113 142112 124112 2331112"},
    /* 31 */ {.Typ = bcCode128A, .Text = "a", .Pattern = "w:211412 212222 212222 2331112"},
    /* 32 */ {.Typ = bcCode128B, .Text = "\u00e9", .Pattern = "w:211214 212222 222122 2331112"},
    /* 33 */ {.Typ = bcCode128C, .Text = "12345", .Pattern = "w:211232 222122 312131 113123 121142 2331112",
              .TextAfter = "012345"},
    /* 34 */ {.Typ = bcCode128B, .Text = "", .Pattern = "w:211214 222122 2331112"},
    /* 35 */ {.Typ = bcCodeEAN128C, .Text = "1234", .Checksum = true, .ShowCheckSumText = true,
              .Pattern = "w:211232 411131 222122 312131 313121 312311 2331112", .DisplayText = "12348"},
    /* 36 */ {.Typ = bcCodeEAN128C, .Text = "1234", .Checksum = true, .DisplayText = "1234"},
    /* 37 */ {.Typ = bcCodeEAN128A, .Text = "12", .Pattern = "w:211412 411131 123221 223211 421112 2331112"},
    /* 38 */ {.Typ = bcCodeEAN128B, .Text = "AB", .Checksum = true, .Error = "'B' non è un valore numerico valido"},

    // Code 93: C and K always, their weights wrapping at 20 and 15; the full ASCII form.
    /* 39 */ {.Typ = bcCode93, .Text = "TEST93",
              .Pattern = "w:111141 211221 221211 211122 211221 141111 111411 113121 121311 1111411"},
    /* 40 */ {.Typ = bcCode93, .Text = "CODE 93 WEIGHTS WRAP AROUND", .Pattern = "...w:222111 111411 1111411"},
    /* 41 */ {.Typ = bcCode93, .Text = "test", .Error = "TBarcode: Code93 dati errati Data <test>"},
    /* 42 */ {.Typ = bcCode93, .Text = "%s %1", .Error = "TBarcode: Code93 dati errati Data <%s %1>"},
    /* 43 */ {.Typ = bcCode93Extended, .Text = "test",
              .Pattern = "w:111141 122211 211221 122211 221211 122211 211122 122211 211221 311112 211221 1111411"},
    /* 44 */ {.Typ = bcCode93Extended, .Text = "-.\u00e9", .Pattern = "w:111141 311121 111222 311121 111321 221121 111114 1111411"},

    // MSI, POSTNET, Codabar.
    /* 45 */ {.Typ = bcCodeMSI, .Text = "1234", .Pattern = "60 51515160 51516051 51516060 51605151 51605151 515"},
    /* 46 */ {.Typ = bcCodeMSI, .Text = "80523",
              .Pattern = "60 60515151 51515151 51605160 51516051 51516060 51605151 515"},
    /* 47 */ {.Typ = bcCodePostNet, .Text = "12", .Pattern = "51 A1A1A15151 A1A151A151 5"},
    /* 48 */ {.Typ = bcCodeCodabar, .Text = "A1", .Pattern = "5061515 0 5061515 0 5050615 0 5151506"},
    /* 49 */ {.Typ = bcCodeCodabar, .Text = "12x", .Error = "TBarcode: Errore interno"},

    // EAN and UPC: check digits, parities, filling and their display text.
    /* 50 */ {.Typ = bcCodeEAN13, .Text = "400638133393", .Checksum = true, .ShowCheckSumText = true,
              .Pattern = "505 2605 0517 0508 0805 2515 0616 05050 5350 5350 5350 7051 5350 6160 505",
              .DisplayText = "4006381333931"},
    /* 51 */ {.Typ = bcCodeEAN13, .Text = "400638133393", .Checksum = true, .DisplayText = "400638133393"},
    /* 52 */ {.Typ = bcCodeEAN13, .Text = "4006381333931", .Checksum = true,
              .DisplayText = "4006381333931", .Error = "Lunghezza del testo errata (EAN13)"},
    /* 53 */ {.Typ = bcCodeEAN13, .Text = "400638133393", .Checksum = true, .Method = csmNone,
              .Error = "Lunghezza del testo errata (EAN13)"},
    /* 54 */ {.Typ = bcCodeEAN13, .Text = "", .Checksum = true, .ShowCheckSumText = true,
              .DisplayText = "0000000000000"},
    /* 55 */ {.Typ = bcCodeEAN8, .Text = "12345678", .Checksum = true, .ShowCheckSumText = true,
              .Pattern = "505 1516 0805 0526 0625 05050 5053 5251 5152 5170 505", .DisplayText = "23456785"},
    /* 56 */ {.Typ = bcCodeEAN8, .Text = "123456789", .DisplayText = "123456789",
              .Error = "Lunghezza del testo errata (EAN8)"},
    /* 57 */ {.Typ = bcCodeUPC_A, .Text = "12345", .TextAfter = "000000012345", .DisplayText = "000000012345"},
    /* 58 */ {.Typ = bcCodeUPC_A, .Text = "12345", .Checksum = true, .ShowCheckSumText = true, .Method = csmNone,
              .TextAfter = "000000012348", .DisplayText = "000000012348"},
    /* 59 */ {.Typ = bcCodeUPC_E0, .Text = "123456", .Pattern = "505 0517 1615 1606 0805 1705 0625 050505",
              .TextAfter = "0123456", .DisplayText = "0123456"},
    /* 60 */ {.Typ = bcCodeUPC_E0, .Text = "6543210", .Checksum = true, .ShowCheckSumText = true,
              .Pattern = "505 3505 0625 1705 0805 1606 1615 050505", .TextAfter = "6543217", .DisplayText = "6543217"},
    /* 61 */ {.Typ = bcCodeUPC_E1, .Text = "6543210", .Checksum = true, .ShowCheckSumText = true,
              .Pattern = "505 0508 0715 0526 0805 1606 0616 050505", .TextAfter = "6543214", .DisplayText = "6543214"},
    /* 62 */ {.Typ = bcCodeUPC_E0, .Text = "6543210", .Checksum = true, .Method = csmNone,
              .TextAfter = "6543217", .DisplayText = "654321"},
    /* 63 */ {.Typ = bcCodeUPC_Supp5, .Text = "52495", .Checksum = true, .ShowCheckSumText = true,
              .Pattern = "506 0715 05 1516 05 1705 05 2506 05 0625", .TextAfter = "524951", .DisplayText = "524951"},
    /* 64 */ {.Typ = bcCodeUPC_Supp5, .Text = "52495", .Pattern = "506 0715 05 1516 05 1705 05 2506 05 0625"},
    /* 65 */ {.Typ = bcCodeUPC_Supp2, .Text = "7", .Checksum = true, .Pattern = "506 0517 05 1525",
              .TextAfter = "07", .DisplayText = "07"},
    /* 66 */ {.Typ = bcCodeUPC_Supp2, .Text = "12", .Pattern = "506 1615 05 1516"},
    /* 67 */ {.Typ = bcCodeUPC_Supp2, .Text = "99999999999", .Error = "'99999999999' non è un valore numerico valido"},
};

// A row's Pattern once normalized, with EndOnly telling the loop to compare only the suffix.
struct TExpectedPattern {
    QString Pattern;
    bool EndOnly = false;
};

// The prefixes are stripped in a fixed order, "..." first and then "w:". So "...w:" works (row
// 40), but "w:..." would leave the dots in the widths string.
TExpectedPattern Expected(const char* text)
{
    QString s = QString::fromUtf8(text);
    TExpectedPattern expected;
    if (s.startsWith(QStringLiteral("..."))) {
        expected.EndOnly = true;
        s = s.mid(3);
    }
    const bool widths = s.startsWith(QStringLiteral("w:"));
    if (widths)
        s = s.mid(2);
    // Blanks are removed only after the prefixes are stripped, so they can group elements freely
    // without affecting the comparison.
    s.remove(u' ');
    // Width strings go through the same WidthsToPattern the encoder uses. For example, "w:211412"
    // becomes "605351", as the SharedHelpers test pins.
    expected.Pattern = widths ? WidthsToPattern(s) : s;
    return expected;
}

} // namespace

// Each row builds a fresh TBarcode, draws it onto a recording canvas, and then checks either the
// raised error or the state and pattern left by the build.
TEST(BarcodeEncoder, EverySymbologyByTable)
{
    int i = 0;
    for (const TEncoderRow& row : EncoderRows) {
        // The modulo keeps the type table index in range for rows 14 and 15, whose types 23 and
        // 255 are deliberately out of range. Otherwise the trace itself would read past the table.
        SCOPED_TRACE(testing::Message() << "row " << i++ << ": " << BarcodeTypeInfo[row.Typ % BarcodeTypeCount].Name
                                        << " \"" << row.Text << "\"");
        TBarcode barcode;
        barcode.SetTyp(row.Typ);
        barcode.SetText(QString::fromUtf8(row.Text));
        barcode.SetChecksum(row.Checksum);
        barcode.SetShowCheckSumText(row.ShowCheckSumText);
        barcode.SetCheckSumMethod(row.Method);
        barcode.SetModul(row.Modul);
        barcode.SetRatio(row.Ratio);
        barcode.SetHeight(10);
        // Without a DisplayText in the row, the display is expected to equal the input text
        // unchanged.
        const QString displayText = QString::fromUtf8(row.DisplayText ? row.DisplayText : row.Text);

        // The canvas keeps every polygon drawn, so the test can count elements and confirm that
        // failed builds draw nothing.
        TRecordingCanvas canvas;
        if (row.Error) {
            // Only Exception is caught here. Any other exception type escapes and aborts the whole
            // test rather than just this row.
            try {
                barcode.DrawBarcode(canvas);
                ADD_FAILURE() << "no error raised";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(row.Error));
            }
            // The build must raise before it paints anything. A partial barcode left on the canvas
            // fails the row.
            EXPECT_TRUE(canvas.Polygons.empty()) << "a failed build paints nothing";
            if (row.DisplayText) {
                EXPECT_EQ(barcode.DisplayText(), displayText);
            }
            continue;
        }

        // An unexpected exception is reported, and the row is skipped, so the checks below never
        // run on a failed build.
        try {
            barcode.DrawBarcode(canvas);
        } catch (const Exception& e) {
            ADD_FAILURE() << "raised " << e.what();
            continue;
        }
        EXPECT_EQ(barcode.DisplayText(), displayText);
        EXPECT_EQ(barcode.Text(), QString::fromUtf8(row.TextAfter ? row.TextAfter : row.Text));
        EXPECT_EQ(barcode.ElementWidths(), row.Widths);
        EXPECT_EQ(barcode.Ratio(), row.RatioAfter.value_or(row.Ratio));

        // What the first build left gives the same result again: the report object paints,
        // then measures.
        const QString pattern = barcode.BuildPattern();
        EXPECT_EQ(barcode.BuildPattern(), pattern);
        EXPECT_EQ(barcode.DisplayText(), displayText);
        // The encoder draws one polygon per pattern character, so the recorded count must match
        // the pattern length exactly.
        EXPECT_EQ(canvas.Polygons.size(), size_t(pattern.size())) << "one polygon per element";

        if (row.Pattern) {
            const TExpectedPattern expected = Expected(row.Pattern);
            if (expected.EndOnly) {
                EXPECT_TRUE(pattern.endsWith(expected.Pattern)) << qPrintable(pattern);
            } else {
                EXPECT_EQ(pattern, expected.Pattern);
            }
        }
    }
}

// Free helpers shared by the symbologies, pinned on small inputs.
TEST(BarcodeEncoder, SharedHelpers)
{
    EXPECT_EQ(WidthsToPattern(u"211412"), QStringLiteral("605351"));
    EXPECT_EQ(WidthsToPattern(u"1234123"), QStringLiteral("5173517"));

    // A modulo 10 digit is appended, not substituted. "12345" gains a 7, and an empty string
    // yields just "0".
    EXPECT_EQ(AppendModulo10(QStringLiteral("12345")), QStringLiteral("123457"));
    EXPECT_EQ(AppendModulo10(QStringLiteral("0")), QStringLiteral("00"));
    EXPECT_EQ(AppendModulo10(QString()), QStringLiteral("0"));
    EXPECT_EQ(AppendModulo10(QStringLiteral("400638133393")), QStringLiteral("4006381333931"));
    // A blank is not skipped. It raises EConvertError, and the message quotes the offending
    // character.
    try {
        AppendModulo10(QStringLiteral("1 2"));
        ADD_FAILURE() << "a blank is not a digit";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("' ' non è un valore numerico valido"));
    }

    // The sixth character is not read as a digit. Only the five digits determine the result, whose
    // last character is the computed check digit.
    EXPECT_EQ(AddOnCheckDigit(QStringLiteral("52495x")), QStringLiteral("524951"));
    // DigitSum gives 0 for zero and for negative input. For 18, the digits 1 and 8 add to 9.
    EXPECT_EQ(DigitSum(0), 0);
    EXPECT_EQ(DigitSum(-5), 0);
    EXPECT_EQ(DigitSum(18), 9);

    TBarcode barcode;
    barcode.SetText(QStringLiteral("123"));
    // Padding fills to the requested width but never shortens. Asking for 2 leaves "123" whole.
    EXPECT_EQ(barcode.PadLeftZeros(5), QStringLiteral("00123"));
    EXPECT_EQ(barcode.PadLeftZeros(2), QStringLiteral("123")) << "a longer text is never cut";
    // With csmNone, ApplyCheckSumMethod returns its input unchanged.
    barcode.SetCheckSumMethod(csmNone);
    EXPECT_EQ(barcode.ApplyCheckSumMethod(QStringLiteral("12")), QStringLiteral("12"));
    barcode.SetTyp(TBarcodeType(40));
    // An out-of-range type must raise rather than index the width tables.
    EXPECT_THROW(barcode.ComputeModuleWidths(), Exception) << "no table is read by a bad type";
}

// Pins the defaults a new TBarcode starts with, and the range SetModul accepts.
TEST(BarcodeEncoder, InitialValuesAndTheModuleSetter)
{
    TBarcode barcode;
    EXPECT_EQ(barcode.Modul(), 1);
    EXPECT_EQ(barcode.Ratio(), 2.0);
    EXPECT_EQ(barcode.Typ(), bcCodeEAN13);
    EXPECT_EQ(barcode.CheckSumMethod(), csmModulo10);
    EXPECT_EQ(barcode.Color(), clWhite);
    EXPECT_EQ(barcode.ColorBar(), clBlack);
    EXPECT_EQ(barcode.ClassName(), QStringLiteral("TBarcode"));

    barcode.SetModul(49);
    EXPECT_EQ(barcode.Modul(), 49);
    // Out-of-range values 0 and 50 are ignored, not clamped. The module stays at the previous 49.
    barcode.SetModul(0);
    EXPECT_EQ(barcode.Modul(), 49);
    barcode.SetModul(50);
    EXPECT_EQ(barcode.Modul(), 49);

    // The type table's names and Numeric flags are fixed as they stand, and other code and the
    // trace messages read them.
    EXPECT_STREQ(BarcodeTypeInfo[bcCodeCodabar].Name, "Codebar");
    EXPECT_TRUE(BarcodeTypeInfo[bcCodeEAN128C].Numeric);
    EXPECT_FALSE(BarcodeTypeInfo[bcCodeEAN128B].Numeric);
}
