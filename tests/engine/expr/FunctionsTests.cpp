/*
 * Tests the built-in expression functions through ExprFixture's evaluator, along with the function
 * catalogue and the function libraries. The fixture's OnCall hook routes each call to
 * CallBuiltInFunction by its ASCII upper-cased name. It turns a wrong count or a thrown Exception
 * into a recorded message, while OnName resolves names and logs each one asked for. Tests can
 * therefore check both results and which arguments were evaluated, in what order. Check drives the
 * table tests of arithmetic, text, date, money and number-to-words functions; the last tests cover
 * library lookup and lifetime and the shape of the catalogue lines.
 */
#include "ExprTestSupport.h"

#include "engine/Globals.h"
#include "engine/expr/FunctionCatalogue.h"
#include "engine/expr/FunctionLibrary.h"
#include "engine/expr/Functions.h"
#include "engine/expr/NumberToLetter.h"

using namespace ExprTest;

namespace {

// Upper-cases only a to z by subtracting 32 from the code; accented and other letters stay as they
// are, so 'àbc' becomes 'àBC'.
QString AsciiUpper(QString s)
{
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

// A handler that treats calls as the report's resolver does: the built-in functions by their
// upper-case name, their failures recorded with the resolver's texts and the value left Empty.
class Functions : public ExprFixture {
protected:
    void SetUp() override
    {
        ExprFixture::SetUp();
        // x gives a fractional float for ROUND(x); n is Null, which the functions reject as a
        // wrong argument type.
        Names = {{"x", F(2.5)}, {"n", Null()}};
        OnCall = [this](const QString& name, const QStringList& args, Variant& value) {
            // Spaces around the name are trimmed before upper-casing, so 'power' and 'Sqrt' reach
            // the same handlers as the upper-case names.
            const QString u = AsciiUpper(name.trimmed());
            try {
                // ScanMode is passed on so the aggregate scan can be tested through the same hook;
                // a wrong argument count comes back as a return value, not as a throw.
                if (CallBuiltInFunction(u, args, value, ScanMode) == TnbBuiltInCall::WrongArgumentCount)
                    Recorded = QStringLiteral("E' stato inserito un numero di parametri errato per la funzione : ") + u;
            } catch (const Exception&) {
                // The message joins the arguments' source texts with commas, and each keeps its
                // own spacing, so POWER(0, 2) is recorded with '(0, 2)'.
                Recorded = QStringLiteral("Tipi di parametri errati nella funzione: %1 (%2)").arg(u, args.join(u','));
                // Leaving the value Empty makes the evaluation fail as an unknown identifier,
                // which Check expects whenever a record is given.
                value = Variant();
            }
        };
        OnName = [this](const QString& name, Variant& value) {
            // Every requested name is logged, even one that resolves to nothing, so the tests see
            // exactly which branches and arguments were evaluated.
            Evaluated << name;
            // A name starting with v resolves to the text after the v, so [va] gives 'a' and [v2]
            // gives '2'; no other name is set here.
            if (name.startsWith(QLatin1String("v")))
                value = Variant(name.mid(1));
        };
    }

    struct Row {
        const char* text;
        Variant expected;
        const char* recorded = nullptr; // the resolver's record; the evaluation then fails as unknown
    };

    void Check(const std::vector<Row>& rows)
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            // Cleared for each row, so a message from an earlier row cannot match a later one.
            Recorded.clear();
            Variant v;
            const QString outcome = Outcome(QString::fromUtf8(r.text), &v);
            // A row with a record must record exactly that text and fail with the
            // unknown-identifier error; a row without one must record nothing and give the
            // expected Variant.
            if (r.recorded) {
                EXPECT_EQ(Recorded, QString::fromUtf8(r.recorded)) << "row " << i + 1 << " [" << r.text << "]";
                EXPECT_TRUE(outcome.startsWith(QStringLiteral("error: Identificatore sconosciuto:")))
                    << "row " << i + 1 << ": " << outcome.toStdString();
            } else {
                EXPECT_EQ(Recorded, QString()) << "row " << i + 1 << " [" << r.text << "]";
                EXPECT_EQ(v, r.expected) << "row " << i + 1 << " [" << r.text << "] " << outcome.toStdString();
            }
        }
    }

