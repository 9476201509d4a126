// The first byte is a picture's format code (1 bitmap, 2 metafile, 3 icon, 4 JPEG), the rest its
// bytes: the picture is loaded and drawn small, then through a picture object onto a small page
// (at its own size, centred, stretched and in proportion), as a report prints it. The same bytes
// are also taken as a BLOB field's value, recognised by their first bytes.

#include "fuzz/FuzzSupport.h"

#include "engine/EngineState.h"
#include "engine/objects/PictureGraphic.h"
#include "engine/objects/PictureView.h"
#include "platform/core/Exception.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"

#include <QPainter>

namespace {
// The picture object on a page of 200 x 120, partly over its right edge, while a report is built.
void DrawOnPage(std::unique_ptr<TGraphic> graphic)
{
    TnbPictureView view(nullptr);
    view.Picture = std::move(graphic);
    view.X = 150;
    view.Y = 20;
    view.DX = 80;
    view.DY = 60;
    TMetafile page;
    page.SetWidth(200);
    page.SetHeight(120);
    TMetafileCanvas canvas(page);
    Engine().EngineMode = 1;
    const uint16_t layouts[] = {0, poCenter, poStretched, poStretched | poKeepProportions | poCenter};
    for (const uint16_t flags : layouts) {
        view.Flags = flags;
        view.Draw(canvas);
    }
    ResetEngineState();
}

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
        DrawOnPage(std::move(graphic));
    } catch (const Exception&) {
        ResetEngineState();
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
