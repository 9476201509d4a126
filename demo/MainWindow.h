#pragma once

#include "platform/core/Component.h"

#include <QWidget>

class QPushButton;
class QTableView;
class QToolBar;
class TClientDataSet;
class TDataSetModel;
class TDataSource;
class TField;
class TnbCodeBarreObject;
class TnbReport;

// The components of the main window, owned by the window's component root "FormMain" so that
// report templates find the customer table as "FormMain.ClientDataSet".
class TFormMainComponents : public TComponent {
public:
    TFormMainComponents();
    ~TFormMainComponents() override;
    QString ClassName() const override { return QStringLiteral("TFormMain"); }
};

// The demonstration's main window: the customer table in a grid with a record navigator, and
// the button that previews the barcode report.
class TFormMain : public QWidget {
    Q_OBJECT
public:
    // Loads the report template at once; a missing or bad template throws, as the window cannot
    // work without it.
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    TFormMainComponents* Components = nullptr;
    TClientDataSet* ClientDataSet = nullptr;
    TDataSource* DataSource = nullptr;
    TnbReport* nbReport = nullptr;
    TnbCodeBarreObject* nbCodeBarreObject = nullptr;

    QTableView* DBGrid = nullptr;
    QToolBar* DBNavigator = nullptr;
    QPushButton* Button = nullptr;
    TDataSetModel* Model = nullptr;

    void ButtonClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    void CreateControls();
    void CreateNavigator();
    // Starts the grid's editor on the record the navigator opened.
    void EditCurrentRow();
    void SizeColumns();
    void OpenDataSet();
};
