#include "engine/expr/Resolver.h"

// The resolver is where expressions meet the build: it reads the running band's aggregates,
// the report's variables and fields, and the page being laid out.
#include "engine/layout/Aggregates.h"
#include "engine/layout/Band.h"
#include "engine/Constants.h"
#include "engine/data/DataLookup.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/expr/FunctionLibrary.h"
#include "engine/expr/Functions.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "engine/data/Values.h"
#include "platform/core/Component.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/locale/Numbers.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {
// The names with a meaning of their own; the word for VALUE in the user's language is compared
// where it is used, since it is the language's and not the name's.
enum class TSpecialName : uint8_t {
    None,
    Pi,
    Value,
    PageNo,
    Date,
    Time,
    TotalPages,
    LineNo,
    LineThroughNo,
    ColumnNo,
    CurrentNo,
};

TSpecialName SpecialNameOf(const QString& upper)
{
    static const std::pair<const char16_t*, TSpecialName> names[] = {
        {u"PI", TSpecialName::Pi},
        {u"VALUE", TSpecialName::Value},
        {u"PAGE#", TSpecialName::PageNo},
        {u"DATE", TSpecialName::Date},
        {u"TIME", TSpecialName::Time},
        {u"TOTALPAGES", TSpecialName::TotalPages},
        {u"LINE#", TSpecialName::LineNo},
        {u"LINETHROUGH#", TSpecialName::LineThroughNo},
        {u"COLUMN#", TSpecialName::ColumnNo},
        {u"CURRENT#", TSpecialName::CurrentNo},
    };
    for (const auto& [name, special] : names)
        if (upper == QStringView(name))
            return special;
    return TSpecialName::None;
}

// What a name's text tells by itself, worked out once per text: the same bracket texts are asked
// for on every record. Only the last field lookup depends on anything else, and it is kept with
// the dataset and field list generation it was made in.
struct TNameInfo {
    QString Trimmed;
    QString Upper;
    TSpecialName Special = TSpecialName::None;
    bool Bare = false;  // a field of the current band's dataset, as FindFieldInCurrentBand takes it
    QString FieldName;  // Upper without its enclosing quotes
    TDataSet* LookedUpIn = nullptr;
    uint64_t LookedUpGeneration = 0;
    TField* Field = nullptr;

    explicit TNameInfo(const QString& name) : Trimmed(name.trimmed()), Upper(UpperAscii(Trimmed))
    {
        Special = SpecialNameOf(Upper);
        Bare = IsBareFieldName(Upper);
        FieldName = Upper;
        RemoveQuotes(FieldName);
    }

    TField* FindField(TDataSet& dataSet)
    {
        if (LookedUpIn != &dataSet || LookedUpGeneration != dataSet.FieldListGeneration()) {
            Field = dataSet.FindField(FieldName);
            LookedUpIn = &dataSet;
            LookedUpGeneration = dataSet.FieldListGeneration();
        }
        return Field;
    }
};

// The infos by text. Entries never move (a node container), and the cache is emptied only when
// no resolution is running, so an info stays valid while a handler, an expression variable or a
// nested resolution runs inside the one that holds it.
constexpr size_t kMaxNameInfos = 4096;
TTextCache<TNameInfo> gNameInfos;
int gResolving = 0;

class TResolvingScope {
public:
    TResolvingScope() { ++gResolving; }
    ~TResolvingScope() { --gResolving; }
    TResolvingScope(const TResolvingScope&) = delete;
    TResolvingScope& operator=(const TResolvingScope&) = delete;
};

TNameInfo& NameInfoOf(const QString& name)
{
    return gNameInfos.Get(name, gResolving == 1, kMaxNameInfos, [&] { return TNameInfo(name); });
}

