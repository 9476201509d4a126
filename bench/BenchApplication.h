#pragma once

// What the benchmarks that prepare or draw reports share: a GUI application for the fonts the
// metafile recorder measures with, and a window to own a report and its datasets.

#include "platform/Component.h"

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

} // namespace Bench
