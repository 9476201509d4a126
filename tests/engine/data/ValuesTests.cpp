/*
 * Tests TnbValues, the report's variable list, whose names sit in NameList and whose TnbValue
 * records sit at the same indexes. It checks the binary "Data" record written by WriteDataProperty
 * and read back by ReadDataProperty, including the 255-character cut and the rule that a short
 * record changes nothing. It also covers how the form writer stores that property and the
 * catalogue helpers that split heading lines from indented variable lines. BindFieldVariables ties
 * field variables to fields of named datasets and records failures in the engine state.
 */
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "engine/data/Values.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/core/FormResource.h"
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

namespace {
void AddVariable(TnbValues& values, const QString& name, uint8_t kind, int32_t subKind, const QString& dataSet,
                 const QString& field)
{
    // AddEntry returns the new index; the name goes into NameList and the fields into Items at
    // that same index, keeping the two in step.
    const int i = values.AddEntry();
    values.NameList.SetString(i, name);
    TnbValue* v = values.Items(i);
    v->Kind = kind;
    v->SubKind = subKind;
    v->DataSetName = dataSet;
    v->FieldName = field;
}

QStringList Names(const TnbValues& values)
{
    return values.NameList.ToQStringList();
}

QStringList Lines(const TStringList& list)
{
    return list.ToQStringList();
}
} // namespace

TEST(Values, TheDataRecordRoundTripsEveryEntry)
{
    TnbValues values;
    // 18 characters of expression plus 237 x's make exactly 255, the longest text the record
    // keeps.
    const QString longExpression = QStringLiteral("[Cognome] + ' ' + ") + QString(237, u'x');
    ASSERT_EQ(longExpression.size(), 255);
    AddVariable(values, QStringLiteral("Totale"), 2, 1, QString(), longExpression);
    AddVariable(values, QStringLiteral("Cliente"), 1, 0, QStringLiteral("FormMain.Clienti"), QStringLiteral("Cognome"));
    AddVariable(values, QStringLiteral("Città"), 2, 7, QString(), QString());
    // This name differs from "Cliente" only by case, to show which of the two a lookup that
    // ignores case returns.
    AddVariable(values, QStringLiteral("cliente"), 0, -1, QString(), QString());

    TMemoryStream stream;
    values.WriteDataProperty(stream);
    // count, then the first entry: kind, subkind, dataset name, field name, variable name
    EXPECT_EQ(stream.Data().left(10), QByteArray::fromHex("04000000" "02" "01000000" "00"));

    TnbValues back;
    // This entry must be gone after reading, because reading replaces the whole list.
    AddVariable(back, QStringLiteral("old"), 0, 0, QString(), QString());
    stream.SetPosition(0);
    back.ReadDataProperty(stream);
    // Nothing is left unread, so the reader took exactly what the writer wrote.
    EXPECT_EQ(stream.Remaining(), 0);
    ASSERT_EQ(Names(back), Names(values));
    for (int i = 0; i < values.Count(); ++i) {
        EXPECT_EQ(back.Items(i)->Kind, values.Items(i)->Kind) << i;
        EXPECT_EQ(back.Items(i)->SubKind, values.Items(i)->SubKind) << i;
        EXPECT_EQ(back.Items(i)->DataSetName, values.Items(i)->DataSetName) << i;
        EXPECT_EQ(back.Items(i)->FieldName, values.Items(i)->FieldName) << i;
    }
    EXPECT_EQ(back.FindByName(QStringLiteral("CLIENTE")), back.Items(1)) << "case ignored, first of two";
    EXPECT_EQ(back.FindByName(QStringLiteral("città")), back.Items(2));
    EXPECT_EQ(back.FindByName(QStringLiteral("nessuna")), nullptr);

    // Sorted as a build keeps it: binary search still finds names without regard to case.
    back.NameList.SetSorted(true);
    // With case ignored, "Città" sorts ahead of "Cliente", "cliente" and "Totale".
    EXPECT_EQ(back.NameList[0], QStringLiteral("Città"));
    // Each record moves with its name when the list is sorted, so TOTALE still finds the long
    // expression.
    EXPECT_EQ(back.FindByName(QStringLiteral("TOTALE"))->FieldName, longExpression);
}

