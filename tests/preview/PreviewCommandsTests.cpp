// The standard preview's open, save, print and find commands, and the search dialog.

#include "PreviewTestSupport.h"

#include "engine/PrinterSettings.h"
#include "platform/EmfMetafile.h"
#include "platform/Printer.h"
#include "preview/FindForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace PreviewTest;

namespace {
QString OutputFile(const QString& name)
{
    QDir().mkpath(QStringLiteral(NB_TEST_OUTPUT_DIR));
    return QStringLiteral(NB_TEST_OUTPUT_DIR "/") + name;
}

// What the search dialog showed when it opened.
struct TDialogState {
    QString Caption, Text;
    QStringList History;
    bool MatchCase = false, PartOfWord = false, NextEnabled = false, PreviousEnabled = false;
    uint8_t Origin = 0;
};

class TPreviewCommandsTest : public TPreviewFixture {
protected:
    void SetUp() override
    {
        TPreviewFixture::SetUp();
        // Every test starts from the settings of a new program run.
        InitFindState();
    }
    void AddTextPage(const QStringList& texts)
    {
        AddPage(*Report, [&](TCanvas& c) {
            for (int k = 0; k < texts.size(); ++k)
                Text(c, 100, 50 + 40 * k, texts[k]);
        });
    }
    // Runs the Find command; once its dialog shows, records it and lets act fill it in and
    // confirm or cancel.
    TDialogState RunFind(const std::function<void(TFindForm&)>& act)
    {
        TDialogState seen;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, act, &seen] {
            auto* form = qobject_cast<TFindForm*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            seen.Caption = form->windowTitle();
            seen.Text = form->FindText->currentText();
            for (int i = 0; i < form->FindText->count(); ++i)
                seen.History << form->FindText->itemText(i);
            seen.MatchCase = form->FindCase->isChecked();
            seen.PartOfWord = form->FindSub->isChecked();
            seen.NextEnabled = form->FindNext->isEnabled();
            seen.PreviousEnabled = form->FindPrevious->isEnabled();
            seen.Origin = form->CheckedOrigin();
            act(*form);
            if (form->isVisible())
                form->reject();
        });
        timer->start(0);
        Preview->Find();
        return seen;
    }
    static std::function<void(TFindForm&)> Search(const QString& text, QRadioButton* TFindForm::*origin = nullptr)
    {
        return [text, origin](TFindForm& form) {
            form.FindText->setFocus();
            form.FindText->lineEdit()->selectAll();
            QTest::keyClicks(form.FindText, text);
            if (origin)
                QTest::mouseClick(form.*origin, Qt::LeftButton);
            QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        };
    }
};
} // namespace

TEST_F(TPreviewCommandsTest, OpeningAPreparedReportReplacesThePages)
{
    AddPage(*Report);
    AddPage(*Report);
    const QString file = OutputFile("preview_open.nbp");
    {
        TnbReport other;
        AddPage(other, [](TCanvas& c) { Text(c, 50, 50, "riaperto"); });
        AddPage(other);
        AddPage(other);
        other.SavePreparedReport(file);
    }
    TStandardPreview& p = Show(900, 700);
    p.SetZoom(50);
    p.GoToPage(2);
    const QString folder = QDir::currentPath();
    Recorded().OpenAnswers << file;
    p.OpenReport();
    Pump();
    EXPECT_EQ(Recorded().DialogTitles, QStringList{"Apre un report."});
    EXPECT_EQ(Recorded().DialogFilters, QStringList{"Report files (*.nbp)|*.nbp"});
    EXPECT_EQ(Report->EMFPages->Count(), 3);
    EXPECT_FALSE(Report->Rebuildable);
    EXPECT_EQ(p.Zoom, 100) << "the new pages start at 100 %";
    EXPECT_EQ(p.CurrentPage, 1);
    EXPECT_EQ(p.LabelPage->text(), "1 di 3");
    EXPECT_EQ(p.ZoomBtn->currentText(), "100%");
    EXPECT_EQ(QDir::currentPath(), folder);

    // A cancelled dialog changes nothing; a bad file shows its error and keeps the pages.
    p.OpenReport();
    EXPECT_EQ(Report->EMFPages->Count(), 3);
    const QString bad = OutputFile("preview_bad.nbp");
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\x00\x00\x05\x00", 4);
    out.close();
    Recorded().OpenAnswers << bad;
    QTest::keyClick(&p, Qt::Key_F10);
    ASSERT_EQ(Recorded().Messages.size(), 1u);
    EXPECT_EQ(Recorded().Messages[0].Caption, "Errore");
    EXPECT_EQ(Report->EMFPages->Count(), 3);
    EXPECT_EQ(QDir::currentPath(), folder);
}

