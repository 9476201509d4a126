/*
 * Table-driven tests of EvaluateExpression under the fixture's Italian settings. They cover
 * precedence, literals, keywords and Null, error texts in both error modes, how call arguments are
 * split, a text evaluated twice, nesting limits and malformed input. Each row gives a text and
 * either the Variant it must yield or the exact message it must throw; Check numbers rows from 1
 * to match the comments. The last test checks that TRecentTexts finds a kept string only while the
 * string asked for still lies over the same, unchanged characters.
 */
#include "ExprTestSupport.h"

#include <string>

using namespace ExprTest;

namespace {

struct Row {
    const char* text;
    Variant expected; // when error is null
    const char* error = nullptr;
};

class Expr : public ExprFixture {
protected:
    void SetUp() override
    {
        ExprFixture::SetUp();
        // These answer bare or bracketed names through the fixture's handler: N answers Null and
        // Yes a Boolean.
        Names = {{"a", I(6)}, {"b", I(3)}, {"NOTE", I(7)}, {"Qty", I(4)}, {"N", Null()},
                 {"ClientDataSet.Cognome", T("Rossi")}, {"Form.\"Data Set\"", T("quoted")}, {"Yes", Variant::FromBoolean(true)}};
    }

    void Check(const std::vector<Row>& rows)
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const QString text = QString::fromUtf8(r.text);
            try {
                const Variant v = EvaluateExpression(text);
                // A row expecting an error fails if a value comes back; a row expecting a value
                // fails on any exception.
                if (r.error)
                    ADD_FAILURE() << "row " << i + 1 << " [" << r.text << "] gave " << v.DebugText().toStdString()
                                  << ", expected error " << r.error;
                else
                    EXPECT_EQ(v, r.expected) << "row " << i + 1 << " [" << r.text << "]";
            } catch (const Exception& e) {
                if (!r.error)
                    ADD_FAILURE() << "row " << i + 1 << " [" << r.text << "] threw " << e.Message().toStdString();
                else
                    EXPECT_EQ(e.Message(), QString::fromUtf8(r.error)) << "row " << i + 1 << " [" << r.text << "]";
            }
        }
    }
};

TEST_F(Expr, PrecedenceSignsAndLiterals)
{
    // Arithmetic gives Float even on whole numbers (10 - 2 - 3 is Float 5), and comparisons give
    // Integer 1 or 0. / groups left to right: 8 / 4 / 2 is (8 / 4) / 2 = 1. Row 5 is (2 * 3) ^ 2 =
    // 36. DIV and MOD truncate toward zero (-7 DIV 2 is -3). 7.5 MOD 2 is 0, so 7.5 becomes 8
    // before the division.
    Check({
        /* 1 */ {"", Null()},
        /* 2 */ {"8 / 4 / 2", F(1)},
        /* 3 */ {"1 + 8 / 4 / 2", F(2)},
        /* 4 */ {"10 - 2 - 3", F(5)},
        /* 5 */ {"2 * 3 ^ 2", F(36)},
        /* 6 */ {"2 ^ 3 ^ 2", F(63.99999999999998)},
        /* 7 */ {"2 ^ 3", F(7.999999999999998)},
        /* 8 */ {"2 ^ 3 = 8", I(0)},
        /* 9 */ {"-2 ^ 2", F(-4)},
        /* 10 */ {"-5", F(-5)},
        /* 11 */ {"5 - -3", F(2)},
        /* 12 */ {"2 * -3", F(-3)},
        /* 13 */ {"2 * (-3)", F(-6)},
        /* 14 */ {"3 > 2", I(1)},
        /* 15 */ {"7 DIV 2", I(3)},
        /* 16 */ {"-7 DIV 2", I(-3)},
        /* 17 */ {"-7 MOD 2", I(-1)},
        /* 18 */ {"7.5 MOD 2", I(0)},
        /* 19 */ {"1.5", F(1.5)},
        /* 20 */ {".5 + 5.", F(5.5)},
        /* 21 */ {"'a' + 'b'", T("ab")},
        /* 22 */ {"'10' + 5", F(15)},
        /* 23 */ {"'it''s'", T("it's")},
        /* 24 */ {"'abc", T("abc")},
        /* 25 */ {"')'", T(")")},
        /* 26 */ {"''", T("")},
        /* 27 */ {"1) + (2", F(1)},
        /* 28 */ {"a = b * 2", I(1)},          // compares a with b * 2
        /* 29 */ {"a = b * 2 + 1", I(0)},
        /* 30 */ {"1 + 2 = 3", I(1)},
        /* 31 */ {"b < -1", I(0)},
        /* 32 */ {"+4", F(4)},
        /* 33 */ {"((((1))))", F(1)},
        /* 34 */ {"  ( 1 +2 )*  3  ", F(9)},
        /* 35 */ {"1 <> 2", I(1)},
        /* 36 */ {"2 <= 2", I(1)},
        /* 37 */ {"2 >= 3", I(0)},
        /* 38 */ {"2 < 3", I(1)},
        /* 39 */ {"7 / 2", F(3.5)},
    });
}

