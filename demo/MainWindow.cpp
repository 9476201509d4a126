#include "demo/MainWindow.h"

#include "barcode/CodeBarreView.h"
#include "demo/DataSetModel.h"
#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"
#include "platform/data/Field.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Runs a command of the window; a refused move or post, or a report that cannot be prepared, is
// told to the user in the engine's error box, not thrown into Qt's event loop.
void Guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Exception& e) {
        MessageBox(e.Message(), QStringLiteral("Errore"), MB_ICONERROR);
    } catch (const std::exception& e) {
        MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Errore"), MB_ICONERROR);
    }
}

// A record is deleted only when the user says so.
void DeleteAsked(TClientDataSet& dataSet)
{
    if (dataSet.IsEmpty())
        return;
    if (MessageBox(QStringLiteral("Eliminare il record?"), QStringLiteral("Conferma"), MB_YESNO | MB_ICONQUESTION) ==
        mrYes)
        dataSet.Delete();
}

} // namespace

QWidget* TDBGrid::OpenEditor() const
{
    // The grid edits only its current cell: the navigator and the keys open the editor there.
    return state() == EditingState ? indexWidget(currentIndex()) : nullptr;
}

void TDBGrid::CommitEditor()
{
    if (QWidget* editor = OpenEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TDBGrid::DiscardEditor()
{
    if (QWidget* editor = OpenEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

TFormMainComponents::TFormMainComponents()
{
    SetName(QStringLiteral("FormMain"));
    TScreen::Instance().AddForm(this);
}

TFormMainComponents::~TFormMainComponents() { TScreen::Instance().Remove(this); }

TFormMain::TFormMain(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Nimbo report BarCode Demo"));
    setGeometry(281, 216, 543, 301);
    CreateComponents();
    CreateControls();
    OpenDataSet();
}

TFormMain::~TFormMain()
{
    // The grid's model listens to the dataset: it goes before the components.
    delete DBGrid;
    DBGrid = nullptr;
    delete Model;
    Model = nullptr;
    // Nothing may leave a destructor: a table that cannot be written back is told, and its file
    // keeps what it held.
    if (ClientDataSet && ClientDataSet->Active())
        Guarded([this] { ClientDataSet->Close(); });
    delete Components;
}

void TFormMain::CreateComponents()
{
    Components = new TFormMainComponents;
    ClientDataSet = new TClientDataSet(Components);
    ClientDataSet->SetName(QStringLiteral("ClientDataSet"));
    ClientDataSet->SetFileName(QStringLiteral("Clienti.xml"));
    ClientDataSet->FieldDefs().Add(QStringLiteral("Cognome"), ftString, 50);
    ClientDataSet->FieldDefs().Add(QStringLiteral("Nome"), ftString, 50);
    ClientDataSet->FieldDefs().Add(QStringLiteral("CS"), ftString, 16);
    ClientDataSet->FieldDefs().Add(QStringLiteral("BarCode"), ftString, 12);

    DataSource = new TDataSource(Components);
    DataSource->SetName(QStringLiteral("DataSource"));
    DataSource->SetDataSet(ClientDataSet);

    nbReport = new TnbReport(Components);
    nbReport->SetName(QStringLiteral("nbReport"));
    nbReport->Title = QStringLiteral("Demo BarCode");
    nbReport->PixelsPerInch = 96;
    // Loads the template at once: the table it names already exists.
    nbReport->SetAutoLoad(QStringLiteral("BarCodeDemo.nbf"));

    nbCodeBarreObject = new TnbCodeBarreObject(Components);
    nbCodeBarreObject->SetName(QStringLiteral("nbCodeBarreObject"));
}

void TFormMain::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DBNavigator = new QToolBar(this);
    DBNavigator->setFixedHeight(25);
    layout->addWidget(DBNavigator);

    Model = new TDataSetModel(DataSource, this);
    DBGrid = new TDBGrid(this);
    DBGrid->setModel(Model);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(DBGrid, 1);

    auto* panel = new QWidget(this);
    panel->setFixedHeight(41);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(8, 8, 19, 8);
    panelLayout->addStretch(1);
    Button = new QPushButton(QStringLiteral("Report"), panel);
    Button->setFixedSize(75, 25);
    panelLayout->addWidget(Button, 0, Qt::AlignTop);
    layout->addWidget(panel);
    connect(Button, &QPushButton::clicked, this, &TFormMain::ButtonClick);

    // The grid follows the current record in the column the user is in, and choosing a row makes
    // it current. Selecting the whole row would move the current cell to the leftmost column, and
    // F2 or a typed letter would then edit that column instead of the one the user reached.
    connect(Model, &TDataSetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < Model->rowCount())
            FollowRecord(row);
    });
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    GridColumn = current.column();
            });
    // Moving to another row leaves (and posts) the record being inserted or edited; its own row
    // does not.
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid() || !ClientDataSet->Active() || current.row() == Model->EditingRow())
                    return;
                if (ClientDataSet->RecNo() != current.row() + 1 || ClientDataSet->State() != dsBrowse)
                    Guarded([&] { ClientDataSet->SetRecNo(current.row() + 1); });
            });
    CreateNavigator();
}

