// Load, save, load again and save again: the first byte says what the rest is (even: a template,
// odd: a prepared report). What loads must load again from its own save and save the same bytes;
// each page of a prepared report read back must play as the page first read. A template read back
// is also prepared, within the template target's bounds. A difference is printed and stops the
// run as a crash does, so that the input is kept.

#include "fuzz/FuzzSupport.h"

#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/Report.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/metafile/EmfPlayer.h"

#include <QPainter>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Difference(const char* what)
{
    std::fprintf(stderr, "round trip: %s\n", what);
    std::abort();
}

QByteArray SavedTemplate(TnbReport& report)
{
    TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Data();
}

void TemplateRoundTrip(const QByteArray& bytes)
{
    ResetEngineState();
    QByteArray first;
    {
        TnbReport report;
        TMemoryStream stream(bytes);
        if (!report.LoadFromStream(stream))
            return;
        first = SavedTemplate(report);
    }
    ResetEngineState();
    TnbReport again;
    TMemoryStream stream(first);
    if (!again.LoadFromStream(stream))
        Difference("a saved template does not load");
    if (SavedTemplate(again) != first)
        Difference("a template read back saves other bytes");
    ResetEngineState();
    Fuzz::PrepareWithinBounds(again);
    ResetEngineState();
}

QByteArray SavedPages(const TnbEMFPages& pages)
{
    TMemoryStream stream;
    pages.SaveToStream(stream);
    return stream.Data();
}

QImage Played(const TnbOutputPage& page)
{
    QImage image = Fuzz::SmallPage();
    QPainter painter(&image);
    PlayMetafile(page.Metafile, painter, QRectF(image.rect()));
    return image;
}

void PreparedRoundTrip(const QByteArray& bytes)
{
    TnbEMFPages pages(nullptr);
    try {
        TMemoryStream stream(bytes);
        pages.LoadFromStream(stream);
    } catch (const Exception&) {
        return;
    }
    const QByteArray first = SavedPages(pages);
    TnbEMFPages again(nullptr);
    try {
        TMemoryStream stream(first);
        again.LoadFromStream(stream);
    } catch (const Exception&) {
        Difference("saved pages do not load");
    }
    if (SavedPages(again) != first)
        Difference("pages read back save other bytes");
    if (again.Count() != pages.Count())
        Difference("pages read back are not as many");
    for (int i = 0; i < pages.Count(); ++i) {
        const TnbOutputPage& a = pages.Pages(i);
        const TnbOutputPage& b = again.Pages(i);
        if (a.PaperSize != b.PaperSize || a.PaperWidth != b.PaperWidth || a.PaperHeight != b.PaperHeight ||
            a.Orientation != b.Orientation)
            Difference("a page read back has another paper");
        if (Played(a) != Played(b))
            Difference("a page read back plays otherwise");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Start();
    if (size == 0)
        return 0;
    const QByteArray bytes = Fuzz::Bytes(data + 1, size - 1);
    if (data[0] % 2 == 0)
        TemplateRoundTrip(bytes);
    else
        PreparedRoundTrip(bytes);
    return 0;
}
