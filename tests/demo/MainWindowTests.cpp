#include "barcode/CodeBarreView.h"
#include "demo/DataSetModel.h"
#include "demo/MainWindow.h"
#include "engine/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "platform/ClientDataSet.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/Field.h"

#include <QDir>
#include <QFile>
#include <QTableView>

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
