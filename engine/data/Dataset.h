#pragma once

#include "platform/core/Component.h"

#include <QString>

#include <cstdint>
#include <functional>

class TDataSet;

enum TRangeBegin : uint8_t { rbFirst, rbCurrent };
enum TRangeEnd : uint8_t { reLast, reCurrent, reCount };

using TCheckEOFEvent = std::function<void(TComponent* sender, bool& eof)>;

// A record source of the report: it numbers the records of a run and lets the host steer it
// through its events. A plain TnbDataset never ends by itself unless its range counts records;
// its host ends it through OnCheckEOF.
class TnbDataset : public TComponent {
public:
    // Without an owner the dataset names itself "N" and digits, unique among live instances.
    explicit TnbDataset(TComponent* owner = nullptr);
    // Leaves the dataset list of the active report.
    ~TnbDataset() override;
    QString ClassName() const override { return QStringLiteral("TnbDataset"); }
    std::vector<TPropInfo> PublishedProperties() override;

    virtual void BeginRun() {}
    virtual void EndRun() {}
    virtual void First();
    virtual void Prior();
    virtual void Next();
    virtual bool Eof();

    int32_t Tag = 0;
    TRangeBegin RangeBegin = rbFirst;
    TRangeEnd RangeEnd = reLast;
    // How many records a reCount range runs; the report's OnDataSetWork handler may change it.
    int32_t RangeEndCount = 0;
    TNotifyEvent OnFirst;
    TNotifyEvent OnNext;
    TNotifyEvent OnPrior;
    TCheckEOFEvent OnCheckEOF;
    // 0-based number of the current record within the run; filtered records are not counted.
    int32_t RecordNo = 0;
};

// A report dataset over a platform dataset: a run opens it when closed, remembers where the host
// stood, keeps the host's data-aware controls quiet, skips records the filter rejects, and puts
// everything back when it ends. Runs nest (several bands may name one dataset): only the
// outermost run remembers and restores.
class TnbDBDataSet : public TnbDataset {
public:
    explicit TnbDBDataSet(TComponent* owner = nullptr);
    ~TnbDBDataSet() override;
    QString ClassName() const override { return QStringLiteral("TnbDBDataSet"); }
    std::vector<TPropInfo> PublishedProperties() override;
    void Loaded() override;

    void BeginRun() override;
    void EndRun() override;
    void First() override;
    void Prior() override;
    void Next() override;
    bool Eof() override;
    // Moves over the records the filter rejects, forward or backward; stops at the ends.
    virtual void SkipFiltered(bool forward);

    // The platform dataset, read as the published property is: keeps ErrorText up to date.
    TDataSet* GetDataSet();
    void SetDataSet(TDataSet* dataSet);
    // The platform dataset as assigned, with no effect on ErrorText.
    TDataSet* AssignedDataSet() const { return FDataSet; }

    QString Filter;
    bool Filtered = false;
    uint8_t RangeEndReached = 0;
    // Copied from the report's DisableDataSetControls by the band before each run.
    uint8_t DisableControlsDuringRun = 1;
    uint8_t Running = 0;
    uint8_t WasActive = 0;
    uint8_t ControlsWereDisabled = 0;
    QString ErrorText;
    int32_t SavedRecNo = 0;
    // How many runs are open on this dataset; only the outermost one saves and restores.
    int32_t RunCount = 0;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    QString FilterErrorText(const std::exception& error) const;
    bool OpenPlatformDataSet(TDataSet* dataSet);
    void StartOutermostRun(TDataSet* dataSet);
    void RestoreHost();
    // The platform dataset's name in the form the DataSet property is stored in.
    QString DataSetReference() const;
    void ResolveDataSetReference();

    TDataSet* FDataSet = nullptr;
    bool FDisabledControls = false; // the outermost run disabled the host's controls
    QString FPendingReference;      // a stored DataSet name waiting for the form to be read
};

// Whether the filter expression rejects the platform dataset's current record (its value is the
// Integer 0). Bare field names in it are the filter's own dataset's.
bool FilterRejectsRecord(const QString& filter, TDataSet* dataSet);
