/*
 * Tests TClientDataSet behaviour: cursor moves and their Eof/Bof flags, the insert, edit, cancel
 * and delete states, field conversions under Italian format settings, nested DisableControls with
 * the events a data link receives, how dataset, source and link let go of each other when freed,
 * and persistent fields bound by name. Most tests build their table through MakeTable, which
 * leaves the cursor on the first record. TRecordingLink collects the event kinds a data-aware
 * control would hear, so tests compare whole event lists. Each test creates its own datasets; the
 * default format settings that one test replaces are global to the process.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/locale/FormatSettings.h"
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// A table of n records with an integer column "N" holding 1..n and a string column "Name".
std::unique_ptr<TClientDataSet> MakeTable(int n)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetName(QStringLiteral("Tabella"));
    ds->FieldDefs().Add(QStringLiteral("N"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
    // Fields are defined before CreateDataSet opens the table. Each Append, set and Post round
    // then adds one record, so n = 0 leaves an open, empty table.
    ds->CreateDataSet();
    for (int i = 1; i <= n; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("N"))->SetValue(i);
        ds->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("r%1").arg(i));
        ds->Post();
    }
    // First puts the cursor back on record 1 so callers start there; on an empty table RecNo stays
    // -1, as row 0 of the navigation test expects.
    ds->First();
    return ds;
}

// Records every event a data-aware control would hear.
class TRecordingLink : public TDataLink {
public:
    // Event kinds are kept in arrival order. Tests clear this list between steps and compare whole
    // vectors, so an extra or repeated notification also fails.
    std::vector<TDataEvent> Events;

protected:
    // The field argument is ignored: only the kind of event is kept.
    void DataEvent(TDataEvent event, TField*) override { Events.push_back(event); }
};
} // namespace

TEST(DataSet, NavigationKeepsTheClassicEndFlags)
{
    // Each row: records, moves (F first, L last, N next, P prior, R refresh, digits: RecNo :=),
    // then the RecNo, Eof and Bof expected after them.
    struct Row {
        int Records;
        const char* Moves;
        int RecNo;
        bool Eof, Bof;
    };
    // Example, row 4: with three records, F gives RecNo 1 and two Next calls reach 3. The third
    // Next finds no record, sets Eof and stays on 3. In row 11 the end is reached, then the digit
    // 2 sets RecNo to 2 and clears Eof.
    const Row rows[] = {
        /* 0 */ {0, "F", -1, true, true},         // an empty table is at both ends
        /* 1 */ {0, "FNNP", -1, true, true},
        /* 2 */ {3, "F", 1, false, true},
        /* 3 */ {3, "FN", 2, false, false},
        /* 4 */ {3, "FNNN", 3, true, false},      // Next past the last sets Eof and stays on it
        /* 5 */ {3, "FNNNN", 3, true, false},
        /* 6 */ {3, "FNNNP", 2, false, false},
        /* 7 */ {3, "FP", 1, false, true},        // Prior before the first sets Bof and stays
        /* 8 */ {3, "L", 3, true, false},
        /* 9 */ {1, "FN", 1, true, false},
        /* 10 */ {3, "FNNNR", 3, false, false},   // Refresh leaves the end
        /* 11 */ {5, "FNNNNN2", 2, false, false}, // moving by number leaves the end
        /* 12 */ {5, "L4N", 5, false, false},
    };
    // Each row gets a fresh table, so the moves of one row never affect the next.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        auto ds = MakeTable(row.Records);
        for (const char* m = row.Moves; *m; ++m) {
            switch (*m) {
            case 'F': ds->First(); break;
            case 'L': ds->Last(); break;
            case 'N': ds->Next(); break;
            case 'P': ds->Prior(); break;
            case 'R': ds->Refresh(); break;
            // Any character other than F, L, N, P and R is a digit: *m - '0' turns '2' into record
            // number 2.
            default: ds->SetRecNo(*m - '0'); break;
            }
        }
        EXPECT_EQ(ds->RecNo(), row.RecNo) << "row " << i;
        EXPECT_EQ(ds->Eof(), row.Eof) << "row " << i;
        EXPECT_EQ(ds->Bof(), row.Bof) << "row " << i;
        // RecordCount is checked too, so that no move adds or drops a record.
        EXPECT_EQ(ds->RecordCount(), row.Records) << "row " << i;
    }
}

