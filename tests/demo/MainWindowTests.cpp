/*
 * Drives the demo's main window, TFormMain, as a user would: QTest clicks on the navigator's
 * buttons and the grid's cells, and keys sent to the focused widget. Each test then checks the
 * client data set, the grid's model, the report's pages and the table stored on disk. The
 * DemoWindow fixture gives each test a working folder of its own, empty at the start.
 * CopyFromSources puts into it the template and the table that the window loads from the current
 * folder. Ui records every message box shown and answers it with Ui.Ui.Answer, so a test sets the
 * answer before the click that asks and reads Messages afterwards.
 */
#include "barcode/CodeBarreView.h"
#include "demo/DataSetModel.h"
#include "demo/MainWindow.h"
#include "engine/output/EMFPages.h"
#include "engine/output/Printing.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"
#include "platform/data/Field.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Runs each test in a working folder of its own holding the files the program finds there.
class DemoWindow : public ::testing::Test {
protected:
    // The engine's units, then the barcode unit, are started before the engine state is reset;
    // only then does the working folder change.
    void SetUp() override
    {
        StartEngineUnits();
        TUnits::Start({UnitNB_CBar()});
        ResetEngineState();
        Old = QDir::currentPath();
        const QString name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is named after the test, so no two tests share files.
        Folder = QDir(QStringLiteral(NB_TEST_OUTPUT_DIR "/demo/") + name);
        // Removes what an earlier run left, so a file not copied in is really missing.
        Folder.removeRecursively();
        ASSERT_TRUE(Folder.mkpath(QStringLiteral(".")));
        ASSERT_TRUE(QDir::setCurrent(Folder.path()));
    }
    // Returns to the folder the test started in and resets the state again, so the next test
    // starts from the same point.
    void TearDown() override
    {
        QDir::setCurrent(Old);
        ResetEngineState();
    }

    // QFile::copy never overwrites, so copying a file already in the folder fails; a test that
    // copies again removes the file first.
    void CopyFromSources(const char* name)
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(NB_DEMO_SOURCE_DIR "/") + QString::fromUtf8(name), Folder.filePath(QString::fromUtf8(name))))
            << name;
    }

    // Clicks the navigator's button with this hint with the mouse: it takes no focus, so a cell
    // editor stays open.
    static void Click(TFormMain& window, const QString& hint)
    {
        // The button is the one for the first action whose tool tip matches.
        for (QAction* action : window.DBNavigator->actions())
            if (action->toolTip() == hint) {
                QWidget* button = window.DBNavigator->widgetForAction(action);
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << hint.toStdString();
    }

    // The grid's open cell editor, if any.
    static QLineEdit* OpenEditor(TFormMain& window)
    {
        // The cell editor is a QLineEdit child of the grid's viewport. A hidden one is not open,
        // so the first visible one is returned.
        for (QLineEdit* editor : window.DBGrid->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    // Reads through the grid's model, so what is checked is what the grid shows; rows and columns
    // count from 0.
    QString Cell(TFormMain& window, int row, int column) const
    {
        return window.DBGrid->model()->index(row, column).data().toString();
    }

    // Messages holds each box shown, with its Text, Caption and Flags; Answer is what a box
    // returns.
    TScopedRecordingUserInterface Ui;
    QString Old;
    QDir Folder;
};

} // namespace

TEST_F(DemoWindow, ShowsTheCustomersAndPreparesTheirReport)
{
    CopyFromSources("BarCodeDemo.nbf");
    CopyFromSources("Clienti.xml");
    TFormMain window;
    EXPECT_EQ(window.windowTitle(), "Nimbo report BarCode Demo");
    EXPECT_EQ(window.nbReport->Title, "Demo BarCode");
    QAbstractItemModel* model = window.DBGrid->model();
    ASSERT_EQ(model->columnCount(), 4);
    const char* headers[] = {"Cognome", "Nome", "Codice sanitario", "BarCode"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), headers[c]) << c;
    ASSERT_GT(model->rowCount(), 2);
    // The grid has one row for each record of the table.
    EXPECT_EQ(model->rowCount(), window.ClientDataSet->RecordCount());
    EXPECT_EQ(Cell(window, 0, 0), "Bianchi");
    // The first customer's BarCode cell holds 12 characters.
    EXPECT_EQ(Cell(window, 0, 3).size(), 12);

    // Twice in a row: each preparation starts from fresh pages.
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass prepares again. One page both times shows that the second preparation does not
        // add to the first one's pages.
        ASSERT_TRUE(window.nbReport->PrepareReport()) << Engine().PreparationError.toStdString();
        ASSERT_TRUE(window.nbReport->EMFPages);
        EXPECT_EQ(window.nbReport->EMFPages->Count(), 1) << "pass " << pass;
    }
    // No message box came up at all.
    EXPECT_TRUE(Ui.Ui.Messages.empty());
}