TEST_F(Expr, KeywordsNotNamesAndHandlerAnswers)
{
    // NOT first rounds a number to an integer (0.4 to 0, giving 1) and reads a text as a Boolean.
    // AND and OR work on bits: 6 AND 3 is 2 and 6 OR 3 is 7. Texts compare by character code, so
    // 'a' < 'B' is false. '10' < 9 compares as numbers, so 10 < 9 gives 0. Null equals only Null
    // and is below 0.
    Check({
        /* 1 */ {"NOT (3 > 2)", I(0)},
        /* 2 */ {"NOT (2 > 3)", I(1)},
        /* 3 */ {"NOT 0", I(1)},
        /* 4 */ {"NOT 5", I(0)},
        /* 5 */ {"NOT 0.4", I(1)},            // 0.4 rounds to 0
        /* 6 */ {"NOT(1)", I(0)},
        /* 7 */ {"not 1", I(0)},
        /* 8 */ {"NOT a = b", I(0)},          // (NOT a) = b
        /* 9 */ {"NOT 'False'", I(1)},
        /* 10 */ {"NOT 'true'", I(0)},
        /* 11 */ {"NOT '0'", I(1)},
        /* 12 */ {"NOT N", I(0)},             // Null is neither true nor false
        /* 13 */ {"NOTE", I(7)},              // a name, not NOT E
        /* 14 */ {"a AND(b)", I(2)},
        /* 15 */ {"a and b", I(2)},
        /* 16 */ {"a Or b", I(7)},
        /* 17 */ {"6AND 3", I(2)},            // keywords need no word boundary
        /* 18 */ {"6 and3", I(2)},
        /* 19 */ {"2 div2", I(1)},
        /* 20 */ {"7 mod2", I(1)},
        /* 21 */ {"[Qty] * 2", F(8)},
        /* 22 */ {"ClientDataSet.Cognome", T("Rossi")},
        /* 23 */ {"Form.\"Data Set\"", T("quoted")},
        /* 24 */ {"Yes + 1", F(2)},           // a Boolean answer is the Integer 1
        /* 25 */ {"N + 1", Null()},
        /* 26 */ {"N = N", I(1)},
        /* 27 */ {"N = 0", I(0)},
        /* 28 */ {"N < 0", I(1)},
        /* 29 */ {"N AND 0", F(0)},             // the literal itself
        /* 30 */ {"N OR 1", F(1)},
        /* 31 */ {"'abc' < 'abd'", I(1)},
        /* 32 */ {"'a' < 'B'", I(0)},
        /* 33 */ {"'10' < 9", I(0)},
        /* 34 */ {"NOT NOT 1", I(1)},
    });
}