TEST(DataSet, RecNoOutsideTheTableIsAnErrorAndMovesNothing)
{
    auto ds = MakeTable(3);
    ds->SetRecNo(2);
    // Record numbers start at 1, so 0 and 4 both fall outside a three-record table. Each failed
    // set leaves the cursor on record 2.
    EXPECT_THROW(ds->SetRecNo(0), Exception);
    EXPECT_THROW(ds->SetRecNo(4), Exception);
    EXPECT_EQ(ds->RecNo(), 2);
    // Once closed, moving throws, and the dataset reports RecNo -1 and no records.
    ds->Close();
    EXPECT_THROW(ds->Next(), Exception) << "moving a closed dataset";
    EXPECT_EQ(ds->RecNo(), -1);
    EXPECT_EQ(ds->RecordCount(), 0);
}

TEST(DataSet, EditingInsertsUpdatesDeletesAndCancels)
{
    auto ds = MakeTable(3);
    // The lower-case "n" finds column "N", since FieldByName would throw on a missing name. The
    // same field pointer is used across moves and always shows the current record.
    TField* n = ds->FieldByName(QStringLiteral("n"));
    ds->SetRecNo(2);
    // Inserting at record 2 gives the new record (N = 10) number 2 and pushes the old record 2 to
    // number 3, which Next then shows with N = 2.
    ds->Insert();
    n->SetValue(10);
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 2) << "an inserted record takes the current record's place";
    EXPECT_EQ(ds->RecordCount(), 4);
    ds->Next();
    EXPECT_EQ(n->AsInteger(), 2);

    ds->Edit();
    n->SetValue(20);
    EXPECT_EQ(n->AsInteger(), 20) << "the edit buffer is what fields show";
    ds->Cancel();
    EXPECT_EQ(n->AsInteger(), 2);

    // The edit is not posted explicitly. The Next below posts it, so coming back with Prior shows
    // 21, converted from the string.
    ds->Edit();
    n->SetAsString(QStringLiteral("21"));
    ds->Next(); // moving away posts
    ds->Prior();
    EXPECT_EQ(n->AsInteger(), 21);

    ds->Last();
    // Deleting record 4 of 4 leaves 3 records, and the new last record, number 3, becomes current.
    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->RecNo(), 3) << "after deleting the last record the new last is current";
    // Append followed by Cancel adds nothing and returns to browse mode, where setting a field
    // value throws.
    ds->Append();
    ds->Cancel();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_THROW(n->SetValue(1), Exception) << "writing a field outside edit mode";

    auto empty = MakeTable(0);
    // Delete on an empty table throws instead of doing nothing.
    EXPECT_THROW(empty->Delete(), Exception);
    empty->Edit(); // on an empty table editing appends
    EXPECT_EQ(empty->State(), dsInsert);
}

