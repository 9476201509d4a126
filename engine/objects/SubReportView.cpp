/*
 * The subreport object stores only the index of another design page of its report. It draws a
 * labelled box for that page and deletes the page when the object is destroyed. The Deleting flag
 * is raised before the page is deleted, so a second run of the destructor returns at once.
 */
#include "engine/objects/SubReportView.h"

#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

TnbSubReportView::TnbSubReportView(TnbReport* report) : TnbView(report, QStringLiteral("TnbSubReportView"))
{
    ObjectType = otSubReport;
}

TnbSubReportView::~TnbSubReportView()
{
    if (Deleting)
        return;
    Deleting = 1;
    // Destroying the object removes the page it shows; a link that names no page removes nothing.
    if (!Report || !Report->Pages || PageIndex < 0 || PageIndex >= Report->Pages->Count())
        return;
    try {
        // Any exception is swallowed, because a destructor must not throw.
        Report->Pages->Delete(PageIndex);
    } catch (...) {
        // Freeing never stops on an object that fails.
    }
}

void TnbSubReportView::Assign(const TnbView& source)
{
    const auto* sub = dynamic_cast<const TnbSubReportView*>(&source);
    if (!sub)
        throw EInvalidCast();
    TnbView::Assign(source);
    PageIndex = sub->PageIndex;
}

void TnbSubReportView::Draw(TCanvas& canvas)
{
    AttachCanvas(canvas);
    // The box is always drawn with a 1-pixel frame, and InnerRect is computed for that width.
    FrameWidth = 1;
    CalcInnerRect();
    TFontDesc font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(8);
    font.Style = 0;
    font.Color = clBlack;
    canvas.Font = font;
    canvas.Pen = TPenDesc{clBlack, 1, TPenStyle::psSolid};
    canvas.Brush = TBrushDesc{clWhite, TBrushStyle::bsSolid};
    canvas.Rectangle(X, Y, X + DX + 1, Y + DY + 1);
    canvas.Brush.Style = TBrushStyle::bsClear;
    // Page numbers are shown counting from 1, so PageIndex 2 reads "pagina 3". The qint64 cast
    // keeps INT32_MAX + 1 from overflowing.
    canvas.TextRect(InnerRect.ToQRect(), X + 2, Y + 2,
                    QStringLiteral("SottoReport in pagina ") + QString::number(qint64(PageIndex) + 1));
}

void TnbSubReportView::LoadFromStream(TStream& stream)
{
    TnbView::LoadFromStream(stream);
    PageIndex = stream.ReadI32();
}

void TnbSubReportView::SaveToStream(TStream& stream)
{
    TnbView::SaveToStream(stream);
    stream.WriteI32(PageIndex);
}