    // Passed to CallBuiltInFunction; set to true only in the aggregate-scan part of the IF test.
    bool ScanMode = false;
    QString Recorded;
    QStringList Evaluated;
};

TEST_F(Functions, ArithmeticAndRounding)
{
    // ROUND rounds halves to the even neighbour: 2.5 and -2.5 give 2 and -2, and 3.5 gives 4.
    // CEIL, FLOOR, ROUND and TRUNC give 32-bit integers, so FLOOR(2147483647.5) fits, while CEIL
    // of it (2147483648) and FLOOR(-2147483648.5) (-2147483649) fail. LN(0), SQRT(-1), EXP(1000),
    // the square of 10^200 and POWER with base 0 fail too. POWER(2, 3) is expected as
    // 7.999999999999998, carrying the rounding error of its computation.
    Check({
        /* 1 */ {"CEIL(1.2)", I(2)},
        /* 2 */ {"CEIL(-1.2)", I(-1)},
        /* 3 */ {"CEIL(3)", I(3)},
        /* 4 */ {"FLOOR(1.2)", I(1)},
        /* 5 */ {"FLOOR(-1.2)", I(-2)},
        /* 6 */ {"ROUND(2.5)", I(2)},
        /* 7 */ {"ROUND(3.5)", I(4)},
        /* 8 */ {"ROUND(-2.5)", I(-2)},
        /* 9 */ {"TRUNC(-2.7)", I(-2)},
        /* 10 */ {"INT(-2.7)", F(-2)},
        /* 11 */ {"FRAC(-2.7)", F(-0.7000000000000002)},
        /* 12 */ {"ABS(-3)", F(3)},
        /* 13 */ {"SQR(3)", F(9)},
        /* 14 */ {"SQRT(16)", F(4)},
        /* 15 */ {"EXP(0)", F(1)},
        /* 16 */ {"LN(1)", F(0)},
        /* 17 */ {"SIN(0) + COS(0) + ARCTAN(0)", F(1)},
        /* 18 */ {"POWER(2, 10)", F(1024)},
        /* 19 */ {"power(2, 3)", F(7.999999999999998)},
        /* 20 */ {"LN(0)", {}, "Tipi di parametri errati nella funzione: LN (0)"},
        /* 21 */ {"SQRT(-1)", {}, "Tipi di parametri errati nella funzione: SQRT (-1)"},
        /* 22 */ {"POWER(0, 2)", {}, "Tipi di parametri errati nella funzione: POWER (0, 2)"},
        /* 23 */ {"ROUND(3000000000)", {}, "Tipi di parametri errati nella funzione: ROUND (3000000000)"},
        /* 24 */ {"CEIL(2147483647.5)", {}, "Tipi di parametri errati nella funzione: CEIL (2147483647.5)"},
        /* 25 */ {"FLOOR(-2147483648.5)", {}, "Tipi di parametri errati nella funzione: FLOOR (-2147483648.5)"},
        /* 26 */ {"FLOOR(2147483647.5)", I(2147483647)},
        /* 27 */ {"EXP(1000)", {}, "Tipi di parametri errati nella funzione: EXP (1000)"},
        /* 28 */ {"SQR(10 ^ 200)", {}, "Tipi di parametri errati nella funzione: SQR (10 ^ 200)"},
        /* 29 */ {"ROUND(x)", I(2)},
        /* 30 */ {"ROUND(n)", {}, "Tipi di parametri errati nella funzione: ROUND (n)"},
        /* 31 */ {"ROUND()", {}, "E' stato inserito un numero di parametri errato per la funzione : ROUND"},
        /* 32 */ {"ROUND(1, 2)", {}, "E' stato inserito un numero di parametri errato per la funzione : ROUND"},
        /* 33 */ {"Sqrt(4) + sqrt(4) + SQRT(4)", F(6)},
    });
}

