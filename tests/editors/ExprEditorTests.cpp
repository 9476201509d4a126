/*
 * Tests TExprEditor, the dialog that builds an expression. Each action appends text to the first
 * line of its memo, leaves the later lines alone and pushes one undo entry. The fixture sets a
 * two-line memo and shows the editor before each test. AnswerParameters queues the answers for
 * TedParamFct, which the parameter-taking functions and the parentheses button open. Further tests
 * cover the categories of the function catalogue, an added function library, the variable and
 * dataset-field lists built from TEditorFixture, and how the dialog behaves with no active report.
 */
#include "EditorTestSupport.h"

#include "editors/ExprEditor.h"
#include "editors/ParamFct.h"
#include "engine/expr/FunctionLibrary.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// ASSERT returns early when the text is missing, and the current item then stays as it was.
void Pick(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    list->setCurrentItem(items.front());
}

// Captions are matched exactly, blanks included, for example " AND ". An unknown caption returns
// nullptr.
QPushButton* Operator(TExprEditor& editor, const QString& caption)
{
    for (QPushButton* button : editor.OperatorButtons)
        if (button->text() == caption)
            return button;
    return nullptr;
}

// As the rows show, type 0 is a text constant, quoted on append, and type 1 is a number, appended
// as typed.
void AddConstant(TExprEditor& editor, int type, const QString& text)
{
    editor.cbConstType->setCurrentIndex(type);
    editor.edConst->setText(text);
    editor.BitBtn1->click();
}

void AddFunction(TExprEditor& editor, const QString& name)
{
    Pick(editor.lbFunction, name);
    editor.baddFct->click();
}

// Fills the parameter dialog's fields when it shows, then confirms or cancels it.
void AnswerParameters(const QStringList& values, bool confirm = true)
{
    WhenShown<TedParamFct>([values, confirm](TedParamFct& dialog) {
        QLineEdit* fields[] = {dialog.edX, dialog.edY, dialog.edZ};
        for (int i = 0; i < values.size() && i < 3; ++i)
            fields[i]->setText(values[i]);
        (confirm ? dialog.OKBtn : dialog.CancelBtn)->click();
    });
}

class TExprEditorTest : public ::testing::Test {
protected:
    TEditorFixture Data;
    TExprEditor Editor;

    void SetUp() override
    {
        Editor.moExpres->setPlainText(QStringLiteral("A\nsecond line"));
        Editor.show();
    }
};
} // namespace