TEST(Values, LongTextsAreCutSoTheRecordReadsBack)
{
    TnbValues values;
    // A 300-character name, a 260-character dataset name and a 256-character field name are each
    // cut to 255 when written.
    AddVariable(values, QString(300, u'n'), 2, 1, QString(260, u'd'), QString(256, u'f'));
    TMemoryStream stream;
    values.WriteDataProperty(stream);
    TnbValues back;
    stream.SetPosition(0);
    back.ReadDataProperty(stream);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(back.NameList[0], QString(255, u'n'));
    EXPECT_EQ(back.Items(0)->DataSetName, QString(255, u'd'));
    EXPECT_EQ(back.Items(0)->FieldName, QString(255, u'f'));
}

TEST(Values, AShortRecordIsAReadErrorAndChangesNothing)
{
    TnbValues values;
    AddVariable(values, QStringLiteral("A"), 1, 0, QStringLiteral("Clienti"), QStringLiteral("Nome"));
    AddVariable(values, QStringLiteral("B"), 2, 1, QString(), QStringLiteral("1+1"));
    TMemoryStream full;
    values.WriteDataProperty(full);
    // Each row: the record's bytes.
    const QByteArray rows[] = {
        /* 0 */ full.Data().left(full.Data().size() - 1),      // last name cut short
        /* 1 */ full.Data().left(12),                            // inside the first entry
        /* 2 */ QByteArray::fromHex("ffffff7f"),                 // a count no record can hold
        /* 3 */ QByteArray::fromHex("ffffffff"),                 // a negative count
        /* 4 */ QByteArray::fromHex("0100"),                     // a short count
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        TnbValues target;
        AddVariable(target, QStringLiteral("Keep"), 2, 1, QString(), QStringLiteral("2"));
        TBufferStream stream(rows[i]);
        // Every record here is too short for what it announces. Reading throws EReadError, and the
        // list keeps its one entry "Keep".
        EXPECT_THROW(target.ReadDataProperty(stream), EReadError) << "row " << i;
        EXPECT_EQ(Names(target), QStringList{QStringLiteral("Keep")}) << "row " << i;
    }
    TnbValues empty;
    const QByteArray noVariables = QByteArray::fromHex("00000000");
    TBufferStream zero(noVariables);
    AddVariable(empty, QStringLiteral("Gone"), 0, 0, QString(), QString());
    // A count of 0 reads without error and removes the entry added above.
    empty.ReadDataProperty(zero);
    EXPECT_EQ(empty.Count(), 0) << "a record of no variables empties the list";
}

TEST(Values, TheFormStoresDataOnlyWhenThereAreVariables)
{
    TnbValues values;
    TMemoryStream stream;
    TWriter writer(stream);
    // With no variables the writer adds nothing. The same writer is then used again once a
    // variable exists.
    WriteProperties(writer, values);
    EXPECT_EQ(stream.Size(), 0) << "no variables, no \"Data\"";

    AddVariable(values, QStringLiteral("Totale"), 2, 1, QString(), QStringLiteral("1"));
    WriteProperties(writer, values);
    stream.SetPosition(0);
    TReader reader(stream);
    // The first property name in the stream is "Data", and ReadProperty reads it into a fresh
    // list.
    EXPECT_EQ(reader.ReadName(), QStringLiteral("Data"));
    TnbValues back;
    ReadProperty(reader, back, QStringLiteral("Data"));
    EXPECT_EQ(Names(back), QStringList{QStringLiteral("Totale")});
}

