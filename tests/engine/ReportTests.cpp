/*
 * Checks TnbReport: a new report's defaults, what Clear resets and keeps, AutoLoad, the round trip
 * through a form resource, the variable catalogue stream, aggregate start values, how datasets are
 * freed, the engine's report pointers when a report is destroyed, and prepared-report files.
 * Reports write themselves into the global Engine(), so each test first starts the engine units
 * and resets that shared state.
 */
#include "engine/data/Dataset.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/data/Values.h"
#include "platform/core/FormResource.h"
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

namespace {
class TReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        // Without the reset, pointers and flags left in Engine() by an earlier test would still be
        // there when the next test starts.
        ResetEngineState();
    }
};

// Counts its own destruction in an integer the caller owns, so a test can tell whether the dataset
// was freed without touching the freed object. The referenced integer must outlive the dataset.
class TCountedDataset : public TnbDataset {
public:
    TCountedDataset(TComponent* owner, int& freed) : TnbDataset(owner), FFreed(freed) {}
    ~TCountedDataset() override { ++FFreed; }

private:
    int& FFreed;
};

// A form holding a report, as a host window does.
class TTestForm : public TComponent {
public:
    QString ClassName() const override { return QStringLiteral("TTestForm"); }
};
} // namespace

TEST_F(TReportTest, ANewReportIsEmptyWithItsDefaults)
{
    TnbReport report;
    EXPECT_EQ(report.Pages->Count(), 1);
    EXPECT_EQ(report.Pages->Pages(0)->PaperSize, 9);
    EXPECT_EQ(report.Pages->Pages(0)->Orientation, 0);
    EXPECT_EQ(report.EMFPages->Count(), 0);
    EXPECT_EQ(report.Datasets.Count(), 0);
    EXPECT_TRUE(report.Datasets.Sorted());
    EXPECT_TRUE(report.ShowProgress && report.DisableDataSetControls && report.ModalPreview && report.Scaled);
    EXPECT_EQ(report.PixelsPerInch, 96);
    // Constructing a report makes it the engine's active report.
    EXPECT_EQ(Engine().ActiveReport, &report);
}

TEST_F(TReportTest, ClearKeepsPublishedPropertiesAndLeavesOnePage)
{
    TnbReport report;
    report.Title = "Clienti";
    report.Pages->Add();
    report.TwoPass = -1;
    report.InterleavePages = -1;
    report.Variables.Add("Categoria");
    report.Values->AddEntry();
    report.FileName = "a.nbf";
    // Clear empties the run settings, the catalogue, the values and the file name, keeps Title,
    // and leaves exactly one page.
    report.Clear();
    EXPECT_EQ(report.Title, "Clienti");
    EXPECT_EQ(report.Pages->Count(), 1);
    EXPECT_EQ(report.TwoPass, 0);
    EXPECT_EQ(report.InterleavePages, 0);
    EXPECT_EQ(report.Variables.Count(), 0);
    EXPECT_EQ(report.Values->Count(), 0);
    EXPECT_TRUE(report.FileName.isEmpty());
}

TEST_F(TReportTest, AutoLoadOfTheSameTextDoesNothingAndEmptyClears)
{
    TnbReport report;
    // Loading a missing template throws but still keeps the text, so setting the same text again
    // below is ignored and does not throw.
    EXPECT_THROW(report.SetAutoLoad(QStringLiteral(NB_TEST_OUTPUT_DIR "/missing-template")), Exception);
    EXPECT_EQ(report.AutoLoad(), QStringLiteral(NB_TEST_OUTPUT_DIR "/missing-template"))
        << "the property holds the new text even when loading fails";
    EXPECT_NO_THROW(report.SetAutoLoad(QStringLiteral(NB_TEST_OUTPUT_DIR "/missing-template")));
    report.Pages->Add();
    // An empty text clears the report, which takes its two pages back to one.
    report.SetAutoLoad(QString());
    EXPECT_EQ(report.Pages->Count(), 1);
    EXPECT_NO_THROW(report.ReloadIfChanged()) << "nothing to reload without AutoLoad";
}

TEST_F(TReportTest, FormResourceKeepsTheCatalogueAndTheWrittenResolution)
{
    TTestForm form;
    auto* report = new TnbReport(&form);
    report->SetName("nbReport");
    report->Title = "Demo BarCode";
    report->ShowProgress = false;
    report->PixelsPerInch = 120;
    TMemoryStream empty;
    // This is written before any variables exist, so the catalogue is empty and the stream must
    // carry no Data property.
    WriteComponentResource(empty, form);
    EXPECT_FALSE(empty.Data().contains("Data")) << "an empty catalogue writes no Data";

    // 255 copies of a non-ASCII letter check that a long line survives the write and the read
    // unchanged.
    const QString longLine = QString(255, u'è');
    report->Variables.Add("Cliente");
    report->Variables.Add(longLine);
    TMemoryStream s;
    WriteComponentResource(s, form);

    TTestForm form2;
    auto* report2 = new TnbReport(&form2);
    // The second form holds a report of the same name before reading, and the checks below expect
    // the stream's values on it.
    report2->SetName("nbReport");
    s.SetPosition(0);
    ReadComponentResource(s, form2);
    EXPECT_EQ(report2->Title, "Demo BarCode");
    EXPECT_FALSE(report2->ShowProgress);
    EXPECT_EQ(report2->PixelsPerInch, 120) << "the written value, not the screen's";
    ASSERT_EQ(report2->Variables.Count(), 2);
    EXPECT_EQ(report2->Variables[1], longLine);
}

