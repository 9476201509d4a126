/*
 * Gives the template tests a shared add-in object, helpers that move a report to and from bytes in
 * memory, and a well-filled document. TnbTestAddInView writes one extra 32-bit word after the
 * common view record, so a round trip shows whether an add-in keeps data of its own.
 * RegisterTestAddIn registers that class under its name, which is the name FillDocument passes to
 * CreateViewByType. SavedTemplate and LoadTemplate go through a TMemoryStream. FillDocument sets
 * many fields to distinct values across two pages, every object kind, both dataset kinds and two
 * variables; it needs a THostForm whose Clienti table backs the database dataset.
 */
#pragma once

// What the template tests share: a test add-in object class with a record of its own, and the
// helpers that load and save templates through memory.

#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/Dataset.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/objects/PictureView.h"
#include "engine/Report.h"
#include "engine/objects/SubReportView.h"
#include "engine/data/Values.h"
#include "engine/objects/View.h"
#include "engine/objects/ViewFactory.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"
#include "platform/core/Streams.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// An add-in object with one extra field after the common record.
class TnbTestAddInView : public TnbView {
public:
    explicit TnbTestAddInView(TnbReport* report) : TnbView(report, QStringLiteral("TnbTestAddInView")) {}
    QString ClassName() const override { return QStringLiteral("TnbTestAddInView"); }
    void Draw(TCanvas&) override {}
    // The base record is read first and Extra after it, in the same order that SaveToStream writes
    // them.
    void LoadFromStream(TStream& stream) override
    {
        TnbView::LoadFromStream(stream);
        Extra = stream.ReadU32();
    }
    void SaveToStream(TStream& stream) override
    {
        TnbView::SaveToStream(stream);
        stream.WriteU32(Extra);
    }
    uint32_t Extra = 0;
};

// Registers the test add-in once for the whole test program.
inline void RegisterTestAddIn()
{
    // The static local's initializer runs the registration once, however many tests call this.
    static const bool registered = [] {
        RegisterAddInObject(ViewClassOf<TnbTestAddInView>(QStringLiteral("TnbTestAddInView")), nullptr,
                            QStringLiteral("Oggetto di prova"), nullptr);
        return true;
    }();
    (void)registered;
}

inline QByteArray SavedTemplate(TnbReport& report)
{
    TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Data();
}

inline bool LoadTemplate(TnbReport& report, const QByteArray& bytes)
{
    TMemoryStream stream(bytes);
    return report.LoadFromStream(stream);
}

