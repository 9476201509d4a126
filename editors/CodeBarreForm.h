#pragma once

#include "editors/ObjEditorForm.h"
#include "platform/core/Application.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The editor dialog of a barcode object: its expression, symbology, options and module width,
// with three buttons that insert a field, a variable or a built expression into the expression.
class TCodeBarreForm : public TnbObjEditorForm {
    Q_OBJECT
public:
    explicit TCodeBarreForm(TComponent* owner = nullptr);

    QString ClassName() const override { return QStringLiteral("TCodeBarreForm"); }
    // Loads the barcode object, shows the dialog and writes the object back when accepted.
    void EditView(TnbView* view) override;

    QLabel* Label1;
    QLineEdit* M1;
    QLabel* Label2;
    QComboBox* cbType;
    QLabel* Label3;
    QSpinBox* UpDown; // the module width, shown in its own edit
    QGroupBox* Options;
    QCheckBox* ckCheckSum;
    QCheckBox* ckViewText;
    QCheckBox* ckShowCheckSumText;
    QPushButton* Variables;
    QPushButton* DB;
    QPushButton* Expression;
    QPushButton* bOk;
    QPushButton* Cancel;

    void ckViewTextClick();
    void DBClick();
    void VariablesClick();
    void ExpressionClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void SetTabOrder();
    // Replaces the clipboard with text and pastes it into M1 at the caret.
    void PasteIntoM1(const QString& text);

    void TrackSelectionOrigin(const QEvent* event);
    void SaveCaretAndSelection();

    // M1's caret and selection when it last lost the focus: a click on a button takes the focus,
    // and with it the selection that the insertion replaces.
    int FSavedCursor = -1;
    int FSavedStart = -1;
    int FSavedLength = 0;
    // True while M1's selection is the whole line Qt selects when the focus arrives by Tab,
    // Shift+Tab or a shortcut, untouched by the user since.
    bool FSelectedByFocus = false;
};

// Makes the dialog the barcode object's editor class in the add-in table; starts after NB_CBar.
TUnit UnitNB_CBarEditor();