// The system values: the last formatted value and the special variables a build knows.
void SystemValue(const QString& upper, TSpecialName special, Variant& value)
{
    TnbEngineState& e = Engine();
    if (special == TSpecialName::Value || upper == Globals().ValueWordUpper) {
        value = ReadLastMemoValue();
        return;
    }
    switch (special) {
    case TSpecialName::PageNo: {
        TnbReport* running = e.RunningReport;
        const bool interleaved = running && running->InterleavePages != 0 && running->InterleavedNumbering != 0;
        value = Variant(int32_t(interleaved ? PrintedPageNumber(e.OutputPageIndex) : e.OutputPageIndex + 1));
        break;
    }
    case TSpecialName::Date: value = Variant::FromDateTime(e.ReportDate); break;
    case TSpecialName::Time: value = Variant::FromDateTime(e.ReportTime); break;
    case TSpecialName::TotalPages: value = Variant(int32_t(e.TotalPages)); break;
    case TSpecialName::LineNo:
        if (e.ActiveBand)
            value = Variant(int32_t(e.ActiveBand->LineNo));
        break;
    case TSpecialName::LineThroughNo:
        if (e.ActiveBand)
            value = Variant(int32_t(e.ActiveBand->LineThroughNo));
        break;
    case TSpecialName::ColumnNo:
        if (e.ActivePage)
            value = Variant(int32_t(e.ActivePage->ColumnNo));
        break;
    case TSpecialName::CurrentNo:
        if (e.ActivePage)
            value = Variant(int32_t(e.ActivePage->CurrentNo));
        break;
    default: break;
    }
}

// Whether a name in capitals is the ASCII upper-casing of a text, without building that.
bool IsUpperOf(QStringView upper, QStringView text)
{
    if (upper.size() != text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (upper[i].unicode() != (c >= u'a' && c <= u'z' ? char16_t(c - 32) : c))
            return false;
    }
    return true;
}

// A data field of the current band, or the name of its dataset. The info, when given, is the
// name's own: its field lookup is remembered there.
void DataFieldValue(const QString& upper, TNameInfo* info, Variant& value)
{
    TDataSet* dataSet = nullptr;
    TField* field = nullptr;
    if (info && info->Bare) {
        dataSet = CurrentBandDataSet();
        if (dataSet)
            field = info->FindField(*dataSet);
    } else {
        FindFieldInCurrentBand(upper, dataSet, field);
    }
    if (field) {
        value = FieldValue(*field);
        return;
    }
    if (!dataSet)
        return;
    // The dataset's name, alone or after its owner's and a point.
    const QString& name = dataSet->Name();
    bool named = IsUpperOf(upper, name);
    if (!named && dataSet->Owner()) {
        const QString& owner = dataSet->Owner()->Name();
        const QStringView whole(upper);
        named = whole.size() == owner.size() + 1 + name.size() && whole[owner.size()] == u'.' &&
                IsUpperOf(whole.first(owner.size()), owner) && IsUpperOf(whole.sliced(owner.size() + 1), name);
    }
    if (named)
        value = Variant(upper);
}
} // namespace

