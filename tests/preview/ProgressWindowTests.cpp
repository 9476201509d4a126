#include "engine/Globals.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "preview/PreviewUnits.h"
#include "platform/core/Exception.h"
#include "preview/ProgressWindow.h"
#include "support/FakePage.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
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
