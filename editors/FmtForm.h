#pragma once

#include "engine/expr/FormatValue.h"
#include "platform/core/Application.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The display-format dialog: edits one display format word and its custom pattern. The caller
// sets Format and the text of Edit1, shows the dialog and, when it is accepted, reads both back.
class TFmtForm : public QDialog {
    Q_OBJECT
public:
    explicit TFmtForm(QWidget* parent = nullptr);

    QGroupBox* GroupBox2;
    QComboBox* ComboBox1; // categories
    QComboBox* ComboBox2; // kinds of the category
    QWidget* Panel1;      // decimals and separator
    QLabel* Label5;
    QLabel* Label6;
    QLineEdit* SplEdit;
    QLineEdit* Edit3;
    QWidget* Panel2; // custom pattern
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;

    TnbFormat Format = 0;

    // The user's choices, as the controls report them.
    void ComboBox1Click();
    void ComboBox1Change(bool byUser);
    void ComboBox2Click();
    void DesEditChange();
    void SplEditChange();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void FillKinds();
    void ShowPanel1();
    void ShowPanel2();
};

// Installs the dialog behind the text object's "Formatta variabile..." command.
TUnit UnitNB_fmted();
