// A template (.nbf) is loaded and, when it loads, prepared over the host's small table; the bytes
// that follow the template are the pictures of the table's BLOB field. Output is capped at a few
// pages and a preparation is stopped after a short time, every pass of it, so that a template
// that legitimately builds a long report does not pass for a hang; prepared pages that grow past
// a few hundred megabytes, also inside one page, stop the run as a crash does.

#include "fuzz/FuzzSupport.h"

#include "engine/EngineState.h"
#include "engine/Report.h"
#include "platform/core/Streams.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Start();
    ResetEngineState();
    TnbReport report;
    TMemoryStream stream(Fuzz::Bytes(data, size));
    if (!report.LoadFromStream(stream))
        return 0;
    const qint64 end = std::min<qint64>(stream.Position(), qint64(size));
    Fuzz::FillPictures(Fuzz::Bytes(data + end, size - size_t(end)));
    Fuzz::PrepareWithinBounds(report);
    ResetEngineState();
    return 0;
}
