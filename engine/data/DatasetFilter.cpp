#include "engine/data/DataLookup.h"
#include "engine/data/Dataset.h"
#include "engine/expr/Expr.h"
#include "engine/expr/Variant.h"

bool FilterRejectsRecord(const QString& filter, TDataSet* dataSet)
{
    TFilterScope scope(dataSet);
    Variant value;
    EvaluateExpression(filter, value);
    // Comparisons give 1 or 0; Null (an empty filter) is no 0 and passes.
    return VarCompare(value, Variant(int32_t(0))) == 0;
}