namespace {
// QVariant's answers, taken straight from the stored value where it holds exactly the type asked
// for (the same type description; anything else takes QVariant's own way): a conversion to a
// value's own type is the value, and such a value is null only when it is flagged so
// (QVariant::isNull asks more only of pointer and invalid types).
template <class T> const T* Held(const QVariant& v)
{
    return v.data_ptr().type().iface() == QMetaType::fromType<T>().iface() ? static_cast<const T*>(v.constData())
                                                                             : nullptr;
}

bool IsNullVariant(const QVariant& v)
{
    if (v.data_ptr().is_null)
        return true;
    const QtPrivate::QMetaTypeInterface* type = v.data_ptr().type().iface();
    if (type == QMetaType::fromType<QString>().iface() || type == QMetaType::fromType<double>().iface() ||
        type == QMetaType::fromType<qlonglong>().iface())
        return false;
    return v.isNull();
}

double DoubleOf(const QVariant& v)
{
    const double* held = Held<double>(v);
    return held ? *held : v.toDouble();
}

qlonglong LongLongOf(const QVariant& v)
{
    const qlonglong* held = Held<qlonglong>(v);
    return held ? *held : v.toLongLong();
}

QString StringOf(const QVariant& v)
{
    const QString* held = Held<QString>(v);
    return held ? *held : v.toString();
}

// Each kind converts as the field's own accessor for it would.
Variant FieldValueOf(const TField& field, const QVariant& v)
{
    const TFieldCategory category = field.Category();
    if (IsNullVariant(v)) {
        switch (category) {
        case TFieldCategory::String: return Variant(QString());
        case TFieldCategory::Numeric:
        case TFieldCategory::DateTime:
        case TFieldCategory::Boolean: return Variant(int32_t(0));
        default: return Variant::Null();
        }
    }
    switch (category) {
    case TFieldCategory::Boolean: return Variant(int32_t(v.toBool() ? 1 : 0));
    case TFieldCategory::DateTime: return Variant::FromDateTime(DoubleOf(v));
    case TFieldCategory::Numeric:
        switch (field.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc: return Variant(int32_t(LongLongOf(v)));
        case ftLargeint: return Variant(int64_t(LongLongOf(v)));
        case ftCurrency: return Variant(Numbers::DoubleToCurrency(DoubleOf(v)));
        default: return Variant(DoubleOf(v));
        }
    case TFieldCategory::Binary: return Variant::Null();
    default: return Variant(StringOf(v));
    }
}
} // namespace

Variant FieldValue(const TField& field)
{
    // The record is read once, in place where the dataset stores it.
    if (const QVariant* stored = field.DataSet()->StoredFieldValue(field))
        return FieldValueOf(field, *stored);
    return FieldValueOf(field, field.Value());
}

const Variant& ReadLastMemoValue()
{
    TnbEngineState& e = Engine();
    if (e.LastMemoField)
        e.SetLastMemoValue(FieldValue(*e.LastMemoField));
    return e.LastMemoValue;
}

int PrintedPageNumber(int pageIndex)
{
    const TnbEngineState& e = Engine();
    // Without an order (a single pass knows it only once its pages are built), the build's own.
    if (pageIndex >= 0 && size_t(pageIndex) < e.PagePosition.size())
        return e.PagePosition[size_t(pageIndex)] + 1;
    return pageIndex + 1;
}

void TnbReport::GetIdentifierValue(const QString& name, const QStringList* arguments, Variant& value)
{
    TnbEngineState& e = Engine();
    value = Variant();
    if (e.PreparationFailed)
        return;
    const TResolvingScope scope;
    TNameInfo& info = NameInfoOf(name);
    const QString& trimmed = info.Trimmed;
    const QString& upper = info.Upper;

    if (!arguments) {
        TnbReport* active = e.ActiveReport;
        TnbValue* variable = active && active->Values->Count() > 0 ? active->Values->FindByName(upper) : nullptr;
        if (variable) {
            // A special variable stands for a system name other than its own.
            QString systemName = upper;
            if (active->OnGetValue)
                active->OnGetValue(trimmed, value);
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
                    systemName = QString::fromLatin1(kSpecialVars[size_t(variable->SubKind)]);
                }
            }
            if (value.IsEmpty())
                DataFieldValue(systemName, systemName == upper ? &info : nullptr, value);
            if (value.IsEmpty())
                SystemValue(systemName, systemName == upper ? info.Special : SpecialNameOf(systemName), value);
        } else {
            if (info.Special == TSpecialName::Pi)
                value = Variant(3.141592653589793);
            if (value.IsEmpty())
                DataFieldValue(upper, &info, value);
            if (value.IsEmpty())
                SystemValue(upper, info.Special, value);
        }
    } else {
        try {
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
        Variant p[3];
        if (arguments)
            for (int i = 0; i < 3 && i < arguments->size(); ++i)
                EvaluateExpression(arguments->at(i), p[i]);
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
