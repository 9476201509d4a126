/*
 * Exercises the report dataset wrapper TnbDBDataSet, and the plain TnbDataset, against a
 * ten-record client dataset that acts as the host. Each test builds a wrapper, points it at the
 * host and drives it the way a data band does: BeginRun, then First, Next or Prior, then EndRun.
 * It then checks which records were visited and that the host's open state, position and
 * disabled-controls level came back. A recording link bound to the host counts the data events it
 * hears. The filter tests add an expression handler that resolves bare field names through the
 * current band's lookup.
 */
#include "engine/layout/Band.h"
#include "engine/data/DataLookup.h"
#include "engine/data/Dataset.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/objects/View.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/core/FormResource.h"
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

#include <set>

namespace {
class TDatasetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Engine units are started and the shared engine state reset before any dataset is built,
        // so an active report or error left by another test does not leak in.
        StartEngineUnits();
        ResetEngineState();
        Host = std::make_unique<TClientDataSet>();
        Host->SetName(QStringLiteral("Clienti"));
        Host->FieldDefs().Add(QStringLiteral("N"), ftInteger);
        FillHost();
        // The recording link, bound to the host through the source, plays the part of a grid on
        // the host; the nested-run test counts the events it receives.
        Link.SetDataSource(&Source);
        Source.SetDataSet(Host.get());
    }

    // Ten records numbered 1 to 10; the host stands on the first.
    void FillHost()
    {
        // CreateDataSet gives an empty open table, so this also reopens a host that a test has
        // closed.
        Host->CreateDataSet();
        for (int i = 1; i <= 10; ++i) {
            Host->Append();
            Host->Fields(0)->SetValue(i);
            Host->Post();
        }
        // After appending, the cursor is on record 10; First puts it back on record 1 so every
        // test starts from a known place.
        Host->First();
    }

    // Walks a run as a data band does and gives the values of the records it printed.
    std::vector<int> Walk(TnbDataset& ds)
    {
        std::vector<int> printed;
        ds.BeginRun();
        ds.First();
        // The guard stops after 100 steps, so a dataset whose Eof never turns true fails the
        // comparison instead of hanging the test.
        for (int guard = 0; !ds.Eof() && guard < 100; ++guard) {
            // The wrapper moves the host's own cursor, so the printed value is read straight from
            // the host's field.
            printed.push_back(int(Host->Fields(0)->AsInteger()));
            ds.Next();
        }
        ds.EndRun();
        return printed;
    }

    class TRecordingLink : public TDataLink {
    public:
        int Events = 0;

    protected:
        // Counts every event that reaches the link, whatever its kind or field.
        void DataEvent(TDataEvent, TField*) override { ++Events; }
    };

    // Members are destroyed in reverse order, so the link and source go before the host they point
    // at.
    std::unique_ptr<TClientDataSet> Host;
    TDataSource Source;
    TRecordingLink Link;
};

// A component that is not a dataset, for references that point at the wrong thing.
class TForm : public TComponent {
public:
    using TComponent::TComponent;
    // The property test names one of these as a DataSet reference and expects EInvalidCast.
    QString ClassName() const override { return QStringLiteral("TForm"); }
};
} // namespace