TEST_F(Expr, ErrorTextsInBothModes)
{
    // In mode 0 each failure throws, quoting the text from the start of the failing part to the
    // end, as row 5 shows with 'a' * 2). In row 9 the first dot of the literal has become the
    // locale's comma, so the message reads '1,2.3'. 3000000000 does not fit an integer for AND or
    // NOT.
    Check({
        /* 1 */ {"   ", {}, "Identificatore sconosciuto:    "},
        /* 2 */ {"(1 + 2", {}, "Numero errato di parentesi nell'espressione : (1 + 2"},
        /* 3 */ {"0 ^ 2", {}, "Tipo di dati incompatibili nell'espressione: 0 ^ 2"},
        /* 4 */ {"'a' + 1", {}, "Tipo di dati incompatibili nell'espressione: 'a' + 1"},
        /* 5 */ {"1 + ('a' * 2)", {}, "Tipo di dati incompatibili nell'espressione: 'a' * 2)"},
        /* 6 */ {"1 + (2 * foo)", {}, "Identificatore sconosciuto: 2 * foo)"},
        /* 7 */ {"1,5", {}, "Identificatore sconosciuto: 1,5"},
        /* 8 */ {"1 2", {}, "Identificatore sconosciuto: 1 2"},
        /* 9 */ {"1.2.3", {}, "'1,2.3' non è un valore numerico con virgola valido"},
        /* 10 */ {"[Missing]-1", {}, "Identificatore sconosciuto: [Missing]-1"},
        /* 11 */ {"[Missing] x", {}, "Identificatore sconosciuto: [Missing] x"},
        /* 12 */ {"Missing - 1", {}, "Identificatore sconosciuto: Missing - 1"},
        /* 13 */ {"[Qty", {}, "Identificatore sconosciuto: [Qty"},
        /* 14 */ {"1 +", {}, "Identificatore sconosciuto: 1 +"},
        /* 15 */ {")(", {}, "Identificatore sconosciuto: )("},
        /* 16 */ {"1 / 0", {}, "Divisione per zero nell'espressione: 1 / 0"},
        /* 17 */ {"5 DIV 0", {}, "Divisione per zero nell'espressione: 5 DIV 0"},
        /* 18 */ {"NOT 'abc'", {}, "'abc' non è un valore booleano valido"},
        /* 19 */ {"NOT", {}, "Identificatore sconosciuto: NOT"},
        /* 20 */ {"1e5", {}, "Identificatore sconosciuto: 1e5"},
        /* 21 */ {"3000000000 AND 1", {}, "Tipo di dati incompatibili nell'espressione: 3000000000 AND 1"},
        /* 22 */ {"10 ^ 400", {}, "Tipo di dati incompatibili nell'espressione: 10 ^ 400"},
        /* 23 */ {"NOT 3000000000", {}, "Il valore 3000000000 è fuori dall'intervallo dei numeri interi"},
    });
    // In mode 1 a failing operator gives 0 instead of throwing, so 1 / 0 + 5 is 5. Unbalanced
    // parentheses and unknown names still throw.
    SetExpressionErrorMode(1);
    Check({
        /* 1 */ {"'a' + 1", I(0)},
        /* 2 */ {"0 ^ 2", I(0)},
        /* 3 */ {"1 / 0 + 5", F(5)},
        /* 4 */ {"(1 + 2", {}, "Numero errato di parentesi nell'espressione : (1 + 2"},
        /* 5 */ {"foo", {}, "Identificatore sconosciuto: foo"},
    });
    EXPECT_EQ(ExpressionErrorMode(), 1);
}

TEST_F(Expr, ArgumentsAreSplitAsWritten)
{
    struct Case {
        const char* text;
        QStringList arguments;
    };
    // Commas inside parentheses, quotes or brackets do not split an argument, and spaces around an
    // argument are kept. Empty arguments are dropped, so F(a,,b) passes two.
    const Case cases[] = {
        /* 1 */ {"F(a, (b, c), 'x,y', [d,e])", {"a", " (b, c)", " 'x,y'", " [d,e]"}},
        /* 2 */ {"F(a,)", {"a"}},
        /* 3 */ {"F()", {}},
        /* 4 */ {"F(a,,b)", {"a", "b"}},
        /* 5 */ {"F ( \"x,y\" , [a,b] )", {" \"x,y\" ", " [a,b] "}},
        /* 6 */ {"F(G(1, 2), 3)", {"G(1, 2)", " 3"}},
        /* 7 */ {"F(' ')", {"' '"}},
    };
    // Every call answers 1, so the cases differ only in the arguments recorded.
    OnCall = [](const QString&, const QStringList&, Variant& value) { value = Variant(int32_t(1)); };
    for (size_t i = 0; i < std::size(cases); ++i) {
        AskedLog.clear();
        EXPECT_EQ(Outcome(QString::fromUtf8(cases[i].text)), QStringLiteral("Integer 1")) << "row " << i + 1;
        ASSERT_EQ(AskedLog.size(), 1u) << "row " << i + 1;
        EXPECT_TRUE(AskedLog[0].IsCall) << "row " << i + 1;
        EXPECT_EQ(AskedLog[0].Name, QStringLiteral("F")) << "row " << i + 1;
        EXPECT_EQ(AskedLog[0].Arguments, cases[i].arguments) << "row " << i + 1;
    }
    // A bracketed name is passed untrimmed and as a name, not a call.
    AskedLog.clear();
    // " Qty " answers 1, yet the text fails, because "(2)" after a bracketed name is not a call.
    // The handler is still asked the name exactly as it stands between the brackets.
    Names.insert(" Qty ", I(1));
    EXPECT_EQ(Outcome("[ Qty ](2)"), QStringLiteral("error: Identificatore sconosciuto: [ Qty ](2)"));
    ASSERT_EQ(AskedLog.size(), 1u);
    EXPECT_FALSE(AskedLog[0].IsCall);
    EXPECT_EQ(AskedLog[0].Name, QStringLiteral(" Qty "));
}

