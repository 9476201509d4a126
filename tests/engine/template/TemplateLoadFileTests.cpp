/*
 * Tests how LoadFromFile finds a template: adding the extension, the ReportDir restriction, the
 * search from the program's folder through PathFromExe, the AutoLoad record, and the messages for
 * damaged, prepared, folder and missing files. Each test gets its own folder tree under
 * NB_TEST_OUTPUT_DIR and a report named Main.nbReport. The working folder is set to Root/Other,
 * and TearDown checks that no load changed it. Files written beside the executable are recorded so
 * that TearDown can remove them.
 */
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/output/EMFPages.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/template/TemplateFile.h"
#include "platform/core/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"

#include "support/TemplateFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class TTemplateLoadFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        // A folder per test: the tests of one program run in parallel processes.
        Root = QStringLiteral(NB_TEST_OUTPUT_DIR "/load-file-") +
               QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an earlier run of the same test left behind.
        QDir(Root).removeRecursively();
        for (const char* folder : {"Reports", "Reports/Old", "Other"})
            QDir().mkpath(Root + u'/' + QLatin1String(folder));
        // Created with Form as its parent; the names below make the messages say Main.nbReport.
        Report = new TnbReport(&Form);
        Form.SetName("Main");
        Report->SetName("nbReport");
        // A working folder other than the program's, so that the second search has work to do.
        OriginalFolder = QDir::currentPath();
        QDir::setCurrent(Root + "/Other");
        // Read back after setCurrent, so that TearDown compares paths in the form QDir returns
        // them.
        StartFolder = QDir::currentPath();
    }
    void TearDown() override
    {
        EXPECT_EQ(QDir::currentPath(), StartFolder) << "the working folder is never changed";
        QDir::setCurrent(OriginalFolder);
        // These files lie outside Root, so removing Root's tree would not clear them.
        for (const QString& file : ExeFiles)
            QFile::remove(file);
        ResetEngineState();
    }

    // A template with n pages, written where asked.
    QString Write(const QString& path, int pages = 2)
    {
        TnbReport source;
        // A new report already has one page, so pages - 1 are added.
        for (int i = 1; i < pages; ++i)
            source.Pages->Add();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(SavedTemplate(source));
        return path;
    }
    QString WriteBeside(const QString& relative, int pages = 2)
    {
        // Joined to the program's folder, so only the search from there can find the file.
        const QString path = Application::ExeDir() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        ExeFiles << path;
        return Write(path, pages);
    }
    // Built from ReportDir at the time of the call.
    QString FolderError() const
    {
        return QStringLiteral("Si è tentato di caricare il report \"Main.nbReport\" da una cartella non valida.\n"
                              "E' possibile caricare il report solo dalla cartella:  \"%1\"")
            .arg(Report->ReportDir);
    }
    static QString MissingError(const QString& name)
    {
        return QStringLiteral("Si è tentato di caricare da disco il report 'Main.nbReport'. \nMa il file '%1' è inesistente")
            .arg(name);
    }
    // The message of the exception that loading raises; empty when it loads.
    QString LoadError(const QString& name)
    {
        try {
            Report->LoadFromFile(name);
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }

    TComponent Form;
    TnbReport* Report = nullptr;
    QString Root, StartFolder, OriginalFolder;
    QStringList ExeFiles;
    TScopedRecordingUserInterface Ui;
};

} // namespace

TEST_F(TTemplateLoadFileTest, ANameWithoutAnyDotGetsTheExtension)
{
    // A dot anywhere in the path stops the extension being added, so a dot in Root would spoil the
    // first case.
    ASSERT_FALSE(Root.contains(u'.')) << "the test folder must hold no dot";
    Write(Root + "/report.nbf", 3);
    EXPECT_TRUE(Report->LoadFromFile(Root + "/report"));
    EXPECT_EQ(Report->Pages->Count(), 3);
    // FileName keeps only the file name, with the added extension.
    EXPECT_EQ(Report->FileName, "report.nbf");

    // A dot in the folder part is a dot: no extension is added.
    QDir().mkpath(Root + "/old.dir");
    Write(Root + "/old.dir/report.nbf");
    // The dot in old.dir means no .nbf is added, so the file is missing, and the message names the
    // path as given.
    EXPECT_EQ(LoadError(Root + "/old.dir/report"), MissingError(Root + "/old.dir/report"));
}

