#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The category the field picker showed last, kept for the next opening while the program runs.
QString& LastFieldCategory();

// The field picker: a field of any dataset of the application, or a special variable, returned
// in FieldText as expressions write it. A click or Enter on an entry chooses it.
class TFieldsForm : public QDialog {
    Q_OBJECT
public:
    explicit TFieldsForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* ValCombo;
    QListWidget* ValList;
    QPushButton* Button2;

    QString FieldText;

    void FormActivate();
    void ValComboClick();
    void ValListClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillDatasets();
    bool FillFields(const QString& dataSetName);
    void FillSpecialVariables();
    QString SelectedValue() const;
    QString SelectedCategory() const;
};
