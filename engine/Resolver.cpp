/*
 * Resolves names and calls for the expression evaluator. A plain name is tried in turn as a
 * variable of the active report (host OnGetValue first, then the variable's own definition), as
 * PI, as a field or dataset of the current band, and as a system value. A call goes to the
 * statistic functions, then the built-ins, then the function libraries and OnUserFunction. Wrong
 * argument counts and failing calls are recorded with SetPreparationError, and once the
 * preparation has failed every lookup yields an empty value. Boolean results come out as integer 1
 * or 0.
 */
#include "engine/Resolver.h"

#include "engine/Aggregates.h"
#include "engine/Band.h"
#include "engine/Constants.h"
#include "engine/DataLookup.h"
#include "engine/EngineState.h"
#include "engine/Expr.h"
#include "engine/FunctionLibrary.h"
#include "engine/Functions.h"
#include "engine/Globals.h"
#include "engine/Page.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "engine/Values.h"
#include "platform/Component.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {
// The system values: the last formatted value and the special variables a build knows.
void SystemValue(const QString& upper, Variant& value)
{
    TnbEngineState& e = Engine();
    if (upper == u"VALUE" || upper == Globals().ValueWordUpper) {
        value = e.LastMemoValue;
    } else if (upper == u"PAGE#") {
        TnbReport* running = e.RunningReport;
        const bool interleaved = running && running->InterleavePages != 0 && running->InterleavedNumbering != 0;
        // Example: with PageOrder {2, 0, 1} and interleaved numbering, output index 0 prints as
        // page 2; without interleaving it prints as 1.
        value = Variant(int32_t(interleaved ? PrintedPageNumber(e.OutputPageIndex) : e.OutputPageIndex + 1));
    } else if (upper == u"DATE") {
        value = Variant::FromDateTime(e.ReportDate);
    } else if (upper == u"TIME") {
        value = Variant::FromDateTime(e.ReportTime);
    } else if (upper == u"TOTALPAGES") {
        value = Variant(int32_t(e.TotalPages));
    } else if (upper == u"LINE#") {
        // Without an active band or page these values stay empty.
        if (e.ActiveBand)
            value = Variant(int32_t(e.ActiveBand->LineNo));
    } else if (upper == u"LINETHROUGH#") {
        if (e.ActiveBand)
            value = Variant(int32_t(e.ActiveBand->LineThroughNo));
    } else if (upper == u"COLUMN#") {
        if (e.ActivePage)
            value = Variant(int32_t(e.ActivePage->ColumnNo));
    } else if (upper == u"CURRENT#") {
        if (e.ActivePage)
            value = Variant(int32_t(e.ActivePage->CurrentNo));
    }
}

// A data field of the current band, or the name of its dataset.
void DataFieldValue(const QString& upper, Variant& value)
{
    TDataSet* dataSet = nullptr;
    TField* field = nullptr;
    FindFieldInCurrentBand(upper, dataSet, field);
    // A field found wins; otherwise a name matching the band's dataset, plain or as OWNER.NAME,
    // yields that same upper-case text.
    if (field) {
        value = FieldValue(*field);
        return;
    }
    if (!dataSet)
        return;
    const QString name = UpperAscii(dataSet->Name());
    const QString qualified = dataSet->Owner() ? UpperAscii(dataSet->Owner()->Name()) + u'.' + name : name;
    if (upper == qualified || upper == name)
        value = Variant(upper);
}
} // namespace

// Null fields become an empty string for text, integer 0 for numeric, date and boolean ones, and
// Null otherwise. Non-null booleans become 1 or 0, integer types int32, Largeint int64, currency a
// currency value, and other numbers a double.
Variant FieldValue(const TField& field)
{
    if (field.IsNull()) {
        switch (field.Category()) {
        case TFieldCategory::String: return Variant(QString());
        case TFieldCategory::Numeric:
        case TFieldCategory::DateTime:
        case TFieldCategory::Boolean: return Variant(int32_t(0));
        default: return Variant::Null();
        }
    }
    switch (field.Category()) {
    case TFieldCategory::Boolean: return Variant(int32_t(field.AsBoolean() ? 1 : 0));
    case TFieldCategory::DateTime: return Variant::FromDateTime(field.AsDateTime());
    case TFieldCategory::Numeric:
        switch (field.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc: return Variant(int32_t(field.AsInteger()));
        case ftLargeint: return Variant(int64_t(field.AsInteger()));
        case ftCurrency: return Variant(Numbers::DoubleToCurrency(field.AsFloat()));
        default: return Variant(field.AsFloat());
        }
    case TFieldCategory::Binary: return Variant::Null();
    default: return Variant(field.AsString());
    }
}