TEST_F(Functions, TextFunctions)
{
    // STR writes the locale's comma and VAL reads only that form, so VAL('1.5') fails. FILLSTR
    // gives empty text for a count of 0 or less, and for an empty pattern even with a huge count.
    // It fails where the result would hold 4000000000 characters. COPY treats a start below 1 as 1
    // and clips past the end; POS is case-sensitive and gives 0 for no match or an empty needle.
    // PHRASECASE capitalises each letter after a non-letter, as in L'Arte and 3D.
    Check({
        /* 1 */ {"STR(1.5)", T("1,5")},
        /* 2 */ {"VAL(STR(1.5))", F(1.5)},
        /* 3 */ {"VAL('1.5')", {}, "Tipi di parametri errati nella funzione: VAL ('1.5')"},
        /* 4 */ {"FILLSTR(3, 'ab')", T("ababab")},
        /* 5 */ {"FILLSTR(0, 'ab')", T("")},
        /* 6 */ {"FILLSTR(-4, 'ab')", T("")},
        /* 7 */ {"FILLSTR(2000000000, 'ab')", {}, "Tipi di parametri errati nella funzione: FILLSTR (2000000000, 'ab')"},
        /* 8 */ {"FILLSTR(2000000000, '')", T("")},
        /* 9 */ {"POS('b', 'abc')", I(2)},
        /* 10 */ {"POS('', 'abc')", I(0)},
        /* 11 */ {"POS('x', 'abc')", I(0)},
        /* 12 */ {"POS('B', 'abc')", I(0)},
        /* 13 */ {"COPY('abcdef', 0, 2)", T("ab")},
        /* 14 */ {"COPY('abcdef', 5, 9)", T("ef")},
        /* 15 */ {"COPY('abcdef', 7, 1)", T("")},
        /* 16 */ {"COPY('abcdef', 2, 0)", T("")},
        /* 17 */ {"COPY('abcdef', -5, 1)", T("a")},
        /* 18 */ {"LENGTH('àbc')", I(3)},
        /* 19 */ {"LENGTH(123)", I(3)},
        /* 20 */ {"UPPERCASE('àbc')", T("àBC")},
        /* 21 */ {"LOWERCASE('ÀBC')", T("Àbc")},
        /* 22 */ {"NAMECASE('mARIO rOSSI')", T("Mario rossi")},
        /* 23 */ {"NAMECASE('')", T("")},
        /* 24 */ {"NAMECASE('élan')", T("élan")},
        /* 25 */ {"PHRASECASE('mARIO rOSSI-bianchi l''arte')", T("Mario Rossi-Bianchi L'Arte")},
        /* 26 */ {"PHRASECASE('3d città')", T("3D Città")},
        /* 27 */ {"PHRASECASE('')", T("")},
        /* 28 */ {"STR(n)", {}, "Tipi di parametri errati nella funzione: STR (n)"},
        /* 29 */ {"UPPERCASE(n)", {}, "Tipi di parametri errati nella funzione: UPPERCASE (n)"},
        /* 30 */ {"STR(100000000000000000000)", T("1E20")},
    });
}

TEST_F(Functions, ConversionsOfDatesAndPatterns)
{
    // STRTODATE rejects a date that does not exist, such as 31 February. FORMATDATETIME accepts a
    // date, a day number (36526 is 1 January 2000) or text that reads as a date, and fails on
    // other text.
    Check({
        /* 1 */ {"STRTODATE('05/11/1998')", D(1998, 11, 5)},
        /* 2 */ {"STRTOTIME('18:00')", Variant::FromDateTime(0.75)},
        /* 3 */ {"STRTODATE('31/02/1998')", {}, "Tipi di parametri errati nella funzione: STRTODATE ('31/02/1998')"},
        /* 4 */ {"FORMATFLOAT('#,##0.00', 1234.5)", T("1.234,50")},
        /* 5 */ {"FORMATDATETIME('d mmmm yyyy', STRTODATE('05/11/1998'))", T("5 novembre 1998")},
        /* 6 */ {"FORMATDATETIME('dd/mm/yyyy', 36526)", T("01/01/2000")},
        /* 7 */ {"FORMATDATETIME('yyyy', '05/11/1998')", T("1998")},
        /* 8 */ {"FORMATDATETIME('yyyy', 'x')", {}, "Tipi di parametri errati nella funzione: FORMATDATETIME ('yyyy', 'x')"},
    });
}

