/*
 * Handles the report component's lifetime, its stored variable catalogue and a few document calls.
 * A list of live reports, oldest first, decides which report answers the expression evaluator: a
 * new report takes the handler, and a destroyed one passes it to the newest survivor. TReportWork
 * counts the build, print and show calls running on a report. A delete, or an owner's hand-over,
 * during that work only marks the report and sets Terminated; the last TReportWork to end then
 * frees a report the host deleted, and any heir component. Calls that would change what running
 * work reads go through CheckNotWorking first.
 */
#include "engine/Report.h"

#include "engine/data/Dataset.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/data/FieldText.h"
#include "engine/expr/FormatValue.h"
#include "engine/Globals.h"
#include "engine/output/ProgressForm.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/data/Values.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/FormResource.h"
#include "platform/core/Streams.h"
#include "platform/locale/Win1252.h"

#include <algorithm>

namespace {
// Reports alive, oldest first: the evaluator's handler belongs to the newest one, and moves to
// the newest survivor when that report goes, so nothing ever calls a freed report.
std::vector<TnbReport*>& LiveReports()
{
    static std::vector<TnbReport*> reports;
    return reports;
}


// The evaluator's identifier and function handler is the resolver of the given report.
void InstallExpressionHandler(TnbReport* report)
{
    if (report)
        SetExpressionHandler([report](const QString& name, const QStringList* arguments,
                                      Variant& value) { report->GetIdentifierValue(name, arguments, value); },
                             report);
}
} // namespace

// Called with the components of an owner being freed: each report among them with running work is
// let go without being deleted, and one new heir component is returned, or nullptr when no report
// works. Only the first such report records the heir in FHeir, so its last TReportWork is the one
// that frees it.
TComponent* TnbReport::KeepOwnedWhileWorking(const std::vector<TComponent*>& owned)
{
    TComponent* heir = nullptr;
    for (TComponent* c : owned) {
        auto* report = dynamic_cast<TnbReport*>(c);
        if (!report || report->FWork == 0)
            continue;
        // The tables and datasets the work reads go with the report, whatever else the owner owned.
        if (!heir) {
            heir = new TComponent;
            report->FHeir = heir;
        }
        report->LetGoWhileWorking(false);
    }
    return heir;
}

// FDeleteWhenDone only ever turns on, so a hand-over followed by the host's delete still frees the
// report at the end; Terminated and the notifications come once, on the first call.
void TnbReport::LetGoWhileWorking(bool deleted)
{
    FDeleteWhenDone = FDeleteWhenDone || deleted;
    if (FLetGo)
        return;
    FLetGo = true;
    Terminated = true;
    // Whoever holds it (a preview, a job's watch) lets it go now, as for a report freed.
    SendFreeNotifications();
}

// While work runs the report is only marked; ~TReportWork deletes it again once FWork is 0, and
// that delete takes the second path. The start of the whole object is taken before the destructor
// runs, since the dynamic type is gone afterwards.
void TnbReport::operator delete(TnbReport* report, std::destroying_delete_t)
{
    if (report->FWork > 0) {
        report->LetGoWhileWorking(true);
        return;
    }
    void* storage = dynamic_cast<void*>(report);
    report->~TnbReport();
    ::operator delete(storage);
}

void TnbReport::CheckNotWorking(const QString& call, bool duringPrint) const
{
    // A build refuses every checked call; a print refuses only with duringPrint, so
    // SavePreparedReport, which passes false, still runs during a print job.
    if (FBuilding > 0)
        throw Exception(
            QStringLiteral("Il report è in preparazione: %1 si può chiamare solo quando la preparazione è finita.")
                .arg(call));
    if (duringPrint && FPrinting > 0)
        throw Exception(
            QStringLiteral("Il report è in stampa: %1 si può chiamare solo quando la stampa è finita.").arg(call));
}

TReportWork::TReportWork(TnbReport& report, TKind kind) : FReport(report), FKind(kind)
{
    ++FReport.FWork;
    if (kind == wkBuild)
        ++FReport.FBuilding;
    else if (kind == wkPrint)
        ++FReport.FPrinting;
}

TReportWork::~TReportWork()
{
    TnbReport* report = &FReport;
    if (FKind == wkBuild)
        --report->FBuilding;
    else if (FKind == wkPrint)
        --report->FPrinting;
    // The counters drop before this check, so FWork is already 0 when the report is deleted below
    // and the destroying delete really frees it.
    if (--report->FWork > 0 || !report->FLetGo)
        return;
    // FHeir is read out before the report may be freed. After a hand-over alone, without
    // FDeleteWhenDone, the report stays and only the heir is freed.
    TComponent* heir = std::exchange(report->FHeir, nullptr);
    if (report->FDeleteWhenDone)
        delete report;
    delete heir;
}

