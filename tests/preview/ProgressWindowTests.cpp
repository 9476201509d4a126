#include "engine/Globals.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "preview/PreviewUnits.h"
#include "platform/core/Exception.h"
#include "preview/ProgressWindow.h"
#include "support/FakePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {
class TProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartWindowedEngineUnits();
        ResetEngineState();
        Window = dynamic_cast<TProgressWindow*>(Globals().ProgressForm.get());
        ASSERT_NE(Window, nullptr) << "the windowed units install the real window";
        Report = std::make_unique<TnbReport>();
        Report->Pages->Clear();
        Report->Title = "Clienti";
    }
    TFakePage* AddPage(int outputPages)
    {
        auto* page = new TFakePage(Report.get(), Log, outputPages, "A");
        Report->Pages->Append(std::unique_ptr<TnbPage>(page));
        return page;
    }
    TProgressWindow* Window = nullptr;
    std::unique_ptr<TnbReport> Report;
    QStringList Log;
};
} // namespace

TEST_F(TProgressWindowTest, CancelStopsTheBuildAndTheWindowWaitsForTheWork)
{
    // 0: the Cancel button, 1: the Escape key; both only set flags while the work runs.
    for (int way = 0; way < 2; ++way) {
        TFakePage* page = AddPage(5);
        std::vector<bool> visibleAfterCancel;
        page->OnOutputPage = [&](int i) {
            if (i == 1)
                QTimer::singleShot(0, Window, [&, way] {
                    if (way == 0)
                        QTest::mouseClick(Window->Button1, Qt::LeftButton);
                    else
                        QTest::keyClick(Window, Qt::Key_Escape);
                    visibleAfterCancel.push_back(Window->isVisible());
                });
            if (i == 3)
                visibleAfterCancel.push_back(Window->isVisible());
        };
        EXPECT_FALSE(Report->PrepareReport()) << "way " << way;
        EXPECT_EQ(visibleAfterCancel, (std::vector<bool>{true})) << "way " << way << ": no page after the cancel";
        EXPECT_EQ(Report->EMFPages->Count(), 3) << "way " << way << ": the pages built until then stay";
        EXPECT_FALSE(Window->isVisible());
        EXPECT_FALSE(Report->Terminated);
        Report->Pages->Clear();
    }
}

TEST_F(TProgressWindowTest, LabelsShowThePassAndThePageCounts)
{
    TFakePage* page = AddPage(3);
    QStringList labels;
    page->OnOutputPage = [&](int) { labels << Window->Label1->text(); };
    Report->TwoPass = -1;
    EXPECT_TRUE(Report->PrepareReport());
    EXPECT_EQ(Window->windowTitle(), "Report in preparazione - Clienti");
    EXPECT_EQ(labels.join("|"), QStringLiteral("Esecuzione 1° passo:  1|Esecuzione 1° passo:  2|Esecuzione 1° passo:  3|"
                                               "Pagina in costruzione:  1 di 3|Pagina in costruzione:  2 di 3|"
                                               "Pagina in costruzione:  3 di 3"));
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(TProgressWindowTest, AnExceptionOfTheWorkClosesTheWindowAndReachesTheCaller)
{
    Report->OnEndDoc = [] { throw Exception("host failure"); };
    AddPage(1);
    EXPECT_THROW(Report->PrepareReport(), Exception);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_FALSE(Report->Preparing);
}

TEST_F(TProgressWindowTest, TheTitleBarCannotCloseTheWindow)
{
    EXPECT_FALSE(Window->windowFlags() & Qt::WindowCloseButtonHint);
    TFakePage* page = AddPage(2);
    bool stillVisible = false;
    page->OnOutputPage = [&](int i) {
        if (i == 0) {
            Window->close();
            stillVisible = Window->isVisible();
        }
    };
    EXPECT_TRUE(Report->PrepareReport());
    EXPECT_TRUE(stillVisible);
    EXPECT_EQ(Window->Button1->text(), "&Annulla");
}

TEST_F(TProgressWindowTest, TheWholeCaptionHasRoomBesideATitleBarsIconAndButtons)
{
    // Openbox keeps its icon, minimise, maximise and close buttons on every title bar whatever the
    // window asks; under Xvfb its default theme took 109 pixels of the title bar for them, and
    // clipped "Report in preparazione - Clienti" in a window 278 pixels wide.
    constexpr int kOpenboxDecorations = 109;
    struct Row {
        const char* Name;
        const char* Title;   // the report's, for the preparation's caption
        bool Export;         // the export's own window, with its own caption
        bool Widens;
    };
    const Row rows[] = {
        {"preparation of a report with a title", "Clienti", false, true},
        {"preparation of a report without one keeps the designed width", "", false, false},
        {"a title longer than the screen stays on the screen",
         "Elenco dei clienti con il codice sanitario e il codice a barre, ordinato per cognome e nome, anno 2026 "
         "e seguenti, con le note di ciascuno e i recapiti",
         false, true},
        {"the export's caption keeps the designed width", nullptr, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        std::unique_ptr<TProgressFilterWindow> exportWindow;
        QDialog* window = Window;
        QString caption;
        std::vector<QWidget*> controls = {Window->Label1, Window->Button1};
        // A window of the same kind at its designed width shows where the controls belong.
        std::unique_ptr<QDialog> designed = std::make_unique<TProgressWindow>();
        if (row.Export) {
            exportWindow = std::make_unique<TProgressFilterWindow>();
            window = exportWindow.get();
            caption = exportWindow->Caption();
            controls = {exportWindow->Label1, exportWindow->ProgressBar1, exportWindow->Button1};
            designed = std::make_unique<TProgressFilterWindow>();
            window->show();
        } else {
            Report->Title = QString::fromUtf8(row.Title);
            AddPage(1)->OnOutputPage = [&](int) { caption = window->windowTitle(); };
            ASSERT_TRUE(Report->PrepareReport());
            Report->Pages->Clear();
        }
        QFont bold = window->font();
        bold.setBold(true);
        const int screen = window->screen()->availableGeometry().width();
        const int needed = std::min(QFontMetrics(bold).horizontalAdvance(caption) + kOpenboxDecorations, screen);
        EXPECT_GE(window->width(), needed) << caption.toStdString();
        EXPECT_LE(window->width(), screen);
        EXPECT_EQ(window->width() > 278, row.Widens);
        EXPECT_EQ(window->height(), 106);
        // The controls keep their places from the middle of the window.
        ASSERT_EQ(designed->width(), 278);
        const QList<QWidget*> designedControls = designed->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* control : controls) {
            const auto twin = std::find_if(designedControls.begin(), designedControls.end(), [&](QWidget* w) {
                return w->metaObject() == control->metaObject();
            });
            ASSERT_NE(twin, designedControls.end());
            EXPECT_EQ(control->x() - window->width() / 2, (*twin)->x() - 278 / 2) << control->metaObject()->className();
            EXPECT_EQ(control->y(), (*twin)->y());
        }
    }
}
