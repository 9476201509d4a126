/*
 * Evaluates the built-in functions of report expressions. CallBuiltInFunction looks up the
 * upper-case name in a fixed table and checks the argument count. It then runs the entry with a
 * TCall, which evaluates an argument text through EvaluateExpression only when the function reads
 * it. Arguments are therefore evaluated in the order each entry reads them, an entry may skip
 * some, and nested evaluations reach the same process-wide evaluator. Floating results pass a
 * finiteness check that throws the floating-point error.
 */
#include "engine/expr/Functions.h"

#include "engine/expr/Expr.h"
#include "engine/expr/NumberToLetter.h"
#include "platform/locale/Locale.h"

#include <cmath>

namespace {

// One call: its argument texts, evaluated on demand in the order each function needs.
struct TCall {
    // Held by reference: a TCall lives only for the one Run call in CallBuiltInFunction, so the
    // list and the settings outlive it.
    const QStringList& Texts;
    const TFormatSettings& Fs;
    // True during the aggregate scan, where IF evaluates all three arguments.
    bool ScanMode;

    // Each read evaluates the text again, so reading one argument twice would evaluate it twice;
    // no entry below does.
    Variant Arg(int i) const { return EvaluateExpression(Texts[i]); }
    double Number(int i) const { return Arg(i).ToFloat(Fs); }
    int32_t Integer(int i) const { return Arg(i).ToInteger(Fs); }
    QString Text(int i) const { return Arg(i).ToText(Fs); }
};

[[noreturn]] void ThrowInvalidOperand()
{
    throw EMathError(QStringLiteral("Operazione in virgola mobile non valida"));
}

// Infinity and NaN throw instead of being returned; for example EXP(1000) overflows to infinity.
Variant FloatResult(double value)
{
    if (!std::isfinite(value))
        ThrowInvalidOperand();
    return Variant(value);
}

// Only a-z move, by 32 (a, 97, becomes A, 65); accented letters and other characters stay as they
// are.
QString AsciiUpper(QString s)
{
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

QString AsciiLower(QString s)
{
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// e^(y × ln x), the product by the language's multiplication, as the operator ^ computes it.
Variant Power(double x, const Variant& y, const TFormatSettings& fs)
{
    // Written negated so that NaN is rejected along with zero and negatives.
    if (!(x > 0))
        ThrowInvalidOperand();
    // Worked example: x = 2 and y = 3 give ln 2 ≈ 0.6931, times 3 ≈ 2.0794, whose exponential ≈ 8.
    const Variant exponent = VarArith(TVarOp::Multiply, Variant(std::log(x)), y, fs);
    return FloatResult(std::exp(exponent.ToFloat(fs)));
}

// x / 1936.27 to the cent, an exact half of a cent to the even one.
double LireToEuro(const Variant& x, const TFormatSettings& fs)
{
    // Worked example: 10000 lire / 1936.27 ≈ 5.16457, times 100 ≈ 516.457, which rounds to 516,
    // giving 5.16.
    const double euro = VarArith(TVarOp::Divide, x, Variant(EuroRate), fs).ToFloat(fs);
    return std::nearbyint(Numbers::CheckFinite(euro * 100)) / 100;
}

QString EuroText(double value, const TFormatSettings& fs)
{
    return QStringLiteral("€ ") + FloatToStrF(value, ffNumber, 10, 2, fs);
}

// The locale's currency form, except that a negative amount always reads symbol, blank, minus.
QString MoneyText(TCurrency amount, const TFormatSettings& fs)
{
    // The change is made on a copy, so the caller's settings stay as they are.
    TFormatSettings money = fs;
    money.NegCurrFormat = 12;
    return CurrToStrF(amount, ffCurrency, money.CurrencyDecimals, money);
}

using TFunction = Variant (*)(const TCall&);

struct TBuiltIn {
    QStringView Name;
    // The exact count of argument texts required; any other count gives WrongArgumentCount.
    int Arguments;
    TFunction Run;
};

// In the order the resolver tries them.
const TBuiltIn BuiltIns[] = {
    {u"STR", 1, [](const TCall& c) { return Variant(FloatToStr(c.Number(0), c.Fs)); }},
    {u"FILLSTR", 2,
     [](const TCall& c) {
         // The text is evaluated before the count.
         const QString s = c.Text(1);
         return Variant(FillString(c.Integer(0), s));
     }},
    {u"CEIL", 1, [](const TCall& c) { return Variant(CeilToInt(c.Number(0))); }},
    {u"FLOOR", 1, [](const TCall& c) { return Variant(FloorToInt(c.Number(0))); }},
    {u"IF", 3,
     [](const TCall& c) {
         if (c.ScanMode) { // every branch, so that the aggregates of each get registered
             c.Arg(0);
             c.Arg(1);
             c.Arg(2);
             return Variant(int32_t(1));
         }
         // The condition counts as true only when it compares equal to the Integer 1, so IF(2,…)
         // gives the third argument. The branch not taken is never evaluated.
         return VarCompare(c.Arg(0), Variant(int32_t(1)), c.Fs) == 0 ? c.Arg(1) : c.Arg(2);
     }},
    {u"INT", 1, [](const TCall& c) { return FloatResult(std::trunc(c.Number(0))); }},
    {u"FRAC", 1,
     [](const TCall& c) {
         const double x = c.Number(0);
         // The sign is kept: FRAC(-2.75) is -2.75 - (-2) = -0.75.
         return FloatResult(x - std::trunc(x));
     }},
    {u"ABS", 1, [](const TCall& c) { return FloatResult(std::fabs(c.Number(0))); }},
    {u"ARCTAN", 1, [](const TCall& c) { return FloatResult(std::atan(c.Number(0))); }},
    {u"COS", 1, [](const TCall& c) { return FloatResult(std::cos(c.Number(0))); }},
    {u"EXP", 1, [](const TCall& c) { return FloatResult(std::exp(c.Number(0))); }},
    {u"LN", 1,
     [](const TCall& c) {
         const double x = c.Number(0);
         if (!(x > 0))
             ThrowInvalidOperand();
         return FloatResult(std::log(x));
     }},
    {u"SIN", 1, [](const TCall& c) { return FloatResult(std::sin(c.Number(0))); }},
    {u"SQR", 1,
     [](const TCall& c) {
         const double x = c.Number(0);
         return FloatResult(x * x);
     }},
    {u"SQRT", 1,
     [](const TCall& c) {
         const double x = c.Number(0);
         // NaN passes this test, but its square root is NaN, so FloatResult throws.
         if (x < 0)
             ThrowInvalidOperand();
         return FloatResult(std::sqrt(x));
     }},
    {u"POS", 2,
     [](const TCall& c) {
         const QString s = c.Text(1);
         const QString sub = c.Text(0);
         // Positions are 1-based, and indexOf's -1 for not found becomes 0. For example,
         // POS("b","abc") is 2. An empty substring gives 0 rather than 1.
         return Variant(int32_t(sub.isEmpty() ? 0 : s.indexOf(sub) + 1));
     }},
    {u"LENGTH", 1, [](const TCall& c) { return Variant(int32_t(c.Text(0).size())); }},
    {u"ROUND", 1, [](const TCall& c) { return Variant(Numbers::RoundToInt32(c.Number(0))); }},
    {u"TRUNC", 1, [](const TCall& c) { return Variant(Numbers::TruncToInt32(c.Number(0))); }},
    {u"POWER", 2,
     [](const TCall& c) {
         // The exponent stays a Variant for the product inside Power, and it is evaluated before
         // the base.
         const Variant y = c.Arg(1);
         return Power(c.Number(0), y, c.Fs);
     }},
    {u"UPPERCASE", 1, [](const TCall& c) { return Variant(AsciiUpper(c.Text(0))); }},
    {u"LOWERCASE", 1, [](const TCall& c) { return Variant(AsciiLower(c.Text(0))); }},
    {u"COPY", 3,
     [](const TCall& c) {
         // Index and count are evaluated before the text.
         const int32_t index = c.Integer(1);
         const int32_t count = c.Integer(2);
         const QString s = c.Text(0);
         // The index is 1-based and counts as 1 below 1, so COPY("abcdef",0,2) is "ab". A start at
         // or past the end gives the empty text, and mid shortens an overlong count:
         // COPY("abc",2,10) is "bc".
         const qsizetype from = std::max(index, 1) - 1;
         if (count <= 0 || from >= s.size())
             return Variant(QString());
         return Variant(s.mid(from, count));
     }},
    {u"VAL", 1, [](const TCall& c) { return Variant(StrToFloat(c.Text(0), c.Fs)); }},
    {u"STRTODATE", 1, [](const TCall& c) { return Variant::FromDateTime(StrToDate(c.Text(0), c.Fs)); }},
    {u"STRTOTIME", 1, [](const TCall& c) { return Variant::FromDateTime(StrToTime(c.Text(0), c.Fs)); }},
    {u"NAMECASE", 1, [](const TCall& c) { return Variant(NameCase(c.Text(0))); }},
    {u"PHRASECASE", 1, [](const TCall& c) { return Variant(PhraseCase(c.Text(0))); }},
    {u"NUMBERTOLETTER", 1, [](const TCall& c) { return Variant(NumberToLetter(c.Arg(0).ToCurrency(c.Fs), c.Fs)); }},
    {u"FORMATFLOAT", 2,
     [](const TCall& c) {
         // The number is evaluated before the pattern.
         const double x = c.Number(1);
         return Variant(FormatFloat(c.Text(0), x, c.Fs));
     }},
    // The date may be a day count or a date text, as its conversion to a date-time reads it.
    {u"FORMATDATETIME", 2,
     [](const TCall& c) {
         const TDateTime d = c.Arg(1).ToDateTime(c.Fs);
         return Variant(FormatDateTime(c.Text(0), d, c.Fs));
     }},
    {u"MONEYTOEURO", 1, [](const TCall& c) { return Variant(EuroText(LireToEuro(c.Arg(0), c.Fs), c.Fs)); }},
    {u"EURO", 1, [](const TCall& c) { return Variant(EuroText(c.Number(0), c.Fs)); }},
    {u"MONEY", 1, [](const TCall& c) { return Variant(MoneyText(c.Arg(0).ToCurrency(c.Fs), c.Fs)); }},
    {u"EUROTOMONEY", 1,
     [](const TCall& c) {
         // Multiplies by the rate through VarArith, so 1 euro becomes 1936.27 before the
         // conversion to currency.
         const Variant lire = VarArith(TVarOp::Multiply, c.Arg(0), Variant(EuroRate), c.Fs);
         return Variant(MoneyText(lire.ToCurrency(c.Fs), c.Fs));
     }},
    {u"EUROTOMONEYVAL", 1,
     [](const TCall& c) {
         return Variant(VarArith(TVarOp::Multiply, c.Arg(0), Variant(EuroRate), c.Fs).ToCurrency(c.Fs));
     }},
    {u"MONEYTOEUROVAL", 1, [](const TCall& c) { return Variant(LireToEuro(c.Arg(0), c.Fs)); }},
};

} // namespace

// Names are compared exactly, so the caller passes them in upper case. A known name with the wrong
// count returns without evaluating anything. The value is assigned only on Done, so an exception
// from an argument or a function leaves it untouched.
TnbBuiltInCall CallBuiltInFunction(const QString& upperName, const QStringList& arguments, Variant& value, bool scanMode)
{
    for (const TBuiltIn& f : BuiltIns) {
        if (upperName != f.Name)
            continue;
        if (arguments.size() != f.Arguments)
            return TnbBuiltInCall::WrongArgumentCount;
        // Every call uses the default format settings.
        value = f.Run(TCall{arguments, DefaultFormatSettings(), scanMode});
        return TnbBuiltInCall::Done;
    }
    return TnbBuiltInCall::NotBuiltIn;
}

QString FillString(int32_t count, const QString& text)
{
    // A non-positive count or an empty text gives the empty text; otherwise count 3 and "ab" give
    // "ababab".
    if (count <= 0 || text.isEmpty())
        return QString();
    // Dividing instead of multiplying keeps count × size from overflowing.
    if (text.size() > MaxFillLength / count)
        throw EConvertError(QStringLiteral("Testo troppo lungo: %1 ripetizioni di %2 caratteri").arg(count).arg(text.size()));
    return text.repeated(count);
}

int32_t CeilToInt(double value)
{
    const int32_t t = Numbers::TruncToInt32(value);
    // Truncation goes toward zero, so only a positive remainder needs +1: 2.3 truncates to 2 and
    // becomes 3, while -2.3 gives -2 and stays there. At INT32_MAX the +1 would overflow.
    if (value - t > 0) {
        if (t == INT32_MAX)
            Numbers::RoundToInt32(double(t) + 1); // throws the range error
        return t + 1;
    }
    return t;
}

int32_t FloorToInt(double value)
{
    const int32_t t = Numbers::TruncToInt32(value);
    // The mirror case: -2.3 truncates to -2, lies 0.3 below it and gives -3, while 2.3 stays 2.
    // The INT32_MIN test guards the -1.
    if (value - t < 0) {
        if (t == INT32_MIN)
            Numbers::RoundToInt32(double(t) - 1);
        return t - 1;
    }
    return t;
}

QString PhraseCase(const QString& text)
{
    // Lowers all ASCII letters, then raises each a-z at the start or after a non-letter: "the
    // big-red dog" gives "The Big-Red Dog". Digits, apostrophes and accented letters count as
    // non-letters.
    QString s = AsciiLower(text);
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i] >= u'a' && s[i] <= u'z' && (i == 0 || !IsAsciiLetter(s[i - 1])))
            s[i] = QChar(s[i].unicode() - 32);
    return s;
}

QString NameCase(const QString& text)
{
    // Empty text returns early, since s[0] below needs a character.
    if (text.isEmpty())
        return QString();
    QString s = AsciiLower(text);
    // Only a leading a-z is raised, so " abc" stays " abc".
    if (s[0] >= u'a' && s[0] <= u'z')
        s[0] = QChar(s[0].unicode() - 32);
    return s;
}
