#include "engine/expr/Expr.h"

#include "platform/locale/Locale.h"

#include <charconv>
#include <cmath>

namespace {

// Operator codes; the level, code / 10, orders them: 1 relations, 10 additive, 100 multiplicative.
enum : int {
    opNone = 0,
    opEqual = 10,
    opGreaterEqual = 11,
    opGreater = 12,
    opLessEqual = 13,
    opNotEqual = 14,
    opLess = 15,
    opAdd = 100,
    opSubtract = 101,
    opOr = 102,
    opPower = 1000,
    opMultiply = 1001,
    opDivide = 1002,
    opAnd = 1003,
    opMod = 1004,
    opDiv = 1005,
};

// Constant-initialised, so no first-use guard on each of the many evaluations; it goes after
// every object that was made at run time, so a report freed at exit still finds it.
constinit std::unique_ptr<TnbExpr> gInstance;

std::unique_ptr<TnbExpr>& Instance()
{
    return gInstance;
}

TnbExpr& Evaluator()
{
    std::unique_ptr<TnbExpr>& instance = Instance();
    if (!instance)
        instance = std::make_unique<TnbExpr>();
    return *instance;
}

bool IsBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsIdentifierStart(QChar c)
{
    return IsLetter(c) || c == u'"' || c == u'#' || c == u'_';
}

bool IsIdentifierChar(QChar c)
{
    return IsIdentifierStart(c) || c == u'.' || IsDigit(c);
}

bool SameLetter(QChar c, char16_t upper)
{
    return c == upper || c == char16_t(upper + 32);
}

// The counts of "(" and ")" outside quotes must agree; brackets play no part.
void CheckParentheses(const QString& text)
{
    bool inDouble = false, inSingle = false;
    qsizetype open = 0, close = 0;
    for (QChar c : text) {
        if (c == u'"')
            inDouble = !inDouble;
        else if (c == u'\'')
            inSingle = !inSingle;
        else if (!inDouble && !inSingle) {
            if (c == u'(')
                ++open;
            else if (c == u')')
                ++close;
        }
    }
    if (open != close)
        throw Exception(QStringLiteral("Numero errato di parentesi nell'espressione : ") + text);
}

// Counts one level of nesting for as long as it lives.
class TNestingGuard {
public:
    TNestingGuard(int& depth, const QString& text) : FDepth(depth)
    {
        if (FDepth >= TnbExpr::MaxNesting)
            throw Exception(QStringLiteral("Troppi livelli di annidamento nell'espressione: ") + text);
        ++FDepth;
    }
    ~TNestingGuard() { --FDepth; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
    int& FDepth;
};

} // namespace

// The state of one evaluation: the text and the cursor. Nothing of it outlives the call.
struct TnbExprParser {
    TnbExpr& Expr;
    const QString& Text;
    const TFormatSettings& Fs;
    const QChar* S = Text.constData();
    const qsizetype Len = Text.size();
    qsizetype Pos = 0;

    void SkipBlanks()
    {
        while (Pos < Len && IsBlank(S[Pos]))
            ++Pos;
    }

    [[noreturn]] void ThrowUnknown(qsizetype groupStart) const
    {
        throw Exception(QStringLiteral("Identificatore sconosciuto: ") + Text.mid(groupStart));
    }

    // One group: the whole text or a parenthesised part, whose ")" it consumes.
    Variant Evaluate()
    {
        TNestingGuard guard(Expr.FNesting, Text);
        const qsizetype start = Pos;
        if (Pos >= Len)
            return Variant::Null();
        Variant value = Binary(1, start);
        SkipBlanks();
        if (Pos < Len) {
            if (S[Pos] != u')') // an operand followed by something that is no operator
                ThrowUnknown(start);
            ++Pos;
        }
        return value;
    }

    // Operands joined by operators of `minLevel` or tighter, left to right within a level.
    Variant Binary(int minLevel, qsizetype groupStart)
    {
        Variant left = Factor(groupStart);
        for (;;) {
            const qsizetype before = Pos;
            const int op = GetOperator();
            const int level = op / 10;
            if (op == opNone || level < minLevel) {
                Pos = before;
                return left;
            }
            Variant right = level >= 100 ? Factor(groupStart) : Binary(level * 10, groupStart);
            left = Operate(op, left, right, groupStart);
        }
    }

