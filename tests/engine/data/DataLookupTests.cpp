/*
 * Checks how names in report texts resolve to datasets and fields. Dataset names, single or
 * dotted, are found through the host window and registered data modules, and undotted field names
 * through the band of the object being drawn. The tests also cover the override a filter scope
 * gives and fresh resolution when the record, band, table or a report variable changes. The
 * fixture has a host window owning the report and a table, a data module owning a second table,
 * and two report datasets that a band lookup callback hands out by band type. The lookups read the
 * active report, page and view from Engine(), so the tests set these before looking up.
 */
#include "engine/layout/Band.h"
#include "engine/data/DataLookup.h"
#include "engine/data/Dataset.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/data/Values.h"
#include "engine/objects/View.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {
// A plain component that serves as host window, data module, button and label; here only its name
// and its owner matter.
class TWindow : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TWindow"); }
};

// Creates an open in-memory table under owner with one 20-character string field per name, so its
// fields can be found by name before any record exists.
TClientDataSet* MakeTable(TComponent* owner, const QString& name, const QStringList& fields)
{
    auto* table = new TClientDataSet(owner);
    table->SetName(name);
    for (const QString& f : fields)
        table->FieldDefs().Add(f, ftString, 20);
    table->CreateDataSet();
    return table;
}

// The host window "FormMain" owns the report, the table "Clienti" and a button; the data
// module "Archivio" holds "Ordini". The master and detail data bands of the active page are
// bound to them.
class TDataLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        Form = std::make_unique<TWindow>();
        Form->SetName(QStringLiteral("FormMain"));
        // Registering the form and the module with the screen lets a dotted name such as
        // "Archivio.Ordini" reach the module.
        TScreen::Instance().AddForm(Form.get());
        Module = std::make_unique<TWindow>();
        Module->SetName(QStringLiteral("Archivio"));
        TScreen::Instance().AddDataModule(Module.get());
        Report = new TnbReport(Form.get());
        Report->SetName(QStringLiteral("nbReport"));
        Clienti = MakeTable(Form.get(), QStringLiteral("Clienti"),
                            {QStringLiteral("Cognome"), QStringLiteral("Codice fiscale"), QStringLiteral("a.b")});
        Ordini = MakeTable(Module.get(), QStringLiteral("Ordini"), {QStringLiteral("Totale")});
        // The button and the label are named components that are not datasets, used by the
        // EInvalidCast checks.
        auto* button = new TWindow(Form.get());
        button->SetName(QStringLiteral("Button"));
        auto* label = new TWindow(Module.get());
        label->SetName(QStringLiteral("Label"));
        Master.SetDataSet(Clienti);
        Detail.SetDataSet(Ordini);
        Current = this;
        // The callback captures nothing and reaches the fixture through the static Current set
        // just above. Master data bands get Master, detail data bands get Detail, and any other
        // band type gets none.
        SetBandDataSetLookup([](TnbPage*, const TnbView*, int bandType) -> TnbDataset* {
            if (bandType == btMasterData)
                return &Current->Master;
            if (bandType == btDetailData)
                return &Current->Detail;
            return nullptr;
        });
        View = std::make_unique<TnbView>(Report);
        // The lookups read the active report, page and view from Engine(), so all three are set
        // here.
        Engine().ActiveReport = Report;
        Engine().ActivePage = Report->Pages->Pages(0);
        Engine().ActiveView = View.get();
    }
    void TearDown() override
    {
        // Removing the callback keeps it from reading Current after this fixture is gone.
        SetBandDataSetLookup(nullptr);
        Engine().ActiveView = nullptr;
        Engine().ActivePage = nullptr;
    }

    // Members are destroyed in reverse order, so View, Detail and Master go before Module and
    // Form, which own the report and the tables those members use.
    std::unique_ptr<TWindow> Form;
    std::unique_ptr<TWindow> Module;
    TnbReport* Report = nullptr;
    TClientDataSet* Clienti = nullptr;
    TClientDataSet* Ordini = nullptr;
    TnbDBDataSet Master;
    TnbDBDataSet Detail;
    std::unique_ptr<TnbView> View;
    // Static because the band lookup callback captures nothing.
    static inline TDataLookupTest* Current = nullptr;
};

