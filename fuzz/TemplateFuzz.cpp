// A template (.nbf) is loaded and, when it loads, prepared over the host's small table. Output is
// capped at a few pages and a preparation is stopped after a short time, every pass of it, so that
// a template that legitimately builds a long report does not pass for a hang.

#include "fuzz/FuzzSupport.h"

#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Report.h"
#include "platform/core/Streams.h"

#include <QTimer>

namespace {
constexpr int kPageCap = 50;
constexpr int kTimeLimitMs = 3000;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Start();
    ResetEngineState();
    TnbReport report;
    report.ShowProgress = false;
    TMemoryStream stream(Fuzz::Bytes(data, size));
    if (!report.LoadFromStream(stream))
        return 0;
    Engine().OutputPageLimit = kPageCap;
    report.OnProgress = [&](int page) {
        if (page > kPageCap)
            report.Terminated = true;
    };
    // The build lets pending events run between records, so the time limit holds also while
    // no page is started. Each pass of a two-pass template starts with Terminated cleared: once
    // the time is up the timer fires again at once, so it stops the final pass too.
    QTimer limit;
    QObject::connect(&limit, &QTimer::timeout, [&] {
        report.Terminated = true;
        limit.setInterval(1);
    });
    limit.start(kTimeLimitMs);
    report.PrepareReport();
    ResetEngineState();
    return 0;
}
