/*
 * Produces the text a report object prints for a bracketed text, loads a BLOB field into an object
 * whose first line names one, and tests conditions. Evaluation failures become the single
 * preparation error, and the caller gets an empty string instead of an exception.
 */
#include "engine/FieldText.h"

#include "engine/DataLookup.h"
#include "engine/EngineState.h"
#include "engine/Expr.h"
#include "engine/MemoView.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "engine/Values.h"
#include "engine/View.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/StringList.h"

namespace {

QString MessageOf(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        return e->Message();
    return QString::fromUtf8(error.what());
}

// The value of a bracketed text: a name the resolver knows, else an expression.
Variant ValueOf(const QString& expression)
{
    Variant value;
    ResolveExpressionName(expression, value);
    // An Empty value means the handler did not know the text as a name, so only then is it parsed
    // as an expression; any answer the handler stored is kept as it is.
    if (value.IsEmpty())
        EvaluateExpression(expression, value);
    return value;
}

} // namespace

QString GetFieldText(TnbReport& report, const QString& expression)
{
    TnbEngineState& e = Engine();
    // After the first recorded error, every later text is empty and nothing is evaluated.
    if (e.PreparationFailed)
        return {};
    try {
        Variant value = ValueOf(expression);
        // The page's scan only registers the aggregates its expressions use.
        if (e.AggregateOwner)
            return VarToPlainText(value);
        e.LastMemoValue = value;
        TnbView* view = e.ActiveView;
        const QString text = view ? report.FormatValue(value, view->Format, view->FormatStr) : VarToPlainText(value);
        // A CRLF in the formatted text marks a memo view as holding line breaks; other kinds of
        // view are left alone.
        if (text.contains(QLatin1String("\r\n")))
            if (auto* memo = dynamic_cast<TnbCustomMemoView*>(view))
                memo->HasLineBreaks = 1;
        return text;
    } catch (const std::exception& error) {
        SetPreparationError(QStringLiteral("Errore. ") + MessageOf(error));
        return {};
    }
}

void AssignBlobField(TnbReport& report, TStringList& lines, TnbView& view)
{
    if (!report.HasBlobFields || lines.IsEmpty())
        return;
    const QString& first = lines[0];
    // Only a first line longer than two characters that starts with '[' can name a field. For
    // "[Photo]" the last ']' is at 6, so mid(1, 5) gives "Photo"; a line without ']' gives an
    // empty name.
    if (first.size() <= 2 || !first.startsWith(u'['))
        return;
    const qsizetype close = first.lastIndexOf(u']');
    const QString name = close < 0 ? QString() : first.mid(1, close - 1);

    TField* field = nullptr;
    const TnbValue* variable = report.Values ? report.Values->FindByName(name) : nullptr;
    if (variable) {
        // Only a variable bound to a dataset field can name a BLOB.
        if (variable->Kind == 1)
            field = variable->Field;
    } else {
        TDataSet* dataSet = nullptr;
        FindFieldInCurrentBand(name, dataSet, field);
    }
    if (field && field->IsBlob())
        view.LoadBlobField(*field);
}

bool ConditionHolds(const QString& condition)
{
    const Variant value = EvaluateExpression(condition);
    // The condition holds only when its value compares equal to the Integer 1 under VarCompare; an
    // evaluation error is thrown to the caller.
    return VarCompare(value, Variant(int32_t(1))) == 0;
}