TEST_F(DemoWindow, StartsEmptyWithoutTheTableAndStoresWhatIsAdded)
{
    // Only the template is copied, so the window starts with an empty table that still has the
    // four columns.
    CopyFromSources("BarCodeDemo.nbf");
    {
        TFormMain window;
        QAbstractItemModel* model = window.DBGrid->model();
        EXPECT_EQ(model->columnCount(), 4);
        EXPECT_EQ(model->rowCount(), 0);
        TClientDataSet& table = *window.ClientDataSet;
        // The record goes in through the data set, and the grid must follow it.
        table.Append();
        table.FindField("Cognome")->SetAsString("Verdi");
        table.FindField("BarCode")->SetAsString("123456789012");
        table.Post();
        EXPECT_EQ(model->rowCount(), 1) << "the grid follows the table";
        // An edit made through the model is written into the table's field.
        EXPECT_TRUE(model->setData(model->index(0, 1), QStringLiteral("Anna"), Qt::EditRole));
        EXPECT_EQ(table.FindField("Nome")->AsString(), "Anna");
        // Closing stores the table as Clienti.xml in the working folder, where the test reads it
        // back.
        EXPECT_TRUE(window.close());
    }
    ASSERT_TRUE(QFile::exists(Folder.filePath("Clienti.xml")));
    TClientDataSet stored;
    stored.LoadFromFile(Folder.filePath("Clienti.xml"));
    ASSERT_EQ(stored.RecordCount(), 1);
    EXPECT_EQ(stored.FindField("Cognome")->AsString(), "Verdi");
    EXPECT_EQ(stored.FindField("Nome")->AsString(), "Anna");
}

TEST_F(DemoWindow, MissingTemplateStopsTheWindow)
{
    // Neither file is copied, so building the window throws.
    EXPECT_THROW(TFormMain window, Exception);
}

