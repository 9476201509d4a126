// The cost of one text object's expression: two bracketed references answered by a handler,
// arithmetic, a built-in function call and formatting, against the cost of one handler call.
// And the report's own resolution of a name, with and without report variables to search.
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/expr/FormatValue.h"
#include "engine/expr/Functions.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "engine/data/Values.h"

#include "bench/BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace {

// Answers names from a table and calls through the built-in functions, as the report's resolver
// does for a variable or field and a function.
struct TBenchHandler {
    QHash<QString, Variant> Names{{QStringLiteral("Prezzo"), Variant(12.5)}, {QStringLiteral("Quantita"), Variant(int32_t(3))}};

    void operator()(const QString& name, const QStringList* arguments, Variant& value) const
    {
        const QString trimmed = name.trimmed();
        if (arguments) {
            CallBuiltInFunction(trimmed.toUpper(), *arguments, value);
            return;
        }
        if (auto it = Names.constFind(trimmed); it != Names.constEnd())
            value = it.value();
    }
};

const QString TypicalExpression = QStringLiteral("[Prezzo] * [Quantita] * 1.22 + ROUND(12.5)");
const TnbFormat NumberFormat = MakeFormat(fcNumber, 3, 2, ',');

void Install()
{
    DefaultFormatSettings() = TFormatSettings::Italian();
    SetExpressionHandler(TBenchHandler());
}

void BM_HandlerCall(benchmark::State& state)
{
    const TBenchHandler handler;
    const QString name = QStringLiteral("Prezzo");
    for (auto _ : state) {
        Variant value;
        handler(name, nullptr, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_HandlerCall);

void BM_TypicalExpressionFormatted(benchmark::State& state)
{
    Install();
    for (auto _ : state) {
        Variant value;
        EvaluateExpression(TypicalExpression, value);
        QString text = FormatValue(value, NumberFormat, QString());
        benchmark::DoNotOptimize(text);
    }
    FreeExpressionEvaluator();
}
BENCHMARK(BM_TypicalExpressionFormatted);

void BM_TypicalExpressionOnly(benchmark::State& state)
{
    Install();
    for (auto _ : state) {
        Variant value;
        EvaluateExpression(TypicalExpression, value);
        benchmark::DoNotOptimize(value);
    }
    FreeExpressionEvaluator();
}
BENCHMARK(BM_TypicalExpressionOnly);

void BM_FormatNumberOnly(benchmark::State& state)
{
    DefaultFormatSettings() = TFormatSettings::Italian();
    const Variant value(1234.5678);
    for (auto _ : state) {
        QString text = FormatValue(value, NumberFormat, QString());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatNumberOnly);

// One variable and one system name, as a report with that many variables (the argument) resolves
// them: the variables are searched by name before anything else.
void BM_ReportNameLookup(benchmark::State& state)
{
    Bench::EnsureApplication();
    StartEngineUnits();
    ResetEngineState();
    {
        TnbReport report;
        TnbValues& values = *report.Values;
        for (int i = 0; i < state.range(0); ++i)
            values.NameList.SetString(values.AddEntry(), QStringLiteral("Variabile%1").arg(i, 3, 10, QChar(u'0')));
        values.NameList.SetSorted(true);
        const QString variable = QStringLiteral("Variabile%1").arg(state.range(0) / 2, 3, 10, QChar(u'0'));
        const QString system = QStringLiteral("PAGE#");
        for (auto _ : state) {
            Variant a, b;
            ResolveExpressionName(variable, a);
            ResolveExpressionName(system, b);
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
        }
    }
    ResetEngineState();
}
BENCHMARK(BM_ReportNameLookup)->Arg(0)->Arg(40);

} // namespace
