#pragma once

// Small reports built in code for the band layout tests: a window registered with the screen
// owns the report, client datasets and report datasets; one design page receives band objects
// and text objects; the prepared pages are read back from their metafiles.

#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/Dataset.h"
#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/objects/SubReportView.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"
#include "platform/metafile/EmfReader.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>

#include <memory>
#include <ostream>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i)
        *os << (i ? ", \"" : "\"") << texts[i].toStdString() << '"';
    *os << '}';
}

namespace LayoutTest {

class TWindow : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TWindow"); }
};

// One text run of a prepared page: its text and reference point.
struct TRun {
    QString Text;
    int X;
    int Y;
};

inline std::vector<TRun> PageRuns(const TnbEMFPages& pages, int index)
{
    std::vector<TRun> runs;
    const TEmfRecords records(pages.Pages(index).MetafileData());
    for (const TEmfRecord& r : records)
        if (r.Type == Emf::EMR_EXTTEXTOUTW) {
            const TEmfTextRun run = TEmfRecords::TextRun(r);
            runs.push_back({run.Text(), run.Reference.x(), run.Reference.y()});
        }
    return runs;
}

// The rectangles a page fills (an object's background).
inline std::vector<QRect> PageFills(const TnbEMFPages& pages, int index)
{
    std::vector<QRect> fills;
    const TEmfRecords records(pages.Pages(index).MetafileData());
    for (const TEmfRecord& r : records)
        if (r.Type == Emf::EMR_BITBLT)
            fills.push_back(r.Bounds());
    return fills;
}

inline QStringList PageTexts(const TnbEMFPages& pages, int index)
{
    QStringList texts;
    for (const TRun& run : PageRuns(pages, index))
        texts << run.Text;
    return texts;
}

// The first run of that text on a page; Text empty when there is none.
inline TRun FindRun(const TnbEMFPages& pages, int index, const QString& text)
{
    for (const TRun& run : PageRuns(pages, index))
        if (run.Text == text)
            return run;
    return {QString(), -1, -1};
}

class TLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        InstallBandDataSetLookup();
        Engine().ScreenPixelsPerInch = 96;
        Form = std::make_unique<TWindow>();
        Form->SetName(QStringLiteral("FormLayout"));
        TScreen::Instance().AddForm(Form.get());
        Report = new TnbReport(Form.get());
        Report->SetName(QStringLiteral("nbReport"));
        Report->ShowProgress = false;
        Report->PixelsPerInch = 96;
        Report->Pages->Clear();
        Page = Report->Pages->Add();
    }
    void TearDown() override
    {
        Form.reset();
        ResetEngineState();
    }

    // A table with integer fields named in fields (or string fields when their name starts
    // with "S"), one row per entry of rows.
    TClientDataSet* MakeTable(const QString& name, const QStringList& fields, const std::vector<QVariantList>& rows)
    {
        auto* table = new TClientDataSet(Form.get());
        table->SetName(name);
        for (const QString& f : fields)
            table->FieldDefs().Add(f, f.startsWith(u'S') ? ftString : ftInteger, f.startsWith(u'S') ? 30 : 0);
        table->CreateDataSet();
        for (const QVariantList& row : rows) {
            table->Append();
            for (int i = 0; i < row.size(); ++i)
                table->Fields(i)->SetValue(row[i]);
            table->Post();
        }
        table->First();
        return table;
    }
    // A report dataset named name over a table.
    TnbDBDataSet* MakeDataSet(const QString& name, TDataSet* table)
    {
        auto* ds = new TnbDBDataSet(Form.get());
        ds->SetName(name);
        ds->SetDataSet(table);
        return ds;
    }
    // A band object across the page at y.
    TnbBandView* AddBand(TnbPage* page, int type, int y, int height, const QString& formatStr = QString(),
                         uint16_t flags = 0)
    {
        auto* band = new TnbBandView(Report);
        band->FrameLines = uint16_t(type);
        band->X = 0;
        band->Y = y;
        band->DX = 793;
        band->DY = height;
        band->FormatStr = formatStr;
        band->Flags = flags;
        page->Objects.push_back(band);
        return band;
    }
    TnbBandView* AddBand(int type, int y, int height, const QString& formatStr = QString(), uint16_t flags = 0)
    {
        return AddBand(Page, type, y, height, formatStr, flags);
    }
    TnbMemoView* AddMemo(TnbPage* page, int x, int y, int dx, int dy, const QString& text, const QString& name = {})
    {
        auto* memo = new TnbMemoView(Report);
        if (!name.isEmpty())
            memo->Name = name;
        memo->X = x;
        memo->Y = y;
        memo->DX = dx;
        memo->DY = dy;
        memo->Memo.SetText(text);
        page->Objects.push_back(memo);
        return memo;
    }
    TnbMemoView* AddMemo(int x, int y, int dx, int dy, const QString& text, const QString& name = {})
    {
        return AddMemo(Page, x, y, dx, dy, text, name);
    }
    // Prepares the report; a recorded error fails the test with its text.
    void Prepare()
    {
        Report->PrepareReport();
        ASSERT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
    }
    int PageCount() const { return Report->EMFPages->Count(); }
    QStringList Texts(int index) const { return PageTexts(*Report->EMFPages, index); }
    std::vector<TRun> Runs(int index) const { return PageRuns(*Report->EMFPages, index); }
    std::vector<QRect> Fills(int index) const { return PageFills(*Report->EMFPages, index); }
    TRun Run(int index, const QString& text) const { return FindRun(*Report->EMFPages, index, text); }
    // Every page's texts, pages separated by "|".
    QString AllTexts() const
    {
        QStringList pages;
        for (int i = 0; i < PageCount(); ++i)
            pages << Texts(i).join(u' ');
        return pages.join(QStringLiteral(" | "));
    }

    std::unique_ptr<TWindow> Form;
    TnbReport* Report = nullptr;
    TnbPage* Page = nullptr;
};

} // namespace LayoutTest
