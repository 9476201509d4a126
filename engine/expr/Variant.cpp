/*
 * Implements the conversions, equality, ordering and arithmetic of Variant values for report
 * expressions. VarArith settles Null and Empty operands first and sends DIV, MOD, AND and OR to
 * IntegerOperator. It sends the other operators, by the first kind row that matches, to DateArith,
 * CurrencyArith, text joining, IntegralArith or FloatArith. VarCompare picks its comparison by the
 * same order of kinds. Currency amounts are whole ticks of TCurrency::Scale in 64 bits, with
 * 128-bit intermediates where a product could overflow. Failures throw EConvertError, EMathError
 * or EZeroDivide.
 */
#include "engine/expr/Variant.h"

#include "platform/locale/Locale.h"
#include "platform/locale/Win1252.h"

#include <charconv>
#include <cmath>

// Operators on two values. After Null (see VarArith) and two Empties, an Empty counts as the
// empty text beside a Text and as the Integer 0 otherwise. Then the first row that matches:
//
//   operands                        + - *                      /
//   a Date-time and anything        Date-time (+, -), Float    Float
//   a Currency and anything         Currency                   Currency / x: Currency,
//                                                              x / Currency: Float
//   Text and Text                   + joins; - * read numbers  Float
//   a Float or a Text               Float                      Float
//   integers (Integer, Int64, Bool) Integer, Float on overflow Float
//
// DIV, MOD, AND and OR convert both operands to integers (rounded half to even, range-checked;
// 64-bit when one is an Int64) whatever their kinds; two Booleans give a Boolean.
//
// The table of the language leaves one pair open; our choice:
// - Currency with Date-time: the Date-time row applies and the amount counts as a number of
//   days, so a date plus a currency amount is a later date.
// And where the language only says "fails": a quotient (DIV) or result that leaves the integer
// range becomes a Float like an overflowing sum, so -2147483648 DIV -1 is 2147483648.

