#pragma once

// What the benchmarks that prepare or draw reports share: a GUI application for the fonts the
// metafile recorder measures with, and a window to own a report and its datasets.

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