TEST_F(DemoWindow, TheNavigatorKeepsWhatIsTypedInTheOpenCellAndStaysOnTheRecord)
{
    CopyFromSources("BarCodeDemo.nbf");
    CopyFromSources("Clienti.xml");
    TFormMain window;
    window.show();
    window.activateWindow();
    // The window must be active so that keys reach the focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QStringList hints;
    for (QAction* action : window.DBNavigator->actions())
        hints << action->toolTip();
    // The navigator's ten buttons, in this order; the rows below find them by these tips.
    EXPECT_EQ(hints, QStringList({"Primo record", "Record precedente", "Record successivo", "Ultimo record",
                                  "Inserisci record", "Elimina record", "Modifica record", "Registra modifiche",
                                  "Annulla modifiche", "Aggiorna dati"}));
    TClientDataSet& table = *window.ClientDataSet;
    QAbstractItemModel* model = window.DBGrid->model();
    // Each row starts at grid row 1, opens the record, types a surname into it and presses a
    // button while the editor is still open.
    struct Row {
        const char* Name;
        const char* Open;  // the navigator's button that opens the record; none: F2 on the cell
        const char* Typed; // into the surname's cell
        const char* Press; // with the cell editor still open
        bool Added;        // the record typed in is a new one
        bool Stored;       // the typed surname is the record's afterwards
        int Current;       // the current record afterwards; 0: the last
    };
    // A new record goes in at grid row 1, where the current record was. So "a new record posted"
    // ends on record 2, with the typed surname in row 1.
    const Row rows[] = {
        {"a new record posted", "Inserisci record", "Lauretta", "Registra modifiche", true, true, 2},
        {"a new record posted by moving on", "Inserisci record", "Ultimo", "Primo record", true, true, 1},
        {"a new record cancelled", "Inserisci record", "Nessuno", "Annulla modifiche", true, false, 2},
        {"an edit posted by the next record", "Modifica record", "Rossini", "Record successivo", false, true, 3},
        {"an edit posted by the previous record", "Modifica record", "Gialli", "Record precedente", false, true, 1},
        {"an edit posted by a refresh", "Modifica record", "Verdi", "Aggiorna dati", false, true, 2},
        {"an edit posted", "Modifica record", "Colombini", "Registra modifiche", false, true, 2},
        {"an edit cancelled", "Modifica record", "Scartato", "Annulla modifiche", false, false, 2},
        {"a cell typed in and the last record", nullptr, "Bruni", "Ultimo record", false, true, 0},
        {"a cell typed in and cancelled", nullptr, "Neri", "Annulla modifiche", false, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The grid gets the focus first, so in the rows without a button the F2 key goes to it.
        window.DBGrid->setFocus();
        // Grid row 1 is record 2, because RecNo counts from 1.
        window.DBGrid->setCurrentIndex(model->index(1, 0));
        ASSERT_EQ(table.RecNo(), 2);
        const QString before = Cell(window, 1, 0);
        const int records = table.RecordCount();
        if (row.Open) {
            Click(window, row.Open);
            // Every button that opens a record takes the table out of browsing.
            ASSERT_NE(table.State(), dsBrowse);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        }
        QLineEdit* editor = OpenEditor(window);
        ASSERT_NE(editor, nullptr) << "the grid edits the record";
        ASSERT_EQ(QApplication::focusWidget(), editor);
        // A new record's editor starts empty; an existing record's editor shows its surname.
        EXPECT_EQ(editor->text(), row.Added ? QString() : before);
        // Ctrl+A selects the editor's text, so the typed surname replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(row.Typed));
        Click(window, row.Press);
        // Lets queued events run before the checks.
        QCoreApplication::processEvents();

        EXPECT_EQ(OpenEditor(window), nullptr);
        EXPECT_EQ(table.State(), dsBrowse);
        // The count grows only for a new record that was stored; a cancelled one leaves nothing.
        EXPECT_EQ(table.RecordCount(), records + (row.Added && row.Stored ? 1 : 0));
        EXPECT_EQ(model->rowCount(), table.RecordCount());
        EXPECT_EQ(Cell(window, 1, 0), row.Stored ? QString::fromUtf8(row.Typed) : before);
        // Current 0 means the last record, whose number equals the record count.
        const int current = row.Current ? row.Current : table.RecordCount();
        EXPECT_EQ(table.RecNo(), current);
        EXPECT_EQ(window.DBGrid->currentIndex().row(), current - 1) << "the grid shows the current record";
        // From the record reached, Next moves exactly one record on, so the table's position and
        // the grid's agree.
        if (current < table.RecordCount()) {
            Click(window, "Record successivo");
            EXPECT_EQ(table.RecNo(), current + 1) << "the next record is the one after";
        }
    }
    EXPECT_TRUE(Ui.Ui.Messages.empty());
}

TEST_F(DemoWindow, TheCellTheUserReachesIsTheOneEdited)
{
    CopyFromSources("BarCodeDemo.nbf");
    CopyFromSources("Clienti.xml");
    // Rows and columns count from 0: row 5 is Romano Paolo, column 1 is Nome, 2 "Codice sanitario".
    enum TMove { mvClick, mvDown, mvUp, mvEnterDown };
    struct Row {
        const char* Name;
        int FromRow, FromColumn; // the cell clicked first, which makes its row current
        TMove Move;
        int ToRow, ToColumn; // the cell clicked, or reached by the arrow key
                             // (mvEnterDown: F2 and Enter on the first cell, which writes it, then Down)
        const char* Key;     // "F2", or the letters typed into the grid
    };
    // The rows cover clicks, arrow keys, and an arrow after an edit written with Enter. Each ends
    // with F2 or with letters typed straight into the grid.
    const Row rows[] = {
        {"a click on Nome of another row, F2", 0, 0, mvClick, 5, 1, "F2"},
        {"a click on Nome of another row, letters", 0, 0, mvClick, 5, 1, "Ele"},
        {"a click on Codice sanitario of another row, F2", 1, 1, mvClick, 3, 2, "F2"},
        {"a click on Cognome of another row, letters", 1, 1, mvClick, 4, 0, "Ele"},
        {"Down from Nome, F2", 1, 1, mvDown, 2, 1, "F2"},
        {"Down from Nome, letters", 1, 1, mvDown, 2, 1, "Ele"},
        {"Up from Codice sanitario, F2", 4, 2, mvUp, 3, 2, "F2"},
        {"Up from Nome, letters", 4, 1, mvUp, 3, 1, "Ele"},
        {"Down after an edit entered in Nome, F2", 1, 1, mvEnterDown, 2, 1, "F2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row starts from a fresh copy of the table and a fresh window, so earlier rows'
        // edits are gone. The old copy must go first, since QFile::copy never overwrites.
        ASSERT_TRUE(QFile::remove(Folder.filePath("Clienti.xml")));
        CopyFromSources("Clienti.xml");
        TFormMain window;
        window.resize(900, 400);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        TDBGrid& grid = *window.DBGrid;
        QAbstractItemModel& model = *grid.model();
        // Clicks at the centre of the cell's rectangle in the viewport.
        auto click = [&grid, &model](int r, int c) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(r, c)).center());
        };
        click(row.FromRow, row.FromColumn);
        // The first click makes its row the table's current record.
        ASSERT_EQ(window.ClientDataSet->RecNo(), row.FromRow + 1);
        if (row.Move == mvEnterDown) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            // Return in the unchanged editor writes the cell back.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The grid writes the cell and reads the table again from the event loop.
            QTest::qWait(50);
        }
        if (row.Move == mvClick)
            click(row.ToRow, row.ToColumn);
        else
            QTest::keyClick(QApplication::focusWidget(), row.Move == mvUp ? Qt::Key_Up : Qt::Key_Down);
        // Both the table and the grid must be on the cell reached.
        EXPECT_EQ(window.ClientDataSet->RecNo(), row.ToRow + 1);
        EXPECT_EQ(std::pair(grid.currentIndex().row(), grid.currentIndex().column()), std::pair(row.ToRow, row.ToColumn))
            << "the cell reached is current";
        // Keeps all the cells of the reached row before typing, to show afterwards that only the
        // reached column changed.
        const QStringList before = [&] {
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c)
                cells << Cell(window, row.ToRow, c);
            return cells;
        }();
        const QString key = QString::fromUtf8(row.Key);
        if (key == "F2") {
            // F2 must open the editor on the cell reached, not on the one clicked first.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QLineEdit* editor = OpenEditor(window);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text().toStdString(), before[row.ToColumn].toStdString()) << "the editor opens on the cell reached";
        }
        // As the window system delivers keys: each to the focused widget, the grid or its editor.
        for (QChar letter : QStringLiteral("Ele"))
            QTest::keyClick(QApplication::focusWidget(), letter.toLatin1());
        // The letters "Ele" are typed whatever Key holds; F2 only opens the editor beforehand.
        // Return then writes the editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // Only the reached column takes the letters; every other cell of the row keeps what it
        // had.
        QStringList expected = before;
        expected[row.ToColumn] = QStringLiteral("Ele");
        for (int c = 0; c < model.columnCount(); ++c)
            EXPECT_EQ(Cell(window, row.ToRow, c).toStdString(), expected[c].toStdString()) << "column " << c;
    }
    EXPECT_TRUE(Ui.Ui.Messages.empty());
}