TEST_F(Functions, IfEvaluatesOnlyTheChosenBranch)
{
    struct Case {
        const char* text;
        Variant expected;
        QStringList evaluated;
    };
    // Only a condition equal to 1 as a number picks the first branch: 5, -1 and Null pick the
    // second, while 1.0 and '1' pick the first. The names evaluated must be the chosen branch
    // alone.
    const Case cases[] = {
        /* 1 */ {"IF(1 > 2, [va], [vb])", T("b"), {"vb"}},
        /* 2 */ {"IF(2 > 1, [va], [vb])", T("a"), {"va"}},
        /* 3 */ {"IF(5, [va], [vb])", T("b"), {"vb"}},       // only 1 is true
        /* 4 */ {"IF(-1, [va], [vb])", T("b"), {"vb"}},
        /* 5 */ {"IF(1.0, [va], [vb])", T("a"), {"va"}},
        /* 6 */ {"IF('1', [va], [vb])", T("a"), {"va"}},     // compares as numbers
        /* 7 */ {"IF(n, [va], [vb])", T("b"), {"vb"}},        // Null differs from 1
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Evaluated.clear();
        Recorded.clear();
        Variant v;
        Outcome(QString::fromUtf8(cases[i].text), &v);
        EXPECT_EQ(v, cases[i].expected) << "row " << i + 1;
        EXPECT_EQ(Evaluated, cases[i].evaluated) << "row " << i + 1;
    }
    // The aggregate scan evaluates every branch, in order, and gives 1.
    ScanMode = true;
    Evaluated.clear();
    EXPECT_EQ(EvaluateExpression("IF([vc], [va], [vb])"), I(1));
    EXPECT_EQ(Evaluated, (QStringList{"vc", "va", "vb"}));
}

TEST_F(Functions, ArgumentsAreEvaluatedInTheFunctionsOrder)
{
    // Each list is the order in which names were asked for, which follows each function's own
    // handling rather than the written order; for example, COPY takes its start and length before
    // its text.
    const std::pair<const char*, QStringList> cases[] = {
        /* 1 */ {"FILLSTR([v2], [vab])", {"vab", "v2"}},
        /* 2 */ {"POS([vb], [vabc])", {"vabc", "vb"}},
        /* 3 */ {"COPY([vabc], [v1], [v2])", {"v1", "v2", "vabc"}},
        /* 4 */ {"POWER([v2], [v3])", {"v3", "v2"}},
        /* 5 */ {"FORMATFLOAT([v0], [v5])", {"v5", "v0"}},
        /* 6 */ {"FORMATDATETIME([vyyyy], [v01/01/2000])", {"v01/01/2000", "vyyyy"}},
        /* 7 */ {"FILLSTR([v2])", {}},                       // a wrong count evaluates nothing
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Evaluated.clear();
        // The result is ignored; only the order of evaluation is checked.
        Outcome(QString::fromUtf8(cases[i].first));
        EXPECT_EQ(Evaluated, cases[i].second) << "row " << i + 1;
    }
}

