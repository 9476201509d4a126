#include "ExprTestSupport.h"

using namespace ExprTest;

namespace {

// Indexes the name table by the operator's integer value, so a label is right only while this list
// follows TVarOp's declaration order. It serves only to label failing rows.
const char* OpName(TVarOp op)
{
    static const char* const names[] = {"+", "-", "*", "/", "DIV", "MOD", "AND", "OR"};
    return names[int(op)];
}

class Variants : public ::testing::Test {
protected:
    // Every test converts numbers, amounts and dates through these settings, so '1,5' reads as one
    // and a half.
    TFormatSettings fs = TFormatSettings::Italian();
    // Any non-null pointer marks a row as expected to throw; the text itself is never read.
    static constexpr const char* Fails = "fails";
};

// Beside another empty, a text or a number, the empty Variant E leaves the other operand as the
// sum (rows 1, 5 and 6). Yet both divisions of two empties throw, and E minus a text throws. Null
// propagates except where AND with 0 or OR with 1 already decides the result. Integer results
// leaving the 32-bit range come back as Float, as 2147483647 + 1 does in row 15.
TEST_F(Variants, OperatorTable)
{
    using O = TVarOp;
    const Variant E;
    struct Row {
        Variant a;
        TVarOp op;
        Variant b;
        Variant expected;
        // Defaults to no failure. On rows that set it, expected is left empty and never compared.
        const char* fails = nullptr;
    };
    // Integer DIV truncates toward zero and MOD takes the dividend's sign (rows 20 and 21). A
    // Float operand of DIV is first rounded half to even, so 7.5 DIV 1 is 8 and 2.5 DIV 1 is 2.
    // Amount results keep four decimals: 1,5 times 1,5 is 2,25 in row 49, and 1 divided by 3 is
    // 0,3333 in row 50.
    const Row rows[] = {
        /* 1 */ {E, O::Add, E, E},
        /* 2 */ {E, O::Divide, E, {}, Fails},
        /* 3 */ {E, O::IntDivide, E, {}, Fails},
        /* 4 */ {E, O::And, E, E},
        /* 5 */ {E, O::Add, T("x"), T("x")},
        /* 6 */ {E, O::Add, I(2), I(2)},
        /* 7 */ {I(2), O::Subtract, E, I(2)},
        /* 8 */ {Null(), O::Add, I(1), Null()},
        /* 9 */ {I(1), O::Multiply, Null(), Null()},
        /* 10 */ {Null(), O::And, I(0), I(0)},
        /* 11 */ {Null(), O::Or, I(1), I(1)},
        /* 12 */ {Null(), O::And, I(1), Null()},
        /* 13 */ {I(0), O::Or, Null(), Null()},
        /* 14 */ {Null(), O::Divide, I(0), Null()},
        /* 15 */ {I(2147483647), O::Add, I(1), F(2147483648.0)},
        /* 16 */ {I(-2147483647 - 1), O::Subtract, I(1), F(-2147483649.0)},
        /* 17 */ {I(65536), O::Multiply, I(65536), F(4294967296.0)},
        /* 18 */ {I(7), O::Divide, I(2), F(3.5)},
        /* 19 */ {I(7), O::IntDivide, I(2), I(3)},
        /* 20 */ {I(-7), O::IntDivide, I(2), I(-3)},
        /* 21 */ {I(-7), O::Modulus, I(2), I(-1)},
        /* 22 */ {F(7.5), O::IntDivide, I(1), I(8)},
        /* 23 */ {F(2.5), O::IntDivide, I(1), I(2)},
        /* 24 */ {I(-2147483647 - 1), O::IntDivide, I(-1), F(2147483648.0)},
        /* 25 */ {I(-2147483647 - 1), O::Modulus, I(-1), I(0)},
        /* 26 */ {I(6), O::And, I(3), I(2)},
        /* 27 */ {I(6), O::Or, I(3), I(7)},
        /* 28 */ {F(3e9), O::And, I(1), {}, Fails},
        /* 29 */ {I(5), O::Divide, I(0), {}, Fails},
        /* 30 */ {I(0), O::Divide, I(0), {}, Fails},
        /* 31 */ {F(5), O::Modulus, I(0), {}, Fails},
        /* 32 */ {F(1e308), O::Multiply, I(10), {}, Fails},
        /* 33 */ {T("10"), O::Add, I(5), F(15)},
        /* 34 */ {T("a"), O::Add, T("b"), T("ab")},
        /* 35 */ {T("3"), O::Multiply, T("4"), F(12)},
        /* 36 */ {T("1,5"), O::Subtract, T("0,5"), F(1)},
        /* 37 */ {T("a"), O::Add, I(1), {}, Fails},
        /* 38 */ {T("7"), O::IntDivide, T("2"), I(3)},
        /* 39 */ {E, O::Subtract, T("1"), {}, Fails},            // the empty text is no number
        /* 40 */ {D(2000, 1, 2, 12), O::Subtract, D(2000, 1, 1), F(1.5)},
        /* 41 */ {D(2000, 1, 1, 6), O::Add, I(1), D(2000, 1, 2, 6)},
        /* 42 */ {D(2000, 1, 2), O::Subtract, I(1), D(2000, 1, 1)},
        /* 43 */ {D(2000, 1, 2), O::Subtract, T("01/01/2000"), F(1)},
        /* 44 */ {D(2000, 1, 1), O::Add, T("1"), {}, Fails},       // beside a date a text is a date
        /* 45 */ {D(2000, 1, 1), O::Multiply, I(0), F(0)},
        /* 46 */ {D(2000, 1, 1), O::Add, C(20000), D(2000, 1, 3)},  // an amount counts as days
        /* 47 */ {C(15000), O::Divide, C(5000), F(3)},
        /* 48 */ {I(1), O::Multiply, C(12345), C(12345)},
        /* 49 */ {C(15000), O::Multiply, C(15000), C(22500)},
        /* 50 */ {C(10000), O::Divide, I(3), C(3333)},
        /* 51 */ {C(20000), O::Divide, I(3), C(6667)},
        /* 52 */ {I(1), O::Divide, C(40000), F(0.25)},
        /* 53 */ {C(10000), O::Add, F(0.00004), C(10000)},         // rounded to the fourth decimal
        /* 54 */ {C(10000), O::Add, F(0.00006), C(10001)},
        /* 55 */ {C(10000), O::Add, T("0,5"), C(15000)},
        /* 56 */ {C(INT64_MAX), O::Add, C(1), {}, Fails},
        /* 57 */ {C(10000), O::Divide, I(0), {}, Fails},
        /* 58 */ {C(100000), O::Multiply, F(1.5), C(150000)},
        /* 59 */ {Variant(int64_t(5000000000)), O::Add, I(1), Variant(int64_t(5000000001))},
        /* 60 */ {Variant(int64_t(INT64_MAX)), O::Add, I(1), F(9223372036854775808.0)},
        /* 61 */ {Variant(int64_t(5000000000)), O::And, I(-1), Variant(int64_t(5000000000))},
        /* 62 */ {Variant::FromBoolean(true), O::And, Variant::FromBoolean(false), Variant::FromBoolean(false)},
        /* 63 */ {Variant::FromBoolean(true), O::Add, I(1), I(0)},   // true counts as -1
        /* 64 */ {F(0.1), O::Add, F(0.2), F(0.30000000000000004)},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        // Built before the call so that a failing row prints its number with both operands and the
        // operator.
        const std::string what = "row " + std::to_string(i + 1) + ": " + r.a.DebugText().toStdString() + " "
                                 + OpName(r.op) + " " + r.b.DebugText().toStdString();
        if (r.fails) {
            EXPECT_THROW(VarArith(r.op, r.a, r.b, fs), Exception) << what;
        } else {
            // An unexpected Exception becomes a recorded failure instead of ending the test, so
            // the rows after it still run.
            try {
                EXPECT_EQ(VarArith(r.op, r.a, r.b, fs), r.expected) << what;
            } catch (const Exception& e) {
                ADD_FAILURE() << what << " threw " << e.Message().toStdString();
            }
        }
    }
}

// Null sorts below every other value, even the empty text (rows 2 and 3). The empty Variant equals
// 0 and the empty text but sorts before 'a'. A text beside a number compares as a number, so '10'
// is above 9, and a text that is no number throws.
TEST_F(Variants, ComparisonTable)
{
    const Variant E;
    struct Row {
        Variant a, b;
        int expected;
        bool fails = false;
    };
    const Row rows[] = {
        /* 1 */ {Null(), Null(), 0},
        /* 2 */ {Null(), I(0), -1},
        /* 3 */ {T(""), Null(), 1},
        /* 4 */ {E, E, 0},
        /* 5 */ {E, I(0), 0},
        /* 6 */ {E, T(""), 0},
        /* 7 */ {E, T("a"), -1},
        /* 8 */ {T("abc"), T("abd"), -1},
        /* 9 */ {T("a"), T("B"), 1},          // by character code, case-sensitive
        /* 10 */ {T("10"), I(9), 1},          // as numbers
        /* 11 */ {T("x"), I(1), 0, true},
        /* 12 */ {I(2), F(2), 0},
        /* 13 */ {I(-1), I(1), -1},
        /* 14 */ {F(0.1), C(1000), 0},        // a Float beside an amount compares as an amount
        /* 15 */ {F(0.00001), C(0), 0},       // 0.00001 is the amount 0,0000
        /* 16 */ {C(15000), I(1), 1},
        /* 17 */ {T("1,5"), C(15000), 0},
        /* 18 */ {D(2000, 1, 1), T("01/01/2000"), 0},
        /* 19 */ {D(2000, 1, 1), I(36526), 0},
        /* 20 */ {D(2000, 1, 1), T("no"), 0, true},
        /* 21 */ {Variant::FromBoolean(true), I(-1), 0},
        /* 22 */ {Variant(int64_t(5000000000)), I(1), 1},
        /* 23 */ {F(1e300), C(0), 0, true},   // no amount holds it
        /* 24 */ {T(u"\u20AC"), T(u"\u00E0"), -1}, // by code-page bytes: euro 0x80, a grave 0xE0
        /* 25 */ {T(u"a\u201E"), T(u"a\u00A0"), -1}, // 0x84 before 0xA0
        /* 26 */ {T(u"\u0100"), T(u"\u00FF"), 1},  // outside the code page: after every byte
        /* 27 */ {T(u"\u0100"), T(u"\u2122"), 1},  // ... after the trade mark, byte 0x99
        /* 28 */ {T(u"\u0101"), T(u"\u4E00"), -1}, // and among themselves in code order
        /* 29 */ {T(u"\U0001F600"), T(u"\uFFFD"), 1}, // a character above 0xFFFF after 0xFFFD
        /* 30 */ {T(u"abcdefgh\u20AC"), T(u"abcdefgh\u00E0"), -1},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const std::string what = "row " + std::to_string(i + 1);
        if (r.fails) {
            EXPECT_THROW(VarCompare(r.a, r.b, fs), Exception) << what;
            continue;
        }
        EXPECT_EQ(VarCompare(r.a, r.b, fs), r.expected) << what;
        // Every row that does not throw is also checked with its operands swapped, expecting the
        // negated result, so each expected value must hold in both directions.
        EXPECT_EQ(VarCompare(r.b, r.a, fs), -r.expected) << what << " reversed";
    }
}

TEST_F(Variants, Conversions)
{
    // To integers: half to even, range-checked.
    const std::pair<Variant, int32_t> integers[] = {
        {F(2.5), 2}, {F(3.5), 4}, {F(-2.5), -2}, {C(25000), 2}, {C(35000), 4}, {C(-25001), -3},
        {T("2,5"), 2}, {Variant(), 0}, {Variant::FromBoolean(true), -1}, {F(2147483647.4), 2147483647},
    };
    // ToInteger rounds half to even, 2.5 to 2 and 3.5 to 4, and the range check follows the
    // rounding. 2147483647.4 becomes the maximum, while 2147483647.5 would be 2147483648 and
    // throws in the next loop.
    for (const auto& [v, expected] : integers)
        EXPECT_EQ(v.ToInteger(fs), expected) << v.DebugText().toStdString();
    // Each of these throws EConvertError: values outside the 32-bit range, NaN, Null, a
    // non-numeric text and the 64-bit integer 2 to the 40th.
    for (const Variant& bad : {F(2147483647.5), F(-3e9), F(std::nan("")), Null(), T("x"), C(INT64_MAX),
                               Variant(int64_t(1) << 40)})
        EXPECT_THROW(bad.ToInteger(fs), EConvertError) << bad.DebugText().toStdString();

    // To text, with the locale's separators.
    EXPECT_EQ(F(1.5).ToText(fs), QStringLiteral("1,5"));
    // A Float this large is written with an exponent rather than with all its digits.
    EXPECT_EQ(F(1e20).ToText(fs), QStringLiteral("1E20"));
    EXPECT_EQ(I(-42).ToText(fs), QStringLiteral("-42"));
    EXPECT_EQ(C(-12345600).ToText(fs), QStringLiteral("-1234,56"));
    EXPECT_EQ(D(2000, 1, 1, 18).ToText(fs), QStringLiteral("01/01/2000 18:00:00"));
    EXPECT_EQ(D(2000, 1, 1).ToText(fs), QStringLiteral("01/01/2000"));
    // A date-time with no whole-day part prints only the time.
    EXPECT_EQ(Variant::FromDateTime(0.75).ToText(fs), QStringLiteral("18:00:00"));
    EXPECT_EQ(Variant::FromBoolean(false).ToText(fs), QStringLiteral("False"));
    EXPECT_EQ(Variant().ToText(fs), QString());
    // Null has no text and throws, while VarToPlainText turns it into the empty string.
    EXPECT_THROW(Null().ToText(fs), EConvertError);
    EXPECT_EQ(VarToPlainText(Null(), fs), QString());

    // To currency: exact from text, range-checked.
    EXPECT_EQ(T("922337203685477,5807").ToCurrency(fs), TCurrency::FromRaw(INT64_MAX));
    EXPECT_EQ(T("-922337203685477,5808").ToCurrency(fs), TCurrency::FromRaw(INT64_MIN));
    // Text converts exactly at the fifth decimal, rounding half to even. 0,00005 goes down to raw
    // 0, 0,00015 goes up to raw 2, and 0,000051, just past the half, goes to raw 1.
    EXPECT_EQ(T("0,00005").ToCurrency(fs), TCurrency::FromRaw(0));
    EXPECT_EQ(T("0,00015").ToCurrency(fs), TCurrency::FromRaw(2));
    EXPECT_EQ(T("0,000051").ToCurrency(fs), TCurrency::FromRaw(1));
    EXPECT_THROW(T("922337203685477,5808").ToCurrency(fs), EConvertError);
    EXPECT_THROW(F(1e19).ToCurrency(fs), EConvertError);
    // The double nearest 1936.27 still converts to exactly 19362700 in raw units.
    EXPECT_EQ(F(1936.27).ToCurrency(fs), TCurrency::FromRaw(19362700));

    // To date-time and to numbers.
    EXPECT_EQ(T("01/01/2000 18:00").ToDateTime(fs), D(2000, 1, 1, 18).RawFloat());
    EXPECT_EQ(I(2).ToDateTime(fs), 2.0);
    EXPECT_THROW(T("1,5").ToDateTime(fs), EConvertError);
    EXPECT_EQ(T(" 1,5 ").ToFloat(fs), 1.5);
    // Under these settings the point is no decimal separator, so '1.5' fails while ' 1,5 ' with
    // surrounding spaces parses.
    EXPECT_THROW(T("1.5").ToFloat(fs), EConvertError);
}

// IsFalse rounds numbers half to even before testing for zero, so 0.5 counts as false like 0.4,
// while 1.5 counts as true. Text is read as a number or as true or false in any letter case. Other
// text, Null, and a Float beyond the integer range throw EConvertError.
TEST_F(Variants, TruthTest)
{
    struct Row {
        Variant v;
        bool isFalse;
        bool fails = false;
    };
    const Row rows[] = {
        /* 1 */ {Variant(), true},
        /* 2 */ {I(0), true},
        /* 3 */ {I(2), false},
        /* 4 */ {F(0.4), true},
        /* 5 */ {F(0.5), true},               // half to even
        /* 6 */ {F(1.5), false},
        /* 7 */ {T("0"), true},
        /* 8 */ {T("0,4"), true},
        /* 9 */ {T("fAlSe"), true},
        /* 10 */ {T("TRUE"), false},
        /* 11 */ {T("7"), false},
        /* 12 */ {T("si"), false, true},
        /* 13 */ {F(1e10), false, true},      // out of the integer range
        /* 14 */ {Variant::FromBoolean(false), true},
        /* 15 */ {C(4000), true},
        /* 16 */ {Null(), false, true},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        if (rows[i].fails)
            EXPECT_THROW(rows[i].v.IsFalse(fs), EConvertError) << "row " << i + 1;
        else
            EXPECT_EQ(rows[i].v.IsFalse(fs), rows[i].isFalse) << "row " << i + 1;
    }
}

} // namespace