TEST_F(DemoWindow, DeletingARecordAsksFirst)
{
    CopyFromSources("BarCodeDemo.nbf");
    CopyFromSources("Clienti.xml");
    // The record count left after both rows, kept for the check on the stored table.
    int left = 0;
    {
        TFormMain window;
        window.show();
        TClientDataSet& table = *window.ClientDataSet;
        struct Row {
            const char* Name;
            int Answer;
            bool Deleted;
        };
        const Row rows[] = {{"No keeps the record", mrNo, false}, {"Yes deletes it", mrYes, true}};
        for (const Row& row : rows) {
            SCOPED_TRACE(row.Name);
            window.DBGrid->setCurrentIndex(window.DBGrid->model()->index(1, 0));
            const QString surname = Cell(window, 1, 0);
            const int records = table.RecordCount();
            // Cleared each time, so index 0 is the box this click brings up.
            Ui.Ui.Messages.clear();
            Ui.Ui.Answer = row.Answer;
            Click(window, "Elimina record");
            ASSERT_EQ(Ui.Ui.Messages.size(), 1u);
            EXPECT_EQ(Ui.Ui.Messages[0].Text, "Eliminare il record?");
            EXPECT_EQ(Ui.Ui.Messages[0].Caption, "Conferma");
            EXPECT_EQ(Ui.Ui.Messages[0].Flags, MB_YESNO | MB_ICONQUESTION);
            EXPECT_EQ(table.RecordCount(), records - (row.Deleted ? 1 : 0));
            // After a deletion, row 1 shows another surname; this holds only when the next
            // record's surname differs.
            EXPECT_EQ(Cell(window, 1, 0) == surname, !row.Deleted);
        }
        left = table.RecordCount();
        // Closing stores the table, and reading it back must give the count left.
        EXPECT_TRUE(window.close());
    }
    TClientDataSet stored;
    stored.LoadFromFile(Folder.filePath("Clienti.xml"));
    EXPECT_EQ(stored.RecordCount(), left);
}