    int GetOperator()
    {
        SkipBlanks();
        if (Pos >= Len)
            return opNone;
        const QChar c = S[Pos];
        const QChar next = Pos + 1 < Len ? S[Pos + 1] : QChar();
        auto take = [&](int code, qsizetype length) {
            Pos += length;
            return code;
        };
        auto keyword = [&](const char16_t* word, qsizetype length) {
            if (Pos + length > Len)
                return false;
            for (qsizetype i = 0; i < length; ++i)
                if (!SameLetter(S[Pos + i], word[i]))
                    return false;
            return true;
        };
        switch (c.unicode()) {
        case u'=': return take(opEqual, 1);
        case u'>': return next == u'=' ? take(opGreaterEqual, 2) : take(opGreater, 1);
        case u'<':
            if (next == u'=')
                return take(opLessEqual, 2);
            return next == u'>' ? take(opNotEqual, 2) : take(opLess, 1);
        case u'+': return take(opAdd, 1);
        case u'-': return take(opSubtract, 1);
        case u'^': return take(opPower, 1);
        case u'*': return take(opMultiply, 1);
        case u'/': return take(opDivide, 1);
        default: break;
        }
        if (keyword(u"OR", 2))
            return take(opOr, 2);
        if (keyword(u"AND", 3))
            return take(opAnd, 3);
        if (keyword(u"MOD", 3))
            return take(opMod, 3);
        if (keyword(u"DIV", 3))
            return take(opDiv, 3);
        return opNone;
    }

    // One operand.
    Variant Factor(qsizetype groupStart)
    {
        SkipBlanks();
        if (Pos >= Len)
            ThrowUnknown(groupStart);
        const QChar c = S[Pos];
        if (c == u'(') {
            ++Pos;
            return Evaluate();
        }
        if (c == u'.' || IsDigit(c))
            return NumberLiteral();
        if (c == u'[')
            return BracketedReference(groupStart);
        if (c == u'\'')
            return TextLiteral();
        if (AtNot()) {
            Pos += 3;
            TNestingGuard guard(Expr.FNesting, Text);
            const Variant operand = Factor(groupStart);
            // Null is neither true nor false: NOT Null is 0.
            return Variant(int32_t(!operand.IsNull() && operand.IsFalse(Fs) ? 1 : 0));
        }
        if (IsIdentifierStart(c))
            return Identifier(groupStart);
        if (c == u'-' || c == u'+')
            return Variant(int32_t(0)); // the sign is read next as an operator: -x is 0 - x
        ThrowUnknown(groupStart);
    }

    // The NOT operator, not a name that begins with those letters.
    bool AtNot() const
    {
        return SameLetter(S[Pos], u'N') && Pos + 2 < Len && SameLetter(S[Pos + 1], u'O') &&
               SameLetter(S[Pos + 2], u'T') && (Pos + 3 >= Len || !IsIdentifierChar(S[Pos + 3]));
    }

    Variant NumberLiteral()
    {
        const qsizetype begin = Pos;
        int points = 0;
        while (Pos < Len && (S[Pos] == u'.' || IsDigit(S[Pos]))) {
            if (S[Pos] == u'.')
                ++points;
            ++Pos;
        }
        const qsizetype length = Pos - begin;
        SkipBlanks();
        // Plain "digits" or "digits.digits" convert without building a text.
        char buffer[64];
        const bool plain = points == 0 || (points == 1 && S[begin] != u'.' && S[begin + length - 1] != u'.');
        if (plain && length < qsizetype(sizeof buffer)) {
            for (qsizetype i = 0; i < length; ++i)
                buffer[i] = char(S[begin + i].unicode());
            double value = 0;
            const auto [end, ec] = std::from_chars(buffer, buffer + length, value);
            if (ec == std::errc() && end == buffer + length)
                return Variant(value);
        }
        // The literal's first point stands for the locale's decimal separator.
        QString literal(S + begin, length);
        const qsizetype point = literal.indexOf(u'.');
        if (point >= 0)
            literal[point] = Fs.DecimalSeparator;
        return Variant(StrToFloat(literal, Fs));
    }

    Variant TextLiteral()
    {
        ++Pos;
        QString text;
        for (;;) {
            qsizetype quote = Pos;
            while (quote < Len && S[quote] != u'\'')
                ++quote;
            text.append(S + Pos, quote - Pos);
            if (quote >= Len) { // an unterminated literal ends with the text
                Pos = Len;
                break;
            }
            Pos = quote + 1;
            if (Pos < Len && S[Pos] == u'\'') {
                text += u'\'';
                ++Pos;
                continue;
            }
            break;
        }
        return Variant(std::move(text));
    }

    // The end of the bracketed reference at the cursor: its "]", or Len when it has none.
    qsizetype BracketEnd() const
    {
        qsizetype close = Pos + 1;
        while (close < Len && S[close] != u']')
            ++close;
        return close;
    }