TEST_F(TReportTest, AShortCatalogueRecordIsAnErrorAndKeepsTheOldLines)
{
    TnbReport report;
    report.Variables.Add("old");
    TMemoryStream s;
    // A two-line catalogue record in which each line is a length byte followed by its bytes. The
    // first line, 3 then "abc", is whole. The second claims 10 bytes but only 5 follow, so reading
    // runs past the end.
    s.WriteI32(2);
    s.WriteU8(3);
    s.WriteBytes("abc");
    s.WriteU8(10);
    s.WriteBytes("short");
    s.SetPosition(0);
    EXPECT_THROW(report.ReadVariables(s), EReadError);
    // The failed read leaves the catalogue as it was, holding only "old".
    ASSERT_EQ(report.Variables.Count(), 1);
    EXPECT_EQ(report.Variables[0], "old");
}

TEST_F(TReportTest, AggregateStartValues)
{
    TnbReport report;
    struct Row {
        const char* name;
        Variant expected;
    };
    // SUM and AVG start at integer 0, MIN at 1e200 and MAX at -1e200. A name that matches none of
    // them exactly, such as lowercase "sum", gets the same start as MAX.
    const Row rows[] = {
        /* 0 */ {"SUM", Variant(int32_t(0))},
        /* 1 */ {"AVG", Variant(int32_t(0))},
        /* 2 */ {"MIN", Variant(1e200)},
        /* 3 */ {"MAX", Variant(-1e200)},
        /* 4 */ {"sum", Variant(-1e200)}, // names compare exactly
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        Variant v;
        report.AggregateStartValue(rows[i].name, v);
        EXPECT_TRUE(v == rows[i].expected) << "row " << i << ": " << v.DebugText().toStdString();
    }
}

TEST_F(TReportTest, ClearDatasetsFreesOnlyDatasetsWithoutOwner)
{
    // The form owns one dataset and the other has no owner. The report lives in an inner scope so
    // that it is destroyed before the final check on the form.
    int freedOwned = 0, freedFree = 0;
    TTestForm form;
    {
        TnbReport report;
        auto* owned = new TCountedDataset(&form, freedOwned);
        auto* loose = new TCountedDataset(nullptr, freedFree);
        report.Datasets.Add("b", owned);
        report.Datasets.Add("a", loose);
        // Both entries leave the list, but only the ownerless dataset is freed; the owned one is
        // left to its owner.
        report.ClearDatasets();
        EXPECT_EQ(report.Datasets.Count(), 0);
        EXPECT_EQ(freedFree, 1);
        EXPECT_EQ(freedOwned, 0);
    }
    EXPECT_EQ(form.ComponentCount(), 1) << "the owned dataset lives on with its owner";
}

TEST_F(TReportTest, DestroyingAReportForgetsIt)
{
    auto* first = new TnbReport();
    auto* second = new TnbReport();
    // Deleting first is expected to clear both the active and the running report, even though
    // second was created after it.
    Engine().RunningReport = first;
    delete first;
    EXPECT_EQ(Engine().ActiveReport, nullptr);
    EXPECT_EQ(Engine().RunningReport, nullptr);
    delete second;
}

TEST_F(TReportTest, APreparedReportFileReplacesThePagesAndIsNotRebuildable)
{
    TnbReport report;
    // One prepared page is built from the template's first page, and its canvas is closed before
    // saving.
    report.EMFPages->Add(report.Pages->Pages(0));
    report.EMFPages->CloseCanvas(0);
    const QString name = QStringLiteral(NB_TEST_OUTPUT_DIR "/report-pages");
    report.SavePreparedReport(name);
    report.EMFPages->Clear();
    report.Rebuildable = true;
    // Loading restores the single saved page and turns Rebuildable off.
    report.LoadPreparedReport(name);
    EXPECT_EQ(report.EMFPages->Count(), 1);
    EXPECT_FALSE(report.Rebuildable);
    // A missing file throws and leaves the loaded page in place.
    EXPECT_THROW(report.LoadPreparedReport(QStringLiteral(NB_TEST_OUTPUT_DIR "/missing.nbp")), Exception);
    EXPECT_EQ(report.EMFPages->Count(), 1) << "a failed load keeps the pages";
}