TEST_F(DemoWindow, AReportThatCannotBePreparedIsShownAndTheWindowStays)
{
    CopyFromSources("BarCodeDemo.nbf");
    CopyFromSources("Clienti.xml");
    TFormMain window;
    window.show();
    // The template goes while the window is open.
    const QString name = Folder.filePath("BarCodeDemo.nbf");
    // The template is renamed away, not deleted, so it can come back.
    ASSERT_TRUE(QFile::rename(name, name + ".via"));
    // The button prepares the report. With the template gone it must show one error naming the
    // template and leave the window open.
    QTest::mouseClick(window.Button, Qt::LeftButton);
    ASSERT_EQ(Ui.Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Ui.Messages[0].Caption, "Errore");
    EXPECT_EQ(Ui.Ui.Messages[0].Flags, MB_ICONERROR);
    EXPECT_TRUE(Ui.Ui.Messages[0].Text.contains("BarCodeDemo")) << Ui.Ui.Messages[0].Text.toStdString();
    EXPECT_TRUE(window.isVisible());
    // Back again, the report prepares; these tests start no preview, which the box then says.
    ASSERT_TRUE(QFile::rename(name + ".via", name));
    QTest::mouseClick(window.Button, Qt::LeftButton);
    ASSERT_EQ(Ui.Ui.Messages.size(), 2u);
    // The second box is the message for no preview, as these tests start none.
    EXPECT_EQ(Ui.Ui.Messages[1].Text, NoPreviewMessage());
    // The report still prepares when called directly.
    EXPECT_TRUE(window.nbReport->PrepareReport()) << Engine().PreparationError.toStdString();
}

TEST_F(DemoWindow, NamesShowWholeAndAnEditOpenAtCloseIsStored)
{
    CopyFromSources("BarCodeDemo.nbf");
    CopyFromSources("Clienti.xml");
    // Static, because a QtMessageHandler is a plain function pointer and so the lambda cannot
    // capture.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings << text;
    });
    {
        TFormMain window;
        window.show();
        // Cognome and Nome are 25 characters wide.
        const QFontMetrics metrics(window.DBGrid->font());
        for (int c : {0, 1}) {
            SCOPED_TRACE(c);
            // Between 25 and 40 widths of the digit 0: room for 25 characters, but not unbounded.
            EXPECT_GE(window.DBGrid->columnWidth(c), 25 * metrics.horizontalAdvance(QLatin1Char('0')));
            EXPECT_LT(window.DBGrid->columnWidth(c), 40 * metrics.horizontalAdvance(QLatin1Char('0')));
        }
        // The third column fits at least its header.
        EXPECT_GE(window.DBGrid->columnWidth(2), metrics.horizontalAdvance("Codice sanitario"));
        // A name typed into the grid and left in its editor when the window closes.
        window.DBGrid->setCurrentIndex(window.DBGrid->model()->index(0, 1));
        window.DBGrid->edit(window.DBGrid->currentIndex());
        QLineEdit* editor = OpenEditor(window);
        ASSERT_NE(editor, nullptr);
        // Typed straight into the editor and not committed before the close.
        editor->setText("Lauretta");
        EXPECT_TRUE(window.close());
        // Lets events queued by the close run while the window still exists.
        QCoreApplication::processEvents();
    }
    // The earlier handler returns before any check.
    qInstallMessageHandler(old);
    // No warning that mentions an editor came during the close; filter matches case by case.
    EXPECT_TRUE(warnings.filter("editor").isEmpty()) << warnings.join('\n').toStdString();
    TClientDataSet stored;
    stored.LoadFromFile(Folder.filePath("Clienti.xml"));
    // The edited cell was in row 0, which is the first record.
    stored.First();
    EXPECT_EQ(stored.FindField("Nome")->AsString(), "Lauretta");
}