TEST_F(Expr, ATextAskedAgainIsReadAsTheFirstTime)
{
    // Texts that are, or nearly are, one name or call: each is evaluated twice, and both times
    // it must give the same outcome after the same questions to the handler.
    struct Case {
        const char* text;
        const char* outcome;
        const char* asked; // the names asked, a call with its argument texts between bars
    };
    const Case cases[] = {
        /* 1 */ {"Qty", "Integer 4", "Qty"},
        /* 2 */ {"  [Qty]  ", "Integer 4", "Qty"},
        /* 3 */ {"[ Qty ]", "error: Identificatore sconosciuto: [ Qty ]", " Qty "},
        /* 4 */ {" Missing", "error: Identificatore sconosciuto:  Missing", "Missing"},
        /* 5 */ {"Yes", "Integer 1", "Yes"},
        /* 6 */ {"NOTE", "Integer 7", "NOTE"},
        /* 7 */ {"NOT", "error: Identificatore sconosciuto: NOT", ""},
        /* 8 */ {"NOT Qty", "Integer 0", "Qty"},
        /* 9 */ {"F (a, 'x,y')", "Integer 1", "F(a| 'x,y')"},
        /* 10 */ {"F() ", "Integer 1", "F()"},
        /* 11 */ {"F(a", "error: Numero errato di parentesi nell'espressione : F(a", ""},
        /* 12 */ {"F([a(b)])", "Integer 1", "F([a(b)])"},
        /* 13 */ {"Qty)(", "Integer 4", "Qty"},
        /* 14 */ {"Qty a", "error: Identificatore sconosciuto: Qty a", "Qty"},
        /* 15 */ {"[Qty] + 1", "Float 5", "Qty"},
        /* 16 */ {"[Qty", "error: Identificatore sconosciuto: [Qty", ""},
        /* 17 */ {"ClientDataSet.Cognome", "Text 'Rossi'", "ClientDataSet.Cognome"},
        /* 18 */ {"Form.\"Data Set\"", "Text 'quoted'", "Form.\"Data Set\""},
        /* 19 */ {"Form.\"Data Set\"x", "error: Identificatore sconosciuto: Form.\"Data Set\"x", "Form.\"Data Set\""},
        /* 20 */ {"'Qty'", "Text 'Qty'", ""},
    };
    OnCall = [](const QString&, const QStringList&, Variant& value) { value = Variant(int32_t(1)); };
    // Builds one string from the log: a call as Name(arguments joined by |), with entries
    // separated by ;.
    auto asked = [this] {
        QStringList names;
        for (const Asked& a : AskedLog)
            names += a.IsCall ? a.Name + u'(' + a.Arguments.join(u'|') + u')' : a.Name;
        return names.join(u';');
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The second pass must give the same outcome after the same questions as the first.
        for (int again = 0; again < 2; ++again) {
            AskedLog.clear();
            EXPECT_EQ(Outcome(QString::fromUtf8(c.text)), QString::fromUtf8(c.outcome));
            EXPECT_EQ(asked(), QString::fromUtf8(c.asked));
        }
    }

    // A name that evaluates itself runs out of nesting at the same depth either way.
    OnName = [](const QString& name, Variant& value) {
        if (name == QLatin1String("Deep"))
            value = EvaluateExpression(QStringLiteral("[Deep]"));
    };
    for (int again = 0; again < 2; ++again) {
        AskedLog.clear();
        EXPECT_EQ(Outcome("[Deep]"), QStringLiteral("error: Troppi livelli di annidamento nell'espressione: [Deep]"));
        // Each level asks the handler once and uses two of the MaxNesting levels, so the log holds
        // MaxNesting / 2 names before the nesting error.
        EXPECT_EQ(AskedLog.size(), size_t(TnbExpr::MaxNesting / 2));
    }
}