void TFormMain::CreateNavigator()
{
    struct Command {
        const char* Text;
        const char* Hint;
        std::function<void(TFormMain&, TClientDataSet&)> Run;
        bool Discards = false; // drops what the grid's cell editor holds instead of writing it
    };
    const Command commands[] = {
        {"|<", "Primo record", [](TFormMain&, TClientDataSet& d) { d.First(); }},
        {"<", "Record precedente", [](TFormMain&, TClientDataSet& d) { d.Prior(); }},
        {">", "Record successivo", [](TFormMain&, TClientDataSet& d) { d.Next(); }},
        {">|", "Ultimo record", [](TFormMain&, TClientDataSet& d) { d.Last(); }},
        {"+", "Inserisci record", [](TFormMain& w, TClientDataSet& d) { d.Insert(); w.EditCurrentRow(); }},
        {"-", "Elimina record", [](TFormMain&, TClientDataSet& d) { DeleteAsked(d); }},
        {"\u25B2", "Modifica record", [](TFormMain& w, TClientDataSet& d) { d.Edit(); w.EditCurrentRow(); }},
        {"\u2713", "Registra modifiche", [](TFormMain&, TClientDataSet& d) { d.CheckBrowseMode(); }},
        {"\u2715", "Annulla modifiche", [](TFormMain&, TClientDataSet& d) { d.Cancel(); }, true},
        {"\u21BB", "Aggiorna dati", [](TFormMain&, TClientDataSet& d) { d.Refresh(); }},
    };
    for (const Command& c : commands) {
        QAction* action = DBNavigator->addAction(QString::fromUtf8(c.Text));
        action->setToolTip(QString::fromUtf8(c.Hint));
        auto run = c.Run;
        const bool discards = c.Discards;
        connect(action, &QAction::triggered, this, [this, run, discards] {
            // The navigator's buttons take no focus, so the cell editor is still open.
            if (discards)
                DBGrid->DiscardEditor();
            else
                Guarded([this] { DBGrid->CommitEditor(); });
            Guarded([&] {
                if (ClientDataSet->Active())
                    run(*this, *ClientDataSet);
            });
        });
    }
}

void TFormMain::FollowRecord(int row)
{
    // A click or an arrow key has already made its cell current on the record's row.
    if (DBGrid->currentIndex().row() == row)
        return;
    // Reading the table again leaves the grid without a current cell: the column is remembered.
    const QModelIndex cell = Model->index(row, std::min(GridColumn, Model->columnCount() - 1));
    DBGrid->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFormMain::EditCurrentRow()
{
    const int row = Model->EditingRow();
    if (row < 0)
        return;
    const QModelIndex cell = Model->index(row, std::max(0, DBGrid->currentIndex().column()));
    DBGrid->setCurrentIndex(cell);
    DBGrid->edit(cell);
}

// A column is as wide as its field's display width in characters, or its heading.
void TFormMain::SizeColumns()
{
    const QFontMetrics metrics(DBGrid->font());
    const int margin = 2 * DBGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGrid) + 8;
    for (int c = 0; c < ClientDataSet->FieldCount(); ++c) {
        const TField* field = ClientDataSet->Fields(c);
        const int text = field->DisplayWidth() * metrics.horizontalAdvance(QLatin1Char('0'));
        DBGrid->setColumnWidth(c, std::max(text + margin, DBGrid->horizontalHeader()->sectionSizeHint(c)));
    }
}

void TFormMain::OpenDataSet()
{
    // Opening reads "Clienti.xml" from the working folder; without it the table starts empty.
    ClientDataSet->Open();
    if (TField* cs = ClientDataSet->FindField(QStringLiteral("CS")))
        cs->SetDisplayLabel(QStringLiteral("Codice sanitario"));
    for (const char* name : {"Cognome", "Nome"})
        if (TField* field = ClientDataSet->FindField(QString::fromLatin1(name)))
            field->SetDisplayWidth(25);
    Model->Reload();
    SizeColumns();
}

void TFormMain::ButtonClick()
{
    Guarded([this] { nbReport->ShowReport(); });
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // A value still in the grid's editor goes into its record first; closing then posts the
    // record and writes the records back to their file.
    Guarded([this] { DBGrid->CommitEditor(); });
    try {
        ClientDataSet->Close();
    } catch (const Exception& e) {
        // The table stays open with the session's edits: the user may close without them, or
        // keep the window (and the edits) to free the file or the disk and close again.
        const QString text = e.Message() + QStringLiteral("\n\nChiudere senza salvare? Le modifiche andranno perse.");
        if (MessageBox(text, QStringLiteral("Errore"), MB_YESNO | MB_ICONERROR) != mrYes) {
            event->ignore();
            return;
        }
        CloseWithoutSaving();
    }
    event->accept();
}

void TFormMain::CloseWithoutSaving()
{
    const QString fileName = ClientDataSet->FileName();
    ClientDataSet->SetFileName(QString());
    Guarded([this] { ClientDataSet->Close(); });
    ClientDataSet->SetFileName(fileName);
}