// Both helpers give "-" for null, so a table row can write a missing result as text.
QString FieldName(TField* field)
{
    return field ? field->FieldName() : QStringLiteral("-");
}

QString DataSetName(TDataSet* dataSet)
{
    return dataSet ? dataSet->Name() : QStringLiteral("-");
}
} // namespace

TEST_F(TDataLookupTest, FindDataSetByComponentOrWindowAndComponent)
{
    // Each row: the name, the dataset found ("-" none), whether an error is recorded.
    struct Row {
        QString Name;
        const char* DataSet;
        bool Error;
    };
    // A single name is matched case-insensitively among the components of the active report's
    // owner window. Ordini lives in the module, so it is not found alone, while the
    // window.component form finds it in any registered window or module. A 300-character name, an
    // empty name and a three-part name all fail.
    const Row rows[] = {
        /* 0 */ {QStringLiteral("Clienti"), "Clienti", false},
        /* 1 */ {QStringLiteral("CLIENTI"), "Clienti", false},
        /* 2 */ {QStringLiteral("Archivio.Ordini"), "Ordini", false},
        /* 3 */ {QStringLiteral("archivio.ordini"), "Ordini", false},
        /* 4 */ {QStringLiteral("Ordini"), "-", true}, // not on the owner window
        /* 5 */ {QStringLiteral("Nessuno.Ordini"), "-", true},
        /* 6 */ {QStringLiteral("Archivio.") + QString(300, u'x'), "-", true},
        /* 7 */ {QString(), "-", true},
        /* 8 */ {QStringLiteral("FormMain.Clienti.extra"), "-", true},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Each row starts from reset state so that the error flag and message come from that row
        // alone; the active report is set again after the reset.
        ResetEngineState();
        Engine().ActiveReport = Report;
        TDataSet* found = FindDataSet(rows[i].Name);
        EXPECT_EQ(DataSetName(found), QString::fromLatin1(rows[i].DataSet)) << "row " << i;
        EXPECT_EQ(Engine().PreparationFailed, rows[i].Error) << "row " << i;
        if (rows[i].Error) {
            // A failed lookup records the failure along with a message that ends in the name as
            // given.
            EXPECT_TRUE(Engine().PreparationError.contains(QStringLiteral("Non è stato trovato il nbDataset: ") + rows[i].Name))
                << "row " << i;
        }
    }
    // A name that reaches a component that is not a dataset throws instead of recording an error.
    EXPECT_THROW(FindDataSet(QStringLiteral("Button")), EInvalidCast);
    EXPECT_THROW(FindDataSet(QStringLiteral("Archivio.Label")), EInvalidCast);
    Engine().ActiveReport = nullptr;
    EXPECT_EQ(FindDataSet(QStringLiteral("Clienti")), nullptr) << "no active report, no owner";
}