namespace {

// A 128-bit integer holds the product of two 64-bit tick counts exactly, so the range can be
// checked after the arithmetic instead of being lost to wraparound.
__extension__ using Int128 = __int128;

[[noreturn]] void ThrowNull(const char* target)
{
    throw EConvertError(QStringLiteral("Impossibile convertire il valore Null in %1").arg(QLatin1String(target)));
}

[[noreturn]] void ThrowDivByZero()
{
    throw EZeroDivide();
}

[[noreturn]] void ThrowCurrencyRange()
{
    throw EConvertError(QStringLiteral("Importo fuori dall'intervallo della valuta"));
}

// Infinite and NaN results become EMathError, so 1e308 * 10 fails instead of giving an infinite
// Float.
double Finite(double value)
{
    if (!std::isfinite(value))
        throw EMathError(QStringLiteral("Operazione in virgola mobile non valida"));
    return value;
}

bool IsIntegral(TVarType t)
{
    return t == TVarType::Integer || t == TVarType::Int64 || t == TVarType::Boolean;
}

// A true Boolean counts as -1 in arithmetic and comparison, though it is stored as 1: True + 1 is
// the Integer 0.
int64_t IntegralValue(const Variant& v)
{
    return v.Type() == TVarType::Boolean ? (v.RawInteger() != 0 ? -1 : 0) : v.RawInteger();
}

// Without an Int64 operand, the result stays an Integer when it fits: 2147483647 + 1 is computed
// as 2147483648 in 64 bits and returned as a Float.
Variant IntegerOrFloat(int64_t value, bool wide)
{
    if (wide)
        return Variant(value);
    if (value >= INT32_MIN && value <= INT32_MAX)
        return Variant(int32_t(value));
    return Variant(double(value));
}

// Takes a product or quotient already in ticks and rounds it to the nearest whole tick with
// nearbyint. Outside the 64-bit range it throws the currency range error.
TCurrency CurrencyFromTicks(long double ticks)
{
    if (!std::isfinite(ticks))
        throw EMathError(QStringLiteral("Operazione in virgola mobile non valida"));
    const long double r = std::nearbyint(ticks);
    if (r < -9223372036854775808.0L || r > 9223372036854775807.0L)
        ThrowCurrencyRange();
    return TCurrency{int64_t(r)};
}

TCurrency CurrencyFromTicks(Int128 ticks)
{
    if (ticks < INT64_MIN || ticks > INT64_MAX)
        ThrowCurrencyRange();
    return TCurrency{int64_t(ticks)};
}

// a × b / 10000, rounded half to even.
TCurrency MultiplyCurrencies(TCurrency a, TCurrency b)
{
    // The product of two tick counts carries the scale twice, so one division by Scale brings it
    // back to ticks.
    const Int128 p = Int128(a.Value) * b.Value;
    Int128 q = p / TCurrency::Scale;
    const Int128 r = p % TCurrency::Scale;
    const Int128 twice = 2 * (r < 0 ? -r : r);
    // Rounds half to even on the remainder. For example, 1.5 × 0.0001 is 15000 × 1 = 15000, giving
    // q 1 and r 5000. Twice r equals Scale and q is odd, so q becomes 2, that is 0.0002.
    if (twice > TCurrency::Scale || (twice == TCurrency::Scale && q % 2 != 0))
        q += r < 0 ? -1 : 1;
    return CurrencyFromTicks(q);
}

Variant IntegerOperator(TVarOp op, const Variant& a, const Variant& b, const TFormatSettings& fs)
{
    // Only two Booleans keep a Boolean result; a Boolean beside any other kind is converted below
    // as -1 or 0.
    if ((op == TVarOp::And || op == TVarOp::Or) && a.Type() == TVarType::Boolean && b.Type() == TVarType::Boolean)
        return Variant::FromBoolean(op == TVarOp::And ? (a.RawInteger() && b.RawInteger())
                                                      : (a.RawInteger() || b.RawInteger()));
    const bool wide = a.Type() == TVarType::Int64 || b.Type() == TVarType::Int64;
    // Both operands are held in 64 bits even when narrow, so INT32_MIN DIV -1 gives 2147483648,
    // which IntegerOrFloat returns as a Float.
    const int64_t x = wide ? a.ToInt64(fs) : a.ToInteger(fs);
    const int64_t y = wide ? b.ToInt64(fs) : b.ToInteger(fs);
    switch (op) {
    case TVarOp::IntDivide:
        if (y == 0)
            ThrowDivByZero();
        if (y == -1) // the one quotient that leaves the range: negate in floating point when it must
            return x == INT64_MIN ? Variant(9223372036854775808.0) : IntegerOrFloat(-x, wide);
        // C++ division truncates toward zero: -7 DIV 2 is -3.
        return IntegerOrFloat(x / y, wide);
    case TVarOp::Modulus:
        if (y == 0)
            ThrowDivByZero();
        // A divisor of -1 always leaves 0, and x % -1 with x at INT64_MIN is undefined in C++.
        // Otherwise the sign follows the dividend: -7 MOD 2 is -1.
        return IntegerOrFloat(y == -1 ? 0 : x % y, wide);
    case TVarOp::And:
        // Works bitwise on the converted integers: 6 AND 3 is 2, and True AND 5 is -1 & 5, that is
        // 5.
        return IntegerOrFloat(x & y, wide);
    default:
        return IntegerOrFloat(x | y, wide);
    }
}

Variant IntegralArith(TVarOp op, int64_t x, int64_t y, bool wide)
{
    int64_t r = 0;
    bool overflow = false;
    switch (op) {
    case TVarOp::Add:
        overflow = __builtin_add_overflow(x, y, &r);
        break;
    case TVarOp::Subtract:
        overflow = __builtin_sub_overflow(x, y, &r);
        break;
    case TVarOp::Multiply:
        overflow = __builtin_mul_overflow(x, y, &r);
        break;
    default:
        if (y == 0)
            ThrowDivByZero();
        // Dividing integers with / always gives a Float: 7 / 2 is 3.5.
        return Variant(Finite(double(x) / double(y)));
    }
    // On 64-bit overflow the operation is redone in doubles, so the result becomes a Float instead
    // of wrapping.
    if (overflow) {
        const double dx = double(x), dy = double(y);
        return Variant(op == TVarOp::Add ? dx + dy : op == TVarOp::Subtract ? dx - dy : dx * dy);
    }
    return IntegerOrFloat(r, wide);
}

Variant FloatArith(TVarOp op, double x, double y)
{
    switch (op) {
    case TVarOp::Add:
        return Variant(Finite(x + y));
    case TVarOp::Subtract:
        return Variant(Finite(x - y));
    case TVarOp::Multiply:
        return Variant(Finite(x * y));
    default:
        // The test also catches -0.0, so any zero divisor throws EZeroDivide instead of giving an
        // infinity.
        if (y == 0)
            ThrowDivByZero();
        return Variant(Finite(x / y));
    }
}

Variant DateArith(TVarOp op, const Variant& a, const Variant& b, const TFormatSettings& fs)
{
    const double x = a.ToDateTime(fs);
    const double y = b.ToDateTime(fs);
    // A Text counts as a date here, because ToDateTime parses it as one.
    auto isDate = [](const Variant& v) { return v.Type() == TVarType::DateTime || v.IsText(); };
    switch (op) {
    case TVarOp::Add:
        return Variant::FromDateTime(Finite(x + y));
    case TVarOp::Subtract:
        // The difference of two dates is a Float number of days, while a date minus a number stays
        // a DateTime.
        if (isDate(a) && isDate(b))
            return Variant(Finite(x - y));
        return Variant::FromDateTime(Finite(x - y));
    default:
        // Multiplying or dividing dates works on their day numbers and gives a Float.
        return FloatArith(op, x, y);
    }
}

Variant CurrencyArith(TVarOp op, const Variant& a, const Variant& b, const TFormatSettings& fs)
{
    const bool aCur = a.Type() == TVarType::Currency;
    const bool bCur = b.Type() == TVarType::Currency;
    switch (op) {
    case TVarOp::Add:
    case TVarOp::Subtract: {
        // Both sides are converted to ticks. Unlike integer sums, an overflow throws the currency
        // range error instead of turning into a Float.
        const int64_t x = a.ToCurrency(fs).Value, y = b.ToCurrency(fs).Value;
        int64_t r;
        if (op == TVarOp::Add ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r))
            ThrowCurrencyRange();
        return Variant(TCurrency{r});
    }
    case TVarOp::Multiply: {
        if (aCur && bCur)
            return Variant(MultiplyCurrencies(a.RawCurrency(), b.RawCurrency()));
        const Variant& cur = aCur ? a : b;
        const Variant& other = aCur ? b : a;
        // An integral factor multiplies the ticks exactly in 128 bits. A Float or Text factor goes
        // through long double and is rounded to a tick: 2.50 × 0.5 is 25000 × 0.5 = 12500 ticks,
        // that is 1.25.
        if (IsIntegral(other.Type()))
            return Variant(CurrencyFromTicks(Int128(cur.RawCurrency().Value) * IntegralValue(other)));
        return Variant(CurrencyFromTicks((long double)cur.RawCurrency().Value * other.ToFloat(fs)));
    }
    default: // Divide
        // Any Currency divisor gives a Float quotient, Currency / Currency included.
        if (bCur) {
            const double y = b.ToFloat(fs);
            if (y == 0)
                ThrowDivByZero();
            return Variant(Finite(a.ToFloat(fs) / y));
        }
        const double y = b.ToFloat(fs);
        if (y == 0)
            ThrowDivByZero();
        // Here b is not Currency, so a is, and its ticks are divided directly: 10.00 / 4 is 100000
        // / 4 = 25000 ticks, that is 2.50.
        return Variant(CurrencyFromTicks((long double)a.RawCurrency().Value / y));
    }
}

