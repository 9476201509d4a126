#pragma once

#include "engine/output/Export.h"
#include "engine/expr/Variant.h"
#include "engine/objects/ViewNames.h"
#include "platform/core/Component.h"
#include "platform/locale/DateTime.h"
#include "platform/core/StringList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>

class TDataSet;
class TnbEMFPages;
class TnbPage;
class TnbPages;
class TnbValues;
class TnbView;
class TProgressFilterForm;
class TProgressForm;
class TStream;

// How a band's dataset is moved, as OnDataSetWork reports it.
enum TnbDataSetOperation : uint8_t { dsoBeginRun = 0, dsoEndRun = 1, dsoFirst = 2, dsoNext = 3, dsoPrior = 4 };

// Options for a report designer; the engine stores them and never reads them.
enum TnbDsgOption : uint8_t { doShowGrid = 0, doSnapToGrid = 1, doShowRulers = 2 };

// Events: callbacks bound to their receiver (a lambda capturing it).
using TDataSetWorkEvent =
    std::function<void(const QString& bandName, TDataSet* dataSet, int32_t& recordCount, TnbDataSetOperation operation)>;
using TOnBeforePrint = std::function<void(bool& continuePrint)>;
using TOnAfterPrint = std::function<void()>;
using TBeginDocEvent = std::function<void()>;
using TEndDocEvent = std::function<void()>;
using TBeginPageEvent = std::function<void(int32_t pg)>;
using TEndPageEvent = std::function<void(int32_t pg)>;
using TDetailEvent = std::function<void(const QString& parName, Variant& parValue)>;
using TFunctionEvent =
    std::function<void(const QString& name, const Variant& p1, const Variant& p2, const Variant& p3, Variant& val)>;
using TProgressEvent = std::function<void(int32_t n)>;
using TOnDrawObject = std::function<void(TnbView* view)>;

// The report component: it owns one report's document (design pages, the template's datasets,
// variables and their catalogue), the prepared pages of the last build, and the state of a build
// or print job that runs on it.
class TnbReport : public TComponent {
public:
    explicit TnbReport(TComponent* owner = nullptr);
    ~TnbReport() override;
    // The host's events and handlers run inside a build, a print job or ShowReport. A report
    // deleted there (or whose owner is) would leave that work reading freed memory: the work
    // stops as a cancelled one instead, and the report is freed once the outermost of those calls
    // has returned. A delete at any other time frees it at once.
    static void operator delete(TnbReport* report, std::destroying_delete_t);

    // Refuses a call that would change what this report's build (or print job, when duringPrint)
    // is using: a handler's call back into the report, named in the error.
    void CheckNotWorking(const QString& call, bool duringPrint = true) const;

    QString ClassName() const override { return QStringLiteral("TnbReport"); }
    std::vector<TPropInfo> PublishedProperties() override;
    void DefineProperties(TFiler& filer) override;

    // The document.
    void Clear();
    void SetAutoLoad(const QString& value);
    const QString& AutoLoad() const { return FAutoLoad; }
    void ReloadIfChanged();
    void ClearDatasets();
    void AggregateStartValue(const QString& funcName, Variant& value) const;
    void DoDrawObject(TnbView* view);
    void DoDrawedObject(TnbView* view);