TEST_F(TDataLookupTest, FieldNamesInEveryForm)
{
    // Each row: the band type of the object being drawn, the name, the dataset and field found.
    struct Row {
        int BandKind;
        QString Name;
        const char* DataSet;
        const char* Field;
    };
    // An undotted name resolves in the dataset of the band that the view's BandKind names. Master
    // data, group footer and page header lead to Clienti, detail footer leads to Ordini, and
    // background, none and sub-detail find nothing. Dotted names need no band, so btNone rows
    // still find dataset.field, window.dataset.field and window.dataset. An unknown, over-long or
    // lone-quote field name still yields the dataset but no field.
    const Row rows[] = {
        /* 0 */ {btMasterData, QStringLiteral("Cognome"), "Clienti", "Cognome"},
        /* 1 */ {btGroupFooter, QStringLiteral("COGNOME"), "Clienti", "Cognome"},
        /* 2 */ {btPageHeader, QStringLiteral("\"Codice fiscale\""), "Clienti", "Codice fiscale"},
        /* 3 */ {btMasterData, QStringLiteral("\"a.b\""), "Clienti", "a.b"}, // quoted: one name, point included
        /* 4 */ {btDetailFooter, QStringLiteral("Totale"), "Ordini", "Totale"},
        /* 5 */ {btBackground, QStringLiteral("Cognome"), "-", "-"},
        /* 6 */ {btNone, QStringLiteral("Cognome"), "-", "-"},
        /* 7 */ {btSubDetailData, QStringLiteral("Cognome"), "-", "-"}, // no band of that type
        /* 8 */ {btMasterData, QStringLiteral("Nessuno"), "Clienti", "-"},
        /* 9 */ {btNone, QStringLiteral("Clienti.\"Codice fiscale\""), "Clienti", "Codice fiscale"},
        /* 10 */ {btNone, QStringLiteral("Clienti.\"a.b\""), "Clienti", "a.b"},
        /* 11 */ {btNone, QStringLiteral("Clienti.Cognome"), "Clienti", "Cognome"},
        /* 12 */ {btNone, QStringLiteral("Archivio.Ordini.Totale"), "Ordini", "Totale"},
        /* 13 */ {btNone, QStringLiteral("Archivio.Ordini.\"Totale\""), "Ordini", "Totale"},
        /* 14 */ {btNone, QStringLiteral("FormMain.Clienti.\"a.b\""), "Clienti", "a.b"},
        /* 15 */ {btNone, QStringLiteral("Archivio.Ordini"), "Ordini", "-"}, // window and dataset
        /* 16 */ {btNone, QStringLiteral("Nessuno.Niente"), "-", "-"},
        /* 17 */ {btNone, QStringLiteral("Nessuno.Ordini.Totale"), "-", "-"},
        /* 18 */ {btNone, QStringLiteral("Archivio.Nessuno.Totale"), "-", "-"},
        /* 19 */ {btNone, QStringLiteral("Clienti.") + QString(300, u'y'), "Clienti", "-"},
        /* 20 */ {btMasterData, QStringLiteral("\""), "Clienti", "-"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        ResetEngineState();
        Engine().ActiveReport = Report;
        Engine().ActivePage = Report->Pages->Pages(0);
        Engine().ActiveView = View.get();
        // BandKind stands for the band holding the last object drawn, and it picks which band's
        // dataset an undotted name is read from.
        View->BandKind = uint8_t(rows[i].BandKind);
        TDataSet* dataSet = nullptr;
        TField* field = nullptr;
        FindFieldInCurrentBand(rows[i].Name, dataSet, field);
        EXPECT_EQ(DataSetName(dataSet), QString::fromLatin1(rows[i].DataSet)) << "row " << i;
        EXPECT_EQ(FieldName(field), QString::fromLatin1(rows[i].Field)) << "row " << i;
        EXPECT_FALSE(Engine().PreparationFailed) << "row " << i << ": field lookups record nothing";
    }
    TDataSet* dataSet = nullptr;
    TField* field = nullptr;
    EXPECT_THROW(FindFieldInCurrentBand(QStringLiteral("Button.Caption"), dataSet, field), EInvalidCast);
    EXPECT_THROW(FindFieldInCurrentBand(QStringLiteral("Archivio.Label.Text"), dataSet, field), EInvalidCast);

    // Without a dotted name the caller's dataset is used, and it is not changed.
    dataSet = Ordini;
    // The quotes around Totale are taken off before the field is searched for in the caller's
    // Ordini.
    FindDataSetField(QStringLiteral("\"Totale\""), dataSet, field);
    EXPECT_EQ(dataSet, Ordini);
    EXPECT_EQ(FieldName(field), QStringLiteral("Totale"));
}

TEST_F(TDataLookupTest, AFilterReadsItsOwnDatasetWhateverWasDrawnLast)
{
    View->BandKind = btMasterData; // the last object drawn lay in the master band
    TDataSet* dataSet = nullptr;
    TField* field = nullptr;
    {
        // While the scope lives, undotted names read the filter's dataset, here Ordini, even
        // though BandKind points at the master band.
        TFilterScope scope(Ordini);
        FindFieldInCurrentBand(QStringLiteral("Totale"), dataSet, field);
        EXPECT_EQ(dataSet, Ordini);
        EXPECT_EQ(FieldName(field), QStringLiteral("Totale"));
        FindFieldInCurrentBand(QStringLiteral("Clienti.Cognome"), dataSet, field);
        EXPECT_EQ(FieldName(field), QStringLiteral("Cognome")) << "dotted names keep their meaning";
    }
    // Once the scope has ended, the band rule applies again.
    FindFieldInCurrentBand(QStringLiteral("Cognome"), dataSet, field);
    EXPECT_EQ(dataSet, Clienti) << "after the filter, the band's dataset again";

    // With no active view there is no band, so an undotted name finds nothing.
    Engine().ActiveView = nullptr;
    dataSet = nullptr;
    field = nullptr;
    FindFieldInCurrentBand(QStringLiteral("Cognome"), dataSet, field);
    EXPECT_EQ(dataSet, nullptr);
}

TEST_F(TDataLookupTest, ANameIsLookedUpAfreshWhenWhatItNamesChanges)
{
    // Records of one text field; the table's other fields stay empty.
    auto addRecords = [](TClientDataSet* table, const QString& field, const QStringList& values) {
        for (const QString& value : values) {
            table->Append();
            table->FindField(field)->SetValue(value);
            table->Post();
        }
        table->First();
    };
    // Makes a table named Altri on the host window, with Nome and Cognome fields and one record.
    auto makeAltri = [&](const QString& cognome) {
        TClientDataSet* table =
            MakeTable(Form.get(), QStringLiteral("Altri"), {QStringLiteral("Nome"), QStringLiteral("Cognome")});
        addRecords(table, QStringLiteral("Cognome"), {cognome});
        return table;
    };
    // The value of a text as the report shows it, or "?" when it names nothing.
    auto answer = [](const char* text) {
        // Any exception during evaluation becomes "?", so a name that resolves to nothing is
        // compared as text like any other answer.
        try {
            return EvaluateExpression(QString::fromUtf8(text)).ToText();
        } catch (const Exception&) {
            return QStringLiteral("?");
        }
    };
    addRecords(Clienti, QStringLiteral("Cognome"), {QStringLiteral("Rossi"), QStringLiteral("Bianchi")});
    TClientDataSet* altri = makeAltri(QStringLiteral("Verdi"));
    // Held in an optional so that one step can open the filter and a later step can end it.
    std::optional<TFilterScope> filter;
    View->BandKind = btMasterData;

    // Each step changes one thing the names depend on; the same texts are asked again after it.
    struct Step {
        const char* Name;
        std::function<void()> Change;
        const char* Cognome; // what "[Cognome]" gives after the step
        const char* Other;   // and a second text
        const char* OtherValue;
    };
    // Traced through the steps: Clienti starts at Rossi and moves to Bianchi. In the detail band
    // Cognome is not an Ordini field, so it gives "?", while Totale gives an empty answer.
    // Pointing Master at Altri gives Verdi. Reopening Altri without Cognome gives "?", and
    // reopening it with the field and a new record gives Neri.
    const Step steps[] = {
        {"first lookup", [] {}, "Rossi", "[Clienti]", "CLIENTI"},
        {"the record moves", [&] { Clienti->Next(); }, "Bianchi", "[\"Codice fiscale\"]", ""},
        {"the object lies in a band of another dataset", [&] { View->BandKind = btDetailData; }, "?", "Totale", ""},
        {"back in the master band", [&] { View->BandKind = btMasterData; }, "Bianchi", "Totale", "?"},
        {"the report dataset serves another table", [&] { Master.SetDataSet(altri); }, "Verdi", "[FormMain.Altri]",
         "FORMMAIN.ALTRI"},
        {"that table reopens without the field",
         [&] {
             altri->Close();
             altri->FieldDefs().Clear();
             altri->FieldDefs().Add(QStringLiteral("Nome"), ftString, 20);
             altri->CreateDataSet();
         },
         "?", "[Altri]", "ALTRI"},
        {"it reopens with the field again",
         [&] {
             altri->Close();
             altri->FieldDefs().Add(QStringLiteral("Cognome"), ftString, 20);
             altri->CreateDataSet();
             addRecords(altri, QStringLiteral("Cognome"), {QStringLiteral("Neri")});
         },
         "Neri", "[Clienti]", "?"},
        {"a filter reads its own dataset", [&] { filter.emplace(Clienti); }, "Bianchi", "[Clienti]", "CLIENTI"},
        {"the filter ends", [&] { filter.reset(); }, "Neri", "Nome", ""},
        {"a variable takes the name",
         [&] {
             // A report value named cognome, in lowercase, takes over both "[Cognome]" and
             // "Cognome" from the field until the values are cleared.
             const int i = Report->Values->AddEntry();
             Report->Values->NameList.SetString(i, QStringLiteral("cognome"));
             Report->Values->Items(i)->Kind = 2;
             Report->Values->Items(i)->SubKind = 1;
             Report->Values->Items(i)->FieldName = QStringLiteral("'variabile'");
         },
         "variabile", "Nome", ""},
        {"the variable goes", [&] { Report->Values->Clear(); }, "Neri", "[Altri]", "ALTRI"},
        {"the table is freed and another made in its place",
         [&] {
             // The new table has the same name and owner as the freed one, and the answers must
             // come from the new object, which gives Gialli.
             delete altri;
             altri = makeAltri(QStringLiteral("Gialli"));
             Master.SetDataSet(altri);
         },
         "Gialli", "[FormMain.Altri]", "FORMMAIN.ALTRI"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change();
        // Each text is asked twice after a step, so a second answer, which may reuse what the
        // first lookup found, must match the first.
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(answer("[Cognome]"), QString::fromUtf8(step.Cognome));
            EXPECT_EQ(answer("Cognome"), QString::fromUtf8(step.Cognome));
            EXPECT_EQ(answer(step.Other), QString::fromUtf8(step.OtherValue)) << step.Other;
        }
    }
}

TEST(DataLookup, RemoveQuotesTakesOffOnePair)
{
    // One pair comes off only when the text both starts and ends with a quote, and inner quotes
    // stay, as in "a"b" and ""x"". A lone quote counts as both ends and leaves the text empty. A
    // quote at only one end is left as it is.
    const std::pair<QString, QString> rows[] = {
        /* 0 */ {QStringLiteral("\"abc\""), QStringLiteral("abc")},
        /* 1 */ {QStringLiteral("\""), QString()},
        /* 2 */ {QStringLiteral("\"\""), QString()},
        /* 3 */ {QStringLiteral("\"a\"b\""), QStringLiteral("a\"b")},
        /* 4 */ {QString(), QString()},
        /* 5 */ {QStringLiteral("abc\""), QStringLiteral("abc\"")},
        /* 6 */ {QStringLiteral("\"abc"), QStringLiteral("\"abc")},
        /* 7 */ {QStringLiteral("\"\"x\"\""), QStringLiteral("\"x\"")},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        QString text = rows[i].first;
        RemoveQuotes(text);
        EXPECT_EQ(text, rows[i].second) << "row " << i;
    }
    // A null dataset counts as zero records.
    EXPECT_EQ(GetRecordCount(nullptr), 0);
}
