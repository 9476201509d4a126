// A template (.nbf) is loaded and, when it loads, prepared over the host's small table. Output is
// capped at a few pages and a preparation is stopped after a short time, so that a template that
// legitimately builds a long report does not pass for a hang.

#include "fuzz/FuzzSupport.h"

#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Report.h"
#include "platform/core/Streams.h"

#include <QElapsedTimer>

namespace {
constexpr int kPageCap = 50;
constexpr qint64 kTimeLimitMs = 3000;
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
    QElapsedTimer clock;
    clock.start();
    report.OnProgress = [&](int page) {
        if (page > kPageCap || clock.elapsed() > kTimeLimitMs)
            report.Terminated = true;
    };
    report.PrepareReport();
    ResetEngineState();
    return 0;
}
