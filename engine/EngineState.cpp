/*
 * Resets the shared engine state and guards it, so that only one thread at a time runs a build or
 * a print. One mutex protects an owner thread id and a depth count, which let the owning thread
 * take the guard again.
 */
#include "engine/EngineState.h"

#include "platform/core/Exception.h"

#include <mutex>
#include <thread>

namespace {
std::mutex gUseMutex;
std::thread::id gUseOwner;
int gUseDepth = 0;
} // namespace

void ResetEngineState()
{
    TnbEngineState& e = Engine();
    // The start-up settings survive the reset.
    const int ppi = e.ScreenPixelsPerInch;
    const uint8_t charset = e.OutputCharset;
    e = TnbEngineState();
    e.ScreenPixelsPerInch = ppi;
    e.OutputCharset = charset;
}

TEngineUse::TEngineUse()
{
    const std::lock_guard lock(gUseMutex);
    const std::thread::id self = std::this_thread::get_id();
    if (gUseDepth > 0 && gUseOwner != self)
        throw Exception(QStringLiteral("Il motore dei report sta già preparando o stampando un report in un altro thread: "
                                       "si può preparare o stampare un report alla volta."));
    // A refusal throws before this point, so the depth and the owner stay unchanged.
    gUseOwner = self;
    ++gUseDepth;
}

TEngineUse::~TEngineUse()
{
    const std::lock_guard lock(gUseMutex);
    // The last release clears the owner, so any thread may take the guard next.
    if (--gUseDepth == 0)
        gUseOwner = std::thread::id();
}
