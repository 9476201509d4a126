#include "engine/data/FieldText.h"

#include "engine/data/DataLookup.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/expr/FormatValue.h"
// The text of a field is made for the object that shows it, under that object's format.
#include "engine/objects/MemoView.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "engine/data/Values.h"
#include "engine/objects/View.h"
#include "platform/core/Exception.h"
#include "platform/data/Field.h"
#include "platform/core/StringList.h"
#include "platform/locale/Win1252.h"

namespace {

QString MessageOf(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        return e->Message();
    return QString::fromUtf8(error.what());
}

// A CR LF pair anywhere in the text; the search for the CR alone is the quick one.
bool HasLineBreak(const QString& text)
{
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0 && cr + 1 < text.size(); cr = text.indexOf(u'\r', cr + 1))
        if (text[cr + 1] == u'\n')
            return true;
    return false;
}

// The value of a bracketed text: a name the resolver knows, else an expression.
Variant ValueOf(const QString& expression)
{
    Variant value;
    ResolveExpressionName(expression, value);
    if (value.IsEmpty())
        EvaluateExpression(expression, value);
    return value;
}

// A date and time pattern that writes numbers, separators and its own text only: no day or
// month names, no formats or AM/PM texts of the settings (an empty pattern is the settings'
// short date format).
bool WritesNumbersOnly(const QString& pattern)
{
    if (pattern.isEmpty())
        return false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar l = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == l)
            ++run;
        if (l == u'c' || l == u't' || l == u'a' || ((l == u'd' || l == u'm') && run > 2))
            return false;
        i += run;
    }
    return true;
}

// Whether formatting the value for view could give a text with a line break. A number or a
// Boolean shown as text, number or Boolean, and a date shown through a pattern of numbers, are
// made of digits, signs, separators, fixed words and the pattern's own text only; anything else
// may bring line breaks along.
bool FormattedTextMayBreakLines(const Variant& value, const TnbView& view)
{
    const int category = FormatCategory(view.Format);
    const TFormatSettings& fs = DefaultFormatSettings();
    QChar separators[3] = {fs.DecimalSeparator, fs.ThousandSeparator, QChar(Win1252::DecodeChar(FormatSeparator(view.Format)))};
    switch (value.Type()) {
    case TVarType::Integer:
    case TVarType::Int64:
    case TVarType::Float:
    case TVarType::Boolean:
        if (category != fcText && category != fcNumber && category != fcBoolean)
            return true;
        break;
    case TVarType::DateTime:
        if ((category != fcDate && category != fcTime) || FormatKind(view.Format) != 4 || !WritesNumbersOnly(view.FormatStr))
            return true;
        separators[0] = fs.DateSeparator;
        break;
    default: return true;
    }
    for (const QChar c : separators)
        if (c == u'\r' || c == u'\n')
            return true;
    return view.FormatStr.contains(u'\r') || view.FormatStr.contains(u'\n');
}

} // namespace

QString GetFieldText(TnbReport& report, const QString& expression, bool formatted)
{
    TnbEngineState& e = Engine();
    if (e.PreparationFailed)
        return {};
    try {
        Variant value = ValueOf(expression);
        // The page's scan only registers the aggregates its expressions use.
        if (e.AggregateOwner)
            return VarToPlainText(value);
        e.SetLastMemoValue(value);
        TnbView* view = e.ActiveView;
        // Unformatted texts are never shown: only a line break the text would hold is kept.
        if (!formatted && view && !FormattedTextMayBreakLines(value, *view))
            return {};
        const QString text = view ? report.FormatValue(value, view->Format, view->FormatStr) : VarToPlainText(value);
        // An integer shown as text is digits and a sign, with no line break to look for.
        const TVarType type = value.Type();
        const bool digits = view && FormatCategory(view->Format) == fcText && (type == TVarType::Integer || type == TVarType::Int64);
        if (!digits && HasLineBreak(text))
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
    if (report.HasBlobFields)
        AssignNamedBlobField(report, lines, view);
}

void AssignNamedBlobField(TnbReport& report, TStringList& lines, TnbView& view)
{
    if (lines.IsEmpty())
        return;
    const QString& first = lines[0];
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
    return VarCompare(value, Variant(int32_t(1))) == 0;
}
