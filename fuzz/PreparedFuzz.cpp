// A prepared report (.nbp) is read and every page it holds is played into a small image, as the
// preview does when such a file is opened.

#include "fuzz/FuzzSupport.h"

#include "engine/output/EMFPages.h"
#include "engine/Report.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/core/Streams.h"

#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Start();
    TnbReport report;
    TMemoryStream stream(Fuzz::Bytes(data, size));
    try {
        report.EMFPages->LoadFromStream(stream);
    } catch (const Exception&) {
        return 0;
    }
    QImage image = Fuzz::SmallPage();
    QPainter painter(&image);
    for (const auto& page : report.EMFPages->Items)
        PlayMetafile(page->Metafile, painter, QRectF(image.rect()));
    return 0;
}
