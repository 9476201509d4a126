// Raw enhanced-metafile bytes go through the validating reader and, when accepted, are played
// into a small image.

#include "fuzz/FuzzSupport.h"

#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfPlayer.h"

#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Start();
    TMetafile metafile;
    try {
        metafile.SetData(Fuzz::Bytes(data, size));
    } catch (const Exception&) {
        return 0;
    }
    QImage image = Fuzz::SmallPage();
    QPainter painter(&image);
    PlayMetafile(metafile, painter, QRectF(image.rect()));
    return 0;
}
