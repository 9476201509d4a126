#include "barcode/CodeBarreView.h"
#include "demo/DataSetModel.h"
#include "demo/MainWindow.h"
#include "engine/output/EMFPages.h"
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
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Runs each test in a working folder of its own holding the files the program finds there.
class DemoWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        TUnits::Start({UnitNB_CBar()});
        ResetEngineState();
        Old = QDir::currentPath();
        const QString name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        Folder = QDir(QStringLiteral(NB_TEST_OUTPUT_DIR "/demo/") + name);
        Folder.removeRecursively();
        ASSERT_TRUE(Folder.mkpath(QStringLiteral(".")));
        ASSERT_TRUE(QDir::setCurrent(Folder.path()));
    }
    void TearDown() override
    {
        QDir::setCurrent(Old);
        ResetEngineState();
    }

    void CopyFromSources(const char* name)
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(NB_DEMO_SOURCE_DIR "/") + QString::fromUtf8(name), Folder.filePath(QString::fromUtf8(name))))
            << name;
    }

    // Clicks the navigator's button with this hint.
    static void Navigate(TFormMain& window, const QString& hint)
    {
        for (QAction* action : window.DBNavigator->actions())
            if (action->toolTip() == hint) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no button " << hint.toStdString();
    }

    // The grid's open cell editor, if any.
    static QLineEdit* OpenEditor(TFormMain& window)
    {
        for (QLineEdit* editor : window.DBGrid->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    QString Cell(TFormMain& window, int row, int column) const
    {
        return window.DBGrid->model()->index(row, column).data().toString();
    }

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
    EXPECT_EQ(model->rowCount(), window.ClientDataSet->RecordCount());
    EXPECT_EQ(Cell(window, 0, 0), "Bianchi");
    EXPECT_EQ(Cell(window, 0, 3).size(), 12);

    // Twice in a row: each preparation starts from fresh pages.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(window.nbReport->PrepareReport()) << Engine().PreparationError.toStdString();
        ASSERT_TRUE(window.nbReport->EMFPages);
        EXPECT_EQ(window.nbReport->EMFPages->Count(), 1) << "pass " << pass;
    }
    EXPECT_TRUE(Ui.Ui.Messages.empty());
}

TEST_F(DemoWindow, StartsEmptyWithoutTheTableAndStoresWhatIsAdded)
{
    CopyFromSources("BarCodeDemo.nbf");
    {
        TFormMain window;
        QAbstractItemModel* model = window.DBGrid->model();
        EXPECT_EQ(model->columnCount(), 4);
        EXPECT_EQ(model->rowCount(), 0);
        TClientDataSet& table = *window.ClientDataSet;
        table.Append();
        table.FindField("Cognome")->SetAsString("Verdi");
        table.FindField("BarCode")->SetAsString("123456789012");
        table.Post();
        EXPECT_EQ(model->rowCount(), 1) << "the grid follows the table";
        EXPECT_TRUE(model->setData(model->index(0, 1), QStringLiteral("Anna"), Qt::EditRole));
        EXPECT_EQ(table.FindField("Nome")->AsString(), "Anna");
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
    EXPECT_THROW(TFormMain window, Exception);
}

TEST_F(DemoWindow, TheNavigatorInsertsEditsAndRefreshesRecords)
{
    CopyFromSources("BarCodeDemo.nbf");
    CopyFromSources("Clienti.xml");
    TFormMain window;
    window.show();
    QStringList hints;
    for (QAction* action : window.DBNavigator->actions())
        hints << action->toolTip();
    EXPECT_EQ(hints, QStringList({"Primo record", "Record precedente", "Record successivo", "Ultimo record",
                                  "Inserisci record", "Elimina record", "Modifica record", "Registra modifiche",
                                  "Annulla modifiche", "Aggiorna dati"}));
    TClientDataSet& table = *window.ClientDataSet;
    QAbstractItemModel* model = window.DBGrid->model();
    const int count = table.RecordCount();
    struct Row {
        const char* Name;
        const char* Open;  // the navigator's button that opens the record
        const char* Close; // the one that ends it
        const char* Typed;
        int Added; // records afterwards
        bool Kept; // the typed surname is the second record's afterwards
    };
    const Row rows[] = {
        {"inserting opens an empty record, posted by its button", "Inserisci record", "Registra modifiche",
         "Lauretta", 1, true},
        {"an insertion cancelled adds nothing", "Inserisci record", "Annulla modifiche", "Nessuno", 0, false},
        {"editing keeps the record open until it is posted", "Modifica record", "Registra modifiche", "Rossetti",
         0, true},
        {"an edit cancelled keeps the old value", "Modifica record", "Annulla modifiche", "Scartato", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        window.DBGrid->setCurrentIndex(model->index(1, 0));
        ASSERT_EQ(table.RecNo(), 2);
        const QString before = Cell(window, 1, 0);
        const int records = table.RecordCount();
        Navigate(window, row.Open);
        ASSERT_NE(table.State(), dsBrowse);
        EXPECT_EQ(model->rowCount(), records + (table.State() == dsInsert ? 1 : 0)) << "the open record has its row";
        EXPECT_EQ(window.DBGrid->currentIndex().row(), 1);
        QLineEdit* editor = OpenEditor(window);
        ASSERT_NE(editor, nullptr) << "the grid edits the open record";
        EXPECT_EQ(editor->text(), table.State() == dsInsert ? QString() : before);
        editor->setText(QString::fromUtf8(row.Typed));
        window.DBGrid->setCurrentIndex(model->index(1, 1)); // the next cell of the same record
        EXPECT_NE(table.State(), dsBrowse) << "still open";
        Navigate(window, row.Close);
        EXPECT_EQ(table.State(), dsBrowse);
        EXPECT_EQ(table.RecordCount(), records + row.Added);
        EXPECT_EQ(model->rowCount(), table.RecordCount());
        EXPECT_EQ(Cell(window, 1, 0), row.Kept ? QString::fromUtf8(row.Typed) : before);
    }
    EXPECT_EQ(table.RecordCount(), count + 1);
    Navigate(window, "Aggiorna dati");
    EXPECT_EQ(model->rowCount(), count + 1);
}

TEST_F(DemoWindow, NamesShowWholeAndAnEditOpenAtCloseIsStored)
{
    CopyFromSources("BarCodeDemo.nbf");
    CopyFromSources("Clienti.xml");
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
            EXPECT_GE(window.DBGrid->columnWidth(c), 25 * metrics.horizontalAdvance(QLatin1Char('0')));
            EXPECT_LT(window.DBGrid->columnWidth(c), 40 * metrics.horizontalAdvance(QLatin1Char('0')));
        }
        EXPECT_GE(window.DBGrid->columnWidth(2), metrics.horizontalAdvance("Codice sanitario"));
        // A name typed into the grid and left in its editor when the window closes.
        window.DBGrid->setCurrentIndex(window.DBGrid->model()->index(0, 1));
        window.DBGrid->edit(window.DBGrid->currentIndex());
        QLineEdit* editor = OpenEditor(window);
        ASSERT_NE(editor, nullptr);
        editor->setText("Lauretta");
        EXPECT_TRUE(window.close());
        QCoreApplication::processEvents();
    }
    qInstallMessageHandler(old);
    EXPECT_TRUE(warnings.filter("editor").isEmpty()) << warnings.join('\n').toStdString();
    TClientDataSet stored;
    stored.LoadFromFile(Folder.filePath("Clienti.xml"));
    stored.First();
    EXPECT_EQ(stored.FindField("Nome")->AsString(), "Lauretta");
}