TEST_F(TDatasetTest, RangesChooseTheRecordsOfARun)
{
    // Each row: range begin and end, the count, where the host stands, the records printed.
    struct Row {
        TRangeBegin Begin;
        TRangeEnd End;
        int Count;
        int HostRecNo;
        std::vector<int> Printed;
    };
    const Row rows[] = {
        /* 0 */ {rbFirst, reLast, 0, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        /* 1 */ {rbFirst, reCount, 3, 7, {1, 2, 3}},
        /* 2 */ {rbFirst, reCount, 0, 1, {}},
        /* 3 */ {rbCurrent, reCurrent, 0, 5, {5}},
        /* 4 */ {rbFirst, reCurrent, 0, 3, {1, 2, 3}},
        /* 5 */ {rbCurrent, reLast, 0, 8, {8, 9, 10}},
        /* 6 */ {rbCurrent, reCount, 2, 9, {9, 10}},
        /* 7 */ {rbCurrent, reCount, 5, 9, {9, 10}}, // the host's end comes first
        /* 8 */ {rbCurrent, reCurrent, 0, 10, {10}},
    };
    // Row 1 begins at record 1 with a count of 3 while the host stands on 7: it prints 1, 2, 3 and
    // the host is put back on 7. Row 7 starts on 9 with a count of 5 but prints only 9 and 10,
    // because the host runs out first. A count of 0 (row 2) prints nothing.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        TnbDBDataSet ds;
        ds.SetDataSet(Host.get());
        ds.RangeBegin = row.Begin;
        ds.RangeEnd = row.End;
        ds.RangeEndCount = row.Count;
        // rbCurrent and reCurrent take their record from where the host stands, so the host is
        // placed before the walk.
        Host->SetRecNo(row.HostRecNo);
        EXPECT_EQ(Walk(ds), row.Printed) << "row " << i;
        EXPECT_EQ(Host->RecNo(), row.HostRecNo) << "row " << i << ": the host stands where it stood";
        EXPECT_TRUE(Host->Active()) << "row " << i;
        // After the run RecordNo equals the number of records printed, for example 3 in row 1.
        EXPECT_EQ(ds.RecordNo, int(row.Printed.size())) << "row " << i;
    }
}

TEST_F(TDatasetTest, TheRecordCountMayChangeDuringARun)
{
    TnbDBDataSet ds;
    ds.SetDataSet(Host.get());
    ds.RangeEnd = reCount;
    ds.RangeEndCount = 5;
    ds.BeginRun();
    // The count is changed after BeginRun but before First, and only two records print, so the
    // count is read as the walk goes rather than fixed when the run begins.
    ds.RangeEndCount = 2; // what an OnDataSetWork handler does after dsoBeginRun
    ds.First();
    int printed = 0;
    for (; !ds.Eof(); ds.Next())
        ++printed;
    ds.EndRun();
    EXPECT_EQ(printed, 2);
}

TEST_F(TDatasetTest, CheckEOFCanEndARangeButNotCarryItPastTheData)
{
    TnbDBDataSet ds;
    ds.SetDataSet(Host.get());
    // RecordNo is 0 on record 1 and reaches 2 after the second Next, so the handler ends the walk
    // once records 1 and 2 are printed.
    ds.OnCheckEOF = [](TComponent* sender, bool& eof) {
        if (static_cast<TnbDataset*>(sender)->RecordNo >= 2)
            eof = true;
    };
    EXPECT_EQ(Walk(ds), (std::vector<int>{1, 2}));
    // A handler that answers false cannot lengthen the walk: the host still ends it after its ten
    // records.
    ds.OnCheckEOF = [](TComponent*, bool& eof) { eof = false; };
    EXPECT_EQ(Walk(ds).size(), 10u);

    // A plain report dataset ends only by its count or its host.
    TnbDataset plain;
    plain.RangeEnd = reCount;
    plain.RangeEndCount = 3;
    int steps = 0, firsts = 0;
    plain.OnFirst = [&](TComponent*) { ++firsts; };
    plain.OnNext = [&](TComponent*) { ++steps; };
    // With no host, First fires OnFirst once and each Next fires OnNext and advances RecordNo.
    // Three steps bring it to 3, which meets the count and ends the walk.
    plain.First();
    while (!plain.Eof())
        plain.Next();
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(steps, 3);
    // Prior steps RecordNo back by one, from 3 to 2.
    plain.Prior();
    EXPECT_EQ(plain.RecordNo, 2);
}

