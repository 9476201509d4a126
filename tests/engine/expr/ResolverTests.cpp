/*
 * Exercises how expression evaluation resolves names and reads dataset fields. Each resolver test
 * starts from a reset engine and a new report, and fills the report's Values list through
 * AddVariable. It then sets handlers or engine globals such as the page counters and the running
 * or active report. Finally it calls EvaluateExpression and checks the resulting Variant, the
 * thrown Exception or the recorded preparation error. The FieldValue tests build a one-field
 * client dataset per case and read that field through the append, post, edit and cancel cycle.
 */
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/Globals.h"
#include "engine/expr/Resolver.h"
#include "engine/Report.h"
#include "engine/data/Values.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {
class TResolverTest : public ::testing::Test {
protected:
    // Runs before every test and gives each test its own report, built only after the engine units
    // are started and the engine state is reset.
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        Report = std::make_unique<TnbReport>();
    }
    // Appends an entry to the report's Values and names it through NameList at the same index. It
    // returns that entry with Kind, SubKind and FieldName stored as given. As the first test's
    // rows read them, Kind 0 yields Null, and Kind 2 with SubKind 1 evaluates FieldName as an
    // expression. SubKinds 0 and 8 give the page number and the total pages.
    TnbValue* AddVariable(const QString& name, uint8_t kind, int subKind, const QString& fieldName)
    {
        const int i = Report->Values->AddEntry();
        Report->Values->NameList.SetString(i, name);
        TnbValue* v = Report->Values->Items(i);
        v->Kind = kind;
        v->SubKind = subKind;
        v->FieldName = fieldName;
        return v;
    }
    std::unique_ptr<TnbReport> Report;
};
} // namespace

// Row 1 shows that names match regardless of case and that the bound text '21 * 2' is evaluated,
// giving the Float 42 plus 1. Row 2 turns OutputPageIndex 4 into page 5. Row 4 shows that a
// variable is found before the built-in name, while row 7, with no such variable, still reaches
// the system value.
TEST_F(TResolverTest, VariablesSystemValuesAndTheUserFunctionAnswerInOrder)
{
    AddVariable("Vuota", 0, 0, {});
    AddVariable("Doppio", 2, 1, "21 * 2");
    AddVariable("Pagina", 2, 0, {});
    AddVariable("Totale", 2, 8, {});
    AddVariable("Pi", 2, 1, "3");
    // Sets v only for two names and leaves it untouched for any other. The last check shows that
    // an unmatched name still ends in an Exception.
    Report->OnUserFunction = [](const QString& name, const Variant& p1, const Variant&, const Variant&, Variant& v) {
        if (name == u"Raddoppia")
            v = Variant(int32_t(p1.ToInteger() * 2));
        else if (name == u"Vero")
            v = Variant::FromBoolean(true);
    };
    Engine().OutputPageIndex = 4;
    Engine().TotalPages = 9;
    struct Row {
        const char* expr;
        Variant expected;
    };
    const Row rows[] = {
        /* 0 */ {"[Vuota]", Variant::Null()},
        /* 1 */ {"[doppio] + 1", Variant(43.0)}, // number literals are Floats
        /* 2 */ {"Pagina", Variant(int32_t(5))},
        /* 3 */ {"[Totale]", Variant(int32_t(9))},
        /* 4 */ {"PI", Variant(3.0)}, // a variable called PI wins over the constant
        /* 5 */ {"Raddoppia(4)", Variant(int32_t(8))},
        /* 6 */ {"Vero", Variant(int32_t(1))}, // a Boolean answer becomes 1
        /* 7 */ {"TOTALPAGES", Variant(int32_t(9))},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        Variant v;
        ASSERT_NO_THROW(EvaluateExpression(QString::fromUtf8(rows[i].expr), v)) << "row " << i;
        EXPECT_TRUE(v == rows[i].expected) << "row " << i << ": " << v.DebugText().toStdString();
    }
    EXPECT_THROW(EvaluateExpression("[Sconosciuto]"), Exception);
}

TEST_F(TResolverTest, OnGetValueAnswersFirstAndEmptyLetsTheBindingAnswer)
{
    AddVariable("Cliente", 2, 1, "'dal legame'");
    QString asked;
    Report->OnGetValue = [&](const QString& name, Variant& v) {
        asked = name;
        if (name == u"Cliente")
            v = Variant("dall'evento");
    };
    EXPECT_TRUE(EvaluateExpression("[Cliente]") == Variant("dall'evento"));
    // The written name has spaces and a different case. The handler compares case-sensitively, so
    // it leaves v unset and the variable's bound expression supplies the value.
    EXPECT_TRUE(EvaluateExpression("[ CLIENTE ]") == Variant("dal legame")) << "asked " << asked.toStdString();
    EXPECT_EQ(asked, "CLIENTE") << "the handler gets the name as written, trimmed";
}

