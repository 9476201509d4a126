/*
 * Looks up function descriptions in the built-in catalogue and the extra descriptions, and builds
 * the expression editor dialog. Every insertion follows one path: a button handler puts text in
 * PendingText, then InsertPending appends it to the first line of moExpres and pushes the former
 * line onto UndoList, which Ripristina pops back. FormActivate runs on each show and resets the
 * constant type, the operator tab, the data kind and the function lists. The function lists take
 * each name's category from part 1 of its description.
 */
#include "editors/ExprEditor.h"

#include "editors/EditorData.h"
#include "editors/ObjEditorForm.h"
#include "editors/ParamFct.h"
#include "engine/data/DataLookup.h"
#include "engine/EngineState.h"
#include "engine/expr/FunctionCatalogue.h"
#include "engine/expr/FunctionLibrary.h"
#include "engine/Report.h"
#include "platform/core/Component.h"
#include "platform/data/DataSet.h"
#include "platform/core/Exception.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {
// The captions are exactly what Button1Click inserts, so they are written as the expression's own
// operator tokens.
const char* const kMathOperators[] = {"+", "-", "*", "/", "^", "MOD", "DIV"};
// The word operators carry a blank on both sides so that, appended right after an operand, they
// stay separate words.
const char* const kLogicOperators[] = {"=", "<", ">", "<>", "<=", ">=", " NOT ", " AND ", " OR "};
constexpr int kOperatorHeight = 24;
// Buttons are kOperatorHeight high and placed kOperatorStep apart, which leaves two pixels between
// them; each panel is as high as its button count times the step.
constexpr int kOperatorStep = 26;
constexpr int kOperatorWidth = 148;

// The value of the first line whose key (the text before its first "=") is name, in capitals.
bool FindDescription(const QString& line, const QString& upperName, QString& description)
{
    // Only the key is put in capitals before comparing, and the returned value keeps its case. A
    // line with no "=" never matches.
    const qsizetype equal = line.indexOf(u'=');
    if (equal < 0 || UpperAscii(line.left(equal)) != upperName)
        return false;
    description = line.mid(equal + 1);
    return true;
}

// Blanks and control characters off both ends, as the platform's Trim does.
QString TrimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every character up to U+0020 counts as blank, so tabs and line breaks are removed too.
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

// The text between the first and second "|" (part 2) or after the second (part 3), untrimmed.
QString DescriptionPart(const QString& description, int part)
{
    // For "a|b|c", parts 1, 2 and 3 are "a", "b" and "c". Without a second bar, part 2 is
    // everything after the first bar and part 3 is empty. Without any bar, part 1 is the whole
    // text and the other parts are empty.
    const qsizetype first = description.indexOf(u'|');
    const qsizetype second = first < 0 ? -1 : description.indexOf(u'|', first + 1);
    switch (part) {
    case 1:
        return first < 0 ? description : description.left(first);
    case 2:
        return first < 0 ? QString() : description.mid(first + 1, second < 0 ? -1 : second - first - 1);
    default:
        return second < 0 ? QString() : description.mid(second + 1);
    }
}

QString CategoryOf(const QString& name)
{
    // Functions whose description gives no category, or that have no description at all, are
    // grouped under "Sconosciute".
    const QString category = FunctionInfo(name, 1);
    return category.isEmpty() ? QStringLiteral("Sconosciute") : category;
}

QStringList RegisteredLibraryFunctions()
{
    QStringList names;
    // Empty slots of the library table are skipped.
    for (int i = 0; i < FunctionLibraryCount; ++i)
        if (const TnbFunctionLibrary* library = FunctionLibraries[size_t(i)].get())
            names << library->List.ToQStringList();
    return names;
}

QPushButton* NewButton(const QString& text, QWidget* parent, const QRect& place)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(place);
    // Not auto-default, so a button that has the focus does not answer the Enter key as the
    // dialog's default button.
    button->setAutoDefault(false);
    return button;
}
} // namespace

QString FunctionDescription(const QString& name)
{
    const QString upper = UpperAscii(name);
    QString description;
    // The built-in catalogue is searched first, so its line wins over an extra description for the
    // same name.
    for (const char* line : FunctionCatalogue)
        if (FindDescription(QString::fromUtf8(line), upper, description))
            return description;
    const TStringList& extra = ExtraFunctionDescriptions();
    for (int i = 0; i < extra.Count(); ++i)
        if (FindDescription(extra[i], upper, description))
            return description;
    return {};
}

