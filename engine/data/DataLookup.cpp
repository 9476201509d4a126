/*
 * Turns the dataset and field names of expressions into platform datasets and fields. A dotted
 * name is split at its first point and resolved either on the active report's owner window or on a
 * global window found through the screen. A component found there that is not a dataset raises
 * EInvalidCast. Bare names go to CurrentBandDataSet, which prefers the dataset of a live
 * TFilterScope and otherwise asks the installed lookup for the data band serving the active view.
 * The filter dataset and the lookup are file-wide state shared by every caller.
 */
#include "engine/data/DataLookup.h"

// A bare field name is looked up in the dataset of the band whose object is being drawn.
#include "engine/layout/Band.h"
#include "engine/data/Dataset.h"
#include "engine/EngineState.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "engine/objects/View.h"
#include "platform/data/DataSet.h"
#include "platform/core/Exception.h"
#include "platform/core/LikelyCast.h"

namespace {
constexpr qsizetype kMaxNamePart = 255;

// Stays null until SetBandDataSetLookup installs one, and while it is null CurrentBandDataSet
// finds no band dataset.
TBandDataSetLookup gBandDataSetLookup = nullptr;
// The dataset of the innermost live TFilterScope, or null outside any scope; it takes precedence
// over the band lookup.
TDataSet* gFilterDataSet = nullptr;

TComponent* ReportOwner()
{
    // With no active report there is no owner window, so unqualified names find nothing.
    TnbReport* report = Engine().ActiveReport;
    return report ? report->Owner() : nullptr;
}

TComponent* OwnedComponent(const QString& name)
{
    TComponent* owner = ReportOwner();
    return owner ? owner->FindComponent(name) : nullptr;
}

TComponent* ComponentOfWindow(const QString& window, const QString& name)
{
    // The window is looked up globally by name, independently of the report's owner.
    TComponent* global = TScreen::Instance().FindGlobalComponent(window);
    return global ? global->FindComponent(name) : nullptr;
}

// A component found under a dataset's name must be one.
TDataSet* AsDataSet(TComponent* component)
{
    // A missing component is not an error here; each caller decides whether and how to report it.
    if (!component)
        return nullptr;
    auto* dataSet = dynamic_cast<TDataSet*>(component);
    if (!dataSet)
        throw EInvalidCast(QStringLiteral("Typecast non valido: il componente \"%1\" (%2) non è un dataset")
                               .arg(component->Name(), component->ClassName()));
    return dataSet;
}

// For "Win.Data.Field" with the point at 3, this gives "Data.Field", cut to at most 255
// characters.
QString AfterFirstPoint(const QString& name, qsizetype point)
{
    return name.mid(point + 1).left(kMaxNamePart);
}

} // namespace

TDataSet* CurrentBandDataSet()
{
    // An open filter scope wins, even when no page or view is active.
    if (gFilterDataSet)
        return gFilterDataSet;
    const TnbEngineState& e = Engine();
    if (!e.ActivePage || !e.ActiveView || !gBandDataSetLookup)
        return nullptr;
    // A view in a group footer, for example, is served by the master data band; a band kind not
    // listed below gives -1 and so no dataset.
    const int dataBand = DataBandTypeFor(e.ActiveView->BandKind);
    if (dataBand < 0)
        return nullptr;
    // Every bare field name asks this.
    auto* dbDataSet = LikelyCast<TnbDBDataSet, TnbDBDataSet>(gBandDataSetLookup(e.ActivePage, e.ActiveView, dataBand));
    // When the cast gives null, there is no platform dataset to return.
    return dbDataSet ? dbDataSet->GetDataSet() : nullptr;
}

bool IsBareFieldName(const QString& name)
{
    // A name starting with a double quote counts as bare even when it holds points, so a quoted
    // "A.B" is a single field name.
    return !name.contains(u'.') || name.startsWith(u'"');
}