TEST_F(TDatasetTest, ARunGivesTheHostItsDatasetBack)
{
    // Each row: host open, controls already disabled, DisableControlsDuringRun.
    struct Row {
        bool Open, AlreadyDisabled, DisableDuringRun;
    };
    const Row rows[] = {
        /* 0 */ {true, false, true},
        /* 1 */ {false, false, true}, // a closed host is opened and closed again
        /* 2 */ {true, true, true},   // the host's own disable stays pending
        /* 3 */ {true, false, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // Record 6 is where the host must be found again after the run, in the rows that leave it
        // open.
        Host->SetRecNo(6);
        if (row.AlreadyDisabled)
            Host->DisableControls();
        if (!row.Open)
            Host->Close();
        TnbDBDataSet ds;
        ds.SetDataSet(Host.get());
        ds.DisableControlsDuringRun = row.DisableDuringRun;
        ds.BeginRun();
        EXPECT_TRUE(ds.ErrorText.isEmpty()) << "row " << i << ": " << ds.ErrorText.toStdString();
        EXPECT_TRUE(Host->Active()) << "row " << i;
        // During the run controls are disabled when the host was already disabled or the wrapper
        // asks for it; row 3 leaves them enabled.
        EXPECT_EQ(Host->ControlsDisabled(), row.AlreadyDisabled || row.DisableDuringRun) << "row " << i;
        ds.First();
        ds.Next();
        ds.EndRun();
        // The run opens a closed host and closes it again at EndRun, so Active comes back to what
        // it was before BeginRun.
        EXPECT_EQ(Host->Active(), row.Open) << "row " << i;
        // Only the wrapper's own disable is undone. A disable taken by the test before the run is
        // still pending afterwards.
        EXPECT_EQ(Host->ControlsDisabled(), row.AlreadyDisabled) << "row " << i;
        if (row.Open) {
            EXPECT_EQ(Host->RecNo(), 6) << "row " << i;
        }
        // Balances the test's own DisableControls, so the next row starts with controls enabled.
        if (row.AlreadyDisabled)
            Host->EnableControls();
        // A host left closed by row 1 is recreated and refilled, so the next row finds ten
        // records.
        if (!Host->Active())
            FillHost();
    }
}

TEST_F(TDatasetTest, NestedRunsRestoreTheHostOnceAtTheOutermostEnd)
{
    // Two bands name one dataset; every page is bound before any is generated.
    Host->SetRecNo(4);
    TnbDBDataSet ds;
    ds.SetDataSet(Host.get());
    Link.Events = 0;
    ds.BeginRun();
    ds.BeginRun();
    // Two BeginRun calls on one wrapper nest, and the run count reaches 2.
    EXPECT_EQ(ds.RunCount, 2);
    ds.First();
    while (!ds.Eof())
        ds.Next();
    ds.First();
    while (!ds.Eof())
        ds.Next();
    // The inner EndRun only lowers Running to 1; restoring the host waits for the outer one.
    ds.EndRun();
    EXPECT_TRUE(Host->ControlsDisabled()) << "the outer run still goes on";
    EXPECT_EQ(ds.Running, 1);
    ds.EndRun();
    EXPECT_FALSE(Host->ControlsDisabled()) << "the host's grid is not left frozen";
    // Record 4 is where the host stood before the first BeginRun; the walks in between left it at
    // its end.
    EXPECT_EQ(Host->RecNo(), 4) << "back where the host stood, not where the first run left it";
    EXPECT_EQ(ds.Running, 0);
    EXPECT_EQ(Link.Events, 1) << "the grid hears of the run once";
    ds.EndRun(); // an unmatched end does nothing
    EXPECT_FALSE(Host->ControlsDisabled());

    // Same nesting with a closed host: the first BeginRun opens it, the inner EndRun leaves it
    // open, and only the outer EndRun closes it.
    Host->Close();
    TnbDBDataSet closed;
    closed.SetDataSet(Host.get());
    closed.BeginRun();
    closed.BeginRun();
    closed.EndRun();
    EXPECT_TRUE(Host->Active());
    closed.EndRun();
    EXPECT_FALSE(Host->Active()) << "a closed table is not left open";
}

TEST_F(TDatasetTest, ErrorTextsNameWhatIsWrongAndAreClearedWhenARunBegins)
{
    TnbDBDataSet ds;
    ds.SetName(QStringLiteral("nbClienti"));
    // With no dataset assigned, BeginRun writes a message naming the wrapper into ErrorText and
    // does not start a run, so Running stays 0.
    ds.BeginRun();
    EXPECT_EQ(ds.ErrorText, QStringLiteral("Dataset non assegnato: nbClienti"));
    EXPECT_EQ(ds.Running, 0);

    // A file holding only an opening tag cannot be loaded, so opening the host fails.
    const QString bad = QStringLiteral(NB_TEST_OUTPUT_DIR "/dataset-bad.xml");
    {
        // The stream's life ends with this block, before the client dataset reads the file.
        TFileStream f(bad, TFileStream::fmCreate);
        f.WriteBytes("<DATAPACKET>");
        f.Commit();
    }
    TClientDataSet broken;
    broken.SetName(QStringLiteral("Rotto"));
    broken.SetFileName(bad);
    ds.SetDataSet(&broken);
    ds.BeginRun();
    // The message names the dataset that could not open, then a newline and text about the file.
    EXPECT_TRUE(ds.ErrorText.startsWith(QStringLiteral("Non è stato possibile aprire il Dataset: Rotto\nIl file")))
        << ds.ErrorText.toStdString();
    EXPECT_EQ(ds.RunCount, 0) << "a run that could not begin is not counted";

    // The table is repaired: the old text must not fail the new run.
    broken.SetFileName(QString());
    // Clearing the file name and creating a one-field table in memory makes the dataset openable
    // again.
    broken.FieldDefs().Add(QStringLiteral("A"), ftString, 5);
    broken.CreateDataSet();
    ds.BeginRun();
    EXPECT_TRUE(ds.ErrorText.isEmpty()) << ds.ErrorText.toStdString();
    // The host is closed in mid-run: GetDataSet still returns it but writes the closed-dataset
    // message into ErrorText.
    broken.Close();
    EXPECT_EQ(ds.GetDataSet(), &broken);
    EXPECT_EQ(ds.ErrorText, QStringLiteral("Dataset chiuso: Rotto"));
    // The run that did begin is still ended, so the host's state is given back.
    ds.EndRun();
}

TEST_F(TDatasetTest, NamesAndTheReportListFollowTheDatasetsLife)
{
    std::set<QString> names;
    std::vector<std::unique_ptr<TnbDataset>> sets;
    for (int i = 0; i < 5; ++i) {
        sets.push_back(std::make_unique<TnbDBDataSet>());
        const QString name = sets.back()->Name();
        // Each new wrapper is named "N" followed by digits, and the set below shows that all five
        // names differ.
        EXPECT_TRUE(name.startsWith(u'N') && name.size() > 1) << name.toStdString();
        bool digits = true;
        for (qsizetype k = 1; k < name.size(); ++k)
            digits = digits && name[k].isDigit();
        EXPECT_TRUE(digits) << name.toStdString();
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 5u);

    // Constructing the report makes it the engine's active report, which is checked below.
    TnbReport report;
    auto* template1 = new TnbDBDataSet();
    template1->SetName(QStringLiteral("Uno"));
    report.Datasets.Add(template1->Name(), template1);
    EXPECT_EQ(Engine().ActiveReport, &report);
    // Deleting the dataset takes its entry out of the active report's Datasets list.
    delete template1;
    EXPECT_EQ(report.Datasets.Count(), 0) << "a freed dataset leaves the active report's list";
}

TEST_F(TDatasetTest, AFreedPlatformDatasetIsDropped)
{
    TnbDBDataSet templateSet; // no owner to pass removal notices on
    {
        TClientDataSet gone;
        templateSet.SetDataSet(&gone);
    }
    EXPECT_EQ(templateSet.AssignedDataSet(), nullptr);

    // A run still open when the dataset is freed gives the host its state back.
    Host->SetRecNo(3);
    {
        TnbDBDataSet ds;
        ds.SetDataSet(Host.get());
        ds.BeginRun();
        ds.First();
    }
    EXPECT_FALSE(Host->ControlsDisabled());
    EXPECT_EQ(Host->RecNo(), 3);
}

TEST_F(TDatasetTest, PublishedPropertiesRoundTripWithTheDatasetReference)
{
    TForm form;
    form.SetName(QStringLiteral("FormMain"));
    auto* table = new TClientDataSet(&form);
    table->SetName(QStringLiteral("ClientDataSet"));
    auto* nb = new TnbDBDataSet(&form);
    nb->SetName(QStringLiteral("nbClienti"));
    nb->Filter = QStringLiteral("[Cognome] <> ''");
    nb->Filtered = true;
    nb->SetDataSet(table);
    nb->RangeBegin = rbCurrent;
    nb->RangeEnd = reCount;
    nb->RangeEndCount = 7;
    nb->Tag = 3;
    std::vector<QString> order;
    // The order is relied on below: index 3 is DataSet and index 5 is RangeEnd.
    for (const TPropInfo& p : nb->PublishedProperties())
        order.push_back(p.Name);
    EXPECT_EQ(order, (std::vector<QString>{"Tag", "Filter", "Filtered", "DataSet", "RangeBegin", "RangeEnd", "RangeEndCount"}));

    TMemoryStream stream;
    // The form is written with the table and wrapper it owns, so the wrapper's DataSet is stored
    // as a reference by name.
    WriteComponentResource(stream, form);

    // The copy has components with the same names, so reading resolves the stored reference to
    // table2.
    TForm copy;
    copy.SetName(QStringLiteral("FormMain"));
    auto* table2 = new TClientDataSet(&copy);
    table2->SetName(QStringLiteral("ClientDataSet"));
    auto* nb2 = new TnbDBDataSet(&copy);
    nb2->SetName(QStringLiteral("nbClienti"));
    stream.SetPosition(0);
    ReadComponentResource(stream, copy);
    EXPECT_EQ(nb2->AssignedDataSet(), table2);
    EXPECT_EQ(nb2->Filter, nb->Filter);
    EXPECT_TRUE(nb2->Filtered);
    EXPECT_EQ(nb2->RangeBegin, rbCurrent);
    EXPECT_EQ(nb2->RangeEnd, reCount);
    EXPECT_EQ(nb2->RangeEndCount, 7);
    EXPECT_EQ(nb2->Tag, 3);

    // A reference to a component that is not a dataset is a clear error.
    auto* button = new TForm(&copy);
    button->SetName(QStringLiteral("Button"));
    const std::vector<TPropInfo> props = nb2->PublishedProperties();
    // Naming a component that is not a dataset gives EInvalidCast; naming no component at all
    // gives a general Exception.
    EXPECT_THROW(props[3].SetString(QStringLiteral("Button")), EInvalidCast);
    EXPECT_THROW(props[3].SetString(QStringLiteral("Nessuno")), Exception);
    EXPECT_THROW(props[5].SetOrdinal(9), Exception) << "a range end that does not exist";
}

namespace {
// Answers field names as the report's resolver does: through the lookup of the current band.
class TFilterTest : public TDatasetTest {
protected:
    // Only bare names, asked without an argument list, are answered, with the field's integer. A
    // name with no field leaves the value unset, so the evaluator reports it as unknown.
    void SetUp() override
    {
        TDatasetTest::SetUp();
        // The handler is registered with this as its owner, so TearDown removes exactly this
        // handler.
        SetExpressionHandler(
            [](const QString& name, const QStringList* arguments, Variant& value) {
                TDataSet* dataSet = nullptr;
                TField* field = nullptr;
                if (!arguments)
                    FindFieldInCurrentBand(name, dataSet, field);
                if (field)
                    value = Variant(int32_t(field->AsInteger()));
            },
            this);
    }
    void TearDown() override
    {
        RemoveExpressionHandler(this);
        // Clears any lookup a test installed, so later tests do not reach its band.
        SetBandDataSetLookup(nullptr);
    }
};
} // namespace

TEST_F(TFilterTest, AFilterSkipsRejectedRecordsWhichAreNotCounted)
{
    // Each row: filter, range end and count, the records printed.
    struct Row {
        const char* Filter;
        TRangeEnd End;
        int Count;
        std::vector<int> Printed;
    };
    const Row rows[] = {
        /* 0 */ {"N > 7", reLast, 0, {8, 9, 10}},
        /* 1 */ {"N mod 3 = 0", reLast, 0, {3, 6, 9}},
        /* 2 */ {"N mod 3 = 0", reCount, 2, {3, 6}}, // skipped records do not count
        /* 3 */ {"N > 10", reLast, 0, {}},           // rejects all: at the end at once
        /* 4 */ {"N < 10", reLast, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, // the last is rejected
        /* 5 */ {"", reLast, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},   // Null passes
    };
    // In row 2 the filter passes 3, 6 and 9, and a count of 2 stops after 6. Records 1, 2, 4 and 5
    // are skipped without being counted.
    for (size_t i = 0; i < std::size(rows); ++i) {
        TnbDBDataSet ds;
        ds.SetDataSet(Host.get());
        ds.Filter = QString::fromLatin1(rows[i].Filter);
        ds.Filtered = true;
        ds.RangeEnd = rows[i].End;
        ds.RangeEndCount = rows[i].Count;
        EXPECT_EQ(Walk(ds), rows[i].Printed) << "row " << i;
    }

    // Backward: a footer steps back over rejected records.
    TnbDBDataSet ds;
    ds.SetDataSet(Host.get());
    ds.Filter = QStringLiteral("N mod 4 = 0");
    ds.Filtered = true;
    // With "N mod 4 = 0" only 4 and 8 pass. First lands on 4, Next on 8, and Prior skips 7, 6 and
    // 5 to get back to 4.
    ds.BeginRun();
    ds.First();
    ds.Next();
    EXPECT_EQ(Host->Fields(0)->AsInteger(), 8);
    ds.Prior();
    EXPECT_EQ(Host->Fields(0)->AsInteger(), 4);
    ds.EndRun();
}

TEST_F(TFilterTest, BareNamesInAFilterAreItsOwnDatasets)
{
    // The object drawn last lay in the master band, whose dataset has other values under "N".
    TClientDataSet other;
    other.FieldDefs().Add(QStringLiteral("N"), ftInteger);
    other.CreateDataSet();
    other.Append();
    other.Fields(0)->SetValue(100);
    other.Post();
    // Static, because the lambda below captures nothing yet must reach the band.
    static TnbDBDataSet* master = nullptr;
    TnbDBDataSet band;
    band.SetDataSet(&other);
    master = &band;
    // Every lookup answers with the band over the other table, whose N is 100.
    SetBandDataSetLookup([](TnbPage*, const TnbView*, int) -> TnbDataset* { return master; });
    TnbReport report;
    TnbView view(&report);
    view.BandKind = btMasterData;
    // The active page and view make the master band current, as it is while a report is drawn.
    Engine().ActivePage = report.Pages->Pages(0);
    Engine().ActiveView = &view;

    TnbDBDataSet ds;
    ds.SetDataSet(Host.get());
    ds.Filter = QStringLiteral("N < 3");
    ds.Filtered = true;
    // Had N come from the band, 100 < 3 would reject every record. The walk prints 1 and 2, so the
    // filter read N from its own host.
    EXPECT_EQ(Walk(ds), (std::vector<int>{1, 2}));
    // The view and report are locals, so the engine's pointers to them are cleared before they are
    // destroyed.
    Engine().ActiveView = nullptr;
    Engine().ActivePage = nullptr;
}

TEST_F(TFilterTest, ABadFilterFailsTheRunAndLeavesTheHostAsItWas)
{
    // The first line, then the dataset with its filter, then what is wrong in it.
    const QString message = QStringLiteral("Errore nell'espressione del filtro della banda.\nFiltro del dataset "
                                           "\"dsFiltro\": %1\nIdentificatore sconosciuto: %1");
    Host->SetRecNo(5);
    TnbDBDataSet ds;
    ds.SetName(QStringLiteral("dsFiltro"));
    ds.SetDataSet(Host.get());
    ds.Filter = QStringLiteral("N > ");
    ds.Filtered = true;
    try {
        // The unfinished filter is rejected inside BeginRun, which throws a message with the
        // filter text in its second and third lines.
        ds.BeginRun();
        ADD_FAILURE() << "the filter was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), message.arg(QStringLiteral("N > ")));
    }
    EXPECT_FALSE(Host->ControlsDisabled()) << "the band never takes this run, so nobody would end it";
    EXPECT_EQ(Host->RecNo(), 5);
    EXPECT_EQ(ds.RunCount, 0);

    // Failing later, in a move, leaves the run for the band to end.
    ds.Filter = QStringLiteral("N < 3");
    ds.BeginRun();
    ds.First();
    // A filter changed in mid-run takes effect at the next move: Next evaluates the new text and
    // throws the same message.
    ds.Filter = QStringLiteral("Nessuno = 1");
    try {
        ds.Next();
        ADD_FAILURE() << "the unknown name was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), message.arg(QStringLiteral("Nessuno = 1")));
    }
    // The run that began is still open after the throw, so EndRun is needed to enable the host's
    // controls again.
    ds.EndRun();
    EXPECT_FALSE(Host->ControlsDisabled());

    TnbDBDataSet unassigned;
    unassigned.Filtered = true;
    // With Filtered set but no platform dataset assigned, First throws.
    EXPECT_THROW(unassigned.First(), Exception) << "a filter needs a platform dataset";
}