TEST_F(TExprEditorTest, EachActionAppendsToTheFirstLine)
{
    // Each row: an action on a dialog whose first line is "A"; the first line after it.
    struct Row {
        const char* Name;
        std::function<void(TExprEditor&)> Act;
        QString Line;
    };
    const Row rows[] = {
        {"text constant is quoted", [](TExprEditor& e) { AddConstant(e, 0, "abc"); }, "A'abc'"},
        {"text constant with a quote appends nothing", [](TExprEditor& e) { AddConstant(e, 0, "l'a"); }, "A"},
        {"empty text constant is two quotes", [](TExprEditor& e) { AddConstant(e, 0, ""); }, "A''"},
        {"number constant as typed", [](TExprEditor& e) { AddConstant(e, 1, "12,5"); }, "A12,5"},
        {"empty number constant appends nothing", [](TExprEditor& e) { AddConstant(e, 1, ""); }, "A"},
        {"operator MOD without blanks", [](TExprEditor& e) { Operator(e, "MOD")->click(); }, "AMOD"},
        {"logical AND with its blanks",
         [](TExprEditor& e) {
             e.tbOper->setCurrentIndex(1);
             Operator(e, " AND ")->click();
         },
         "A AND "},
        {"PI keeps the blank after its syntax", [](TExprEditor& e) { AddFunction(e, "PI"); }, "API "},
        {"COUNT has an empty pair", [](TExprEditor& e) { AddFunction(e, "COUNT"); }, "ACOUNT() "},
        {"AVG cancelled appends nothing",
         [](TExprEditor& e) {
             AnswerParameters({"x"}, false);
             AddFunction(e, "AVG");
         },
         "A"},
        {"FORMATFLOAT with two parameters",
         [](TExprEditor& e) {
             AnswerParameters({"'0.00'", "[Totale]"});
             AddFunction(e, "FORMATFLOAT");
         },
         "AFORMATFLOAT('0.00',[Totale])"},
        {"COPY with three parameters",
         [](TExprEditor& e) {
             AnswerParameters({"a", "b", "c"});
             AddFunction(e, "COPY");
         },
         "ACOPY(a,b,c)"},
        {"the parentheses button",
         [](TExprEditor& e) {
             AnswerParameters({"1+2"});
             e.Button14->click();
         },
         "A(1+2)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The line and the undo list are reset, so each row counts only its own undo entry.
        Editor.SetFirstLine(QStringLiteral("A"));
        Editor.UndoList.clear();
        row.Act(Editor);
        EXPECT_EQ(Editor.FirstLine(), row.Line);
        // The section after the first newline is the rest of the memo. It must survive every
        // append.
        EXPECT_EQ(Editor.moExpres->toPlainText().section(u'\n', 1), QStringLiteral("second line"));
        // An action that leaves the line at "A" must push no undo entry.
        EXPECT_EQ(Editor.UndoList.size(), row.Line == QStringLiteral("A") ? 0 : 1);
        if (!Editor.UndoList.isEmpty()) {
            EXPECT_TRUE(Editor.BUndo->isEnabled());
        }
        EXPECT_TRUE(Editor.edConst->text().isEmpty());
    }
}

TEST_F(TExprEditorTest, UndoStepsBackThroughAppendsAndClearing)
{
    AddConstant(Editor, 1, "1");
    Operator(Editor, "+")->click();
    AddConstant(Editor, 1, "2");
    EXPECT_EQ(Editor.FirstLine(), QStringLiteral("A1+2"));
    // Elimina empties the line, and the clearing is itself undoable. Four undos therefore go back
    // through "A1+2", "A1+", "A1" and "A" before the button is disabled again.
    Editor.BitBtn3->click(); // "Elimina"
    EXPECT_EQ(Editor.FirstLine(), QString());
    const QString steps[] = {"A1+2", "A1+", "A1", "A"};
    for (const QString& step : steps) {
        ASSERT_TRUE(Editor.BUndo->isEnabled());
        Editor.BUndo->click();
        EXPECT_EQ(Editor.FirstLine(), step);
    }
    EXPECT_FALSE(Editor.BUndo->isEnabled()) << "nothing left to undo";
    EXPECT_EQ(Editor.moExpres->toPlainText(), QStringLiteral("A\nsecond line"));
}

TEST_F(TExprEditorTest, TabInTheMemoMovesTheFocusAndLeavesTheExpression)
{
    // The keys go to the focused widget of the active dialog, as the window system delivers them.
    Editor.activateWindow();
    // The keys only move the focus inside a dialog that the window system has activated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Editor));
    Editor.moExpres->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Editor.moExpres);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    EXPECT_NE(next, Editor.moExpres) << "Tab moves on";
    EXPECT_TRUE(next && Editor.isAncestorOf(next));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Editor.moExpres) << "Shift+Tab moves back";
    EXPECT_EQ(Editor.moExpres->toPlainText(), QStringLiteral("A\nsecond line"));
}

