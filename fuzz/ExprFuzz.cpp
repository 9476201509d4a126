// An expression text is evaluated with the host's table on its first record, so that field
// names, aggregates and the function library are all within reach.

#include "fuzz/FuzzSupport.h"

#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/Report.h"
#include "platform/core/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Start();
    ResetEngineState();
    TnbReport report;
    Engine().ActiveReport = &report;
    Variant value;
    try {
        EvaluateExpression(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)), value);
    } catch (const Exception&) {
    }
    ResetEngineState();
    return 0;
}