TEST(DataSet, FieldValuesConvertAndNullsFollowTheirCategory)
{
    // With Italian settings the comma is the decimal separator and dates read day/month/year, as
    // the "2,5" and "31/12/1999" strings below rely on.
    DefaultFormatSettings() = TFormatSettings::Italian();
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("S"), ftString, 5);
    ds->FieldDefs().Add(QStringLiteral("I"), ftSmallint);
    ds->FieldDefs().Add(QStringLiteral("F"), ftFloat);
    ds->FieldDefs().Add(QStringLiteral("D"), ftDate);
    ds->FieldDefs().Add(QStringLiteral("B"), ftBoolean);
    ds->FieldDefs().Add(QStringLiteral("M"), ftMemo);
    ds->FieldDefs().Add(QStringLiteral("G"), ftGraphic);
    ds->CreateDataSet();
    ds->Append();
    for (int i = 0; i < ds->FieldCount(); ++i)
        EXPECT_TRUE(ds->Fields(i)->IsNull()) << "a new record is all Null";
    TField* s = ds->FieldByName(QStringLiteral("S"));
    // The field was defined with size 5, so "abcdefgh" is cut to its first five characters,
    // "abcde".
    s->SetAsString(QStringLiteral("abcdefgh"));
    EXPECT_EQ(s->AsString(), QStringLiteral("abcde")) << "a string field keeps its size";
    TField* f = ds->FieldByName(QStringLiteral("F"));
    // "2,5" parses as 2.5 and formats back with the comma.
    f->SetAsString(QStringLiteral("2,5"));
    EXPECT_EQ(f->AsFloat(), 2.5);
    EXPECT_EQ(f->AsString(), QStringLiteral("2,5"));
    TField* i = ds->FieldByName(QStringLiteral("I"));
    EXPECT_THROW(i->SetValue(40000), EConvertError) << "beyond a small integer";
    EXPECT_THROW(i->SetAsString(QStringLiteral("x")), EConvertError);
    // A fractional value sent to an integer field is rounded, not rejected: 2.5 lies between 2 and
    // 3 and goes to 2, the even one.
    i->SetValue(2.5);
    EXPECT_EQ(i->AsInteger(), 2) << "a half goes to the even neighbour";
    TField* d = ds->FieldByName(QStringLiteral("D"));
    d->SetAsString(QStringLiteral("31/12/1999"));
    // A date field reads back as a whole day number, and formats back as the same text.
    EXPECT_EQ(d->AsDateTime(), 36525);
    EXPECT_EQ(d->AsString(), QStringLiteral("31/12/1999"));
    // The 31st of February does not exist, so the conversion throws.
    EXPECT_THROW(d->SetAsString(QStringLiteral("31/02/1999")), EConvertError);
    ds->FieldByName(QStringLiteral("B"))->SetAsString(QStringLiteral("true"));
    ds->FieldByName(QStringLiteral("M"))->SetAsString(QStringLiteral("riga 1\r\nriga è"));
    // The bytes include a zero, so the length 6 is given explicitly and the blob stream must
    // return all six.
    ds->FieldByName(QStringLiteral("G"))->SetValue(QByteArray("\x89PNG\0x", 6));
    ds->Post();

    EXPECT_TRUE(ds->FieldByName(QStringLiteral("B"))->AsBoolean());
    // After Post, blob contents are read through CreateBlobStream. The memo bytes decode as UTF-8
    // and keep both the CR LF pair and the accented letter.
    auto blob = ds->CreateBlobStream(ds->FieldByName(QStringLiteral("G")), bmRead);
    EXPECT_EQ(blob->ReadBytes(blob->Size()), QByteArray("\x89PNG\0x", 6));
    auto memo = ds->CreateBlobStream(ds->FieldByName(QStringLiteral("M")), bmRead);
    EXPECT_EQ(QString::fromUtf8(memo->ReadBytes(memo->Size())), QStringLiteral("riga 1\r\nriga è"));

    const std::pair<const char*, TFieldCategory> categories[] = {
        {"S", TFieldCategory::String}, {"I", TFieldCategory::Numeric}, {"F", TFieldCategory::Numeric},
        {"D", TFieldCategory::DateTime}, {"B", TFieldCategory::Boolean}, {"M", TFieldCategory::Memo},
        {"G", TFieldCategory::Binary},
    };
    // Each field type maps to one category; the integer and the float share Numeric.
    for (const auto& [name, category] : categories)
        EXPECT_EQ(ds->FieldByName(QString::fromLatin1(name))->Category(), category) << name;
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("M"))->IsBlob());
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("G"))->IsBlob());
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("S"))->IsBlob());
    // For an unknown name, FindField returns nullptr, while FieldByName throws.
    EXPECT_EQ(ds->FindField(QStringLiteral("nessuno")), nullptr);
    EXPECT_THROW(ds->FieldByName(QStringLiteral("nessuno")), Exception);
}

