/*
 * Every call throws. The dataset's filter scope is left as the exception unwinds.
 */
#include "engine/DataLookup.h"
#include "engine/Dataset.h"
#include "platform/Exception.h"

bool FilterRejectsRecord(const QString& filter, TDataSet* dataSet)
{
    TFilterScope scope(dataSet);
    (void)filter;
    throw Exception(QStringLiteral("expression evaluator not yet available"));
}