TEST_F(TTemplateLoadFileTest, ReportDirAdmitsOnlyItsOwnFolder)
{
    const QString reports = Root + "/Reports";
    Write(reports + "/report.nbf", 4);
    Write(Root + "/Other/report.nbf");
    Write(reports + "/Old/report.nbf");
    Write(Root + "/reports.nbf");
    Report->ReportDir = reports;
    struct Row {
        QString Name;
        bool Loads;
    };
    const Row rows[] = {
        /* 0 */ {"report", true},                                    // a bare name is taken from ReportDir
        /* 1 */ {reports + "/report.nbf", true},
        /* 2 */ {reports + "/../Reports/report.nbf", true},          // the same folder
        /* 3 */ {Root + "/Other/report.nbf", false},
        /* 4 */ {reports + "/Old/report.nbf", false},                // a subfolder is another folder
        /* 5 */ {Root + "/reports/report.nbf", false},               // folders differ in case on Linux
        /* 6 */ {reports + "/../Other/report.nbf", false},           // ".." leads out of it
        /* 7 */ {reports + "/Old/../../Other/report.nbf", false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Clear leaves one page, so a refused row is told from a loaded one by a count of 1 rather
        // than 4.
        Report->Clear();
        const QString error = LoadError(rows[i].Name);
        if (rows[i].Loads) {
            EXPECT_EQ(error, QString()) << "row " << i;
            EXPECT_EQ(Report->Pages->Count(), 4) << "row " << i;
        } else {
            EXPECT_EQ(error, FolderError()) << "row " << i;
            EXPECT_EQ(Report->Pages->Count(), 1) << "nothing read, row " << i;
        }
    }
    Report->ReportDir = reports + '/';
    // A ReportDir ending in a slash is joined to the bare name without a doubled slash, and .nbf
    // is added.
    EXPECT_EQ(LoadError("missing"), MissingError(reports + "/missing.nbf"));
}

TEST_F(TTemplateLoadFileTest, AMissingFileIsLookedForFromTheProgramsFolder)
{
    // The process id keeps the files of parallel test processes beside the one executable apart.
    const QString unique = QStringLiteral("template-search-%1").arg(QCoreApplication::applicationPid());
    WriteBeside(unique + ".nbf", 2);
    WriteBeside("output/" + unique + "-sub/beside.nbf", 3);
    // The name is not in the working folder, so it is found by the second search, beside the
    // program.
    EXPECT_EQ(LoadError(unique), QString());
    EXPECT_EQ(Report->Pages->Count(), 2);
    EXPECT_EQ(Report->FileName, unique + ".nbf");

    // A relative PathFromExe is taken from the program's folder.
    Report->PathFromExe = "output/" + unique + "-sub";
    EXPECT_EQ(LoadError("beside.nbf"), QString());
    EXPECT_EQ(Report->Pages->Count(), 3);
    Report->PathFromExe = Application::ExeDir() + "/output/" + unique + "-sub";
    EXPECT_EQ(LoadError("beside.nbf"), QString()) << "an absolute PathFromExe is taken as it is";

    // A PathFromExe that does not exist leaves the program's folder.
    Report->PathFromExe = "no-such-folder";
    // Where PathFromExe does not exist the program's folder itself is searched, which holds the
    // first file but not beside.nbf.
    EXPECT_EQ(LoadError(unique), QString());
    EXPECT_EQ(LoadError("beside.nbf"), MissingError("beside.nbf"));
}

TEST_F(TTemplateLoadFileTest, ADamagedFileReportsAndTheCallerSeesTheFailure)
{
    const QString path = Root + "/damaged.nbf";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Bytes that the reader refuses as a damaged template.
        file.write(QByteArray::fromHex("1d00000000"));
    }
    Report->Pages->Add();
    // A damaged file makes LoadFromFile return false with one message, and the report is left with
    // a single page.
    EXPECT_FALSE(Report->LoadFromFile(path));
    ASSERT_EQ(Ui.Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Ui.Messages[0].Text, TemplateDamagedMessage());
    EXPECT_EQ(Report->Pages->Count(), 1);
}

