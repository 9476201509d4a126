// The save command's export entries and the export progress window.

#include "PreviewTestSupport.h"

#include "engine/output/Export.h"
#include "platform/core/Streams.h"
#include "preview/ProgressWindow.h"
#include "platform/metafile/EmfTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace PreviewTest;

namespace {
// What the export window showed while the filter ran, and a cancel to press on a page.
struct TWindowSeen {
    QString Caption, Label;
    int Maximum = 0;
    std::vector<int> Positions; // the bar at each page's start
    bool Visible = false;
    int CancelAtPage = 0;
};
// The export builds the filter itself from the registered class, so the filter reaches the
// fixture's record only through this pointer. SetUp sets it and TearDown clears it, so BeginPage
// may run only inside a test.
TWindowSeen* gSeen = nullptr;

// Writes each run's text on a line, and watches the window.
class TTextFilter : public TnbExportFilter {
public:
    using TnbExportFilter::TnbExportFilter;
    void BeginPage(int32_t, int32_t) override
    {
        // Counts pages from 1, so a CancelAtPage of 0 never matches and no cancel is pressed.
        ++FPage;
        auto* window = dynamic_cast<TProgressFilterWindow*>(ProgressFilterForm);
        // ASSERT_NE returns from this void method on failure, so nothing is recorded for that
        // page.
        ASSERT_NE(window, nullptr);
        gSeen->Caption = window->windowTitle();
        gSeen->Label = window->Label1->text();
        gSeen->Maximum = window->ProgressBar1->maximum();
        gSeen->Positions.push_back(window->ProgressBar1->value());
        gSeen->Visible = window->isVisible();
        // The click is handled where the export lets pending messages run, after this page.
        if (FPage == gSeen->CancelAtPage)
            QTimer::singleShot(0, window, [window] { QTest::mouseClick(window->Button1, Qt::LeftButton); });
    }
    void AddText(int32_t, int32_t, const QString& text, const TFontDesc&) override
    {
        // Adds each text run as one UTF-8 line, so the three pages give "prima\nseconda\nterza\n".
        Stream.WriteBytes(text.toUtf8() + '\n');
    }

private:
    int FPage = 0;
};

class TPreviewExportTest : public TPreviewFixture {
protected:
    void SetUp() override
    {
        TPreviewFixture::SetUp();
        // Saves the filter count so TearDown drops the filter registered here. The new filter
        // follows the two built-in entries, the report file and EMF, so it is the dialog's third
        // choice, which is why the tests set SaveFilterIndex to 3.
        FSavedCount = ExportFilterCount;
        RegisterExportFilter(ExportFilterClassOf<TTextFilter>(), "Testo semplice (*.txt)", "*.txt");
        gSeen = &Seen;
        // Three pages of one text each, so the bar's maximum is 3.
        for (const char* text : {"prima", "seconda", "terza"})
            AddPage(*Report, [text](TCanvas& c) { Text(c, 50, 50, text); });
    }
    void TearDown() override
    {
        ExportFilterCount = FSavedCount;
        gSeen = nullptr;
        TPreviewFixture::TearDown();
    }
    TWindowSeen Seen;

private:
    int FSavedCount = 0;
};
} // namespace

TEST_F(TPreviewExportTest, TheSaveDialogOffersRegisteredFiltersAndExportsWithTheirExtension)
{
    TStandardPreview& p = Show();
    struct Row {
        const char* Name;
        QString Chosen, Written;
    };
    const Row rows[] = {
        {"a name without extension gets the mask's", "esportato", "esportato.txt"},
        {"an extension is replaced", "esportato2.dat", "esportato2.txt"},
        {"only the last part's extension counts", "cartella.d/esportato3", "cartella.d/esportato3.txt"},
    };
    // The third row writes into this subfolder, which must already exist.
    QDir(EmfTest::OutputPath("")).mkpath("cartella.d");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Removes any earlier output, so the file opened below can only have come from this save.
        QFile::remove(EmfTest::OutputPath(row.Written));
        Recorded().SaveAnswers << EmfTest::OutputPath(row.Chosen);
        Recorded().SaveFilterIndex = 3;
        p.SaveReport();
        QFile written(EmfTest::OutputPath(row.Written));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), "prima\nseconda\nterza\n");
    }
    EXPECT_EQ(Recorded().DialogFilters.value(0), "Report file (*.nbp)|*.nbp|Enhanced Meta File - File Grafico "
                                                 "(*.emf)|*.emf|Testo semplice (*.txt)|*.txt");
    EXPECT_EQ(Seen.Caption, "Esportazione...");
    EXPECT_EQ(Seen.Label, "Testo semplice (*.txt)");
    EXPECT_EQ(Seen.Maximum, 3);
    // The bar holds the number of pages already done when each page begins: 0, 1, 2. Seen is never
    // reset between rows, so the three exports append nine values.
    EXPECT_EQ(Seen.Positions, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
    EXPECT_TRUE(Seen.Visible);
}

TEST_F(TPreviewExportTest, CancelInTheWindowStopsTheExportAndKeepsTheOldFile)
{
    TStandardPreview& p = Show();
    const QString target = EmfTest::OutputPath("annullato.txt");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vecchio");
    old.close();
    // The click is queued during page 1's BeginPage and handled after that page, so no second page
    // begins.
    Seen.CancelAtPage = 1;
    Recorded().SaveAnswers << target;
    Recorded().SaveFilterIndex = 3;
    p.SaveReport();
    EXPECT_EQ(Seen.Positions, (std::vector<int>{0})) << "no page after the cancel";
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // A cancelled export leaves the existing target untouched.
    EXPECT_EQ(kept.readAll(), "vecchio");
    // The window is freed and the global pointer cleared once the export ends.
    EXPECT_EQ(ProgressFilterForm, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window has closed";
}