TEST_F(DemoWindow, ATableThatCannotBeWrittenBackIsToldOnceAndTheUserKeepsOrDropsTheEdits)
{
    CopyFromSources("BarCodeDemo.nbf");
    struct Row {
        const char* Name;
        int Answer;
    };
    // With No the close is refused and the edits stay; with Yes the window closes without storing
    // them.
    const Row rows[] = {{"No keeps the window and the edits", mrNo}, {"Yes closes without them", mrYes}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Clears what the previous row left: the file, or after Yes a folder of that name. Either
        // call may fail, and that is ignored.
        QFile::remove("Clienti.xml");
        QDir().rmdir("Clienti.xml");
        CopyFromSources("Clienti.xml");
        Ui.Ui.Messages.clear();
        Ui.Ui.Answer = row.Answer;
        {
            TFormMain window;
            window.show();
            TClientDataSet& table = *window.ClientDataSet;
            table.Append();
            table.FieldByName("Cognome")->SetAsString("Nuovo");
            // A posted record means the table has to be written when the window closes.
            table.Post();
            // A folder takes the file's place: nobody, not even the administrator, can write
            // the table over it.
            ASSERT_TRUE(QFile::remove("Clienti.xml"));
            ASSERT_TRUE(QDir().mkdir("Clienti.xml"));
            // Closing tries to store the table and fails on the folder; the close goes through
            // only when the answer is Yes.
            EXPECT_EQ(window.close(), row.Answer == mrYes);
            ASSERT_EQ(Ui.Ui.Messages.size(), 1u);
            EXPECT_EQ(Ui.Ui.Messages[0].Caption, "Errore");
            // A single box asks Yes or No, naming the file and asking whether to close without
            // saving.
            EXPECT_EQ(Ui.Ui.Messages[0].Flags, MB_YESNO | MB_ICONERROR);
            EXPECT_TRUE(Ui.Ui.Messages[0].Text.contains("Clienti.xml")) << Ui.Ui.Messages[0].Text.toStdString();
            EXPECT_TRUE(Ui.Ui.Messages[0].Text.contains("Chiudere senza salvare?")) << Ui.Ui.Messages[0].Text.toStdString();
            EXPECT_EQ(window.isVisible(), row.Answer != mrYes);
            if (row.Answer != mrYes) {
                // After No the table is still open, with the new record as its last row.
                EXPECT_TRUE(table.Active());
                EXPECT_EQ(Cell(window, table.RecordCount() - 1, 0), "Nuovo") << "the edit is still there";
                // The user frees the file's place and closes again: the edit is stored.
                ASSERT_TRUE(QDir().rmdir("Clienti.xml"));
                // With the folder gone, the close stores the table and shows no second box.
                EXPECT_TRUE(window.close());
                EXPECT_EQ(Ui.Ui.Messages.size(), 1u);
                TClientDataSet stored;
                stored.LoadFromFile(Folder.filePath("Clienti.xml"));
                stored.Last();
                EXPECT_EQ(stored.FindField("Cognome")->AsString(), "Nuovo");
            }
        } // the window goes: nothing is told twice, nothing aborts
        // Destroying the window shows no further box.
        EXPECT_EQ(Ui.Ui.Messages.size(), 1u);
        if (row.Answer == mrYes) {
            // After Yes the folder still stands where the file was, so nothing was written.
            EXPECT_TRUE(QFileInfo("Clienti.xml").isDir()) << "nothing was written";
        }
    }
}