TEST_F(Expr, DecimalLiteralIgnoresTheLocale)
{
    // The literal 1.5 reads the same with either separator; only a text converted to a number
    // follows the locale, as the last check shows.
    DefaultFormatSettings().DecimalSeparator = u'.';
    EXPECT_EQ(EvaluateExpression("1.5 * 2"), F(3));
    DefaultFormatSettings().DecimalSeparator = u',';
    EXPECT_EQ(EvaluateExpression("1.5 * 2"), F(3));
    EXPECT_EQ(EvaluateExpression("'1,5' * 2"), F(3)); // a text reads with the locale's separator
}

TEST_F(Expr, HandlerExceptionsPassAndNestedEvaluationsAreIndependent)
{
    // Twice is 4 * 2 + (1 + 1) = 10, so (Twice + 1) * 2 is 22; the evaluations nested in the
    // handler leave the outer one intact.
    OnName = [](const QString& name, Variant& value) {
        if (name == QLatin1String("Boom"))
            throw Exception(QStringLiteral("dal gestore"));
        if (name == QLatin1String("Twice"))
            value = Variant(EvaluateExpression("[Qty] * 2").ToFloat() + EvaluateExpression("(1 + 1)").ToFloat());
    };
    EXPECT_EQ(Outcome("1 + Boom"), QStringLiteral("error: dal gestore"));
    SetExpressionErrorMode(1); // mode 1 converts only operator failures
    EXPECT_EQ(Outcome("1 + Boom"), QStringLiteral("error: dal gestore"));
    SetExpressionErrorMode(0);
    EXPECT_EQ(EvaluateExpression("(Twice + 1) * 2"), F(22));
}

TEST_F(Expr, WithoutHandlerEveryNameIsUnknown)
{
    // With the evaluator freed no handler is left, so even [Qty] is unknown.
    FreeExpressionEvaluator();
    EXPECT_EQ(Outcome("[Qty]"), QStringLiteral("error: Identificatore sconosciuto: [Qty]"));
    SetExpressionHandler([](const QString&, const QStringList*, Variant& v) { v = Variant(int32_t(1)); }, this);
    EXPECT_EQ(Outcome("[x]"), QStringLiteral("Integer 1"));
    RemoveExpressionHandler(&Names); // another owner: stays
    EXPECT_EQ(Outcome("[x]"), QStringLiteral("Integer 1"));
    RemoveExpressionHandler(this);
    EXPECT_EQ(Outcome("[x]"), QStringLiteral("error: Identificatore sconosciuto: [x]"));
}