    Variant BracketedReference(qsizetype groupStart)
    {
        const qsizetype close = BracketEnd();
        if (close >= Len) // no closing bracket: nothing is asked
            ThrowUnknown(groupStart);
        const QString name(S + Pos + 1, close - Pos - 1);
        Pos = close + 1;
        return Ask(name, nullptr, groupStart);
    }

    // A name at the cursor: identifier characters, up to a quoted part that ends it.
    QString IdentifierName()
    {
        const qsizetype begin = Pos;
        while (Pos < Len && S[Pos] != u'"' && IsIdentifierChar(S[Pos]))
            ++Pos;
        if (Pos < Len && S[Pos] == u'"') { // a quoted part, closing quote included, ends the name
            ++Pos;
            while (Pos < Len && S[Pos] != u'"')
                ++Pos;
            if (Pos < Len)
                ++Pos;
        }
        return QString(S + begin, Pos - begin);
    }

    Variant Identifier(qsizetype groupStart)
    {
        const QString name = IdentifierName();
        SkipBlanks();
        if (Pos < Len && S[Pos] == u'(') {
            const QStringList arguments = SplitArguments();
            return Ask(name, &arguments, groupStart);
        }
        return Ask(name, nullptr, groupStart);
    }

    // Reads the whole text as Evaluate would up to its first operand, and tells whether that
    // operand is a name, a bracketed reference or a call with nothing but blanks after it.
    // Nothing is asked.
    TnbSingleReference ReadSingleReference()
    {
        TnbSingleReference single;
        SkipBlanks();
        if (Pos >= Len)
            return single;
        const QChar c = S[Pos];
        if (c == u'[') {
            const qsizetype close = BracketEnd();
            if (close >= Len)
                return single;
            single.Name = QString(S + Pos + 1, close - Pos - 1);
            Pos = close + 1;
        } else if (IsIdentifierStart(c) && !AtNot()) {
            single.Name = IdentifierName();
            SkipBlanks();
            if (Pos < Len && S[Pos] == u'(') {
                single.IsCall = true;
                single.Arguments = SplitArguments();
            }
        } else {
            return single;
        }
        SkipBlanks();
        single.Valid = Pos >= Len;
        return single;
    }

    // The whole text as one reference: the group's nesting level and the unknown-name error are
    // those of Evaluate reading it.
    Variant EvaluateSingleReference(const TnbSingleReference& single)
    {
        TNestingGuard guard(Expr.FNesting, Text);
        return Ask(single.Name, single.IsCall ? &single.Arguments : nullptr, 0);
    }

    // Argument texts, as written, of the call whose "(" is at the cursor; consumes its ")".
    QStringList SplitArguments()
    {
        ++Pos;
        QStringList arguments;
        qsizetype argStart = Pos;
        auto add = [&](qsizetype end) {
            if (end > argStart)
                arguments.append(QString(S + argStart, end - argStart));
        };
        bool inDouble = false, inSingle = false, inBracket = false;
        int level = 1;
        for (; Pos < Len; ++Pos) {
            const QChar c = S[Pos];
            if (inBracket) {
                inBracket = c != u']';
            } else if (c == u'"') {
                inDouble = !inDouble;
            } else if (c == u'\'') {
                inSingle = !inSingle;
            } else if (!inDouble && !inSingle) {
                if (c == u'[') {
                    inBracket = true;
                } else if (c == u'(') {
                    ++level;
                } else if (c == u')') {
                    if (--level == 0) {
                        add(Pos);
                        ++Pos;
                        return arguments;
                    }
                } else if (c == u',' && level == 1) {
                    add(Pos);
                    argStart = Pos + 1;
                }
            }
        }
        add(Len);
        return arguments;
    }

    // A name the handler leaves Empty is unknown, whatever follows it: "[Missing]-1" must not
    // quietly become -1 through the sign rule.
    Variant Ask(const QString& name, const QStringList* arguments, qsizetype groupStart)
    {
        Variant value;
        if (Expr.FHandler)
            Expr.FHandler(name, arguments, value);
        if (value.IsEmpty())
            ThrowUnknown(groupStart);
        if (value.Type() == TVarType::Boolean)
            return Variant(int32_t(value.RawInteger() != 0 ? 1 : 0));
        return value;
    }