TEST(DataSet, DisabledControlsHearNothingUntilTheLastEnable)
{
    auto ds = MakeTable(3);
    TDataSource source;
    // The source connects the dataset to the link; a single Next then yields exactly one Scrolled
    // event.
    source.SetDataSet(ds.get());
    TRecordingLink link;
    link.SetDataSource(&source);

    ds->Next();
    EXPECT_EQ(link.Events, std::vector<TDataEvent>{TDataEvent::Scrolled});
    link.Events.clear();

    // Two disables need two enables: after the first enable the count is still above zero, and the
    // Next in between has not been reported.
    ds->DisableControls();
    ds->DisableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->Next();
    ds->EnableControls();
    EXPECT_TRUE(ds->ControlsDisabled()) << "calls nest";
    EXPECT_TRUE(link.Events.empty());
    // The last enable replaces the withheld Scrolled with a single DataSetChanged.
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(link.Events, std::vector<TDataEvent>{TDataEvent::DataSetChanged}) << "told once, at the end";
    ds->EnableControls(); // without a pending disable: nothing
    EXPECT_FALSE(ds->ControlsDisabled());

    link.Events.clear();
    // A Close made while controls are disabled is reported on enable as ActiveChanged, not as
    // DataSetChanged.
    ds->DisableControls();
    ds->Close();
    ds->EnableControls();
    EXPECT_EQ(link.Events, std::vector<TDataEvent>{TDataEvent::ActiveChanged});
}

TEST(DataSet, LinksOutliveTheirDataSetAndSource)
{
    // The link is declared first, so it outlives both the source and the dataset created in the
    // inner blocks.
    TRecordingLink link;
    {
        auto source = std::make_unique<TDataSource>();
        link.SetDataSource(source.get());
        {
            // The dataset is destroyed at the end of this block while the source still points at
            // it; the source must then report nullptr.
            auto ds = MakeTable(1);
            source->SetDataSet(ds.get());
        }
        EXPECT_EQ(source->DataSet(), nullptr) << "a freed dataset leaves its sources";
    }
    EXPECT_EQ(link.DataSource(), nullptr) << "a freed source leaves its links";
}

TEST(DataSet, PersistentFieldsBindByNameAndMustFitTheTable)
{
    TClientDataSet ds;
    ds.SetName(QStringLiteral("Clienti"));
    ds.FieldDefs().Add(QStringLiteral("Cognome"), ftString, 50);
    ds.FieldDefs().Add(QStringLiteral("CS"), ftString, 16);
    // Persistent fields are added before CreateDataSet. CS is added first, so it becomes Fields(0)
    // although it is the table's second column, FieldNo 2.
    TField* cs = ds.AddField(QStringLiteral("CS"), ftString, 16);
    cs->SetDisplayLabel(QStringLiteral("Codice sanitario"));
    ds.AddField(QStringLiteral("Cognome"), ftString, 50);
    ds.CreateDataSet();
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.Fields(0), cs) << "declared order, not table order";
    EXPECT_EQ(cs->FieldNo(), 2);
    EXPECT_EQ(cs->DisplayLabel(), QStringLiteral("Codice sanitario"));
    // Closing keeps the persistent fields, so the count stays at 2.
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 2) << "persistent fields outlive closing";

    TClientDataSet wrong;
    wrong.SetName(QStringLiteral("Altro"));
    // The column CS is an integer but the persistent field is a string. CreateDataSet must throw
    // an exception naming CS and leave the dataset inactive.
    wrong.FieldDefs().Add(QStringLiteral("CS"), ftInteger);
    wrong.AddField(QStringLiteral("CS"), ftString, 16);
    try {
        wrong.CreateDataSet();
        ADD_FAILURE() << "a string field bound to an integer column";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("CS"))) << e.what();
    }
    EXPECT_FALSE(wrong.Active());
}
