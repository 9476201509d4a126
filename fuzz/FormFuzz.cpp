// A form resource is read into a window holding a report and a table, as a host program's
// window is made from its stored form.

#include "fuzz/FuzzSupport.h"

#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/FormResource.h"
#include "platform/core/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Start();
    TComponent form;
    auto* report = new TnbReport(&form);
    report->SetName(QStringLiteral("nbReport1"));
    auto* table = new TClientDataSet(&form);
    table->SetName(QStringLiteral("ClientDataSet"));
    TMemoryStream stream(Fuzz::Bytes(data, size));
    try {
        ReadComponentResource(stream, form);
    } catch (const Exception&) {
    }
    return 0;
}