TEST_F(TResolverTest, AWrongArgumentCountIsRecordedOnce)
{
    // With a running report set, the argument-count error is written into PreparationError with
    // page 0 on its last line, and the evaluation itself still throws.
    Engine().RunningReport = Report.get();
    EXPECT_THROW(EvaluateExpression("ROUND(1, 2)"), Exception) << "nothing answers, so the name is unknown";
    EXPECT_EQ(Engine().PreparationError,
              QStringLiteral("Si è verificato un errore durante la fase di preparazione\n"
                             "E' stato inserito un numero di parametri errato per la funzione : ROUND\nPagina: 0"));
}

TEST_F(TResolverTest, TheHandlerMovesToAReportThatLivesOn)
{
    // A second report is created and destroyed before any evaluation. The first report, made
    // active, must still resolve its own variable, whose text 7 evaluates to the Float 7.
    auto second = std::make_unique<TnbReport>();
    AddVariable("Solo", 2, 1, "7");
    second.reset(); // the newest report goes; its handler must not survive it
    Engine().ActiveReport = Report.get();
    EXPECT_TRUE(EvaluateExpression("[Solo]") == Variant(7.0));
}

// A field's value as a text object reads it, both from the stored record and from the record
// being edited (the dataset's own buffer). Null is each kind's empty value; the expected values
// follow the field accessors (AsInteger, AsFloat, AsDateTime, AsString, AsBoolean).
TEST(FieldValueTests, AFieldReadsAsItsAccessorsWhetherStoredOrBeingEdited)
{
    struct TRow {
        const char* Name;
        TFieldType Type;
        QVariant Stored;
        Variant Expected;
    };
    // Null reads as Integer 0 for numeric, date and boolean fields and as an empty string for
    // text. The currency 1.23456 keeps four decimals, 12346 in the raw value, and the blob reads
    // as Null.
    const TRow rows[] = {
        {"integer", ftInteger, 42, Variant(int32_t(42))},
        {"null integer", ftInteger, QVariant(), Variant(int32_t(0))},
        {"large integer", ftLargeint, qlonglong(1) << 40, Variant(int64_t(1) << 40)},
        {"float", ftFloat, 2.5, Variant(2.5)},
        {"null float", ftFloat, QVariant(), Variant(int32_t(0))},
        {"currency", ftCurrency, 1.23456, Variant(TCurrency{12346})},
        {"date", ftDate, 43831.0, Variant::FromDateTime(43831.0)},
        {"null date", ftDate, QVariant(), Variant(int32_t(0))},
        {"text", ftString, QStringLiteral("Roma"), Variant(QStringLiteral("Roma"))},
        {"empty text", ftString, QString(""), Variant(QString())},
        {"null text", ftString, QVariant(), Variant(QString())},
        {"boolean", ftBoolean, true, Variant(int32_t(1))},
        {"null boolean", ftBoolean, QVariant(), Variant(int32_t(0))},
        {"memo", ftMemo, QStringLiteral("due\r\nrighe"), Variant(QStringLiteral("due\r\nrighe"))},
        {"bytes", ftBlob, QByteArray("ab"), Variant::Null()},
    };
    const auto expectRead = [](const TField& field, const Variant& expected, const char* state) {
        const Variant read = FieldValue(field);
        EXPECT_TRUE(read == expected) << state << ": " << read.DebugText().toStdString() << ", expected "
                                      << expected.DebugText().toStdString();
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TClientDataSet table;
        // Only the string field gets a size, 20 characters, and the other types are added with
        // size 0.
        table.FieldDefs().Add(QStringLiteral("Campo"), row.Type, row.Type == ftString ? 20 : 0);
        table.CreateDataSet();
        table.Append();
        // The same expected value is checked three times: on the appended record before Post,
        // after Post, and during Edit. Cancel then ends the edit before the next row builds a new
        // table.
        table.Fields(0)->SetValue(row.Stored);
        expectRead(*table.Fields(0), row.Expected, "while inserted");
        table.Post();
        expectRead(*table.Fields(0), row.Expected, "stored");
        table.Edit();
        expectRead(*table.Fields(0), row.Expected, "while edited");
        table.Cancel();
    }
}

TEST(FieldValueTests, AFieldOfAClosedDatasetReadsAsNull)
{
    // CreateDataSet is never called, so the dataset stays closed. AddField only creates the field
    // object, whose read gives Integer 0, the same as a null float.
    TClientDataSet table;
    table.FieldDefs().Add(QStringLiteral("Importo"), ftFloat);
    table.AddField(QStringLiteral("Importo"), ftFloat);
    EXPECT_TRUE(FieldValue(*table.Fields(0)) == Variant(int32_t(0))) << FieldValue(*table.Fields(0)).DebugText().toStdString();
}
