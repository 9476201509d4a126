/*
 * Tests how deleting pages cascades through sub-report links. Each TNamedPage counts its own
 * destruction in a map under its name, and TearDown destroys the report and then checks that every
 * page was freed exactly once. A sub-report view sits in one page's Objects and holds the index of
 * the page it shows. Deleting a page also deletes the pages its links show and renumbers the
 * indexes past it.
 */
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/objects/SubReportView.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>

namespace {
// A page that counts how often it is freed, under its name.
class TNamedPage : public TnbPage {
public:
    TNamedPage(TnbReport* report, QString name, std::map<QString, int>& freed)
        : TnbPage(9, 0, 0, 0, report), Name(std::move(name)), FFreed(freed)
    {
    }
    ~TNamedPage() override { ++FFreed[Name]; }
    QString Name;

private:
    std::map<QString, int>& FFreed;
};

class TPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        Report = std::make_unique<TnbReport>();
        // Pages->Clear leaves no pages at all, unlike Report->Clear, which leaves one page.
        Report->Pages->Clear();
    }
    void TearDown() override
    {
        Report.reset();
        for (const auto& [name, count] : Freed)
            EXPECT_EQ(count, 1) << "page " << name.toStdString() << " freed once";
    }
    // Pages named by the letters of names, in order.
    void AddPages(const QString& names)
    {
        for (QChar c : names)
            Report->Pages->Append(std::make_unique<TNamedPage>(Report.get(), QString(c), Freed));
    }
    TnbSubReportView* AddSubReport(int onPage, int showsPage)
    {
        auto* sub = new TnbSubReportView(Report.get());
        sub->PageIndex = showsPage;
        Report->Pages->Pages(onPage)->Objects.push_back(sub);
        return sub;
    }
    QString PageNames() const
    {
        QString names;
        for (TnbPage* page : Report->Pages->Items)
            names += static_cast<TNamedPage*>(page)->Name;
        return names;
    }
    // operator[] inserts 0 for a name never freed, which TearDown then reports.
    int Freeings(const QString& name) { return Freed[name]; }

    // Declared before Report, so it is destroyed after the report and outlives every page's
    // destructor.
    std::map<QString, int> Freed;
    std::unique_ptr<TnbReport> Report;
};
} // namespace

TEST_F(TPagesTest, DeletingAPageRenumbersTheLinksPastIt)
{
    AddPages("ABC");
    TnbSubReportView* sub = AddSubReport(0, 2);
    // ABC with A showing C (index 2): deleting B leaves AC, and the link becomes 1.
    Report->Pages->Delete(1);
    EXPECT_EQ(PageNames(), "AC");
    EXPECT_EQ(sub->PageIndex, 1);
    EXPECT_EQ(Freeings("B"), 1);
}

TEST_F(TPagesTest, DestroyingASubReportObjectDeletesThePageItShows)
{
    AddPages("ABCD");
    AddSubReport(0, 1);
    TnbSubReportView* onC = AddSubReport(2, 3);
    // Removing A's link deletes B; C's link to D shifts from 3 to 2.
    Report->Pages->Pages(0)->Delete(0);
    EXPECT_EQ(PageNames(), "ACD");
    EXPECT_EQ(onC->PageIndex, 2) << "still shows D";
    EXPECT_EQ(Report->Pages->Pages(onC->PageIndex), Report->Pages->Items.back());
}

TEST_F(TPagesTest, ASecondSubReportOfTheSamePageGoesWithIt)
{
    AddPages("ABC");
    AddSubReport(0, 2);
    AddSubReport(1, 2);
    Report->Pages->Pages(0)->Delete(0);
    EXPECT_EQ(PageNames(), "AB");
    EXPECT_TRUE(Report->Pages->Pages(1)->Objects.empty()) << "the other link was removed and freed";
}

TEST_F(TPagesTest, DeletionsCascadeThroughChainsOfSubReports)
{
    // A shows B, B shows C, C shows D; E stays, and a link from E to D goes with D.
    AddPages("ABCDE");
    AddSubReport(0, 1);
    AddSubReport(1, 2);
    AddSubReport(2, 3);
    AddSubReport(4, 3);
    // The link on A deletes B, B's link deletes C, and C's deletes D; E's link to D is dropped,
    // leaving AE.
    Report->Pages->Pages(0)->Delete(0);
    EXPECT_EQ(PageNames(), "AE");
    EXPECT_TRUE(Report->Pages->Pages(1)->Objects.empty());
}

TEST_F(TPagesTest, DeletingAPageDeletesThePagesItsSubReportsShow)
{
    AddPages("ABCD");
    AddSubReport(1, 3);
    TnbSubReportView* onA = AddSubReport(0, 2);
    // B carries a link to D, so D goes too; A's link to C moves from 2 to 1.
    Report->Pages->Delete(1);
    EXPECT_EQ(PageNames(), "AC");
    EXPECT_EQ(onA->PageIndex, 1);
}

TEST_F(TPagesTest, ClearFreesEveryPageOnceWhateverTheLinksSay)
{
    // Links that a damaged template could hold: a cycle, a page showing itself, no such page.
    AddPages("ABCD");
    AddSubReport(0, 1);
    AddSubReport(1, 0);
    AddSubReport(2, 2);
    AddSubReport(3, 40);
    AddSubReport(3, -1);
    // The cycle A-B, C showing itself, and the indexes 40 and -1 must not free any page twice or
    // skip one.
    Report->Pages->Clear();
    EXPECT_EQ(Report->Pages->Count(), 0);
    for (const QString name : {"A", "B", "C", "D"})
        EXPECT_EQ(Freeings(name), 1) << name.toStdString();
}

TEST_F(TPagesTest, ListIndexErrorsAndDeletionByIdentity)
{
    AddPages("AB");
    EXPECT_THROW(Report->Pages->Pages(2), Exception);
    EXPECT_THROW(Report->Pages->Delete(-1), Exception);
    TnbPage* b = Report->Pages->Pages(1);
    Report->Pages->DeletePage(b);
    Report->Pages->DeletePage(b); // no longer listed: nothing happens
    EXPECT_EQ(PageNames(), "A");
}

TEST_F(TPagesTest, ANewAndAClearedReportHoldOneA4PortraitPage)
{
    // The second pass adds a page first, so Clear must shrink two pages back to one page with code
    // 9 (A4) in portrait.
    for (int pass = 0; pass < 2; ++pass) {
        Report->Clear();
        ASSERT_EQ(Report->Pages->Count(), 1) << "pass " << pass;
        EXPECT_EQ(Report->Pages->Pages(0)->PaperSize, 9);
        EXPECT_EQ(Report->Pages->Pages(0)->Orientation, 0);
        Report->Pages->Add();
    }
}
