// The standard preview's open, save, print and find commands, and the search dialog.

#include "PreviewTestSupport.h"

#include "engine/output/PrinterSettings.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/core/Exception.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtPrinter.h"
#include "preview/FindForm.h"
#include "preview/WidgetUserInterface.h"
#include "platform/metafile/EmfTestSupport.h"
#include "support/PdfSheets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <optional>

using namespace PreviewTest;

namespace {
// Every caption a user may read in a dialog, on every tab: labels, buttons, group and tab
// titles, list lines, spin box texts, tips and the cells of file lists.
QStringList Captions(const QWidget* dialog)
{
    // findChildren searches the whole tree, so captions inside group boxes and on tabs that are
    // not shown are read too; a widget adds one entry for each kind it matches, plus its tip.
    QStringList texts;
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<const QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            texts << button->text();
        if (auto* group = qobject_cast<const QGroupBox*>(w))
            texts << group->title();
        if (auto* tabs = qobject_cast<const QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        if (auto* box = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            texts << spin->text();
        // Each file list row is split at '|' into its cells, so a single column value, such as the
        // type of one entry, can be matched as a whole caption.
        if (auto* files = qobject_cast<const QTreeView*>(w))
            for (const QString& row : FileRows(*files))
                texts << row.split(u'|');
        // Every widget adds its tip, even an empty one; the empty ones are dropped below.
        texts << w->toolTip();
    }
    // Widgets with no text, or no tip, add empty strings; dropping them leaves only captions a
    // user can read, so a count of matching captions is not inflated.
    texts.removeAll(QString());
    return texts;
}

// True once the file list shows both entries of the folder with their types, which Qt reads in
// the background.
bool TypesShown(const QWidget* dialog)
{
    // The list is found by its object name; with no such view, or no model in it yet, the dialog
    // is not ready and the caller keeps waiting.
    const auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->model())
        return false;
    int typed = 0;
    // The third '|'-separated cell of a row is its type; a row counts only once that cell is
    // filled in.
    for (const QString& row : FileRows(*view))
        typed += row.section(u'|', 2, 2).isEmpty() ? 0 : 1;
    // The folder the caller prepares holds exactly two entries. With the folder typed and the file
    // still blank, typed is 1 and the answer is false.
    return typed == 2;
}

// The push button of a dialog with that caption, shortcut mark included; null when there is none.
QPushButton* ButtonNamed(const QWidget* dialog, const QString& text)
{
    // The comparison keeps the '&' shortcut mark, so callers pass "&Opzioni >>", not "Opzioni >>".
    // When several buttons share a caption, the first one found wins.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Clicks the button from the event loop: a button that opens a dialog of its own returns only
// when that dialog closes.
void ClickLater(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    // The button is the timer's context object, so the click is dropped if the button is destroyed
    // first. The zero delay runs the click on the next pass of the event loop, after the caller's
    // slot has returned.
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

// Types a number into a spin box as the user does: the old one selected, the new one typed.
void TypeNumber(QAbstractSpinBox* box, const QString& number)
{
    // Focus first, so the key events go to the box as the user's typing would.
    box->setFocus(Qt::MouseFocusReason);
    // Ctrl+A selects the old value, so the typed digits replace it instead of joining it: an old 1
    // followed by typing "7" gives 7, not 17 or 71.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, number);
}

// What the search dialog showed when it opened.
struct TDialogState {
    // Caption, Text and History come from the dialog's title and its text box; History lists every
    // line of the box in order.
    QString Caption, Text;
    QStringList History;
    bool MatchCase = false, PartOfWord = false, NextEnabled = false, PreviousEnabled = false;
    // The value CheckedOrigin returned on opening. The tests expect 0 on a first search, and 2
    // once the last search stepped with Successivo.
    uint8_t Origin = 0;
};

// A fixture for the preview's Open, Save, Print and Find commands. Most tests drive the recording
// user interface through Recorded(); TQtDialogs switches to Qt's real dialogs, which are then
// clicked from timers.
class TPreviewCommandsTest : public TPreviewFixture {
protected:
    void SetUp() override
    {
        TPreviewFixture::SetUp();
        // Every test starts from the settings of a new program run.
        InitFindState();
    }
    // The report's pages "pagina1", "pagina2"... shown, with the real printer class writing the
    // PDF file, which is gone beforehand.
    TStandardPreview& ShowPagesPrintedTo(const QString& file, int pages)
    {
        // The old file goes first, so a later read of its sheets, or a check that it exists, sees
        // only what this test printed.
        QFile::remove(file);
        InstallPrinter(std::make_unique<TQtPrinter>(file));
        Report->ShowProgress = false;
        // Page i carries the text "pagina<i>", so the first word on each PDF sheet tells which
        // report page landed there.
        for (int i = 1; i <= pages; ++i)
            AddPage(*Report, [i](TCanvas& c) { Text(c, 100, 100, QStringLiteral("pagina%1").arg(i)); });
        return Show();
    }
    // While it lives, the commands ask through Qt's own dialogs instead of the recording interface.
    class TQtDialogs {
    public:
        // The constructor installs the Qt-dialog interface and keeps what SetUserInterface
        // returned, the interface that was in place before. The destructor puts that interface
        // back. Copying is deleted, so exactly one object restores it.
        TQtDialogs() : FRecording(SetUserInterface(&FUi)) {}
        ~TQtDialogs() { SetUserInterface(FRecording); }
        TQtDialogs(const TQtDialogs&) = delete;
        TQtDialogs& operator=(const TQtDialogs&) = delete;

    private:
        // FUi is declared before FRecording. Members are built in declaration order, so FUi is
        // complete when FRecording's initializer hands over its address, and it outlives the
        // destructor body that puts the old interface back.
        TWidgetUserInterface FUi;
        TUserInterface* FRecording;
    };
    void AddTextPage(const QStringList& texts)
    {
        // The lines are stacked 40 units apart from y = 50: three texts land at 50, 90 and 130.
        AddPage(*Report, [&](TCanvas& c) {
            for (int k = 0; k < texts.size(); ++k)
                Text(c, 100, 50 + 40 * k, texts[k]);
        });
    }
    // Runs the Find command; once its dialog shows, records it and lets act fill it in and
    // confirm or cancel.
    TDialogState RunFind(const std::function<void(TFindForm&)>& act)
    {
        // The timer is started before Find, so its ticks run inside the loop that shows the
        // dialog. Find returns only after the dialog has closed, and by then seen is filled in.
        TDialogState seen;
        // The timer has no parent and frees itself with deleteLater from its own slot. Deleting it
        // there directly would destroy the object whose signal is still being delivered.
        auto* timer = new QTimer;
        // Every tick does nothing until the dialog is both the modal widget and the active window.
        // The first tick that finds it records the state, runs act and closes the dialog.
        QObject::connect(timer, &QTimer::timeout, [timer, act, &seen] {
            auto* form = qobject_cast<TFindForm*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            // Keys go where the window system sends them: wait until the dialog is the active window.
            if (QApplication::activeWindow() != form)
                return;
            // The timer stops before act runs, so no later tick can record the dialog again or act
            // on it twice while act's clicks are processed.
            timer->stop();
            timer->deleteLater();
            // All the fields are read before act runs, so seen holds what the dialog opened with,
            // not what act left in it.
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
            // When act neither confirmed nor cancelled, the dialog is rejected, so Find returns
            // and the test can go on.
            if (form->isVisible())
                form->reject();
        });
        timer->start(0);
        Preview->Find();
        return seen;
    }
    // The optional member pointer picks which origin button to click, FindNext or FindPrevious.
    // Passing an empty text leaves the remembered text in the box, selected but unchanged.
    static std::function<void(TFindForm&)> Search(const QString& text, QRadioButton* TFindForm::*origin = nullptr)
    {
        return [text, origin](TFindForm& form) {
            form.FindText->setFocus();
            // Everything is selected, so the typed text replaces the remembered one instead of
            // being added to it.
            form.FindText->lineEdit()->selectAll();
            QTest::keyClicks(form.FindText, text);
            // The origin is clicked after the typing, because an edit of the text turns both steps
            // off and selects the first page again, as EditingTheTextAndCancellingTheDialog
            // checks.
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
    const QString file = EmfTest::OutputPath("preview_open.nbp");
    {
        TnbReport other;
        AddPage(other, [](TCanvas& c) { Text(c, 50, 50, "riaperto"); });
        AddPage(other);
        AddPage(other);
        other.SavePreparedReport(file);
    }
    TStandardPreview& p = Show(900, 700);
    // The zoom and the page are moved away from their start values, so the checks below show that
    // opening resets them to 100 % and page 1.
    p.SetZoom(50);
    p.GoToPage(2);
    // The working directory is kept, to show that the Open dialog leaves it as it was.
    const QString folder = QDir::currentPath();
    // The queued path answers the next Open dialog; the call below uses it up.
    Recorded().OpenAnswers << file;
    p.OpenReport();
    Pump();
    EXPECT_EQ(Recorded().DialogTitles, QStringList{"Apre un report."});
    EXPECT_EQ(Recorded().DialogFilters, QStringList{"Report files (*.nbp)|*.nbp"});
    // Three pages are expected, those of other, not the two pages the preview showed.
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
    const QString bad = EmfTest::OutputPath("preview_bad.nbp");
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A short file written in place of a prepared report, which the open must reject.
    out.write("\x00\x00\x05\x00", 4);
    out.close();
    Recorded().OpenAnswers << bad;
    // F10 is the keyboard route to the same Open command; it is answered by the bad file queued
    // just above.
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
    // Page 2 is shown. The saved metafile is later compared with Pages(1), so Pages counts from
    // zero.
    p.GoToPage(2);
    struct Row {
        int FilterIndex;
        QString Name, Written;
    };
    // Filter 1 writes a prepared report and adds ".nbp"; filter 2 writes the current page as a
    // metafile. With filter 2, "pagina" gains ".emf", while "PAGINA2.EMF" and "pagina3.Emf"
    // already end in it, in any case, and are written as typed.
    const Row rows[] = {
        /* 1 */ {1, "salvato", "salvato.nbp"},
        /* 2 */ {2, "pagina", "pagina.emf"},
        /* 3 */ {2, "PAGINA2.EMF", "PAGINA2.EMF"},
        /* 4 */ {2, "pagina3.Emf", "pagina3.Emf"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // The expected file is removed first, so its presence afterwards proves this save wrote
        // it.
        QFile::remove(EmfTest::OutputPath(rows[i].Written));
        Recorded().SaveAnswers << EmfTest::OutputPath(rows[i].Name);
        Recorded().SaveFilterIndex = rows[i].FilterIndex;
        p.SaveReport();
        EXPECT_TRUE(QFile::exists(EmfTest::OutputPath(rows[i].Written))) << "row " << i + 1;
    }
    // value(0) gives an empty string when no title was recorded, so the check fails instead of
    // reading out of range.
    EXPECT_EQ(Recorded().DialogTitles.value(0), "Salva il report.");
    EXPECT_EQ(Recorded().DialogFilters.value(0),
              "Report file (*.nbp)|*.nbp|Enhanced Meta File - File Grafico (*.emf)|*.emf");
    TMetafile saved;
    saved.LoadFromFile(EmfTest::OutputPath("pagina.emf"));
    // The raw bytes of the saved page must equal those of the second page of the preview.
    EXPECT_EQ(saved.Data(), Report->EMFPages->Pages(1).Metafile.Data()) << "the page in the label";
    TnbReport reread;
    reread.LoadPreparedReport(EmfTest::OutputPath("salvato.nbp"));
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
    // The first dialog was answered with a cancel. Its recorded offer shows the defaults: the full
    // range 1 to 3 and one copy.
    ASSERT_EQ(Recorded().PrintDialogs.size(), 1u);
    const TPrintDialogData offered = Recorded().PrintDialogs[0];
    EXPECT_EQ(offered.MinPage, 1);
    EXPECT_EQ(offered.MaxPage, 3);
    EXPECT_EQ(offered.FromPage, 1);
    EXPECT_EQ(offered.ToPage, 3);
    EXPECT_EQ(offered.Copies, 1);
    // An empty BeginDoc filter shows that no print job was started.
    EXPECT_TRUE(recording->Log.filter("BeginDoc").isEmpty());
    // Pages 2 to 3, three copies, not collated: the engine prints every copy itself.
    Recorded().PrintConfirm = true;
    Recorded().PrintChoice = offered;
    Recorded().PrintChoice.AllPages = false;
    Recorded().PrintChoice.FromPage = 2;
    Recorded().PrintChoice.Copies = 3;
    // F2 is the keyboard route to Print.
    QTest::keyClick(&p, Qt::Key_F2);
    EXPECT_EQ(recording->PrintedPages.size(), 6u);
    // The whole range.
    Recorded().PrintChoice = offered;
    Recorded().PrintChoice.Copies = 1;
    recording->PrintedPages.clear();
    p.PrintReport();
    EXPECT_EQ(recording->PrintedPages.size(), 3u);
    // Each printing test ends like this, so the next test does not start with this test's printer
    // or printer list.
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}

TEST_F(TPreviewCommandsTest, PrintingGoesToThePdfFileChosenInTheDialog)
{
    // The program's printer as the demonstration installs it: the system's default printer,
    // which this machine may not have; the dialog's choice decides where the job goes.
    InstallPrinter(std::make_unique<TQtPrinter>());
    Report->ShowProgress = false;
    // A4 in PDF points, at 72 per inch: 210 × 297 mm and the same sheet turned.
    const QSizeF a4(595.3, 841.9), a4Landscape(841.9, 595.3);
    struct Row {
        const char* Name;
        uint8_t Orientation;
        bool AllPages;
        int From, To, Copies;
        bool Collate;
        std::vector<QSizeF> Sheets;
        // For example, pages 2 to 3, two copies, collated give 2, 3, 2, 3. The whole report, two
        // copies, not collated, in reverse give 3, 3, 2, 2, 1, 1.
        std::vector<int> Pages; // the page on each sheet
        bool Reverse = false;
    };
    const Row rows[] = {
        {.Name = "the whole report", .Orientation = 0, .AllPages = true, .From = 1, .To = 3, .Copies = 1,
         .Collate = false, .Sheets = {a4, a4, a4}, .Pages = {1, 2, 3}},
        {.Name = "pages 2 to 3, two copies collated", .Orientation = 0, .AllPages = false, .From = 2, .To = 3,
         .Copies = 2, .Collate = true, .Sheets = {a4, a4, a4, a4}, .Pages = {2, 3, 2, 3}},
        {.Name = "a landscape report prints landscape", .Orientation = 1, .AllPages = false, .From = 1, .To = 1,
         .Copies = 1, .Collate = false, .Sheets = {a4Landscape}, .Pages = {1}},
        {.Name = "pages 1 to 3, two copies collated, in reverse order", .Orientation = 0, .AllPages = false,
         .From = 1, .To = 3, .Copies = 2, .Collate = true, .Sheets = {a4, a4, a4, a4, a4, a4},
         .Pages = {3, 2, 1, 3, 2, 1}, .Reverse = true},
        {.Name = "the whole report, two copies not collated, in reverse order", .Orientation = 0, .AllPages = true,
         .From = 1, .To = 3, .Copies = 2, .Collate = false, .Sheets = {a4, a4, a4, a4, a4, a4},
         .Pages = {3, 3, 2, 2, 1, 1}, .Reverse = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The pages are rebuilt for each row, so a landscape row prints landscape pages.
        Report->EMFPages->Clear();
        for (int i = 1; i <= 3; ++i)
            AddPage(*Report, [i](TCanvas& c) { Text(c, 100, 100, QStringLiteral("pagina%1").arg(i)); }, 9, row.Orientation);
        TStandardPreview& p = Show();
        // The row name with its spaces turned to underscores: "the whole report" is written to
        // the_whole_report.pdf.
        const QString file = EmfTest::OutputPath(QString::fromLatin1(row.Name).replace(u' ', u'_') + ".pdf");
        QFile::remove(file);
        Recorded().PrintDialogs.clear();
        Recorded().PrintConfirm = true;
        Recorded().PrintChoice = {.OutputFileName = file, .MinPage = 1, .MaxPage = 3, .FromPage = row.From,
                                  .ToPage = row.To, .Copies = row.Copies, .Collate = row.Collate,
                                  .Reverse = row.Reverse, .AllPages = row.AllPages};
        QTest::keyClick(&p, Qt::Key_F2);
        // Google Test builds the streamed message only when the check fails, so Messages[0] is
        // read only when a message exists.
        EXPECT_TRUE(Recorded().Messages.empty()) << Recorded().Messages[0].Text.toStdString();
        const std::vector<TPdfSheet> sheets = ReadPdfSheets(file);
        // This is an ASSERT, so the loop below never indexes past the expected sheets.
        ASSERT_EQ(sheets.size(), row.Sheets.size());
        for (size_t k = 0; k < sheets.size(); ++k) {
            // A tolerance of 1 point allows for the rounding of sheet sizes in the PDF.
            EXPECT_NEAR(sheets[k].Size.width(), row.Sheets[k].width(), 1) << "sheet " << k + 1;
            EXPECT_NEAR(sheets[k].Size.height(), row.Sheets[k].height(), 1) << "sheet " << k + 1;
            ASSERT_FALSE(sheets[k].Words.empty()) << "sheet " << k + 1;
            EXPECT_EQ(sheets[k].Words[0].Text, QStringLiteral("pagina%1").arg(row.Pages[k])) << "sheet " << k + 1;
        }
        // The next dialog opens on the file chosen last.
        p.PrintReport();
        ASSERT_EQ(Recorded().PrintDialogs.size(), 2u);
        EXPECT_EQ(Recorded().PrintDialogs[1].OutputFileName, file);
        // The preview is destroyed, so the next row's Show builds a new one for the new pages.
        delete Preview.data();
        Pump();
    }
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}

TEST_F(TPreviewCommandsTest, WithoutAnyPrinterTheJobIsRefusedBeforeAnyPageAndAPdfFileStillPrints)
{
    // The demonstration's printer on a system with no printer at all (through the printer list).
    auto printer = std::make_unique<TQtPrinter>();
    // The printer list is replaced by an empty one, as on a system with no printer installed.
    printer->ListPrinters = [] { return TQtPrinter::TSystemPrinters{}; };
    InstallPrinter(std::move(printer));
    Report->ShowProgress = false;
    int drawn = 0;
    // Each progress call counts as a page drawn; the count must stay 0 when the job is refused.
    Report->OnProgress = [&](int) { ++drawn; };
    for (int i = 1; i <= 2; ++i)
        AddPage(*Report, [i](TCanvas& c) { Text(c, 100, 100, QStringLiteral("pagina%1").arg(i)); });
    TStandardPreview& p = Show();
    Recorded().PrintConfirm = true;
    // No output file is chosen, so the job is meant for a printer, and there is none.
    Recorded().PrintChoice = {.MinPage = 1, .MaxPage = 2, .FromPage = 1, .ToPage = 2};
    QTest::keyClick(&p, Qt::Key_F2);
    EXPECT_EQ(Recorded().PrintDialogs.at(0).PrinterName, "") << "no printer to offer";
    ASSERT_EQ(Recorded().Messages.size(), 1u);
    EXPECT_EQ(Recorded().Messages[0].Caption, "Errore");
    EXPECT_EQ(Recorded().Messages[0].Text, "Nessuna stampante installata o scelta: scegliere una stampante, o "
                                           "\"Stampa su file (PDF)\", nella finestra di stampa.");
    EXPECT_EQ(drawn, 0) << "no page is drawn for a job that cannot be printed";

    const QString file = EmfTest::OutputPath("senza_stampante.pdf");
    QFile::remove(file);
    Recorded().Messages.clear();
    // The same pages with a PDF file chosen in the dialog: they print without any printer, two
    // sheets.
    Recorded().PrintChoice = {.OutputFileName = file, .MinPage = 1, .MaxPage = 2, .FromPage = 1, .ToPage = 2};
    QTest::keyClick(&p, Qt::Key_F2);
    EXPECT_TRUE(Recorded().Messages.empty());
    EXPECT_EQ(ReadPdfSheets(file).size(), 2u);
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}

TEST_F(TPreviewCommandsTest, ReverseOrderTickedInThePrintDialogPrintsTheLastPageFirst)
{
    const QString file = EmfTest::OutputPath("inverso.pdf");
    TStandardPreview& p = ShowPagesPrintedTo(file, 3);
    // Built in place inside an optional, so it can be reset right after the print and the checks
    // run with the recording interface back.
    std::optional<TQtDialogs> qtDialogs(std::in_place);
    // Opens the dialog's options, ticks "Ordine inverso" and prints, with clicks as the user does.
    QString ticked;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // A non-empty ticked means the work is already done; this stops later ticks from clicking
        // a second time.
        if (!dialog || !dialog->isVisible() || !ticked.isEmpty())
            return;
        auto button = [dialog](const QString& text) { return ButtonNamed(dialog, text); };
        auto* reverse = dialog->findChild<QCheckBox*>(QStringLiteral("reverse"));
        // The tick waits until the reverse box and both buttons exist.
        if (!reverse || !button(QStringLiteral("&Opzioni >>")) || !button(QStringLiteral("Stam&pa")))
            return;
        QTest::mouseClick(button(QStringLiteral("&Opzioni >>")), Qt::LeftButton);
        // While the options are not shown yet, the tick returns and the next one tries again.
        if (!reverse->isVisible())
            return;
        // The click lands 8 pixels from the left, on the box itself, since the check box may be
        // wider than its label and a click at its centre could miss.
        QTest::mouseClick(reverse, Qt::LeftButton, Qt::NoModifier, QPoint(8, reverse->height() / 2));
        // The box's caption is recorded when the tick took; otherwise a marker is recorded, which
        // makes the check below fail.
        ticked = reverse->isChecked() ? reverse->text() : QStringLiteral("non spuntato");
        QTest::mouseClick(button(QStringLiteral("Stam&pa")), Qt::LeftButton);
    });
    timer.start(20);
    // The key returns only after the print dialog has closed and the job has run.
    QTest::keyClick(&p, Qt::Key_F2);
    qtDialogs.reset();
    EXPECT_EQ(ticked, "Ordine inverso");
    const std::vector<TPdfSheet> sheets = ReadPdfSheets(file);
    ASSERT_EQ(sheets.size(), 3u);
    for (size_t k = 0; k < sheets.size(); ++k) {
        ASSERT_FALSE(sheets[k].Words.empty());
        // Sheet k holds page 3 - k: pagina3, pagina2, pagina1.
        EXPECT_EQ(sheets[k].Words[0].Text, QStringLiteral("pagina%1").arg(3 - k)) << "sheet " << k + 1;
    }
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}

TEST_F(TPreviewCommandsTest, ThePropertiesOfferNoPageSettingAndSayTheReportDecidesThem)
{
    const QString file = EmfTest::OutputPath("proprieta.pdf");
    TStandardPreview& p = ShowPagesPrintedTo(file, 2);
    std::optional<TQtDialogs> qtDialogs(std::in_place);
    // Proprietà opened twice from the print dialog; each time the user tries landscape and a
    // top margin of 40 mm, then OK; then Stampa.
    const char* const settings[] = {"pageSizeCombo", "pageWidth", "portrait", "landscape", "topMargin",
                                    "leftMargin",    "rightMargin", "bottomMargin", "unitCombo", "pagesPerSheetCombo"};
    struct Seen {
        QStringList Offered; // the settings a user can change
        QStringList Notes;   // the texts that say why they cannot
        bool Landscape = false;
        // Before and after start at different values, so the equality check fails if the margin
        // was never read.
        double TopMarginBefore = -1, TopMarginAfter = -2;
    };
    std::vector<Seen> seen;
    int step = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Back from an inner dialog, as a window manager gives the focus back.
        if (QApplication::activeWindow() != modal) {
            QApplication::setActiveWindow(modal);
            return;
        }
        auto* print = qobject_cast<QPrintDialog*>(modal);
        // The steps: 0, the print dialog opens Proprietà; 1, the values are recorded and OK is
        // clicked; 2, Proprietà opens again; 3, recorded again; 4, Stampa. The finished run leaves
        // step at 5.
        if (print && (step == 0 || step == 2)) {
            // Proprietà runs its own loop, so it is clicked from the event loop and this tick
            // returns first.
            ClickLater(print->findChild<QPushButton*>(QStringLiteral("properties")));
            ++step;
        } else if (!print && (step == 1 || step == 3)) {
            Seen now;
            for (const char* name : settings) {
                auto* w = modal->findChild<QWidget*>(QString::fromLatin1(name));
                // A missing setting is reported as a failure and skipped, instead of being
                // dereferenced.
                if (!w)
                    ADD_FAILURE() << "no " << name;
                else if (w->isEnabled())
                    now.Offered << QString::fromLatin1(name);
            }
            // Only visible labels that mention the report count as notes.
            for (QLabel* label : modal->findChildren<QLabel*>())
                if (label->isVisible() && label->text().contains(QStringLiteral("report")))
                    now.Notes << label->text();
            auto* landscape = modal->findChild<QRadioButton*>(QStringLiteral("landscape"));
            auto* top = modal->findChild<QDoubleSpinBox*>(QStringLiteral("topMargin"));
            if (landscape && top) {
                now.TopMarginBefore = top->value();
                QTest::mouseClick(landscape, Qt::LeftButton, Qt::NoModifier, QPoint(8, landscape->height() / 2));
                QTest::mouseClick(top, Qt::LeftButton);
                // The keys go to whatever took the focus with the click, as the user's typing
                // would.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(QApplication::focusWidget(), "40");
                now.Landscape = landscape->isChecked();
                now.TopMarginAfter = top->value();
            }
            seen.push_back(now);
            // OK is clicked later, for the same reason as the Proprietà button.
            ClickLater(modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
            ++step;
        } else if (print && step == 4) {
            ClickLater(ButtonNamed(print, QStringLiteral("Stam&pa")));
            ++step;
        }
    });
    timer.start(20);
    QTest::keyClick(&p, Qt::Key_F2);
    qtDialogs.reset();
    // A step of 5 proves that every stage ran, both Proprietà visits included.
    ASSERT_EQ(step, 5);
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.Offered, QStringList()) << "the report decides them";
        EXPECT_EQ(s.Notes, QStringList{"Carta, orientamento e margini sono quelli di ogni pagina del report: qui non "
                                       "si cambiano."});
        EXPECT_FALSE(s.Landscape);
        // The typed 40 mm must not change the margin.
        EXPECT_EQ(s.TopMarginAfter, s.TopMarginBefore);
    }
    // Printed as the report's pages are: A4 portrait.
    const std::vector<TPdfSheet> sheets = ReadPdfSheets(file);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_NEAR(sheets[0].Size.width(), 595.3, 1);
    EXPECT_NEAR(sheets[0].Size.height(), 841.9, 1);
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}

TEST_F(TPreviewCommandsTest, AReversedRangeIsRefusedBeforeAnythingPrintsAndTheCorrectedOnePrints)
{
    const QString file = EmfTest::OutputPath("da_7_a_3.pdf");
    TStandardPreview& p = ShowPagesPrintedTo(file, 8);
    std::optional<TQtDialogs> qtDialogs(std::in_place);
    // "Pagine da 7 a 3", Stampa; the message read and closed; "da 3 a 7", Stampa.
    QString message, caption;
    // It starts true, so the check fails unless the message box was seen and the file checked.
    bool printedBeforeMessage = true;
    int step = 0;
    // Types the first number, moves on with Tab as the user does, selects the second box's text
    // and types over it. The ASSERTs leave only this lambda, not the test.
    auto typeRange = [](QWidget* print, const char* from, const char* to) {
        auto* first = print->findChild<QSpinBox*>(QStringLiteral("from"));
        auto* last = print->findChild<QSpinBox*>(QStringLiteral("to"));
        ASSERT_TRUE(first && last);
        TypeNumber(first, QString::fromLatin1(from));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), last) << "Tab goes from \"da\" to \"a\"";
        QTest::keyClick(last, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(last, QString::fromLatin1(to));
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Back from an inner dialog, as a window manager gives the focus back.
        if (QApplication::activeWindow() != modal) {
            QApplication::setActiveWindow(modal);
            return;
        }
        auto* print = qobject_cast<QPrintDialog*>(modal);
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Step 0: options shown, "Pagine" chosen, 7 to 3 typed, Stampa. When the range button is
        // not visible yet, a later tick tries again.
        if (print && step == 0) {
            QTest::mouseClick(ButtonNamed(print, QStringLiteral("&Opzioni >>")), Qt::LeftButton);
            auto* range = print->findChild<QRadioButton*>(QStringLiteral("printRange"));
            if (!range || !range->isVisible())
                return;
            QTest::mouseClick(range, Qt::LeftButton, Qt::NoModifier, QPoint(8, range->height() / 2));
            typeRange(print, "7", "3");
            ClickLater(ButtonNamed(print, QStringLiteral("Stam&pa")));
            step = 1;
        } else if (box && step == 1) {
            message = box->text();
            caption = box->windowTitle();
            // At the moment of the warning, the file must not exist yet: the range was refused
            // before any page was printed.
            printedBeforeMessage = QFile::exists(file);
            ClickLater(box->button(QMessageBox::Ok));
            step = 2;
        } else if (print && step == 2) {
            typeRange(print, "3", "7");
            ClickLater(ButtonNamed(print, QStringLiteral("Stam&pa")));
            step = 3;
        }
    });
    timer.start(20);
    QTest::keyClick(&p, Qt::Key_F2);
    qtDialogs.reset();
    EXPECT_EQ(step, 3);
    EXPECT_EQ(caption, "Attenzione");
    EXPECT_EQ(message, "Intervallo di pagine non valido: la pagina iniziale (7) viene dopo quella finale (3).");
    EXPECT_FALSE(printedBeforeMessage);
    const std::vector<TPdfSheet> sheets = ReadPdfSheets(file);
    // Pages 3 to 7 make 5 sheets, and sheet k holds pagina<3 + k>.
    ASSERT_EQ(sheets.size(), 5u);
    for (size_t k = 0; k < sheets.size(); ++k) {
        ASSERT_FALSE(sheets[k].Words.empty());
        EXPECT_EQ(sheets[k].Words[0].Text, QStringLiteral("pagina%1").arg(3 + k)) << "sheet " << k + 1;
    }
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}