TEST_F(TTemplateLoadFileTest, AFileOfPreparedPagesIsNamedAsOneAndNotAsADamagedTemplate)
{
    // The mirror of a template given to LoadPreparedReport, whose error names the file too.
    struct Row {
        const char* Name;
        int Pages;
    };
    const Row rows[] = {{"a prepared report of two pages", 2}, {"a prepared report without pages", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TnbEMFPages pages(nullptr);
        for (int i = 0; i < row.Pages; ++i) {
            // Each design page is added to the prepared pages, and its canvas is closed before the
            // next one.
            TnbPage design(9, 0, 0, 0, nullptr);
            pages.Add(&design);
            pages.CloseCanvas(i);
        }
        const QString path = Root + "/preparato.nbp";
        SavePreparedReport(pages, path);
        Ui.Ui.Messages.clear();
        // A second page, so that the check of one page shows that the failed load reset the
        // report.
        Report->Pages->Add();
        EXPECT_FALSE(Report->LoadFromFile(path));
        ASSERT_EQ(Ui.Ui.Messages.size(), 1u);
        EXPECT_EQ(Ui.Ui.Messages[0].Text,
                  "Il file \"" + path + "\" non è il modello di un report: contiene le pagine di un report preparato.");
        EXPECT_EQ(Ui.Ui.Messages[0].Caption, "Errore");
        EXPECT_EQ(Report->Pages->Count(), 1) << "the report is left with one empty page, as by a damaged template";
    }
}

TEST_F(TTemplateLoadFileTest, AutoLoadRecordsTheFileAndItsTime)
{
    const QString path = Write(Root + "/auto.nbf", 2);
    Report->SetAutoLoad(path);
    EXPECT_EQ(Report->AutoLoadFile, path);
    // SetAutoLoad records both the path and the file's time as GetFileDateTime gives it.
    EXPECT_EQ(Report->AutoLoadTime, GetFileDateTime(path));
    EXPECT_GT(Report->AutoLoadTime, 40000.0);
    const QString other = Write(Root + "/other.nbf", 3);
    Report->LoadFromFile(other);
    // While AutoLoad is set, every load updates the recorded file.
    EXPECT_EQ(Report->AutoLoadFile, other) << "whichever file is loaded while AutoLoad is set";

    // A file found by the second search is remembered by its full path, so a reload finds it.
    const QString unique = QStringLiteral("template-auto-%1").arg(QCoreApplication::applicationPid());
    const QString beside = WriteBeside(unique + ".nbf", 4);
    Report->LoadFromFile(unique);
    EXPECT_EQ(Report->AutoLoadFile, beside);
    // A file that does not exist has time 0.
    EXPECT_EQ(GetFileDateTime(Root + "/none.nbf"), 0.0);
}

TEST_F(TTemplateLoadFileTest, AFolderOrAMissingFileIsNamedAsTheHostKnowsIt)
{
    struct Row {
        const char* Name;
        QString ReportName, Given, Message;
    };
    const QString reports = Root + "/Reports";
    const Row rows[] = {
        {"a folder, with or without an extension's point", "nbReport", reports,
         "Si è tentato di caricare da disco il report 'Main.nbReport'. \nMa '" + reports +
             "' è una cartella, non il file di un report"},
        {"a folder named with a point", "nbReport", Root + "/Reports/Old/.",
         "Si è tentato di caricare da disco il report 'Main.nbReport'. \nMa '" + Root +
             "/Reports/Old/.' è una cartella, non il file di un report"},
        {"a report without a name", "", reports + "/Mancante.nbf",
         "Si è tentato di caricare da disco il report. \nMa il file '" + reports + "/Mancante.nbf' è inesistente"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // With an empty report name the messages leave out the quoted report name.
        Report->SetName(row.ReportName);
        EXPECT_EQ(LoadError(row.Given), row.Message);
    }
}