TEST_F(Functions, MoneyAndEuro)
{
    // The rate is 1936.27 money units per euro: 10000 gives 5,16 euro. One euro gives C(19362700),
    // counted in ten-thousandths, just as C(15000) prints as 1,5 in the formatting tests. Amounts
    // round to two decimals, so -0.001 gives € 0,00 with no sign.
    Check({
        /* 1 */ {"EURO(1234.5)", T("€ 1.234,50")},
        /* 2 */ {"EURO(-0.001)", T("€ 0,00")},
        /* 3 */ {"MONEYTOEUROVAL(1936.27)", F(1)},
        /* 4 */ {"MONEYTOEURO(10000)", T("€ 5,16")},
        /* 5 */ {"MONEYTOEURO(1000000000)", T("€ 516.456,90")},
        /* 6 */ {"EUROTOMONEYVAL(1)", C(19362700)},
        /* 7 */ {"EUROTOMONEYVAL(0.5)", C(9681350)},
        /* 8 */ {"EUROTOMONEY(1)", T("€ 1.936,27")},
        /* 9 */ {"MONEY(-5)", T("€ -5,00")},
        /* 10 */ {"MONEY(1234.567)", T("€ 1.234,57")},
        /* 11 */ {"MONEY('1e30')", {}, "Tipi di parametri errati nella funzione: MONEY ('1e30')"},
        /* 12 */ {"NUMBERTOLETTER(10 ^ 16)", {}, "Tipi di parametri errati nella funzione: NUMBERTOLETTER (10 ^ 16)"},
        /* 13 */ {"MONEYTOEUROVAL(n)", {}, "Tipi di parametri errati nella funzione: MONEYTOEUROVAL (n)"},
        /* 14 */ {"MONEYTOEUROVAL('abc')", {}, "Tipi di parametri errati nella funzione: MONEYTOEUROVAL ('abc')"},
    });
    // The user's own settings stay as they were, also after a failure.
    const TFormatSettings before = DefaultFormatSettings();
    // MONEY('x') fails; the shared settings' NegCurrFormat must still hold its old value
    // afterwards.
    Outcome("MONEY('x')");
    EXPECT_EQ(DefaultFormatSettings().NegCurrFormat, before.NegCurrFormat);
    // Another symbol and position: the money form follows the locale, the euro form does not.
    DefaultFormatSettings().CurrencyString = QStringLiteral("L.");
    DefaultFormatSettings().CurrencyFormat = 3;
    DefaultFormatSettings().CurrencyDecimals = 0;
    EXPECT_EQ(EvaluateExpression("MONEY(1500)"), T("1.500 L."));
    EXPECT_EQ(EvaluateExpression("MONEY(-1500)"), T("L. -1.500"));
    EXPECT_EQ(EvaluateExpression("EURO(2)"), T("€ 2,00"));
}