    Variant Operate(int op, const Variant& a, const Variant& b, qsizetype groupStart)
    {
        try {
            Variant result = Apply(op, a, b);
            if (result.Type() == TVarType::Boolean)
                return Variant(int32_t(result.RawInteger() != 0 ? 1 : 0));
            return result;
        } catch (const EZeroDivide&) {
            if (Expr.FErrorMode == 1)
                return Variant(int32_t(0));
            // Called a type mismatch, it would send the author looking at the operands' types.
            throw Exception(QStringLiteral("Divisione per zero nell'espressione: ") + Text.mid(groupStart));
        } catch (const Exception&) {
            if (Expr.FErrorMode == 1)
                return Variant(int32_t(0));
            throw Exception(QStringLiteral("Tipo di dati incompatibili nell'espressione: ") + Text.mid(groupStart));
        }
    }

    Variant Apply(int op, const Variant& a, const Variant& b)
    {
        if (op < opAdd) {
            const int c = VarCompare(a, b, Fs);
            bool truth = false;
            switch (op) {
            case opEqual: truth = c == 0; break;
            case opGreaterEqual: truth = c >= 0; break;
            case opGreater: truth = c > 0; break;
            case opLessEqual: truth = c <= 0; break;
            case opNotEqual: truth = c != 0; break;
            default: truth = c < 0; break;
            }
            return Variant(int32_t(truth ? 1 : 0));
        }
        switch (op) {
        case opAdd: return VarArith(TVarOp::Add, a, b, Fs);
        case opSubtract: return VarArith(TVarOp::Subtract, a, b, Fs);
        case opOr: return VarArith(TVarOp::Or, a, b, Fs);
        case opMultiply: return VarArith(TVarOp::Multiply, a, b, Fs);
        case opDivide: return VarArith(TVarOp::Divide, a, b, Fs);
        case opAnd: return VarArith(TVarOp::And, a, b, Fs);
        case opMod: return VarArith(TVarOp::Modulus, a, b, Fs);
        case opDiv: return VarArith(TVarOp::IntDivide, a, b, Fs);
        default: return Power(a, b);
        }
    }

    // e^(b × ln a), the product taken by the language's own multiplication.
    Variant Power(const Variant& a, const Variant& b)
    {
        const double base = a.ToFloat(Fs);
        if (!(base > 0))
            throw EMathError(QStringLiteral("Operazione in virgola mobile non valida"));
        const Variant exponent = VarArith(TVarOp::Multiply, Variant(std::log(base)), b, Fs);
        const double result = std::exp(exponent.ToFloat(Fs));
        if (!std::isfinite(result))
            throw EMathError(QStringLiteral("Operazione in virgola mobile non valida"));
        return Variant(result);
    }
};

namespace {
constexpr size_t kMaxSingleReferences = 4096;
} // namespace

const TnbSingleReference& TnbExpr::SingleReferenceOf(const QString& text)
{
    return FSingleReferences.Get(text, FNesting == 1, kMaxSingleReferences, [&] {
        // Only a text whose parentheses balance is kept, so a kept one needs no check again.
        CheckParentheses(text);
        TnbExprParser parser{*this, text, DefaultFormatSettings()};
        return parser.ReadSingleReference();
    });
}

void TnbExpr::Evaluate(const QString& text, Variant& value)
{
    TNestingGuard guard(FNesting, text);
    const TnbSingleReference& single = SingleReferenceOf(text);
    TnbExprParser parser{*this, text, DefaultFormatSettings()};
    value = single.Valid ? parser.EvaluateSingleReference(single) : parser.Evaluate();
}

void TnbExpr::SetHandler(TnbExpressionHandler handler, const void* owner)
{
    FHandler = std::move(handler);
    FHandlerOwner = FHandler ? owner : nullptr;
}

void TnbExpr::AskHandler(const QString& name, const QStringList* arguments, Variant& value)
{
    value.Clear();
    if (FHandler)
        FHandler(name, arguments, value);
}

void ResolveExpressionName(const QString& name, Variant& value)
{
    Evaluator().AskHandler(name, nullptr, value);
}

void EvaluateExpression(const QString& text, Variant& value)
{
    Evaluator().Evaluate(text, value);
}

Variant EvaluateExpression(const QString& text)
{
    Variant value;
    Evaluator().Evaluate(text, value);
    return value;
}

void SetExpressionHandler(TnbExpressionHandler handler, const void* owner)
{
    Evaluator().SetHandler(std::move(handler), owner);
}

void RemoveExpressionHandler(const void* owner)
{
    std::unique_ptr<TnbExpr>& instance = Instance();
    if (instance && instance->HasHandler() && instance->HandlerOwner() == owner)
        instance->SetHandler(nullptr, nullptr);
}

void SetExpressionErrorMode(uint8_t mode)
{
    Evaluator().SetErrorMode(mode);
}

uint8_t ExpressionErrorMode()
{
    return Evaluator().ErrorMode();
}

void FreeExpressionEvaluator()
{
    Instance().reset();
}