// The new report becomes the active and newest live one, taking the evaluator's handler; Clear
// then leaves it with one empty design page.
TnbReport::TnbReport(TComponent* owner) : TComponent(owner)
{
    // An owner freed while work runs on a report it owns leaves what it owned to that work.
    [[maybe_unused]] static const bool handOverInstalled = (SetOwnedHandOver(&KeepOwnedWhileWorking), true);
    PixelsPerInch = Application::ScreenPixelsPerInch();
    Datasets.SetSorted(true);
    Pages = std::make_unique<TnbPages>(this);
    EMFPages = std::make_unique<TnbEMFPages>(this);
    Values = std::make_unique<TnbValues>();
    ShowProgress = true;
    Engine().ActiveReport = this;
    LiveReports().push_back(this);
    InstallExpressionHandler(this);
    Clear();
}

TnbReport::~TnbReport()
{
    TnbEngineState& e = Engine();
    e.ActiveReport = this; // the datasets freed below leave the current report's list
    Values.reset();
    Variables.Clear();
    EMFPages.reset();
    Pages.reset();
    // The owned components go before the dataset list, as the component base would free them.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    ClearDatasets();
    e.ActiveReport = nullptr;
    if (e.RunningReport == this)
        e.RunningReport = nullptr;
    // Freed while the progress window runs a job of it (a host's timer): its Cancel reaches
    // nothing now.
    if (TProgressForm* window = Globals().ProgressForm.get(); window && window->Report == this)
        window->Report = nullptr;
    // Removed first, so the handler goes to a survivor, or is not installed again when none is
    // left.
    std::erase(LiveReports(), this);
    RemoveExpressionHandler(this);
    InstallExpressionHandler(LiveReports().empty() ? nullptr : LiveReports().back());
}

std::vector<TPropInfo> TnbReport::PublishedProperties()
{
    return {
        TPropInfo::Boolean("ShowProgress", [this] { return ShowProgress; }, [this](bool v) { ShowProgress = v; }, true),
        TPropInfo::String("TemplateDir", [this] { return TemplateDir; }, [this](const QString& v) { TemplateDir = v; }),
        TPropInfo::String("Title", [this] { return Title; }, [this](const QString& v) { Title = v; }),
        TPropInfo::Object("Values", [this] { return static_cast<TPersistent*>(Values.get()); }),
        TPropInfo::Boolean("DisableDataSetControls", [this] { return DisableDataSetControls; },
                           [this](bool v) { DisableDataSetControls = v; }, true),
        TPropInfo::Boolean("ModalPreview", [this] { return ModalPreview; }, [this](bool v) { ModalPreview = v; }, true),
        TPropInfo::String("ReportDir", [this] { return ReportDir; }, [this](const QString& v) { ReportDir = v; }),
        TPropInfo::String("AutoLoad", [this] { return FAutoLoad; }, [this](const QString& v) { SetAutoLoad(v); }),
        TPropInfo::String("PathFromExe", [this] { return PathFromExe; }, [this](const QString& v) { PathFromExe = v; }),
        TPropInfo::Integer("PixelsPerInch", [this] { return PixelsPerInch; },
                           [this](int64_t v) { PixelsPerInch = int32_t(v); }, 0, false),
        TPropInfo::Boolean("Scaled", [this] { return Scaled; }, [this](bool v) { Scaled = v; }, true),
        TPropInfo::Set("DesignerOptions", [this] { return DesignerOptions; },
                       [this](int64_t v) { DesignerOptions = uint8_t(v); }, 1 << doShowGrid),
    };
}

void TnbReport::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream& s) { ReadVariables(s); }, [this](TStream& s) { WriteVariables(s); },
        Variables.Count() > 0);
    filer.DefineProperty(
        QStringLiteral("PixelsPerInch"), nullptr, [this](TWriter& w) { w.WriteInteger(PixelsPerInch); }, true);
}