TEST_F(TExprEditorTest, ClosingTheParameterDialogResetsTheEditor)
{
    // The operator tab, the function category and the data mode are all changed first, so the
    // checks below can show that the parameter dialog put each back to its default.
    Editor.tbOper->setCurrentIndex(1);
    Choose(Editor.cbCatFunction, "Stringa");
    Editor.rbData->click();
    AnswerParameters({"x"});
    AddFunction(Editor, "LENGTH");
    EXPECT_EQ(Editor.FirstLine(), QStringLiteral("ALENGTH(x)"));
    EXPECT_EQ(Editor.cbCatFunction->currentText(), QStringLiteral("Tutte"));
    EXPECT_EQ(Editor.lbFunction->currentRow(), 0);
    EXPECT_EQ(Editor.cbConstType->currentText(), QStringLiteral("Numerica"));
    EXPECT_TRUE(Editor.pnMath->isVisible());
    EXPECT_FALSE(Editor.pnLogique->isVisible());
    EXPECT_TRUE(Editor.rbVariables->isChecked());
    EXPECT_EQ(Items(Editor.cbCatData), (QStringList{"Cliente", "Totali"}));
}

TEST_F(TExprEditorTest, FunctionsByCategoryWithSyntaxAndDescription)
{
    EXPECT_EQ(Items(Editor.cbCatFunction), (QStringList{"Tutte", "Conversione", "Logiche", "Matematiche",
                                                        "Statistiche", "Stringa", "Valuta"}));
    // 43 is the size of the built-in catalogue under Tutte. The added library in a later test
    // raises it to 44.
    EXPECT_EQ(Editor.lbFunction->count(), 43);
    Choose(Editor.cbCatFunction, "Matematiche");
    EXPECT_EQ(Items(Editor.lbFunction), (QStringList{"ABS", "ARCTAN", "CEIL", "COS", "EXP", "FLOOR", "FRAC", "INT",
                                                     "LN", "PI", "POWER", "ROUND", "SIN", "SQR", "SQRT", "TRUNC",
                                                     "VAL"}));
    EXPECT_EQ(Editor.HlpFct1->text(), QStringLiteral("ABS(<X>) ")) << "the first is shown, its blank kept";
    Pick(Editor.lbFunction, "POWER");
    EXPECT_EQ(Editor.HlpFct1->text(), QStringLiteral("POWER(<X>,<Y>) "));
    EXPECT_EQ(Editor.moHlp2->toPlainText(), QStringLiteral("Restituisce il numero equivalente a <X> elevato ad <Y>"));
    // FunctionInfo takes the name in any case. Item 1 is the category and item 2 is the syntax,
    // and an unknown name gives an empty string.
    EXPECT_EQ(FunctionInfo(QStringLiteral("if"), 1), QStringLiteral("Logiche"));
    EXPECT_EQ(FunctionInfo(QStringLiteral("IF"), 2), QStringLiteral("IF(<X>,<Y>,<Z>)"));
    EXPECT_EQ(FunctionInfo(QStringLiteral("NESSUNA"), 2), QString());
}

namespace {
class TTestLibrary : public TnbFunctionLibrary {
public:
    // The library's only function has no description or syntax, and ComputeFunction does nothing.
    TTestLibrary() { List.Add(QStringLiteral("SCONTO")); }
    void ComputeFunction(int, const Variant&, const Variant&, const Variant&, Variant&) override {}
};
} // namespace

TEST_F(TExprEditorTest, LibraryFunctionsWithoutDescriptionAreUnknown)
{
    // The library is added to the global table for this test only and removed at its end.
    // FormActivate rebuilds the lists so the new function appears. Sconosciute sorts between
    // Matematiche and Statistiche.
    FunctionLibraries[size_t(FunctionLibraryCount++)] = std::make_unique<TTestLibrary>();
    Editor.FormActivate();
    EXPECT_EQ(Editor.cbCatFunction->itemText(4), QStringLiteral("Sconosciute"));
    EXPECT_EQ(Editor.lbFunction->count(), 44);
    Choose(Editor.cbCatFunction, "Sconosciute");
    EXPECT_EQ(Items(Editor.lbFunction), QStringList{"SCONTO"});
    EXPECT_EQ(Editor.HlpFct1->text(), QString());
    Editor.baddFct->click();
    EXPECT_EQ(Editor.FirstLine(), QStringLiteral("A")) << "no syntax, nothing appended";
    FunctionLibraries[size_t(--FunctionLibraryCount)].reset();
}

