/*
 * Gathers what the editors offer from the application's data: dataset names from the screen's
 * windows and data modules, field names, the active report's variable categories and variables,
 * and special variable names with their expression tokens. TOpenForListing keeps a dataset open
 * only while its fields are read, then restores its earlier state.
 */
#include "editors/EditorData.h"

#include "engine/Constants.h"
#include "engine/data/DataLookup.h"
#include "engine/EngineState.h"
#include "engine/Report.h"
#include "platform/data/DataSet.h"
#include "platform/core/Exception.h"
#include "platform/data/Field.h"

#include <algorithm>

namespace {
bool IsDataModule(const TComponent* component)
{
    return dynamic_cast<const TDataModule*>(component) != nullptr;
}

// Names are qualified unless the container owns the active report. Dataset Orders of window Main
// gives "Main.Orders", or just "Orders" when Main owns the report.
void AddDataSetsOf(const TComponent* container, QStringList& names)
{
    const TnbReport* report = Engine().ActiveReport;
    const bool ownsReport = report && report->Owner() == container;
    for (int i = 0; i < container->ComponentCount(); ++i) {
        const TComponent* component = container->Components(i);
        if (!dynamic_cast<const TDataSet*>(component))
            continue;
        names << (ownsReport ? component->Name() : container->Name() + u'.' + component->Name());
    }
}
} // namespace

QString OtherCategory()
{
    return QStringLiteral("Altro");
}

QStringList DataSetCategories()
{
    const TScreen& screen = TScreen::Instance();
    QStringList names;
    for (int i = 0; i < screen.FormCount(); ++i)
        AddDataSetsOf(screen.Forms(i), names);
    for (int i = 0; i < screen.DataModuleCount(); ++i)
        AddDataSetsOf(screen.DataModules(i), names);
    for (int i = 0; i < screen.FormCount(); ++i) {
        const TComponent* form = screen.Forms(i);
        for (int j = 0; j < form->ComponentCount(); ++j)
            if (IsDataModule(form->Components(j)))
                AddDataSetsOf(form->Components(j), names);
    }
    SortIgnoringCase(names);
    // Appended after the sort so the special variables category stays last.
    names << OtherCategory();
    return names;
}

void AddFieldNames(const TDataSet& dataSet, QStringList& names)
{
    if (dataSet.FieldCount() > 0) {
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            names << dataSet.Fields(i)->FieldName();
        return;
    }
    const TFieldDefs& defs = dataSet.FieldDefs();
    for (int i = 0; i < defs.Count(); ++i)
        names << defs.Items(i).Name;
}

TOpenForListing::TOpenForListing(TDataSet& dataSet) : FDataSet(dataSet), FWasActive(dataSet.Active())
{
    // The earlier state is read in the initialiser, before Open, so the destructor can close a
    // dataset again if it was closed before.
    FDataSet.Open();
}

TOpenForListing::~TOpenForListing()
{
    // A destructor must not let an exception out, because during unwinding that would end the
    // program.
    try {
        FDataSet.SetActive(FWasActive);
    } catch (const Exception&) {
        // A dataset that refuses to close stays open; the listing has nothing to undo.
    }
}

QStringList SpecialVariableNames()
{
    QStringList names;
    for (size_t i = 0; i < kSpecialVarNames.size(); ++i)
        if (i != 1)
            names << QString::fromUtf8(kSpecialVarNames[i]);
    return names;
}

QString SpecialVariableToken(int i)
{
    // Position 0 reads token 0, and any later position i reads token i + 1, matching the entry
    // SpecialVariableNames skips. For example, position 3 gives kSpecialVars[4]. The upper bound
    // is one less than the table size for the same reason.
    if (i < 0 || i >= int(kSpecialVars.size()) - 1)
        return {};
    return QString::fromLatin1(kSpecialVars[size_t(i == 0 ? 0 : i + 1)]);
}

QString FieldReference(const QString& dataSetName, const QString& fieldName)
{
    return dataSetName + QStringLiteral(".\"") + fieldName + u'"';
}

QStringList DataSetFieldNames(const QString& dataSetName)
{
    QStringList names;
    TDataSet* dataSet = FindDataSet(dataSetName);
    if (!dataSet)
        return names;
    // The dataset is opened outside the try, so an open error reaches the caller, while the guard
    // still restores the dataset's state after a listing error.
    TOpenForListing open(*dataSet);
    try {
        AddFieldNames(*dataSet, names);
    } catch (const Exception&) {
        // The list keeps the names it got.
    }
    return names;
}

QStringList ReportCategories()
{
    TStringList categories;
    if (const TnbReport* report = Engine().ActiveReport)
        report->GetCategories(categories);
    return categories.ToQStringList();
}

QStringList ReportVariables(int category)
{
    TStringList variables;
    const TnbReport* report = Engine().ActiveReport;
    if (report && category >= 0)
        report->GetVariablesOfCategory(category, variables);
    return variables.ToQStringList();
}

void SortIgnoringCase(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}