// Returns whatever the buffer holds after QImage::save, whose success flag is not checked.
inline QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QImage Swatch()
{
    // A 12 by 8 image filled with a single colour.
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// The host window of the template datasets: a form "Main" with the customer table.
class THostForm : public TComponent {
public:
    THostForm()
    {
        SetName(QStringLiteral("Main"));
        // The form registers itself with TScreen under the name Main; Clienti is created with the
        // form as its owner argument.
        TScreen::Instance().AddForm(this);
        Clienti = new TClientDataSet(this);
        Clienti->SetName(QStringLiteral("Clienti"));
    }
    QString ClassName() const override { return QStringLiteral("TMain"); }
    TClientDataSet* Clienti;
};

template <class T> T* AddView(TnbReport& report, int page)
{
    // The page's Objects list receives the new view; the page index must already exist in
    // report.Pages.
    auto* view = new T(&report);
    report.Pages->Pages(page)->Objects.push_back(view);
    return view;
}

// A document with every kind of object, two pages, both kinds of dataset and variables.
inline void FillDocument(TnbReport& report, THostForm& Host)
{
    // Nonzero values for all three report flags, so each of them has to survive a round trip.
    report.TwoPass = -1;
    report.InterleavePages = 2;
    report.InterleavedNumbering = 1;
    // The second page gets index 1, which the subreport and the last memo refer to.
    TnbPage* second = report.Pages->Add();
    second->PaperSize = 256;
    second->PaperWidth = 1500;
    second->PaperHeight = 1000;
    second->Orientation = 1;
    second->Margins = {0, 10, 20, 30};
    second->PageHeaderOnFirst = 0;
    second->AppendToPrevious = -1;
    second->ColumnCount = 3;
    second->ColumnGap = 12;
    second->ScaleX = 90;
    second->ScaleY = 110;

    auto* band = AddView<TnbBandView>(report, 0);
    band->FrameLines = btMasterData;
    band->FormatStr = "Clienti";
    band->Flags = boStretched | boFillWithEmptyRows;
    band->Y = 100;
    band->DY = 40;
    auto* memo = AddView<TnbMemoView>(report, 0);
    // The text holds a CRLF line break and the non-ASCII characters è and €, which Win1252 can
    // encode.
    memo->Memo.SetText("Cliente: [Cognome]\r\nè € ok");
    memo->Font.Style = fsBold | fsItalic;
    memo->Font.SetSize(12);
    memo->HighlightCondition = "[Importo] > 100";
    memo->HighlightEnabled = 1;
    memo->FrameLines = 15;
    memo->FillColor = 0x00FFEE;
    memo->Visible = 0;
    auto* bmp = AddView<TnbPictureView>(report, 0);
    bmp->Picture = CreateGraphic(gfBitmap);
    bmp->Picture->LoadFromBytes(Encoded(Swatch(), "BMP"));
    auto* jpeg = AddView<TnbPictureView>(report, 0);
    jpeg->Picture = CreateGraphic(gfJpeg);
    jpeg->Picture->LoadFromBytes(Encoded(Swatch(), "JPG"));
    jpeg->Flags = poCenter;
    // A picture view whose Picture is never set.
    AddView<TnbPictureView>(report, 0); // no image
    auto* sub = AddView<TnbSubReportView>(report, 0);
    // Points the subreport at the second page.
    sub->PageIndex = 1;
    // release moves the object out of its unique_ptr; after that the page's Objects list holds it,
    // and the static_cast relies on the registered class having been created.
    auto* addIn = CreateViewByType(otAddIn, "TnbTestAddInView").release();
    static_cast<TnbTestAddInView*>(addIn)->Extra = 0xCAFEF00D;
    report.Pages->Pages(0)->Objects.push_back(addIn);
    AddView<TnbMemoView>(report, 1)->Memo.Add("seconda pagina");

    // Created with no owner; report.Datasets receives it under the name "Ordini".
    auto* ordini = new TnbDataset(nullptr);
    ordini->SetName("Ordini");
    ordini->RangeEnd = reCount;
    ordini->RangeEndCount = 5;
    report.Datasets.Add("Ordini", ordini);
    auto* clienti = new TnbDBDataSet(nullptr);
    clienti->SetName("Clienti");
    // The dataset refers to the host form's table, so Host must stay alive while the report uses
    // it.
    clienti->SetDataSet(Host.Clienti);
    clienti->Filtered = true;
    clienti->Filter = "[Importo] > 0";
    clienti->RangeBegin = rbCurrent;
    report.Datasets.Add("Clienti", clienti);

    // AddEntry returns the new index, under which NameList holds the name and Items holds the
    // fields.
    const int a = report.Values->AddEntry();
    report.Values->NameList.SetString(a, "Cognome");
    report.Values->Items(a)->Kind = 1;
    report.Values->Items(a)->DataSetName = "Main.Clienti";
    report.Values->Items(a)->FieldName = "Cognome";
    const int b = report.Values->AddEntry();
    report.Values->NameList.SetString(b, "Totale");
    report.Values->Items(b)->Kind = 2;
    report.Values->Items(b)->SubKind = 1;
    report.Values->Items(b)->FieldName = "[Importo] * 2";
    // Entries with a leading blank follow the unindented "Clienti" entry in the catalogue.
    report.Variables.Add("Clienti");
    report.Variables.Add(" Cognome");
    report.Variables.Add(" Totale");
}

