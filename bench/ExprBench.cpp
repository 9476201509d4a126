// The cost of one text object's expression: two bracketed references answered by a handler,
// arithmetic, a built-in function call and formatting, against the cost of one handler call.
#include "engine/Expr.h"
#include "engine/FormatValue.h"
#include "engine/Functions.h"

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

} // namespace
