#pragma once

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QWidget;

// The description line of a function: "category |syntax |description" from the catalogue, else
// from the extra descriptions; empty for a name neither knows. Names compare in ASCII capitals.
QString FunctionDescription(const QString& name);
// Part 1 (category), 2 (syntax) or 3 (description) of a function's description, trimmed.
QString FunctionInfo(const QString& name, int part);
// The names of the built-in functions the editor lists.
QStringList EditorFunctionNames();

// The expression editor: builds an expression from constants, operators, functions, variables,
// fields and special variables, appended to the first line of moExpres with step-by-step undo.
// The caller sets moExpres, shows the dialog and, when it is accepted, reads moExpres back.
class TExprEditor : public QDialog {
    Q_OBJECT
public:
    explicit TExprEditor(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLineEdit* edConst;
    QComboBox* cbConstType;
    QPushButton* BitBtn1;

    QGroupBox* GroupBox2;
    QTabBar* tbOper;
    QWidget* pnMath;
    QWidget* pnLogique;
    QList<QPushButton*> OperatorButtons;
    QPushButton* Button14;

    QGroupBox* GroupBox3;
    QComboBox* cbCatFunction;
    QListWidget* lbFunction;
    QLabel* HlpFct1;
    QPlainTextEdit* moHlp2;
    QPushButton* baddFct;

    QGroupBox* GroupBox4;
    QRadioButton* rbVariables;
    QRadioButton* rbData;
    QComboBox* cbCatData;
    QListWidget* lbData;
    QPushButton* BitBtn7;

    QPlainTextEdit* moExpres;

    QWidget* Panel1;
    QPushButton* BUndo;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;

    QString PendingText;
    QStringList UndoList;

    // The first line of the expression, and setting it with the rest kept.
    QString FirstLine() const;
    void SetFirstLine(const QString& line);

    // The dialog's reset, each time it becomes the active window of the program.
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void CreateConstants();
    void CreateOperators();
    void CreateFunctions();
    void CreateData();
    void CreateButtons();

    void InsertPending();
    void BitBtn1Click();
    void Button1Click(const QPushButton* button);
    void baddFctClick(bool parenthesesButton);
    void BitBtn7Click();
    void BitBtn3Click();
    void BUndoClick();
    void tbOperChange();
    void rbVarOrDataClick();
    void cbCatDataClick();
    void cbCatFunctionClick();
    void lbFunctionClick();

    void FillFunctionCategories();
    void FillFunctions(int index);
    void FillFields(const QString& dataSetName);
    void FillSpecialVariables();
    QString SelectedDataCategory() const;
    QString SelectedDataText() const;
    void SetVarOrData(int index);
    int VarOrData() const;
};
