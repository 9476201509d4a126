#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The variable picker: the variables of the active report's catalogue by category. A click or
// Enter closes it with OK; the caller reads the selected entry of Variables.
class TVarForm : public QDialog {
    Q_OBJECT
public:
    explicit TVarForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* Categories;
    QListWidget* Variables;
    QPushButton* Button2;

    // The selected variable; empty when none is selected.
    QString SelectedVariable() const;

    void FormActivate();
    void CategoriesClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