QString FunctionInfo(const QString& name, int part)
{
    return TrimControls(DescriptionPart(FunctionDescription(name), part));
}

QStringList EditorFunctionNames()
{
    QStringList names;
    for (const char* line : FunctionCatalogue) {
        const QString text = QString::fromUtf8(line);
        // The name is the text before the first "="; a line without one gives the whole line,
        // since left(-1) returns everything.
        names << text.left(text.indexOf(u'='));
    }
    return names;
}

TExprEditor::TExprEditor(QWidget* parent) : QDialog(parent)
{
    SetDialogFrame(this);
    setFixedSize(552, 405);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(12);
    setFont(arial);
    // The constant, function and data groups are built first. FormCreate runs last because it sets
    // the captions of widgets that the other steps create, and it empties the expression.
    CreateConstants();
    CreateFunctions();
    CreateData();
    moExpres = NewMemo(this);
    moExpres->setGeometry(4, 310, 380, 54);
    CreateOperators();
    CreateButtons();
    FormCreate();
}

void TExprEditor::CreateConstants()
{
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(4, 4, 380, 52);
    edConst = new QLineEdit(GroupBox1);
    edConst->setGeometry(8, 20, 208, 24);
    cbConstType = new QComboBox(GroupBox1);
    cbConstType->setGeometry(222, 20, 88, 24);
    BitBtn1 = NewButton(QString(), GroupBox1, QRect(314, 19, 60, 26));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TExprEditor::CreateFunctions()
{
    GroupBox3 = new QGroupBox(this);
    GroupBox3->setGeometry(4, 60, 188, 246);
    cbCatFunction = new QComboBox(GroupBox3);
    cbCatFunction->setGeometry(8, 20, 172, 24);
    lbFunction = new QListWidget(GroupBox3);
    lbFunction->setGeometry(8, 48, 172, 100);
    HlpFct1 = new QLabel(GroupBox3);
    HlpFct1->setGeometry(8, 150, 172, 18);
    QFont bold = HlpFct1->font();
    bold.setBold(true);
    HlpFct1->setFont(bold);
    moHlp2 = NewMemo(GroupBox3);
    moHlp2->setGeometry(8, 168, 172, 46);
    // Read-only and without focus, because it only shows the description and Tab should skip it.
    moHlp2->setReadOnly(true);
    moHlp2->setFrameShape(QFrame::NoFrame);
    moHlp2->setFocusPolicy(Qt::NoFocus);
    baddFct = NewButton(QString(), GroupBox3, QRect(112, 216, 68, 26));
    connect(cbCatFunction, &QComboBox::activated, this, [this] { cbCatFunctionClick(); });
    // currentRowChanged also fires on arrow keys and when FormActivate selects row 0, so the
    // syntax and description follow every change of function.
    connect(lbFunction, &QListWidget::currentRowChanged, this, [this] { lbFunctionClick(); });
    connect(baddFct, &QPushButton::clicked, this, [this] { baddFctClick(false); });
}

void TExprEditor::CreateData()
{
    GroupBox4 = new QGroupBox(this);
    GroupBox4->setGeometry(196, 60, 188, 246);
    rbVariables = new QRadioButton(GroupBox4);
    rbVariables->setGeometry(8, 20, 84, 22);
    rbData = new QRadioButton(GroupBox4);
    rbData->setGeometry(96, 20, 84, 22);
    cbCatData = new QComboBox(GroupBox4);
    cbCatData->setGeometry(8, 46, 172, 24);
    lbData = new QListWidget(GroupBox4);
    lbData->setGeometry(8, 74, 172, 138);
    BitBtn7 = NewButton(QString(), GroupBox4, QRect(112, 216, 68, 26));
    // The user's click on a kind, not the reset that sets one.
    connect(rbVariables, &QRadioButton::clicked, this, [this] { rbVarOrDataClick(); });
    connect(rbData, &QRadioButton::clicked, this, [this] { rbVarOrDataClick(); });
    // activated fires only for the user's choice, so code that sets the index must call
    // cbCatDataClick itself, as rbVarOrDataClick does.
    connect(cbCatData, &QComboBox::activated, this, [this] { cbCatDataClick(); });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
}

void TExprEditor::CreateOperators()
{
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setGeometry(388, 4, 160, 360);
    tbOper = new QTabBar(GroupBox2);
    tbOper->setGeometry(4, 18, 152, 26);
    tbOper->setExpanding(true);
    tbOper->setDrawBase(false);
    pnMath = new QWidget(GroupBox2);
    // Both panels occupy the same place, and tbOperChange shows only one of them. The math panel
    // is 7 × 26 = 182 pixels high and the logic panel 9 × 26 = 234.
    pnMath->setGeometry(6, 48, kOperatorWidth, int(std::size(kMathOperators)) * kOperatorStep);
    pnLogique = new QWidget(GroupBox2);
    pnLogique->setGeometry(6, 48, kOperatorWidth, int(std::size(kLogicOperators)) * kOperatorStep);
    auto addButtons = [this](QWidget* panel, const auto& captions) {
        int top = 0;
        for (const char* caption : captions) {
            QPushButton* button = NewButton(QString::fromLatin1(caption), panel, QRect(0, top, kOperatorWidth, kOperatorHeight));
            // The button pointer is captured so that each handler inserts its own button's
            // caption.
            connect(button, &QPushButton::clicked, this, [this, button] { Button1Click(button); });
            OperatorButtons << button;
            top += kOperatorStep;
        }
    };
    addButtons(pnMath, kMathOperators);
    addButtons(pnLogique, kLogicOperators);
    // The math tab is the first one, so only its panel starts visible.
    pnLogique->hide();
    Button14 = NewButton(QString(), GroupBox2, QRect(6, 326, kOperatorWidth, 26));
    connect(tbOper, &QTabBar::currentChanged, this, [this] { tbOperChange(); });
    // The parentheses button goes through the function path with the syntax "(<X>)", so the
    // parameter dialog asks for what goes inside the brackets.
    connect(Button14, &QPushButton::clicked, this, [this] { baddFctClick(true); });
}

void TExprEditor::CreateButtons()
{
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 368, 552, 37);
    BUndo = NewButton(QString(), Panel1, QRect(4, 6, 84, 26));
    // There is nothing to undo yet. InsertPending, Elimina and Ripristina keep the button enabled
    // exactly while UndoList has entries.
    BUndo->setEnabled(false);
    BitBtn3 = NewButton(QString(), Panel1, QRect(92, 6, 84, 26));
    BitBtn4 = NewButton(QString(), Panel1, QRect(376, 6, 84, 26));
    BitBtn4->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn5 = NewButton(QString(), Panel1, QRect(464, 6, 84, 26));
    BitBtn5->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(BUndo, &QPushButton::clicked, this, [this] { BUndoClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
}

void TExprEditor::FormCreate()
{
    setWindowTitle(QStringLiteral("Editor di espressioni"));
    GroupBox1->setTitle(QStringLiteral("Costanti"));
    cbConstType->addItems({QStringLiteral("Testo"), QStringLiteral("Numerica")});
    BitBtn1->setText(QStringLiteral("Aggiungi"));
    GroupBox2->setTitle(QStringLiteral("Operatori"));
    tbOper->addTab(QStringLiteral("Matematici"));
    tbOper->addTab(QStringLiteral("Logici"));
    Button14->setText(QStringLiteral("(<X>)"));
    GroupBox3->setTitle(QStringLiteral("Funzioni"));
    baddFct->setText(QStringLiteral("Aggiungi"));
    GroupBox4->setTitle(QStringLiteral("Dati"));
    rbVariables->setText(QStringLiteral("Variabili"));
    rbData->setText(QStringLiteral("Dati"));
    BitBtn7->setText(QStringLiteral("Aggiungi"));
    BUndo->setText(QStringLiteral("Ripristina"));
    BitBtn3->setText(QStringLiteral("Elimina"));
    BitBtn4->setText(QStringLiteral("&OK"));
    BitBtn5->setText(QStringLiteral("&Annulla"));
    // Starts with an empty expression and no history; the caller fills moExpres after
    // construction.
    PendingText.clear();
    UndoList.clear();
    moExpres->setPlainText(QString());
}

void TExprEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    // Activation of the dialog itself, not of the program: switching applications keeps the state.
    FormActivate();
}

QString TExprEditor::FirstLine() const
{
    // Only the first block is the expression the buttons edit; any further lines are kept
    // untouched.
    return moExpres->document()->firstBlock().text();
}

void TExprEditor::SetFirstLine(const QString& line)
{
    // Selecting from the start to the end of the first block and inserting over it replaces that
    // line alone and leaves any later lines.
    QTextCursor cursor(moExpres->document()->firstBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
}

void TExprEditor::FormActivate()
{
    // Index 1 is "Numerica", so a constant is inserted as typed unless the user picks text.
    cbConstType->setCurrentIndex(1);
    // An empty expression keeps its caret. Otherwise the caret moves to the end of the first line,
    // where insertions land.
    if (!FirstLine().isEmpty()) {
        QTextCursor cursor(moExpres->document()->firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        moExpres->setTextCursor(cursor);
    }
    tbOper->setCurrentIndex(0);
    tbOperChange();
    // VarOrData is -1 before either radio button is checked, so the first activation also fills
    // the data lists. Later activations refill them only when Dati had been chosen.
    if (VarOrData() != 0) {
        SetVarOrData(0);
        rbVarOrDataClick();
    }
    FillFunctionCategories();
    // Index 0 is "Tutte", so every function is listed.
    FillFunctions(0);
    if (lbFunction->count() > 0)
        lbFunction->setCurrentRow(0);
    // Called even when the list is empty, so that the syntax and description are cleared.
    lbFunctionClick();
}

void TExprEditor::InsertPending()
{
    // With nothing pending, the expression and the history stay as they are, as after a cancelled
    // parameter dialog.
    if (PendingText.isEmpty())
        return;
    const QString old = FirstLine();
    SetFirstLine(old + PendingText);
    PendingText.clear();
    // With the line "A" and "+" pending, the line becomes "A+" and "A" is pushed, so Ripristina
    // brings "A" back.
    UndoList << old;
    BUndo->setEnabled(!UndoList.isEmpty());
}

void TExprEditor::BitBtn1Click()
{
    const QString text = edConst->text();
    // Index 0 is text, wrapped in single quotes, so ab gives 'ab'; a number goes in as typed.
    if (cbConstType->currentIndex() == 0) {
        // A text constant has no way to hold its own quote.
        if (!text.contains(u'\''))
            PendingText = u'\'' + text + u'\'';
    } else {
        PendingText = text;
    }
    // PendingText is always empty between insertions, so text holding a quote inserts nothing. The
    // entry is cleared either way.
    InsertPending();
    edConst->clear();
}

void TExprEditor::Button1Click(const QPushButton* button)
{
    if (!button)
        return;
    PendingText = button->text();
    InsertPending();
}

void TExprEditor::baddFctClick(bool parenthesesButton)
{
    // HlpFct1 holds part 2 of the function's description, untrimmed.
    const QString syntax = parenthesesButton ? QStringLiteral("(<X>)") : HlpFct1->text();
    const qsizetype open = syntax.indexOf(u'(');
    // head runs through the opening parenthesis: "(<X>)" gives "(", so the result is "(" +
    // parameters + ")".
    const QString head = open < 0 ? QString() : syntax.left(open + 1);
    // A syntax containing "()" takes no parameters and, like one with no parenthesis at all, is
    // inserted as it stands.
    if (open >= 0 && !syntax.contains(QStringLiteral("()"))) {
        PendingText.clear();
        {
            // Scoped so the parameter dialog is destroyed before the reset below.
            TedParamFct parameters(this);
            parameters.hlp1->setText(syntax);
            parameters.hlp2->setPlainText(parenthesesButton ? QString() : moHlp2->toPlainText());
            if (parameters.exec() == QDialog::Accepted)
                PendingText = head + parameters.ParameterText() + u')';
        }
        // Closing the parameter dialog activates this one again.
        FormActivate();
    } else {
        PendingText = syntax;
    }
    InsertPending();
}

void TExprEditor::BitBtn7Click()
{
    if (VarOrData() == 0) {
        // A variable needs an item that is selected, not just current, and is inserted between
        // square brackets.
        if (QListWidgetItem* item = lbData->currentItem(); item && item->isSelected())
            PendingText = u'[' + item->text() + u']';
    } else {
        PendingText = SelectedDataText();
    }
    InsertPending();
}

void TExprEditor::BitBtn3Click()
{
    // The cleared line is pushed even when it is empty, so Ripristina can always bring it back.
    UndoList << FirstLine();
    SetFirstLine(QString());
    BUndo->setEnabled(true);
}

void TExprEditor::BUndoClick()
{
    if (UndoList.isEmpty())
        return;
    SetFirstLine(UndoList.takeLast());
    BUndo->setEnabled(!UndoList.isEmpty());
}

void TExprEditor::tbOperChange()
{
    pnMath->setVisible(tbOper->currentIndex() == 0);
    pnLogique->setVisible(tbOper->currentIndex() != 0);
}

int TExprEditor::VarOrData() const
{
    // Returns -1 when neither button is checked, as before the first activation.
    if (rbVariables->isChecked())
        return 0;
    return rbData->isChecked() ? 1 : -1;
}

void TExprEditor::SetVarOrData(int index)
{
    (index == 0 ? rbVariables : rbData)->setChecked(true);
}

void TExprEditor::rbVarOrDataClick()
{
    // The categories and items are rebuilt for the chosen kind: report categories for variables,
    // and dataset categories ending with "Altro" for data.
    cbCatData->clear();
    lbData->clear();
    if (VarOrData() == 0) {
        cbCatData->addItems(ReportCategories());
    } else {
        cbCatData->addItems(DataSetCategories());
    }
    // setCurrentIndex does not emit activated, so the items are filled by the explicit call. With
    // no categories the index stays -1, and ReportVariables then returns nothing.
    cbCatData->setCurrentIndex(0);
    cbCatDataClick();
}

void TExprEditor::cbCatDataClick()
{
    lbData->clear();
    if (VarOrData() == 0) {
        // The combo index doubles as the category number, because the combo was filled in the
        // report's own category order.
        lbData->addItems(ReportVariables(cbCatData->currentIndex()));
    } else if (SelectedDataCategory() == OtherCategory()) {
        FillSpecialVariables();
    } else if (!SelectedDataCategory().isEmpty()) {
        FillFields(SelectedDataCategory());
    }
}

void TExprEditor::FillFields(const QString& dataSetName)
{
    lbData->clear();
    try {
        lbData->addItems(DataSetFieldNames(dataSetName));
    } catch (const Exception&) {
        // A dataset that cannot be found or opened shows nothing; the designer goes on.
    }
}

void TExprEditor::FillSpecialVariables()
{
    lbData->addItems(SpecialVariableNames());
}

QString TExprEditor::SelectedDataCategory() const
{
    return cbCatData->currentIndex() < 0 ? QString() : cbCatData->currentText();
}

QString TExprEditor::SelectedDataText() const
{
    const QListWidgetItem* item = lbData->currentItem();
    // Only the data kind produces text here, and only for an item that is selected, not just
    // current.
    if (VarOrData() != 1 || !item || !item->isSelected())
        return {};
    // The list holds SpecialVariableNames in order with no head entry, so the row is exactly the
    // position the token lookup expects.
    if (SelectedDataCategory() == OtherCategory())
        return SpecialVariableToken(lbData->currentRow());
    return FieldReference(SelectedDataCategory(), item->text());
}

void TExprEditor::cbCatFunctionClick()
{
    FillFunctions(cbCatFunction->currentIndex());
    if (lbFunction->count() > 0) {
        lbFunction->setCurrentRow(0);
        lbFunctionClick();
    }
}

void TExprEditor::lbFunctionClick()
{
    const QListWidgetItem* item = lbFunction->currentItem();
    // No current function clears both help fields.
    const QString description = item ? FunctionDescription(item->text()) : QString();
    HlpFct1->setText(DescriptionPart(description, 2));
    moHlp2->setPlainText(DescriptionPart(description, 3));
}

void TExprEditor::FillFunctionCategories()
{
    cbCatFunction->clear();
    cbCatFunction->addItem(QStringLiteral("Tutte"));
    QStringList categories;
    // Library functions and built-in ones share one category list. A category differing only in
    // case is added once, with the first spelling met.
    for (const QString& name : RegisteredLibraryFunctions() + EditorFunctionNames()) {
        const QString category = CategoryOf(name);
        if (!categories.contains(category, Qt::CaseInsensitive))
            categories << category;
    }
    // The categories are sorted and added after "Tutte", so index 0 always means every function.
    SortIgnoringCase(categories);
    cbCatFunction->addItems(categories);
    cbCatFunction->setCurrentIndex(0);
}

void TExprEditor::FillFunctions(int index)
{
    lbFunction->clear();
    QStringList names;
    const QString category = cbCatFunction->itemText(index);
    // Index 0 lists every name without looking up its category. Any other index keeps the names
    // whose category matches, ignoring case.
    for (const QString& name : RegisteredLibraryFunctions() + EditorFunctionNames())
        if (index == 0 || CategoryOf(name).compare(category, Qt::CaseInsensitive) == 0)
            names << name;
    SortIgnoringCase(names);
    lbFunction->addItems(names);
}