TEST_F(TPreviewCommandsTest, SavingWritesTheReportOrTheCurrentPage)
{
    AddPage(*Report, [](TCanvas& c) { Text(c, 50, 50, "prima"); });
    AddPage(*Report, [](TCanvas& c) { Text(c, 50, 50, "seconda"); });
    TStandardPreview& p = Show(900, 700);
    p.GoToPage(2);
    struct Row {
        int FilterIndex;
        QString Name, Written;
    };
    const Row rows[] = {
        /* 1 */ {1, "salvato", "salvato.nbp"},
        /* 2 */ {2, "pagina", "pagina.emf"},
        /* 3 */ {2, "PAGINA2.EMF", "PAGINA2.EMF"},
        /* 4 */ {2, "pagina3.Emf", "pagina3.Emf"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        QFile::remove(OutputFile(rows[i].Written));
        Recorded().SaveAnswers << OutputFile(rows[i].Name);
        Recorded().SaveFilterIndex = rows[i].FilterIndex;
        p.SaveReport();
        EXPECT_TRUE(QFile::exists(OutputFile(rows[i].Written))) << "row " << i + 1;
    }
    EXPECT_EQ(Recorded().DialogTitles.value(0), "Salva il report.");
    EXPECT_EQ(Recorded().DialogFilters.value(0),
              "Report file (*.nbp)|*.nbp|Enhanced Meta File - File Grafico (*.emf)|*.emf");
    TMetafile saved;
    saved.LoadFromFile(OutputFile("pagina.emf"));
    EXPECT_EQ(saved.Data(), Report->EMFPages->Pages(1).Metafile.Data()) << "the page in the label";
    TnbReport reread;
    reread.LoadPreparedReport(OutputFile("salvato.nbp"));
    EXPECT_EQ(reread.EMFPages->Count(), 2);
}

TEST_F(TPreviewCommandsTest, PrintingAsksTheEngineForTheCopies)
{
    for (int i = 0; i < 3; ++i)
        AddPage(*Report);
    auto printer = std::make_unique<TRecordingPrinter>();
    TRecordingPrinter* recording = printer.get();
    InstallPrinter(std::move(printer));
    Report->ShowProgress = false;
    TStandardPreview& p = Show();
    // Cancelled: nothing printed.
    p.PrintReport();
    ASSERT_EQ(Recorded().PrintDialogs.size(), 1u);
    const TPrintDialogData offered = Recorded().PrintDialogs[0];
    EXPECT_EQ(offered.MinPage, 1);
    EXPECT_EQ(offered.MaxPage, 3);
    EXPECT_EQ(offered.FromPage, 1);
    EXPECT_EQ(offered.ToPage, 3);
    EXPECT_EQ(offered.Copies, 1);
    EXPECT_TRUE(recording->Log.filter("BeginDoc").isEmpty());
    // Pages 2 to 3, three copies, not collated: the engine prints every copy itself.
    Recorded().PrintConfirm = true;
    Recorded().PrintChoice = offered;
    Recorded().PrintChoice.AllPages = false;
    Recorded().PrintChoice.FromPage = 2;
    Recorded().PrintChoice.Copies = 3;
    QTest::keyClick(&p, Qt::Key_F2);
    EXPECT_EQ(recording->PrintedPages.size(), 6u);
    // The whole range.
    Recorded().PrintChoice = offered;
    Recorded().PrintChoice.Copies = 1;
    recording->PrintedPages.clear();
    p.PrintReport();
    EXPECT_EQ(recording->PrintedPages.size(), 3u);
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}

TEST_F(TPreviewCommandsTest, TheDialogRemembersItsSettingsBetweenSearches)
{
    AddTextPage({"Totale", "Subtotale", "TOTALE"});
    TStandardPreview& p = Show();
    // The first search of a run.
    TDialogState first = RunFind(Search("totale"));
    EXPECT_EQ(first.Caption, "Trova testo.");
    EXPECT_TRUE(first.Text.isEmpty());
    EXPECT_TRUE(first.History.isEmpty());
    EXPECT_FALSE(first.MatchCase);
    EXPECT_TRUE(first.PartOfWord);
    EXPECT_EQ(first.Origin, 0);
    EXPECT_FALSE(first.NextEnabled);
    EXPECT_FALSE(first.PreviousEnabled);
    EXPECT_TRUE(p.Found);
    EXPECT_EQ(p.LastHit, 1);

    // After a found search from the first page: the same text and options, "Successivo" only.
    TDialogState second = RunFind(Search("", &TFindForm::FindNext));
    EXPECT_EQ(second.Text, "totale");
    EXPECT_EQ(second.History, QStringList{"totale"});
    EXPECT_TRUE(second.NextEnabled);
    EXPECT_FALSE(second.PreviousEnabled);
    EXPECT_EQ(p.LastHit, 2) << "\"Subtotale\": part of a word";

    // After a step with "Successivo" both are available.
    TDialogState third = RunFind(Search("", &TFindForm::FindPrevious));
    EXPECT_EQ(third.Origin, 2);
    EXPECT_TRUE(third.NextEnabled);
    EXPECT_TRUE(third.PreviousEnabled);
    EXPECT_EQ(p.LastHit, 1);

    // The same text in other letters is listed once.
    RunFind(Search("TOTALE"));
    EXPECT_EQ(SavedFindState().History, QStringList{"totale"});
    EXPECT_EQ(SavedFindState().Origin, 0) << "editing the text chose the first page again";

    // Not found: a message, and the text is not listed.
    RunFind(Search("assente"));
    ASSERT_EQ(Recorded().Messages.size(), 1u);
    EXPECT_EQ(Recorded().Messages[0].Text, "Non è stato trovato nessun elemento che soddisfi la richiesta.");
    EXPECT_EQ(Recorded().Messages[0].Caption, "Messaggio.");
    EXPECT_EQ(Recorded().Messages[0].Flags, 0x1030);
    EXPECT_EQ(SavedFindState().History, QStringList{"totale"});
    EXPECT_EQ(SavedFindState().Text, "assente");
}

TEST_F(TPreviewCommandsTest, EditingTheTextAndCancellingTheDialog)
{
    AddTextPage({"Totale", "Totale"});
    TStandardPreview& p = Show();
    RunFind(Search("totale"));
    RunFind(Search("", &TFindForm::FindNext));
    ASSERT_EQ(p.LastHit, 2);
    // Editing the text disables the steps and goes back to the first page.
    bool nextAfterEdit = true, firstPageAfterEdit = false;
    RunFind([&](TFindForm& form) {
        QTest::mouseClick(form.FindNext, Qt::LeftButton);
        form.FindText->setFocus();
        QTest::keyClicks(form.FindText, "x");
        nextAfterEdit = form.FindNext->isEnabled() || form.FindPrevious->isEnabled();
        firstPageAfterEdit = form.FindFirstPage->isChecked();
        // Cancelled: the next dialog opens as this one did.
        form.FindCase->setChecked(true);
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(nextAfterEdit);
    EXPECT_TRUE(firstPageAfterEdit);
    const OldData& saved = SavedFindState();
    EXPECT_EQ(saved.Text, "totale");
    EXPECT_FALSE(saved.MatchCase);
    EXPECT_TRUE(saved.NextEnabled);
    EXPECT_TRUE(saved.PreviousEnabled);
    EXPECT_EQ(saved.Origin, 2);

    // The settings outlive the window and serve the next preview of the run.
    delete Preview.data();
    TStandardPreview& again = Show();
    const TDialogState reopened = RunFind([](TFindForm&) {});
    EXPECT_EQ(reopened.Text, "totale");
    EXPECT_EQ(reopened.Origin, 2);
    EXPECT_FALSE(again.Found);
}
