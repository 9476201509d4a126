#include "engine/EngineState.h"

TnbEngineState& Engine()
{
    static TnbEngineState state;
    return state;
}

void ResetEngineState()
{
    TnbEngineState& e = Engine();
    const int ppi = e.ScreenPixelsPerInch;
    const uint8_t charset = e.OutputCharset;
    e = TnbEngineState();
    e.ScreenPixelsPerInch = ppi;
    e.OutputCharset = charset;
}