int DataBandTypeFor(int bandType)
{
    switch (bandType) {
    case btReportTitle:
    case btReportFooter:
    case btPageHeader:
    case btPageFooter:
    case btMasterHeader:
    case btMasterData:
    case btMasterFooter:
    case btColumnHeader:
    case btColumnFooter:
    case btGroupHeader:
    // Report, page, column and group bands all take their bare field names from the master data
    // band.
    case btGroupFooter: return btMasterData;
    case btDetailHeader:
    case btDetailData:
    case btDetailFooter: return btDetailData;
    case btSubDetailHeader:
    case btSubDetailData:
    case btSubDetailFooter: return btSubDetailData;
    case btTableHeader:
    case btTableData:
    case btTableFooter: return btTableData;
    default: return -1;
    }
}

void SetBandDataSetLookup(TBandDataSetLookup lookup)
{
    gBandDataSetLookup = lookup;
}

// The outer dataset is saved here so that the destructor can put it back; scopes must therefore
// end in the reverse order of their creation.
TFilterScope::TFilterScope(TDataSet* dataSet) : FSaved(gFilterDataSet)
{
    gFilterDataSet = dataSet;
}

TFilterScope::~TFilterScope()
{
    gFilterDataSet = FSaved;
}

void RemoveQuotes(QString& text)
{
    // A lone double quote both starts and ends with one, so it becomes empty; a quoted "Net price"
    // becomes Net price.
    if (text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.size() < 2 ? QString() : text.mid(1, text.size() - 2);
}

TDataSet* FindDataSet(const QString& name)
{
    const qsizetype point = name.indexOf(u'.');
    // Without a point, the name is a component of the owner window. With one, the text before the
    // point names a global window and the rest, cut to 255 characters, names the component.
    TComponent* component = point < 0 ? OwnedComponent(name)
                                      : ComponentOfWindow(name.left(point), AfterFirstPoint(name, point));
    if (TDataSet* dataSet = AsDataSet(component))
        return dataSet;
    // Unlike FindDataSetField, a dataset that cannot be found is recorded here as a preparation
    // error.
    SetPreparationError(QStringLiteral("Non è stato trovato il nbDataset: ") + name);
    return nullptr;
}

void FindDataSetField(const QString& name, TDataSet*& dataSet, TField*& field)
{
    // The field is always reset, but dataSet is replaced only for dotted names.
    field = nullptr;
    const qsizetype point = name.indexOf(u'.');
    // A bare name is looked up in whatever dataset the caller passed in; with none, the field
    // stays null.
    if (point < 0) {
        if (dataSet) {
            QString fieldName = name;
            RemoveQuotes(fieldName);
            field = dataSet->FindField(fieldName);
        }
        return;
    }
    const QString a = name.left(point);
    QString b = AfterFirstPoint(name, point);
    // A quoted second part is never split again, so Data."A.B" is read as a dataset plus a quoted
    // field.
    const qsizetype second = b.startsWith(u'"') ? -1 : b.indexOf(u'.');
    if (second >= 0) {
        // Window, dataset and field.
        QString c = AfterFirstPoint(b, second);
        b.truncate(second);
        // Cleared so that a window which cannot be found leaves no stale dataset behind.
        dataSet = nullptr;
        if (TComponent* window = TScreen::Instance().FindGlobalComponent(a)) {
            dataSet = AsDataSet(window->FindComponent(b));
            if (dataSet) {
                RemoveQuotes(c);
                field = dataSet->FindField(c);
            }
        }
        return;
    }
    // Dataset and field on the owner window, or else window and dataset.
    dataSet = AsDataSet(OwnedComponent(a));
    RemoveQuotes(b);
    if (dataSet) {
        field = dataSet->FindField(b);
        return;
    }
    if (TComponent* window = TScreen::Instance().FindGlobalComponent(a))
        dataSet = AsDataSet(window->FindComponent(b));
}

void FindFieldInCurrentBand(const QString& name, TDataSet*& dataSet, TField*& field)
{
    // Dotted, unquoted names keep their own datasets and ignore the current band.
    if (!IsBareFieldName(name)) {
        FindDataSetField(name, dataSet, field);
        return;
    }
    dataSet = CurrentBandDataSet();
    if (!dataSet)
        return;
    QString fieldName = name;
    RemoveQuotes(fieldName);
    field = dataSet->FindField(fieldName);
}

int32_t GetRecordCount(TDataSet* dataSet)
{
    // A null dataset counts as zero records.
    return dataSet ? dataSet->RecordCount() : 0;
}