// A 32-bit count, then for each line one length byte and that many Windows-1252 bytes; a line of
// 300 encoded bytes is stored as its first 255.
void TnbReport::WriteVariables(TStream& stream) const
{
    stream.WriteI32(Variables.Count());
    for (int i = 0; i < Variables.Count(); ++i) {
        // The length is one byte: a longer line is cut, so what is read is what was written.
        const QByteArray bytes = Win1252::Encode(Variables[i]).left(255);
        stream.WriteU8(uint8_t(bytes.size()));
        stream.WriteBytes(bytes);
    }
}

void TnbReport::ReadVariables(TStream& stream)
{
    // Read whole before replacing, so a short property leaves the catalogue as it was.
    TStringList lines;
    const int32_t count = stream.ReadI32();
    // Each line takes at least its length byte, so a count of 10 with 4 bytes left throws before
    // any line is read.
    if (count < 0 || count > stream.Remaining())
        throw EReadError(QStringLiteral("Errore di lettura dello stream"));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t n = stream.ReadU8();
        lines.Add(Win1252::Decode(stream.ReadBytes(n)));
    }
    Variables.Assign(lines);
}

void TnbReport::Clear()
{
    // Refused during a build or print. Leaves one empty design page and no variables, values,
    // datasets or file name; FAutoLoad is kept.
    CheckNotWorking(QStringLiteral("Clear"));
    EMFPages->Clear();
    Pages->Clear();
    Pages->Add();
    Variables.Clear();
    Values->Clear();
    InterleavePages = 0;
    InterleavedNumbering = 0;
    TwoPass = 0;
    FileName.clear();
    ClearDatasets();
}

void TnbReport::SetAutoLoad(const QString& value)
{
    // The same name again loads nothing; an empty name clears the document.
    if (value == FAutoLoad)
        return;
    FAutoLoad = value;
    if (!value.isEmpty())
        LoadFromFile(value);
    else
        Clear();
}

void TnbReport::ReloadIfChanged()
{
    // AutoLoadFile and AutoLoadTime are not set here; any change of the file's time, newer or
    // older, reloads it.
    if (FAutoLoad.isEmpty())
        return;
    if (DateTime::FileDateTime(AutoLoadFile) != AutoLoadTime)
        LoadFromFile(AutoLoadFile);
}

void TnbReport::ClearDatasets()
{
    // Datasets with an owner are only unlisted and stay with that owner; the others are freed
    // after leaving the list.
    while (Datasets.Count() > 0) {
        auto* dataset = static_cast<TnbDataset*>(Datasets.Objects(0));
        Datasets.Delete(0);
        if (dataset && !dataset->Owner())
            delete dataset;
    }
}

void TnbReport::AggregateStartValue(const QString& funcName, Variant& value) const
{
    // MIN starts at 1e200 so any first value is below it; MAX and any other name start at -1e200,
    // and SUM and AVG at integer 0.
    if (funcName == u"SUM" || funcName == u"AVG")
        value = Variant(int32_t(0));
    else if (funcName == u"MIN")
        value = Variant(1e200);
    else
        value = Variant(-1e200);
}

void TnbReport::DoDrawObject(TnbView* view)
{
    if (OnDrawObject)
        OnDrawObject(view);
}

void TnbReport::DoDrawedObject(TnbView* view)
{
    if (OnDrawedObject)
        OnDrawedObject(view);
}

void TnbReport::GetCategories(TStringList& list) const
{
    ::GetCategories(Variables, list);
}

void TnbReport::GetVariablesOfCategory(int index, TStringList& list) const
{
    ::GetVariablesOfCategory(Variables, index, list);
}

QString TnbReport::FormatValue(const Variant& value, uint32_t format, const QString& formatStr) const
{
    return ::FormatValue(value, format, formatStr);
}

void TnbReport::SavePreparedReport(const QString& fileName)
{
    // A build still draws its last page; a print only reads the pages.
    CheckNotWorking(QStringLiteral("SavePreparedReport"), false);
    ::SavePreparedReport(*EMFPages, fileName);
}

void TnbReport::LoadPreparedReport(const QString& fileName)
{
    CheckNotWorking(QStringLiteral("LoadPreparedReport"));
    // The engine's template version is kept across the load, and Rebuildable is cleared, since
    // these pages did not come from a build of this report.
    const uint8_t version = Engine().TemplateVersion;
    ::LoadPreparedReport(*EMFPages, fileName);
    Engine().TemplateVersion = version;
    Rebuildable = false;
}

QString TnbReport::GetFieldText(const QString& expression)
{
    return ::GetFieldText(*this, expression);
}

void TnbReport::AssignBlobField(TStringList& lines, TnbView& view)
{
    ::AssignBlobField(*this, lines, view);
}