// Returns the 1-based position of pageIndex in PageOrder, or pageIndex + 1 when it is not listed.
int PrintedPageNumber(int pageIndex)
{
    const TnbEngineState& e = Engine();
    for (size_t j = 0; j < e.PageOrder.size(); ++j)
        if (e.PageOrder[j] == pageIndex)
            return int(j) + 1;
    return pageIndex + 1;
}

void TnbReport::GetIdentifierValue(const QString& name, const QStringList* arguments, Variant& value)
{
    TnbEngineState& e = Engine();
    // An empty value means unresolved, so each later step runs only while it stays empty.
    value = Variant();
    if (e.PreparationFailed)
        return;
    const QString trimmed = name.trimmed();
    // Matching uses the upper-case name; host events and libraries get the trimmed name in its own
    // case.
    QString upper = UpperAscii(trimmed);

    if (!arguments) {
        TnbReport* active = e.ActiveReport;
        // Variables come from the active report, which need not be this one.
        if (TnbValue* variable = active ? active->Values->FindByName(upper) : nullptr) {
            if (active->OnGetValue)
                active->OnGetValue(trimmed, value);
            // Kind 0 gives Null. Kind 1 reads the field written as DataSet."Field", so DataSetName
            // Orders and FieldName Total search Orders."Total". SubKind 1 evaluates the expression
            // kept in FieldName, and any other listed SubKind renames the lookup to its special
            // variable for SystemValue below.
            if (value.IsEmpty()) {
                if (variable->Kind == 0) {
                    value = Variant::Null();
                } else if (variable->Kind == 1) {
                    TDataSet* dataSet = nullptr;
                    TField* field = nullptr;
                    FindFieldInCurrentBand(variable->DataSetName + QStringLiteral(".\"") + variable->FieldName + u'"',
                                           dataSet, field);
                    if (field)
                        value = FieldValue(*field);
                } else if (variable->SubKind == 1) {
                    EvaluateExpression(variable->FieldName, value);
                } else if (variable->SubKind >= 0 && variable->SubKind < int(kSpecialVars.size()) &&
                           kSpecialVars[size_t(variable->SubKind)]) {
                    upper = QString::fromLatin1(kSpecialVars[size_t(variable->SubKind)]);
                }
            }
        } else if (upper == u"PI") {
            value = Variant(3.141592653589793);
        }
        if (value.IsEmpty())
            DataFieldValue(upper, value);
        if (value.IsEmpty())
            SystemValue(upper, value);
    } else {
        try {
            // The last argument tells the built-ins whether an aggregate owner is set.
            TnbBuiltInCall call = CallStatisticFunction(*this, upper, *arguments, value);
            if (call == TnbBuiltInCall::NotBuiltIn)
                call = CallBuiltInFunction(upper, *arguments, value, e.AggregateOwner != nullptr);
            switch (call) {
            case TnbBuiltInCall::WrongArgumentCount:
                SetPreparationError(QStringLiteral("E' stato inserito un numero di parametri errato per la funzione : ") +
                                    upper);
                value = Variant();
                break;
            default: break;
            }
        } catch (const std::exception&) {
            SetPreparationError(QStringLiteral("Tipi di parametri errati nella funzione: ") + upper + QStringLiteral(" (") +
                                arguments->join(u',') + u')');
            value = Variant();
        }
    }

    if (value.IsEmpty()) {
        // At most three arguments are evaluated and passed on; a plain name passes three empty
        // values.
        Variant p[3];
        if (arguments)
            for (int i = 0; i < 3 && i < arguments->size(); ++i)
                EvaluateExpression(arguments->at(i), p[i]);
        // Libraries are asked in order and the first that answers wins; OnUserFunction comes last.
        for (int i = 0; i < FunctionLibraryCount && value.IsEmpty(); ++i) {
            Variant answer;
            if (FunctionLibraries[size_t(i)] &&
                CallFunctionLibrary(*FunctionLibraries[size_t(i)], trimmed, p[0], p[1], p[2], answer)) {
                value = answer;
                break;
            }
        }
        if (value.IsEmpty() && OnUserFunction)
            OnUserFunction(trimmed, p[0], p[1], p[2], value);
    }
    if (value.Type() == TVarType::Boolean)
        value = Variant(int32_t(value.RawInteger() != 0 ? 1 : 0));
}
