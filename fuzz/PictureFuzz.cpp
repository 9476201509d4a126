// The first byte is a picture's format code (1 bitmap, 2 metafile, 3 icon, 4 JPEG), the rest its
// bytes: the picture is loaded and drawn small. The same bytes are also taken as a BLOB field's
// value, recognised by their first bytes.

#include "fuzz/FuzzSupport.h"

#include "engine/objects/PictureGraphic.h"
#include "platform/core/Exception.h"

#include <QPainter>

namespace {
void LoadAndDraw(uint8_t format, const QByteArray& bytes)
{
    std::unique_ptr<TGraphic> graphic = CreateGraphic(format);
    if (!graphic)
        return;
    QImage image = Fuzz::SmallPage();
    QPainter painter(&image);
    try {
        graphic->LoadFromBytes(bytes);
        // A JPEG picture is decoded when first drawn: damage past its header is an error then.
        graphic->Draw(painter, QRect(4, 4, 56, 80));
    } catch (const Exception&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Start();
    if (size == 0)
        return 0;
    const QByteArray bytes = Fuzz::Bytes(data + 1, size - 1);
    LoadAndDraw(data[0], bytes);
    const TBlobImageKind kind = RecognizeBlobImage(bytes);
    if (kind.Format != gfNone)
        LoadAndDraw(kind.Format, bytes.mid(kind.Skip));
    return 0;
}