int Sign(double x, double y)
{
    // A NaN compares as equal to anything, since both tests are false.
    return x < y ? -1 : x > y ? 1 : 0;
}

template <typename T>
int Sign3(T x, T y)
{
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

Variant Variant::Null()
{
    Variant v;
    v.FType = TVarType::Null;
    return v;
}

Variant Variant::FromDateTime(TDateTime value)
{
    Variant v(value);
    v.FType = TVarType::DateTime;
    return v;
}

Variant Variant::FromBoolean(bool value)
{
    // Stores 1 or 0, while conversions and arithmetic read a true Boolean as -1.
    Variant v(int32_t(value ? 1 : 0));
    v.FType = TVarType::Boolean;
    return v;
}

double Variant::ToFloat(const TFormatSettings& fs) const
{
    switch (FType) {
    case TVarType::Empty: return 0;
    // Null cannot be converted and throws, while Empty reads as 0.
    case TVarType::Null: ThrowNull("numero");
    case TVarType::Integer:
    case TVarType::Int64: return double(FInt);
    case TVarType::Boolean: return FInt ? -1.0 : 0.0;
    case TVarType::Float:
    case TVarType::DateTime: return FFloat;
    case TVarType::Currency: return Numbers::CurrencyToDouble(RawCurrency());
    // Text is parsed with the given settings, so their decimal separator applies.
    case TVarType::Text: return StrToFloat(FText, fs);
    }
    return 0;
}

int32_t Variant::ToInteger(const TFormatSettings& fs) const
{
    switch (FType) {
    case TVarType::Integer: return int32_t(FInt);
    case TVarType::Boolean: return FInt ? -1 : 0;
    case TVarType::Int64:
    case TVarType::Currency: {
        const int64_t v = ToInt64(fs);
        // Int64 and Currency are range-checked rather than truncated. Other kinds go through
        // ToFloat and RoundToInt32.
        if (v < INT32_MIN || v > INT32_MAX)
            throw EConvertError(QStringLiteral("Il valore %1 è fuori dall'intervallo dei numeri interi").arg(v));
        return int32_t(v);
    }
    default: return Numbers::RoundToInt32(ToFloat(fs));
    }
}

int64_t Variant::ToInt64(const TFormatSettings& fs) const
{
    switch (FType) {
    case TVarType::Integer:
    case TVarType::Int64: return FInt;
    case TVarType::Boolean: return FInt ? -1 : 0;
    case TVarType::Currency: return Numbers::CurrencyToInt64(RawCurrency());
    default: return Numbers::RoundToInt64(ToFloat(fs));
    }
}

TCurrency Variant::ToCurrency(const TFormatSettings& fs) const
{
    switch (FType) {
    case TVarType::Empty: return TCurrency{};
    case TVarType::Null: ThrowNull("valuta");
    case TVarType::Currency: return RawCurrency();
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Boolean: {
        int64_t ticks;
        // Integral values are scaled to ticks with an overflow check: 3 becomes 3 × Scale ticks,
        // and True becomes -1 × Scale.
        if (__builtin_mul_overflow(IntegralValue(*this), TCurrency::Scale, &ticks))
            ThrowCurrencyRange();
        return TCurrency{ticks};
    }
    case TVarType::Text: return StrToCurr(FText, fs);
    // Float and DateTime go through DoubleToCurrency.
    default: return Numbers::DoubleToCurrency(FFloat);
    }
}

TDateTime Variant::ToDateTime(const TFormatSettings& fs) const
{
    switch (FType) {
    case TVarType::Null: ThrowNull("data");
    case TVarType::Text: return StrToDateTime(FText, fs);
    default: return ToFloat(fs);
    }
}

QString Variant::ToText(const TFormatSettings& fs) const
{
    switch (FType) {
    case TVarType::Empty: return QString();
    case TVarType::Null: ThrowNull("testo");
    case TVarType::Integer:
    case TVarType::Int64: {
        // What QString::number writes for a decimal integer, without its locale machinery.
        char digits[24];
        // 24 characters cover the longest 64-bit value, which is 20 characters with its sign.
        const auto end = std::to_chars(digits, digits + sizeof digits, FInt).ptr;
        return QString::fromLatin1(digits, end - digits);
    }
    // Booleans read True or False in English, whatever the settings.
    case TVarType::Boolean: return FInt ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::Float: return FloatToStr(FFloat, fs);
    case TVarType::Currency: return CurrToStr(RawCurrency(), fs);
    case TVarType::DateTime: return DateTimeToStr(FFloat, fs);
    case TVarType::Text: return FText;
    }
    return QString();
}

bool Variant::IsFalse(const TFormatSettings& fs) const
{
    switch (FType) {
    case TVarType::Empty: return true;
    case TVarType::Null: ThrowNull("valore logico");
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Boolean: return FInt == 0;
    case TVarType::Text: {
        double number;
        // A text that reads as a number is false when it rounds to 0: "0" and "0.4" (with a point
        // as the decimal separator) are false, and "2" is true.
        if (TryStrToFloat(FText, number, fs))
            return Numbers::RoundToInt32(number) == 0;
        const QString word = FText.trimmed();
        // Otherwise only True or False are accepted, in any case and with surrounding blanks; any
        // other text throws.
        if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return true;
        if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return false;
        throw EConvertError(QStringLiteral("'%1' non è un valore booleano valido").arg(FText));
    }
    // Float, Currency and DateTime are rounded to an Integer first, so 0.3 is false and 0.7 is
    // true.
    default: return ToInteger(fs) == 0;
    }
}

bool operator==(const Variant& a, const Variant& b)
{
    // Equality needs the same kind: Integer 1 differs from Int64 1 and from Float 1.0. Only
    // VarCompare crosses kinds.
    if (a.FType != b.FType)
        return false;
    switch (a.FType) {
    case TVarType::Empty:
    case TVarType::Null: return true;
    case TVarType::Float:
    case TVarType::DateTime:
        // Two NaNs count as equal here, so a value always equals itself.
        return a.FFloat == b.FFloat || (std::isnan(a.FFloat) && std::isnan(b.FFloat));
    case TVarType::Text: return a.FText == b.FText;
    default: return a.FInt == b.FInt;
    }
}

QString Variant::DebugText() const
{
    switch (FType) {
    case TVarType::Empty: return QStringLiteral("Empty");
    case TVarType::Null: return QStringLiteral("Null");
    case TVarType::Integer: return QStringLiteral("Integer %1").arg(FInt);
    case TVarType::Int64: return QStringLiteral("Int64 %1").arg(FInt);
    case TVarType::Boolean: return FInt ? QStringLiteral("Boolean true") : QStringLiteral("Boolean false");
    // Seventeen significant digits show a double exactly enough to tell any two values apart.
    case TVarType::Float: return QStringLiteral("Float %1").arg(FFloat, 0, 'g', 17);
    case TVarType::DateTime: return QStringLiteral("DateTime %1").arg(FFloat, 0, 'g', 17);
    case TVarType::Currency: {
        // A Currency is printed with default-constructed settings, not the caller's.
        TFormatSettings fs;
        return QStringLiteral("Currency %1").arg(CurrToStr(RawCurrency(), fs));
    }
    case TVarType::Text: return QStringLiteral("Text '%1'").arg(FText);
    }
    return QString();
}

QString VarToPlainText(const Variant& value, const TFormatSettings& fs)
{
    return value.IsUnassigned() ? QString() : value.ToText(fs);
}

Variant VarArith(TVarOp op, const Variant& a, const Variant& b, const TFormatSettings& fs)
{
    // Null AND 0 is 0, Null OR 1 is 1, and Null AND 1 is Null. The other operand is returned as it
    // is, even when it is a Text.
    if (a.IsNull() || b.IsNull()) {
        // Null AND x is x when x is false, Null OR x is x when x is true; else the result is Null.
        const Variant& other = a.IsNull() ? b : a;
        if (other.IsNull())
            return Variant::Null();
        if (op == TVarOp::And)
            return other.IsFalse(fs) ? other : Variant::Null();
        if (op == TVarOp::Or)
            return other.IsFalse(fs) ? Variant::Null() : other;
        return Variant::Null();
    }
    // Two Empties give Empty, except for the dividing operators, which throw as a division by zero
    // would.
    if (a.IsEmpty() && b.IsEmpty()) {
        switch (op) {
        case TVarOp::Divide:
        case TVarOp::IntDivide:
        case TVarOp::Modulus: ThrowDivByZero();
        default: return Variant();
        }
    }
    if (a.IsEmpty() || b.IsEmpty()) {
        const Variant& other = a.IsEmpty() ? b : a;
        // The substituted value is never Empty or Null, so one recursive call reaches the kind
        // rows: Empty + "a" is "a", and Empty * 5 is the Integer 0.
        const Variant stand = other.IsText() ? Variant(QString()) : Variant(int32_t(0));
        return a.IsEmpty() ? VarArith(op, stand, b, fs) : VarArith(op, a, stand, fs);
    }
    // These four operators come before the kind rows, so DIV on dates, amounts or texts also
    // converts them to integers.
    if (op == TVarOp::IntDivide || op == TVarOp::Modulus || op == TVarOp::And || op == TVarOp::Or)
        return IntegerOperator(op, a, b, fs);
    const TVarType ta = a.Type(), tb = b.Type();
    if (ta == TVarType::DateTime || tb == TVarType::DateTime)
        return DateArith(op, a, b, fs);
    if (ta == TVarType::Currency || tb == TVarType::Currency)
        return CurrencyArith(op, a, b, fs);
    // Text with Text for -, * and / goes on to FloatArith, which parses both: "5" - "2" is 3.0.
    if (ta == TVarType::Text && tb == TVarType::Text && op == TVarOp::Add)
        return Variant(a.RawText() + b.RawText());
    if (IsIntegral(ta) && IsIntegral(tb))
        return IntegralArith(op, IntegralValue(a), IntegralValue(b), ta == TVarType::Int64 || tb == TVarType::Int64);
    // A Text beside a number also ends up here: "5" + 1 is the Float 6.
    return FloatArith(op, a.ToFloat(fs), b.ToFloat(fs));
}

int VarCompare(const Variant& a, const Variant& b, const TFormatSettings& fs)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull() ? 0 : a.IsNull() ? -1 : 1;
    if (a.IsEmpty() && b.IsEmpty())
        return 0;
    if (a.IsEmpty() || b.IsEmpty()) {
        const Variant& other = a.IsEmpty() ? b : a;
        const Variant stand = other.IsText() ? Variant(QString()) : Variant(int32_t(0));
        return a.IsEmpty() ? VarCompare(stand, b, fs) : VarCompare(a, stand, fs);
    }
    const TVarType ta = a.Type(), tb = b.Type();
    if (ta == TVarType::DateTime || tb == TVarType::DateTime)
        return Sign(a.ToDateTime(fs), b.ToDateTime(fs));
    if (ta == TVarType::Currency || tb == TVarType::Currency)
        return Sign3(a.ToCurrency(fs).Value, b.ToCurrency(fs).Value);
    if (ta == TVarType::Text && tb == TVarType::Text) {
        // Two Texts go to Win1252::Compare, so "10" and "9" are not compared as numbers.
        return Win1252::Compare(a.RawText(), b.RawText());
    }
    if (IsIntegral(ta) && IsIntegral(tb))
        return Sign3(IntegralValue(a), IntegralValue(b));
    // A Text beside a number is parsed as a Float, so "10" against 9 compares 10.0 with 9.0.
    return Sign(a.ToFloat(fs), b.ToFloat(fs));
}