TEST_F(Functions, NumbersInWords)
{
    // Words are joined without spaces, and uno becomes un before milione and miliardo. Leading
    // zeros of the decimals are each read as zero, then the rest as one number: .05 gives 'zero
    // cinque' and .56 'cinquantasei'.
    const std::pair<const char*, const char*> rows[] = {
        /* 1 */ {"0", "zero"},
        /* 2 */ {"1", "uno"},
        /* 3 */ {"21", "ventuno"},
        /* 4 */ {"28", "ventotto"},
        /* 5 */ {"181", "centoottantuno"},
        /* 6 */ {"1001", "milleuno"},
        /* 7 */ {"2001", "duemilauno"},
        /* 8 */ {"21000", "ventunomila"},
        /* 9 */ {"1001000", "unmilionemille"},
        /* 10 */ {"2500000", "duemilionicinquecentomila"},
        /* 11 */ {"12.05", "dodici virgola zero cinque"},
        /* 12 */ {"-1234.56", "meno milleduecentotrentaquattro virgola cinquantasei"},
        /* 13 */ {"0.5", "zero virgola cinque"},
        /* 14 */ {"0.0001", "zero virgola zero zero zero uno"},
        /* 15 */ {"111", "centoundici"},
        /* 16 */ {"1000000000", "unmiliardo"},
        /* 17 */ {"2000000000000", "duemilamiliardi"},
        /* 18 */ {"1000000000000", "millemiliardi"},
        /* 19 */ {"900000000000001", "novecentomilamiliardiuno"},
        /* 20 */ {"17", "diciassette"},
        /* 21 */ {"101", "centouno"},
        /* 22 */ {"808", "ottocentootto"},
        /* 23 */ {"1000", "mille"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(EvaluateExpression(QStringLiteral("NUMBERTOLETTER(%1)").arg(QLatin1String(rows[i].first))),
                  T(rows[i].second))
            << "row " << i + 1;
    }
    // TCurrency counts in ten-thousandths, so the raw INT64_MAX is 922337203685477.5807: the whole
    // part in words, then 5807 after virgola.
    EXPECT_EQ(NumberToLetter(TCurrency::FromRaw(INT64_MAX)),
              QStringLiteral("novecentoventiduemilamiliarditrecentotrentasettemiliardiduecentotremilioni"
                             "seicentoottantacinquemilaquattrocentosettantasette virgola cinquemilaottocentosette"));
}

TEST_F(Functions, LibrariesAnswerByTheirSortedList)
{
    // ComputeFunction receives an index into List and echoes the name as stored there, followed by
    // its first argument's debug text.
    class Library : public TnbFunctionLibrary {
    public:
        Library()
        {
            List.Add("Zeta");
            List.Add("alfa");
        }
        ~Library() override
        {
            // Freed is set only on the registered instance, so its destructor reports through it
            // that it ran.
            if (Freed)
                *Freed = true;
        }
        void ComputeFunction(int index, const Variant& p1, const Variant&, const Variant&, Variant& value) override
        {
            value = Variant(QStringLiteral("%1:%2").arg(List[index], p1.DebugText()));
        }
        bool* Freed = nullptr;
    };
    Library library;
    Variant v(int32_t(7));
    // 'ALFA' matches 'alfa' regardless of case; a match returns true and replaces v.
    EXPECT_TRUE(CallFunctionLibrary(library, "ALFA", I(1), {}, {}, v));
    EXPECT_EQ(v, T("alfa:Integer 1"));
    EXPECT_TRUE(CallFunctionLibrary(library, "zeta", {}, {}, {}, v));
    EXPECT_EQ(v, T("Zeta:Empty"));
    v = I(7);
    // An unknown name returns false and must leave v untouched, still Integer 7.
    EXPECT_FALSE(CallFunctionLibrary(library, "beta", {}, {}, {}, v));
    EXPECT_EQ(v, I(7));

    // A registered library lives until the engine unit ends.
    StartEngineUnits();
    bool freed = false;
    FunctionLibraries[0] = std::make_unique<Library>();
    static_cast<Library&>(*FunctionLibraries[0]).Freed = &freed;
    FunctionLibraryCount = 1;
    // Ending the engine globals must destroy each registered library and empty the registry;
    // freed, written through the destructor's pointer, shows the destruction ran.
    DoneEngineGlobals();
    InitEngineGlobals();
    EXPECT_TRUE(freed);
    EXPECT_EQ(FunctionLibraryCount, 0);
    EXPECT_EQ(FunctionLibraries[0], nullptr);
}

TEST(FunctionCatalogue, LinesHaveTheStoredFormAndNameEveryFunction)
{
    QStringList names;
    // Each line reads NAME=a |b |c: three parts split at '|', the first two ending in a space and
    // the last two not starting with one.
    for (const char* line : FunctionCatalogue) {
        const QString l = QString::fromUtf8(line);
        const qsizetype eq = l.indexOf(u'=');
        ASSERT_GT(eq, 0) << line;
        const QStringList parts = l.mid(eq + 1).split(u'|');
        ASSERT_EQ(parts.size(), 3) << line;
        EXPECT_TRUE(parts[0].endsWith(u' ') && parts[1].endsWith(u' ')) << line;
        EXPECT_FALSE(parts[1].startsWith(u' ') || parts[2].startsWith(u' ')) << line;
        names << l.left(eq);
    }
    // Every built-in function, the statistics and PI are described.
    for (const char* f : {"STR", "FILLSTR", "CEIL", "FLOOR", "IF", "INT", "FRAC", "ABS", "ARCTAN", "COS", "EXP", "LN",
                          "SIN", "SQR", "SQRT", "POS", "LENGTH", "ROUND", "TRUNC", "POWER", "UPPERCASE", "LOWERCASE",
                          "COPY", "VAL", "STRTODATE", "STRTOTIME", "NAMECASE", "PHRASECASE", "NUMBERTOLETTER",
                          "FORMATFLOAT", "FORMATDATETIME", "MONEYTOEURO", "EURO", "MONEY", "EUROTOMONEY",
                          "EUROTOMONEYVAL", "MONEYTOEUROVAL", "COUNT", "SUM", "AVG", "MIN", "MAX", "PI"})
        EXPECT_TRUE(names.contains(QLatin1String(f))) << f;
    // The 43 names listed above account for every line, and removeDuplicates returns how many it
    // removed, so 0 means no name appears twice.
    EXPECT_EQ(names.size(), 43);
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_TRUE(ExtraFunctionDescriptions().IsEmpty());
}

} // namespace