TEST_F(TExprEditorTest, VariablesFieldsAndSpecialVariables)
{
    // Each row: the data kind, category and entry chosen (empty: none); the text appended.
    struct Row {
        const char* Name;
        bool Data;
        QString Category, Entry;
        QString Appended;
    };
    // Variables are appended in brackets, but fields are not. A field of the report's own window
    // has no prefix, while other containers' fields are prefixed with the container's name. The
    // Altro entries append fixed keywords.
    const Row rows[] = {
        {"a variable", false, "Totali", "Somma", "[Somma]"},
        {"no variable selected", false, "Cliente", "", ""},
        {"a field of the report's own window", true, "Orders", "Order date", "Orders.\"Order date\""},
        {"a field of another window", true, "Shop.Clients", "Name", "Shop.Clients.\"Name\""},
        {"a field of a data module", true, "Archive.Items", "Code", "Archive.Items.\"Code\""},
        {"no field selected", true, "Orders", "", ""},
        {"the first special variable", true, "Altro", "N° pagina", "PAGE#"},
        {"the second special variable", true, "Altro", "Data", "DATE"},
        {"the last special variable", true, "Altro", "Totale Pagine", "TOTALPAGES"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Editor.SetFirstLine(QString());
        (row.Data ? Editor.rbData : Editor.rbVariables)->click();
        Choose(Editor.cbCatData, row.Category);
        if (!row.Entry.isEmpty())
            Pick(Editor.lbData, row.Entry);
        Editor.BitBtn7->click();
        EXPECT_EQ(Editor.FirstLine(), row.Appended);
    }
}

TEST_F(TExprEditorTest, DataListsNameDatasetsByTheirContainer)
{
    Editor.rbData->click();
    // The datasets are listed by name with Altro last. The first dataset is selected, so its
    // fields are shown at once.
    EXPECT_EQ(Items(Editor.cbCatData), (QStringList{"Archive.Items", "Orders", "Shop.Clients", "Altro"}));
    EXPECT_EQ(Items(Editor.lbData), (QStringList{"Code"}));
    // The dataset is opened to read its fields and closed again afterwards, while a dataset that
    // was already open is left open.
    EXPECT_FALSE(Data.Items->Active()) << "the dataset is put back closed";
    Choose(Editor.cbCatData, "Altro");
    EXPECT_EQ(Items(Editor.lbData), (QStringList{"N° pagina", "Data", "Ora", "N° linea", "N° linea continuo",
                                                "N° colonna", "N° linea corrente", "Totale Pagine"}));
    Data.Orders->Open();
    Choose(Editor.cbCatData, "Orders");
    EXPECT_EQ(Items(Editor.lbData), (QStringList{"Total", "Order date"}));
    EXPECT_TRUE(Data.Orders->Active()) << "an open dataset stays open";
}

TEST(TExprEditorNoReport, ListsNeedNoActiveReport)
{
    TEditorFixture data;
    // With no active report the variable lists stay empty and inserting appends nothing. Each
    // dataset name then carries its container, so FormMain.Orders now has its prefix.
    Engine().ActiveReport = nullptr;
    TExprEditor editor;
    editor.show();
    EXPECT_EQ(editor.cbCatData->count(), 0);
    EXPECT_EQ(editor.lbData->count(), 0);
    editor.BitBtn7->click();
    EXPECT_EQ(editor.FirstLine(), QString());
    editor.rbData->click();
    EXPECT_EQ(Items(editor.cbCatData),
              (QStringList{"Archive.Items", "FormMain.Orders", "Shop.Clients", "Altro"}));
    Choose(editor.cbCatData, "FormMain.Orders");
    EXPECT_EQ(Items(editor.lbData), (QStringList{"Total", "Order date"}));
}