    // Templates (".nbf").
    bool LoadFromFile(const QString& fileName);
    bool LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);

    // Preparation.
    bool PrepareReport();
    void RunPreparation(TProgressForm* sender);
    virtual void BuildOutputPages();
    void BeginDoc();
    void PrepareValues();
    void ReportProgress(int32_t n);
    void ShowReport();

    // Prepared pages.
    void ShowPreparedReport();
    // Prints pages fromPage to toPage (1-based, inclusive), each page drawn on the printer by the
    // registered preview class; inside the progress window unless OnProgress or !ShowProgress.
    // Reversed, each copy runs from the last page of the range back to the first.
    void PrintPreparedReport(int32_t fromPage, int32_t toPage, int32_t copies, bool collate, bool reverse = false);
    void RunPrint(TProgressForm* sender);
    void ExecutePrintJob(int32_t fromPage, int32_t toPage, int32_t copies, bool collate, bool reverse = false);
    // The prepared-report file (".nbp" added to a name without any "."); loading replaces the
    // pages only when the whole file was read.
    void SavePreparedReport(const QString& fileName);
    void LoadPreparedReport(const QString& fileName);

    // Export: the prepared pages (prepared first when there are none) through a filter, inside the
    // export progress window; the file is replaced only by a complete export.
    void ExportTo(TnbExportFilterClass filterClass, const QString& fileName);
    void RunExport(TProgressFilterForm* sender);

    // The text of a bracketed expression of the object being drawn, formatted by its format.
    QString GetFieldText(const QString& expression);
    // Fills lines with the content of the BLOB field the view's first line names.
    void AssignBlobField(TStringList& lines, TnbView& view);
    // A value as text under a display format word and pattern.
    QString FormatValue(const Variant& value, uint32_t format, const QString& formatStr) const;

    // The evaluator's handler: report variables, data fields, system values and functions.
    void GetIdentifierValue(const QString& name, const QStringList* arguments, Variant& value);

    // The variable catalogue, for the editors.
    void GetCategories(TStringList& list) const;
    void GetVariablesOfCategory(int index, TStringList& list) const;

    // The catalogue's stored form ("Data" of the form resource).
    void WriteVariables(TStream& stream) const;
    void ReadVariables(TStream& stream);

    // Published properties, in their declared order.
    bool ShowProgress = true;
    QString TemplateDir;
    QString Title;
    std::unique_ptr<TnbValues> Values;
    bool DisableDataSetControls = true;
    bool ModalPreview = true;
    QString ReportDir;
    // AutoLoad: see SetAutoLoad
    QString PathFromExe;
    int32_t PixelsPerInch = 96;
    bool Scaled = true;
    uint8_t DesignerOptions = 1 << doShowGrid;

    // Events, in their published order.
    TDataSetWorkEvent OnDataSetWork;
    TOnBeforePrint OnBeforePrint;
    TOnAfterPrint OnAfterPrint;
    TBeginDocEvent OnBeginDoc;
    TEndDocEvent OnEndDoc;
    TBeginPageEvent OnBeginPage;
    TEndPageEvent OnEndPage;
    TDetailEvent OnGetValue;
    TFunctionEvent OnUserFunction;
    TProgressEvent OnProgress;
    TOnDrawObject OnDrawObject;
    TOnDrawObject OnDrawedObject;

    // The document and the state of the work that runs on it.
    QString AutoLoadFile;
    TDateTime AutoLoadTime = 0;
    std::unique_ptr<TnbPages> Pages;
    std::unique_ptr<TnbEMFPages> EMFPages;
    TnbViewNames ViewNames; // the names new objects take
    TStringList Variables; // the catalogue
    TnbExportFilter* ExportFilter = nullptr; // the filter of the export in progress
    int32_t PrintFromPage = 0;
    int32_t PrintToPage = 0;
    int32_t PrintCopies = 0;
    bool PrintCollate = false;
    bool PrintReverse = false;
    TnbPage* CurrentPage = nullptr;
    TStringList Datasets; // sorted, name to TnbDataset
    bool Rebuildable = false;
    QString FileName;
    bool HasBlobFields = false;
    bool Terminated = false;
    bool Preparing = false;
    int16_t TwoPass = 0;
    int16_t InterleavePages = 0;
    int16_t InterleavedNumbering = 0;
    bool IsFinalPass = false;

private:
    friend class TReportWork;
    // What the host's delete, or its owner's, leaves to the end of the work.
    void LetGoWhileWorking(bool deleted);
    static TComponent* KeepOwnedWhileWorking(const std::vector<TComponent*>& owned);
    int FWork = 0;      // calls running work on the report (TReportWork)
    int FBuilding = 0;
    int FPrinting = 0;
    bool FRunningFinalPass = false; // the build's own call for its final pass
    bool FLetGo = false;            // freed by the host while work ran
    bool FDeleteWhenDone = false;
    TComponent* FHeir = nullptr;    // took over what the freed owner owned

    void Interleave(const int* first, const int* count, int designPages);
    bool ExportPages(TnbExportFilter& filter, const QString& description);
    bool PrepareForExport();
    QString FAutoLoad;
};

// Held by each call that runs work on a report while the host's events run: a build, a print job,
// ShowReport with its preview. The last one to end frees a report the host freed meanwhile.
class TReportWork {
public:
    enum TKind : uint8_t { wkShow, wkBuild, wkPrint };
    TReportWork(TnbReport& report, TKind kind);
    ~TReportWork();
    TReportWork(const TReportWork&) = delete;
    TReportWork& operator=(const TReportWork&) = delete;

private:
    TnbReport& FReport;
    TKind FKind;
};