TEST(Values, TheCatalogueGroupsVariablesUnderHeadings)
{
    TStringList catalogue;
    // Lines that do not start with a space are headings. Indented lines under a heading are its
    // variables, and an empty line ends them.
    for (const char* line : {"A", " B", " C", "", " D", "E", " F", "G", "   two blanks"})
        catalogue.Add(QString::fromLatin1(line));
    TStringList list;
    list.Add(QStringLiteral("stale"));
    // GetCategories replaces the list, so "stale" is gone and only the headings A, E and G remain.
    GetCategories(catalogue, list);
    EXPECT_EQ(Lines(list), (QStringList{"A", "E", "G"}));
    // Each row: the category index and its variables.
    const std::pair<int, QStringList> rows[] = {
        /* 0 */ {0, {"B", "C"}}, // the empty line ends them; D belongs to no category
        /* 1 */ {1, {"F"}},
        /* 2 */ {2, {"  two blanks"}}, // one character is removed, the others stay
        /* 3 */ {3, {}},
        /* 4 */ {-1, {}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // "stale" is added each time to show that GetVariablesOfCategory also replaces the list.
        // It removes one leading character, so "   two blanks" keeps two spaces.
        list.Add(QStringLiteral("stale"));
        GetVariablesOfCategory(catalogue, rows[i].first, list);
        EXPECT_EQ(Lines(list), rows[i].second) << "row " << i;
    }
}

TEST(Values, FieldVariablesBindToOpenDatasets)
{
    StartEngineUnits();
    ResetEngineState();
    class TWindow : public TComponent {
    public:
        QString ClassName() const override { return QStringLiteral("TWindow"); }
    } form;
    form.SetName(QStringLiteral("FormMain"));
    auto* report = new TnbReport(&form);
    auto* table = new TClientDataSet(&form);
    table->SetName(QStringLiteral("Clienti"));
    table->FieldDefs().Add(QStringLiteral("Nome"), ftString, 20);
    table->FieldDefs().Add(QStringLiteral("Note"), ftMemo);
    auto* closed = new TClientDataSet(&form);
    closed->SetName(QStringLiteral("Chiuso"));
    table->CreateDataSet();
    // The datasets named by the variables are looked up while this report is active.
    Engine().ActiveReport = report;

    TnbValues values;
    // The expression variable (kind 2) binds nothing; the kind 1 entries name a dataset and a
    // field.
    AddVariable(values, QStringLiteral("Espr"), 2, 1, QString(), QStringLiteral("1"));
    AddVariable(values, QStringLiteral("Nome"), 1, 0, QStringLiteral("Clienti"), QStringLiteral("nome"));
    AddVariable(values, QStringLiteral("Altro"), 1, 0, QStringLiteral("Chiuso"), QStringLiteral("X"));
    bool blobs = false;
    BindFieldVariables(values, blobs);
    EXPECT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
    // "nome" finds the field Nome, so field names are matched without regard to case.
    EXPECT_EQ(values.Items(1)->Field, table->FieldByName(QStringLiteral("Nome")));
    // Chiuso was never opened: its DataSet is set but Field stays null, and no error is recorded.
    EXPECT_EQ(values.Items(2)->DataSet, closed);
    EXPECT_EQ(values.Items(2)->Field, nullptr) << "a closed dataset has no field to bind";
    EXPECT_FALSE(blobs);

    AddVariable(values, QStringLiteral("Note"), 1, 0, QStringLiteral("Clienti"), QStringLiteral("Note"));
    BindFieldVariables(values, blobs);
    // The flag turns true once the memo field is bound.
    EXPECT_TRUE(blobs) << "a memo is of the BLOB family";

    AddVariable(values, QStringLiteral("Manca"), 1, 0, QStringLiteral("Clienti"), QStringLiteral("Manca"));
    BindFieldVariables(values, blobs);
    // An unknown field records a preparation error that names both the dataset and the field.
    EXPECT_TRUE(Engine().PreparationError.contains(QStringLiteral("Non è stato possibile reperire il campo: Clienti.Manca")))
        << Engine().PreparationError.toStdString();

    // The state is reset so the earlier error cannot satisfy the last check.
    ResetEngineState();
    Engine().ActiveReport = report;
    TnbValues missing;
    AddVariable(missing, QStringLiteral("X"), 1, 0, QStringLiteral("Nessuno"), QStringLiteral("X"));
    BindFieldVariables(missing, blobs);
    EXPECT_TRUE(Engine().PreparationError.contains(QStringLiteral("Non è stato trovato il nbDataset: Nessuno")));
}
