#pragma once

#include "platform/core/Component.h"

#include <QTableView>
#include <QWidget>

class QPushButton;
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

// The customer grid. A navigator command acts on the record, not on the cell editor the user may
// have left open in it, so the navigator ends that editor first, as leaving the cell would.
class TDBGrid : public QTableView {
public:
    using QTableView::QTableView;
    // Writes the open cell editor's text into its record and closes the editor.
    void CommitEditor();
    // Closes the open cell editor; what was typed in it is dropped.
    void DiscardEditor();

private:
    QWidget* OpenEditor() const;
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

    TDBGrid* DBGrid = nullptr;
    QToolBar* DBNavigator = nullptr;
    QPushButton* Button = nullptr;
    TDataSetModel* Model = nullptr;

    // Shows the report; an error, even one before the preparation starts (the template gone),
    // is shown in a message box and the window stays.
    void ButtonClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    void CreateControls();
    void CreateNavigator();
    // Makes the record's row current in the grid, in the column the user was in.
    void FollowRecord(int row);
    // Starts the grid's editor on the record the navigator opened.
    void EditCurrentRow();
    void SizeColumns();
    void OpenDataSet();
    // Closes the table without writing it back: the user gave up the edits it could not store.
    void CloseWithoutSaving();

    int GridColumn = 0; // the column of the grid's last current cell
};