TEST_F(TPreviewCommandsTest, AFailedPrintIsShownAndAnEmptyReportOffersNoPage)
{
    auto printer = std::make_unique<TRecordingPrinter>();
    TRecordingPrinter* recording = printer.get();
    InstallPrinter(std::move(printer));
    Report->ShowProgress = false;
    // No page: nothing to print, search or save as a page, and no dialog for it.
    TStandardPreview& empty = Show();
    // With no page, Print and Find are off; Save stays on.
    EXPECT_FALSE(empty.PrintBtn->isEnabled());
    EXPECT_FALSE(empty.FindBtn->isEnabled());
    EXPECT_TRUE(empty.SaveBtn->isEnabled());
    // F2 and F3 must do nothing, so no print dialog is recorded.
    QTest::keyClick(&empty, Qt::Key_F2);
    QTest::keyClick(&empty, Qt::Key_F3);
    EXPECT_TRUE(Recorded().PrintDialogs.empty());
    const QString page = EmfTest::OutputPath("vuota.emf");
    QFile::remove(page);
    // Filter 2 asks to save the current page, and there is none: no file, no message, one beep.
    Recorded().SaveAnswers << EmfTest::OutputPath("vuota");
    Recorded().SaveFilterIndex = 2;
    QTest::keyClick(&empty, Qt::Key_F11);
    EXPECT_FALSE(QFile::exists(page));
    EXPECT_TRUE(Recorded().Messages.empty());
    EXPECT_EQ(Recorded().Beeps, 1);
    // The empty preview is destroyed, and pending events are processed before a preview with pages
    // is built.
    delete Preview.data();
    Pump();

    // A page that fails while printing: the job is aborted and the user is told.
    for (int i = 0; i < 2; ++i)
        AddPage(*Report);
    TStandardPreview& p = Show();
    EXPECT_TRUE(p.PrintBtn->isEnabled());
    // The exception is thrown on the progress call for page 1, before any page reaches the
    // printer.
    Report->OnProgress = [](int n) {
        if (n == 1)
            throw Exception("Carta inceppata");
    };
    Recorded().PrintConfirm = true;
    Recorded().PrintChoice = {.MinPage = 1, .MaxPage = 2, .FromPage = 1, .ToPage = 2};
    QTest::keyClick(&p, Qt::Key_F2);
    // The printer log ends with Abort, and no page was printed.
    EXPECT_EQ(recording->Log.last(), "Abort");
    EXPECT_TRUE(recording->PrintedPages.empty());
    ASSERT_EQ(Recorded().Messages.size(), 1u);
    // The exception's own text is shown to the user, under the caption "Errore".
    EXPECT_EQ(Recorded().Messages[0].Text, "Carta inceppata");
    EXPECT_EQ(Recorded().Messages[0].Caption, "Errore");
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}

