#pragma once

// What the benchmarks that prepare or draw reports share: a GUI application for the fonts the
// metafile recorder measures with, and a window to own a report and its datasets.

#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/BandView.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/Report.h"
#include "platform/core/Component.h"

#include <QGuiApplication>

#include <memory>

namespace Bench {

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "nbbench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
}

class TBenchWindow : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TBenchWindow"); }
};

// A report owned by a fresh window of that name, prepared without a progress window at 96
// pixels per inch, after the engine started and its state was reset.
struct TBenchReportWindow {
    std::unique_ptr<TBenchWindow> Form;
    TnbReport* Report = nullptr;

    explicit TBenchReportWindow(const QString& name)
    {
        EnsureApplication();
        StartEngineUnits();
        ResetEngineState();
        Engine().ScreenPixelsPerInch = 96;
        Form = std::make_unique<TBenchWindow>();
        Form->SetName(name);
        Report = new TnbReport(Form.get());
        Report->ShowProgress = false;
        Report->PixelsPerInch = 96;
    }
};

// A band object across the whole A4 width; formatStr names its dataset.
inline void AddBand(TnbReport* report, TnbPage* page, int type, int y, int dy, uint16_t flags = 0,
                    const QString& formatStr = QString())
{
    auto* band = new TnbBandView(report);
    band->FrameLines = uint16_t(type);
    band->Y = y;
    band->DX = 793;
    band->DY = dy;
    band->Flags = flags;
    band->FormatStr = formatStr;
    page->Objects.push_back(band);
}

inline TnbMemoView* AddMemo(TnbReport* report, TnbPage* page, int x, int y, int dx, int dy, const QString& text)
{
    auto* memo = new TnbMemoView(report);
    memo->X = x;
    memo->Y = y;
    memo->DX = dx;
    memo->DY = dy;
    memo->Memo.Add(text);
    page->Objects.push_back(memo);
    return memo;
}

} // namespace Bench
