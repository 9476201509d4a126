#include "engine/DataLookup.h"
#include "engine/Dataset.h"
#include "engine/Expr.h"
#include "engine/Variant.h"

bool FilterRejectsRecord(const QString& filter, TDataSet* dataSet)
{
    TFilterScope scope(dataSet);
    Variant value;
    EvaluateExpression(filter, value);
    // Comparisons give 1 or 0; Null (an empty filter) is no 0 and passes.
    return VarCompare(value, Variant(int32_t(0))) == 0;
}