TEST_F(TPreviewCommandsTest, TheDialogRemembersItsSettingsBetweenSearches)
{
    // Matched in any case and as part of a word, "totale" hits Totale (1), Subtotale (2) and
    // TOTALE (3).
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
    // Found and LastHit show that the first hit, "Totale", was reached.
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
    // The flags are compared as the exact value passed with the message.
    EXPECT_EQ(Recorded().Messages[0].Flags, 0x1030);
    EXPECT_EQ(SavedFindState().History, QStringList{"totale"});
    // The unfound text is still kept as the text of the next dialog, though it does not join the
    // history.
    EXPECT_EQ(SavedFindState().Text, "assente");
}

TEST_F(TPreviewCommandsTest, EditingTheTextAndCancellingTheDialog)
{
    AddTextPage({"Totale", "Totale"});
    TStandardPreview& p = Show();
    RunFind(Search("totale"));
    RunFind(Search("", &TFindForm::FindNext));
    // Two hits, and a Successivo step has reached the second.
    ASSERT_EQ(p.LastHit, 2);
    // Editing the text disables the steps and goes back to the first page.
    bool nextAfterEdit = true, firstPageAfterEdit = false;
    RunFind([&](TFindForm& form) {
        // Successivo is chosen first, so the text edit that follows has a step to undo.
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
    // The saved settings are still those from before the cancelled dialog: the text, no match
    // case, both steps on, and origin 2.
    const OldData& saved = SavedFindState();
    EXPECT_EQ(saved.Text, "totale");
    EXPECT_FALSE(saved.MatchCase);
    EXPECT_TRUE(saved.NextEnabled);
    EXPECT_TRUE(saved.PreviousEnabled);
    EXPECT_EQ(saved.Origin, 2);

    // The settings outlive the window and serve the next preview of the run.
    delete Preview.data();
    TStandardPreview& again = Show();
    // An act that does nothing: RunFind rejects the dialog and returns what it opened with.
    const TDialogState reopened = RunFind([](TFindForm&) {});
    EXPECT_EQ(reopened.Text, "totale");
    EXPECT_EQ(reopened.Origin, 2);
    EXPECT_FALSE(again.Found);
}

TEST_F(TPreviewCommandsTest, TheSearchRunsWithTheTextAsTyped)
{
    AddTextPage({"Greco", "Totale parziale"});
    TStandardPreview& p = Show();
    struct Row {
        const char* Name;
        QStringList History;
        bool MatchCase;
        QString Typed;
        bool Enter; // else the OK button
        bool Found; // else the message
        QStringList HistoryAfter;
    };
    const Row rows[] = {
        {.Name = "case matters: GRECO is not Greco (Enter)", .History = {"Greco"}, .MatchCase = true,
         .Typed = "GRECO", .Enter = true, .Found = false, .HistoryAfter = {"Greco"}},
        {.Name = "case matters: GRECO is not Greco (OK)", .History = {"Greco"}, .MatchCase = true,
         .Typed = "GRECO", .Enter = false, .Found = false, .HistoryAfter = {"Greco"}},
        {.Name = "any case: greco finds Greco and is listed once", .History = {"Greco"}, .MatchCase = false,
         .Typed = "greco", .Enter = true, .Found = true, .HistoryAfter = {"Greco"}},
        {.Name = "Tot is not completed to a remembered line (Enter)", .History = {"Totale parziale"},
         .MatchCase = false, .Typed = "Tot", .Enter = true, .Found = true,
         .HistoryAfter = {"Totale parziale", "Tot"}},
        {.Name = "Tot is not completed to a remembered line (OK)", .History = {"Totale parziale"},
         .MatchCase = false, .Typed = "Tot", .Enter = false, .Found = true,
         .HistoryAfter = {"Totale parziale", "Tot"}},
        {.Name = "a new text is listed", .History = {}, .MatchCase = false, .Typed = "parziale", .Enter = true,
         .Found = true, .HistoryAfter = {"parziale"}},
        {.Name = "a text not on the page", .History = {"Greco"}, .MatchCase = false, .Typed = "Grecia",
         .Enter = true, .Found = false, .HistoryAfter = {"Greco"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row starts from fresh settings, with the row's history and case option, and with
        // SearchText emptied, so the check below shows the search that ran.
        InitFindState();
        SavedFindState().History = row.History;
        SavedFindState().MatchCase = row.MatchCase;
        Recorded().Messages.clear();
        p.SearchText.clear();
        RunFind([&](TFindForm& form) {
            QWidget* focused = QApplication::focusWidget();
            // The ASSERT leaves only the act; RunFind then rejects the dialog and the row fails.
            ASSERT_EQ(focused, form.FindText) << "the dialog opens with the text box focused";
            QTest::keyClicks(focused, row.Typed);
            // Enter goes to whatever has the focus, which should be the text box.
            if (row.Enter)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        });
        // With "Totale parziale" remembered, typing "Tot" must search "Tot", not a line completed
        // from the history, and "Tot" is then added after it.
        EXPECT_EQ(p.SearchText, row.Typed) << "one Enter or OK searches the text as typed";
        if (row.Found) {
            EXPECT_TRUE(Recorded().Messages.empty());
        } else {
            EXPECT_EQ(Recorded().Messages.size(), 1u);
            if (!Recorded().Messages.empty()) {
                EXPECT_EQ(Recorded().Messages[0].Text,
                          "Non è stato trovato nessun elemento che soddisfi la richiesta.");
            }
        }
        EXPECT_EQ(SavedFindState().Text, row.Typed) << "the next dialog shows what was typed";
        // The history gains a text only when it was found and is not already listed, in any case.
        EXPECT_EQ(SavedFindState().History, row.HistoryAfter);
    }
}

TEST_F(TPreviewCommandsTest, AnEmptyTextIsNoSearch)
{
    AddTextPage({"Totale"});
    TStandardPreview& p = Show();
    // Each row: the text the dialog opens with, which the user empties.
    struct Row {
        const char* Name;
        QString Remembered;
    };
    const Row rows[] = {
        {"the first search of a run", ""},
        {"a remembered text deleted", "Totale"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        InitFindState();
        SavedFindState().Text = row.Remembered;
        Recorded().Messages.clear();
        // A marker value: it is still there afterwards only if no search ran.
        p.SearchText = QStringLiteral("nessuna ricerca");
        // Each flag starts at the value that fails its check, so a skipped step shows.
        bool okWhileEmpty = true, openAfterEnterAndOk = false, okWithText = false, okEmptiedAgain = true;
        RunFind([&](TFindForm& form) {
            QWidget* box = QApplication::focusWidget();
            // Ctrl+A and Delete empty the box, whether it opened empty or with the remembered
            // text.
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Delete);
            okWhileEmpty = form.OKBtn->isEnabled();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::mouseClick(form.OKBtn, Qt::LeftButton);
            // result() 0 is QDialog::Rejected, so the dialog is still open and was not accepted.
            openAfterEnterAndOk = form.isVisible() && form.result() == 0;
            if (!openAfterEnterAndOk)
                return;
            // One typed letter turns OK on, and Backspace turns it off again.
            QTest::keyClicks(QApplication::focusWidget(), "T");
            okWithText = form.OKBtn->isEnabled();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            okEmptiedAgain = form.OKBtn->isEnabled();
            QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
        });
        EXPECT_FALSE(okWhileEmpty);
        EXPECT_TRUE(openAfterEnterAndOk) << "Enter and OK do nothing while the text is empty";
        EXPECT_TRUE(okWithText);
        EXPECT_FALSE(okEmptiedAgain);
        // The streamed message is built only when the check fails, so at(0) is reached only when a
        // message exists.
        EXPECT_TRUE(Recorded().Messages.empty()) << Recorded().Messages.at(0).Text.toStdString();
        // The marker is untouched, so no search ran.
        EXPECT_EQ(p.SearchText, "nessuna ricerca");
        EXPECT_EQ(SavedFindState().Text, row.Remembered) << "cancelled";
    }
}

TEST_F(TPreviewCommandsTest, OneEnterConfirmsTheRememberedText)
{
    AddTextPage({"Totale", "Totale"});
    TStandardPreview& p = Show();
    RunFind(Search("totale"));
    ASSERT_EQ(p.LastHit, 1);
    bool accepted = false;
    RunFind([&](TFindForm& form) {
        // The accepted signal shows that this very Enter confirmed the dialog.
        QObject::connect(&form, &QDialog::accepted, [&] { accepted = true; });
        // Successivo is chosen, and the remembered text stays as it is, so Enter must search from
        // hit 1 to hit 2.
        QTest::mouseClick(form.FindNext, Qt::LeftButton);
        form.FindText->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(p.LastHit, 2) << "the search ran on the first Enter";
}

TEST_F(TPreviewCommandsTest, ChoosingARememberedLineIsAnEditOfTheText)
{
    // Two hits of each text: a step past "alfa" must not carry its hit count over to "beta".
    AddTextPage({"alfa", "alfa", "beta", "beta"});
    TStandardPreview& p = Show();
    struct Row {
        const char* Name;
        std::function<void(TFindForm&)> Choose;
    };
    const Row rows[] = {
        {"the list dropped down and a line clicked", [](TFindForm& form) { ChooseLine(form.FindText, "beta"); }},
        {"the line above chosen with the Up key",
         [](TFindForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        InitFindState();
        // The history is built as beta, then alfa, and a Successivo step leaves alfa's hit 2.
        RunFind(Search("beta"));
        RunFind(Search("alfa"));
        RunFind(Search("", &TFindForm::FindNext));
        ASSERT_EQ(p.LastHit, 2) << "the remembered \"alfa\", confirmed as it stands, is no change of the text";
        ASSERT_EQ(SavedFindState().History, QStringList({"beta", "alfa"}));
        bool stepsOff = false, firstPage = false;
        Recorded().Messages.clear();
        RunFind([&](TFindForm& form) {
            row.Choose(form);
            EXPECT_EQ(form.FindText->currentText(), QStringLiteral("beta"));
            stepsOff = !form.FindNext->isEnabled() && !form.FindPrevious->isEnabled();
            firstPage = form.FindFirstPage->isChecked();
            QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(stepsOff) << "\"Successivo\" and \"Precedente\" are off after a change of the text";
        EXPECT_TRUE(firstPage);
        EXPECT_TRUE(Recorded().Messages.empty()) << "the first \"beta\" is found";
        EXPECT_EQ(p.SearchText, QStringLiteral("beta"));
        EXPECT_EQ(p.LastHit, 1);
    }
}

TEST_F(TPreviewCommandsTest, EveryCaptionOfTheFindDialogAndTheZoomListShowsWhole)
{
    TFindForm form;
    for (QGroupBox* group : {form.FindOptions, form.FindOrigin}) {
        SCOPED_TRACE(group->title().toStdString());
        // Each group must fit inside the form's width.
        EXPECT_LE(group->geometry().right(), form.width());
        for (QAbstractButton* button : group->findChildren<QAbstractButton*>()) {
            SCOPED_TRACE(button->text().toStdString());
            // A button narrower than its size hint would cut its caption.
            EXPECT_GE(button->width(), button->sizeHint().width());
            EXPECT_LE(button->geometry().right(), group->width());
        }
    }
    // The two groups must not overlap.
    EXPECT_FALSE(form.FindOptions->geometry().intersects(form.FindOrigin->geometry()));
    for (QWidget* w : std::initializer_list<QWidget*>{form.FindText, form.OKBtn, form.CancelBtn})
        EXPECT_LE(w->geometry().right(), form.width());

    AddPage(*Report);
    TStandardPreview& p = Show();
    EXPECT_EQ(p.ZoomBtn->width(), 75) << "the box keeps its place";
    const QFontMetrics metrics(p.ZoomBtn->view()->font());
    for (int i = 0; i < p.ZoomBtn->count(); ++i) {
        SCOPED_TRACE(p.ZoomBtn->itemText(i).toStdString());
        // Each zoom line's width, plus a margin of 8, must fit in the list's minimum width, so no
        // line is cut.
        EXPECT_GE(p.ZoomBtn->view()->minimumWidth(), metrics.horizontalAdvance(p.ZoomBtn->itemText(i)) + 8);
    }
}

TEST_F(TPreviewCommandsTest, TheSaveDialogAsksAboutTheFileActuallyWritten)
{
    const QString existing = EmfTest::OutputPath("esistente.emf");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The widget interface is used directly here, without being installed as the program's
    // interface.
    TWidgetUserInterface ui;
    QString prompt;
    QString dialogSuffixAfterNo;
    // Types "esistente" with the metafile type chosen, answers No to the overwrite prompt, then
    // leaves the dialog.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        // The overwrite prompt: its text is recorded and No is answered, which sends the user back
        // to the file dialog.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            prompt = box->text();
            box->done(QMessageBox::No);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Once the prompt was seen, the file dialog is back: the name box is read and the dialog
        // cancelled.
        if (!prompt.isEmpty()) {
            timer->stop();
            timer->deleteLater();
            dialogSuffixAfterNo = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            dialog->reject();
            return;
        }
        // The first visit: folder, metafile filter and name set, then Accept. Accept is queued, so
        // it runs after this slot returns, since it may open the prompt's own loop.
        dialog->setDirectory(QStringLiteral(NB_TEST_OUTPUT_DIR));
        dialog->selectNameFilter(QStringLiteral("Enhanced Meta File - File Grafico (*.emf)"));
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("esistente");
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    timer->start(10);
    int filterIndex = 1;
    // The callback gives the name that will be written: with filter 2, "esistente" becomes
    // "esistente.emf", which exists, so the prompt has to name it.
    const QString name = ui.SaveFileName("Salva il report.",
                                         "Report file (*.nbp)|*.nbp|Enhanced Meta File - File Grafico (*.emf)|*.emf",
                                         QString(), filterIndex, [](const QString& typed, int index) {
                                             return index == 2 ? typed + ".emf" : typed;
                                         });
    // After No and the cancel, the dialog returns no name.
    EXPECT_TRUE(name.isEmpty()) << "cancelled after No, not " << name.toStdString() << " " << filterIndex;
    EXPECT_TRUE(prompt.contains("esistente.emf")) << prompt.toStdString();
    // After No, the name box shows the name with its extension.
    EXPECT_EQ(dialogSuffixAfterNo, "esistente.emf");
}

TEST_F(TPreviewCommandsTest, TheOpenDialogAddsTheDefaultExtensionBeforeLookingForTheFile)
{
    const QString folder = EmfTest::OutputPath("apri");
    QDir().mkpath(folder);
    {
        TnbReport saved;
        // Twelve pages, so the page count shows which file was opened.
        for (int i = 0; i < 12; ++i)
            AddPage(saved);
        saved.SavePreparedReport(folder + "/dodici.nbp");
    }
    AddPage(*Report);
    TStandardPreview& p = Show();
    std::optional<TQtDialogs> qtDialogs(std::in_place);
    QString refusal;
    // Types "dodici" into the focused name box and presses Enter, as the user does.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refusal = box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (!refusal.isEmpty()) {
            dialog->reject();
            return;
        }
        // The "typed" property, stored on the dialog, lets the name be typed once. Typing waits
        // until the dialog is the active window, so the keys reach it.
        if (dialog->property("typed").toBool() || QApplication::activeWindow() != dialog)
            return;
        dialog->setProperty("typed", true);
        dialog->setDirectory(folder);
        QLineEdit* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        name->setFocus();
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClicks(focused, "dodici");
        // Enter from the event loop: a refusal's message box then leaves this check running.
        QTimer::singleShot(0, focused, [focused] { QTest::keyClick(focused, Qt::Key_Return); });
    });
    timer.start(10);
    QTest::keyClick(&p, Qt::Key_F10);
    qtDialogs.reset();
    // No refusal: "dodici" was found as dodici.nbp.
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    EXPECT_EQ(Report->EMFPages->Count(), 12) << "dodici.nbp is open";
    EXPECT_EQ(p.LabelPage->text(), "1 di 12");
}

TEST_F(TPreviewCommandsTest, QtsOwnDialogTextsAreItalian)
{
    // The translations are loaded when the preview unit starts, as in the program.
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    // The '&' shortcut marks are removed before comparing.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove(u'&'), "Salva");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), "Annulla");
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Stampa");
}

TEST_F(TPreviewCommandsTest, ThePrintDialogItsPropertiesAndItsFileChooserShowNoEnglishCaption)
{
    // The folder of the PDF file the dialog offers holds a folder and a file of no known type.
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("cartella")));
    QFile unknown(folder.filePath(QStringLiteral("dati.nbp")));
    ASSERT_TRUE(unknown.open(QIODevice::WriteOnly));
    unknown.write(QByteArray("\x01\x02\xfe\xff", 4));
    unknown.close();
    InstallPrinter(std::make_unique<TQtPrinter>(folder.filePath(QStringLiteral("stampa.pdf"))));
    AddPage(*Report);
    TStandardPreview& p = Show();
    // The locale in place before the dialogs open; at the end it must be back.
    const QLocale before;
    std::optional<TQtDialogs> qtDialogs(std::in_place);
    // Stampa, its options, Proprietà and back, "..." and back, then Annulla, clicked as the user
    // does; the two inner dialogs run their own loops, so their buttons are clicked from the
    // event loop.
    QStringList captions;
    int step = 0;
    // Caps the wait for the file types at 250 ticks of 20 ms, about 5 seconds.
    int waits = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        auto* print = qobject_cast<QPrintDialog*>(modal);
        if (print && step == 0) {
            // The options are opened first, so their captions are read with the rest.
            for (QPushButton* b : print->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("&Opzioni >>"))
                    QTest::mouseClick(b, Qt::LeftButton);
            captions << Captions(print);
            ClickLater(print->findChild<QPushButton*>(QStringLiteral("properties")));
            step = 1;
        } else if (!print && step == 1) {
            captions << Captions(modal);
            // Proprietà is closed without changes, back to the print dialog.
            static_cast<QDialog*>(modal)->reject();
            step = 2;
        } else if (print && step == 2) {
            ClickLater(print->findChild<QToolButton*>(QStringLiteral("fileBrowser")));
            step = 3;
        } else if (!print && step == 3 && (TypesShown(modal) || ++waits > 250)) {
            captions << Captions(modal);
            static_cast<QDialog*>(modal)->reject();
            step = 4;
        } else if (print && step == 4) {
            // Annulla: nothing may be printed.
            print->reject();
            step = 5;
        }
    });
    timer.start(20);
    QTest::keyClick(&p, Qt::Key_F2);
    qtDialogs.reset();
    ASSERT_EQ(step, 5) << "every dialog was opened and closed";
    // A count still within the cap means the types arrived before the captions were read.
    EXPECT_TRUE(waits <= 250) << "the file list showed its types";
    // Each row: a caption Qt's Italian catalogue lacks, and the Italian one shown instead.
    struct Row {
        const char* Name;
        QString English, Italian;
    };
    const Row rows[] = {
        {"page list of the range", "Pages", "Pagine"},
        {"double-sided group", "Double Sided Printing", "Stampa fronte/retro"},
        {"single-sided choice", "Off", "Disattivata"},
        {"long side choice", "Long side binding", "Rilegatura sul lato lungo"},
        {"short side choice", "Short side binding", "Rilegatura sul lato corto"},
        {"properties' last tab", "Advanced", "Avanzate"},
        {"type of a folder", "Folder", "Cartella"},
        {"type of a file of no known type", "unknown", "Sconosciuto"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_FALSE(captions.contains(row.English, Qt::CaseSensitive));
        EXPECT_TRUE(captions.contains(row.Italian, Qt::CaseSensitive));
    }
    // Paper width and height and the four margins, with a decimal comma.
    EXPECT_EQ(captions.filter(QRegularExpression(QStringLiteral("^\\d+\\.\\d+mm$"))), QStringList());
    EXPECT_EQ(captions.filter(QRegularExpression(QStringLiteral("^\\d+,\\d+mm$"))).size(), 6);
    EXPECT_EQ(QLocale().name(), before.name()) << "the program's own locale is back";
    // The dialog was cancelled, so no PDF file was written.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("stampa.pdf")))) << "cancelled";
    PrinterSettings().LoadPrinterList(nullptr);
    InstallPrinter(nullptr);
}
