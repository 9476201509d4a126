#include "engine/EngineState.h"

void ResetEngineState()
{
    TnbEngineState& e = Engine();
    const int ppi = e.ScreenPixelsPerInch;
    const uint8_t charset = e.OutputCharset;
    e = TnbEngineState();
    e.ScreenPixelsPerInch = ppi;
    e.OutputCharset = charset;
}