TEST_F(Expr, MalformedInputFailsCleanly)
{
    // Deep nesting fails with an ordinary error, whatever builds it.
    const QString parens = QString(5000, u'(') + u'1' + QString(5000, u')');
    // 5000 parentheses or 5000 NOTs go past the nesting limit and give the nesting error.
    EXPECT_TRUE(Outcome(parens).startsWith(QStringLiteral("error: Troppi livelli di annidamento")));
    QString nots;
    for (int i = 0; i < 5000; ++i)
        nots += QStringLiteral("NOT ");
    EXPECT_TRUE(Outcome(nots + u'1').startsWith(QStringLiteral("error: Troppi livelli di annidamento")));
    // Loop evaluates itself endlessly, and the same limit ends it.
    OnName = [](const QString& name, Variant& value) {
        if (name == QLatin1String("Loop"))
            value = EvaluateExpression("[Loop] + 1");
    };
    EXPECT_TRUE(Outcome("[Loop]").startsWith(QStringLiteral("error: Troppi livelli di annidamento")));
    // Moderate nesting still works.
    EXPECT_EQ(EvaluateExpression(QString(100, u'(') + u'2' + QString(100, u')')), F(2));
    // A long flat chain is no nesting at all.
    QString sum = QStringLiteral("1");
    for (int i = 0; i < 20000; ++i)
        sum += QStringLiteral("+1");
    // 20000 additions in a row nest nothing and add up to 20001.
    EXPECT_EQ(EvaluateExpression(sum), F(20001));
    // Huge literals, stray characters, control characters.
    EXPECT_EQ(Outcome(QString(400, u'9')),
              QStringLiteral("error: '%1' non è un valore numerico con virgola valido").arg(QString(400, u'9')));
    // 400 nines do not convert to a float, while 400 zeros after "0." and then a 1 give 0.
    EXPECT_EQ(EvaluateExpression(QStringLiteral("0.") + QString(400, u'0') + u'1'), F(0));
    const char* const junk[] = {"[", "]", "'", "\"", "(", ")", "+", "*", "=<>", "F(", "F(')", "[a]]", "#", "\x01",
                                "..", ".", "-", "NOT NOT", "1 ^", "'a' 'b'", "F(\"a)", "a.b.c(", "F([)", "2 ^ -1"};
    for (const char* j : junk)
        Outcome(QString::fromUtf8(j)); // any value or message; never a crash
    // A NUL character is reported as an unknown name, with the NUL itself in the message.
    EXPECT_EQ(Outcome(QString(QChar(0))), QStringLiteral("error: Identificatore sconosciuto: ") + QChar(0));
}

} // namespace

// The front of the text caches answers a string only while it stands over the very characters it
// was kept for, with the text it was kept for: whatever is done to the string or its characters
// afterwards must miss.
TEST(RecentTexts, AStringIsFoundOnlyOverTheCharactersItWasKeptFor)
{
    struct TRow {
        const char* Name;
        // After receives the kept string and the raw buffer, may change either, and returns the
        // string to look up.
        std::function<QString(QString& kept, std::u16string& raw)> After; // the string then asked for
        bool Found;
    };
    const TRow rows[] = {
        {"the same string", [](QString& kept, std::u16string&) { return kept; }, true},
        {"a copy sharing its characters", [](QString& kept, std::u16string&) { return QString(kept); }, true},
        {"changed in place", [](QString& kept, std::u16string&) { kept[0] = u'X'; return kept; }, false},
        {"shortened", [](QString& kept, std::u16string&) { kept.chop(1); return kept; }, false},
        {"characters it does not own, unchanged",
         [](QString&, std::u16string& raw) {
             return QString::fromRawData(reinterpret_cast<const QChar*>(raw.data()), qsizetype(raw.size()));
         },
         true},
        {"characters it does not own, changed",
         [](QString&, std::u16string& raw) {
             raw[0] = u'X';
             return QString::fromRawData(reinterpret_cast<const QChar*>(raw.data()), qsizetype(raw.size()));
         },
         false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // ownFront keeps a string with characters of its own; rawFront keeps one laid over raw's
        // buffer by fromRawData, without copying.
        TRecentTexts<int> ownFront, rawFront;
        int value = 7;
        QString kept = QStringLiteral("Importo").toLower(); // characters of its own
        std::u16string raw = u"importo";
        ownFront.Keep(kept, value);
        rawFront.Keep(QString::fromRawData(reinterpret_cast<const QChar*>(raw.data()), qsizetype(raw.size())), value);
        const QString asked = row.After(kept, raw);
        // A hit in either cache counts, and a hit returns the address of the kept value itself.
        // The last row is a miss over the very same buffer, so Find checks the characters as well
        // as where they lie.
        const int* found = ownFront.Find(asked) ? ownFront.Find(asked) : rawFront.Find(asked);
        EXPECT_EQ(found, row.Found ? &value : nullptr);
        ownFront.Clear();
        rawFront.Clear();
        // Clear empties both caches, so nothing is found afterwards.
        EXPECT_EQ(ownFront.Find(asked), nullptr) << "after Clear";
        EXPECT_EQ(rawFront.Find(asked), nullptr) << "after Clear";
    }
}
