/*
 * Tests the template reader and writer against byte streams built field by field with
 * TTemplateBuilder. SavedTemplate gives the bytes a report writes, and LoadTemplate reads bytes
 * into a report; tests check the pages, objects, datasets and variables that result, and often
 * check that saving again gives the same bytes. Engine().TemplateVersion is engine state that
 * reading and writing leave set, so the fixture resets engine state before and after every test.
 * Messages the reader would show are recorded by the fixture's Ui member, and tests check their
 * text, caption and flags.
 */
#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/data/Dataset.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/objects/PictureView.h"
#include "engine/Report.h"
#include "engine/objects/SubReportView.h"
#include "engine/template/TemplateFile.h"
#include "engine/data/Values.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include "support/TemplateBuilder.h"
#include "support/TemplateFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <functional>

namespace {

// Fixture shared by every test here; each test gets a fresh Host and a fresh recorder.
class TTemplateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        // Registered after the reset, in every test, so reading an otAddIn object finds the test
        // add-in's view class.
        RegisterTestAddIn();
    }
    // Resetting again keeps the version and other engine state a test leaves from reaching the
    // next test.
    void TearDown() override { ResetEngineState(); }

    // Owner form for reports whose datasets are resolved among its components, as FillDocument's
    // Clienti and the old versions' data bands need.
    THostForm Host;
    // Records messages instead of showing them; tests read Ui.Ui.Messages and expect it empty when
    // a load reports nothing.
    TScopedRecordingUserInterface Ui;
};

} // namespace

TEST_F(TTemplateFileTest, TheEmptyReportIsWrittenByteForByte)
{
    TnbReport report;
    // The builder writes the header of version 29, the version the writer produces, and each call
    // appends one field.
    TTemplateBuilder expected(29);
    expected.I32(0);                    // no datasets
    expected.I16(0).I16(0).I16(0);      // TwoPass and the interleave fields
    expected.U8(0xFF).I32(9).I32(2100).I32(2970); // A4 as the paper table gives it
    expected.I32(38).I32(38).I32(38).I32(57).U8(0);
    expected.I16(-1).I16(-1).I16(0).I16(0).I32(0).I32(0).I32(100).I32(100);
    expected.U8(0xFE).I32(0).U16(0);    // no variables, an empty catalogue
    // Comparing hex strings with spaces makes a failure show which byte differs; saving also
    // leaves the engine's template version at 29.
    EXPECT_EQ(SavedTemplate(report).toHex(' '), expected.Bytes.toHex(' '));
    EXPECT_EQ(Engine().TemplateVersion, 29);
}

// A full round trip: the filled document is saved, read into a new report without messages, and
// saved again to the same bytes, then the values that came back are checked one by one.
TEST_F(TTemplateFileTest, AWrittenDocumentReadsBackToTheSameDocumentAndBytes)
{
    TnbReport original;
    FillDocument(original, Host);
    const QByteArray first = SavedTemplate(original);

    TnbReport copy;
    ASSERT_TRUE(LoadTemplate(copy, first));
    EXPECT_TRUE(Ui.Ui.Messages.empty());
    EXPECT_EQ(SavedTemplate(copy).toHex(), first.toHex());

    ASSERT_EQ(copy.Pages->Count(), 2);
    EXPECT_EQ(copy.TwoPass, -1);
    EXPECT_EQ(copy.InterleavePages, 2);
    EXPECT_EQ(copy.InterleavedNumbering, 1);
    const TnbPage& second = *copy.Pages->Pages(1);
    EXPECT_EQ(second.ColumnCount, 3);
    EXPECT_EQ(second.ScaleY, 110);
    EXPECT_EQ(second.Margins, (std::array<int32_t, 4>{0, 10, 20, 30}));
    EXPECT_EQ(second.AppendToPrevious, -1);
    const auto& objects = copy.Pages->Pages(0)->Objects;
    ASSERT_EQ(objects.size(), 7u);
    // Object indexes follow the order in which FillDocument adds them to page 0.
    const auto* memo = dynamic_cast<TnbMemoView*>(objects[1]);
    ASSERT_TRUE(memo);
    // Non-ASCII characters and CRLF line ends in the memo text survive the round trip unchanged.
    EXPECT_EQ(memo->Memo.Text(), QStringLiteral("Cliente: [Cognome]\r\nè € ok\r\n"));
    EXPECT_EQ(memo->Font.Style, fsBold | fsItalic);
    EXPECT_EQ(memo->Visible, 0);
    EXPECT_EQ(memo->Name, original.Pages->Pages(0)->Objects[1]->Name);
    const auto* jpeg = dynamic_cast<TnbPictureView*>(objects[3]);
    ASSERT_TRUE(jpeg && jpeg->Picture);
    EXPECT_EQ(jpeg->Picture->Format(), gfJpeg);
    EXPECT_EQ(QSize(jpeg->Picture->Width(), jpeg->Picture->Height()), QSize(12, 8));
    // A picture object with no picture reads back with a null Picture, not with an empty image.
    EXPECT_FALSE(dynamic_cast<TnbPictureView*>(objects[4])->Picture);
    EXPECT_EQ(dynamic_cast<TnbSubReportView*>(objects[5])->PageIndex, 1);
    const auto* addIn = dynamic_cast<TnbTestAddInView*>(objects[6]);
    ASSERT_TRUE(addIn);
    EXPECT_EQ(addIn->ObjectType, otAddIn);
    EXPECT_EQ(addIn->Extra, 0xCAFEF00Du);

    ASSERT_EQ(copy.Datasets.Count(), 2);
    const auto* clienti = dynamic_cast<TnbDBDataSet*>(static_cast<TnbDataset*>(copy.Datasets.Objects(0)));
    ASSERT_TRUE(clienti);
    // The database dataset is tied again to the Host's Clienti component it was saved with.
    EXPECT_EQ(clienti->AssignedDataSet(), Host.Clienti);
    EXPECT_TRUE(clienti->Filtered);
    EXPECT_EQ(clienti->Filter, "[Importo] > 0");
    EXPECT_EQ(clienti->RangeBegin, rbCurrent);
    const auto* ordini = static_cast<TnbDataset*>(copy.Datasets.Objects(1));
    EXPECT_EQ(ordini->Name(), "Ordini");
    EXPECT_EQ(ordini->RangeEndCount, 5);
    ASSERT_EQ(copy.Values->Count(), 2);
    EXPECT_EQ(copy.Values->Items(1)->FieldName, "[Importo] * 2");
    // The variable lines come back in order, leading spaces included.
    EXPECT_EQ(copy.Variables.ToQStringList(), (QStringList{"Clienti", " Cognome", " Totale"}));
}

// The same template is built at each version, and each row gives what reading must produce at that
// version: geometry scaled up to 23, generated names and forced visibility up to 22, page scale
// from 25, the dataset list and interleave from 23, and dataset filters from 27.
TEST_F(TTemplateFileTest, EveryVersionIsReadByItsOwnRules)
{
    TTemplateBuilder::TPage page;
    page.ScaleX = 80;
    page.ScaleY = 120;
    TTemplateBuilder::TObject band;
    band.X = 100;
    band.Y = 544;
    band.DX = 1088;
    band.DY = 1632;
    band.FrameLines = btMasterData;
    band.FormatStr = "Ordini";
    band.Name = "Fascia";
    band.Visible = 0;
    struct Row {
        int Version;
        bool Oldest;
        QRect Geometry;     // the band object's X, Y, DX, DY after reading
        QString Name;
        uint8_t Visible;
        int32_t ScaleX;
        int Datasets;       // listed after reading
        int16_t Interleave;
    };
    // Coordinates of versions up to 23 grow by 1123/1088: 100 gives 103.2, read as 103, and 1088
    // gives 1123.
    const QRect scaled(103, 562, 1123, 1684); // half to even: 561.5 -> 562, 1684.5 -> 1684
    const QRect plain(100, 544, 1088, 1632);
    const Row rows[] = {
        /* 0 */ {21, true, scaled, "Band1", 1, 100, 0, 0},
        /* 1 */ {21, false, scaled, "Band1", 1, 100, 0, 0},
        /* 2 */ {22, false, scaled, "Band1", 1, 100, 0, 0},
        /* 3 */ {23, false, scaled, "Fascia", 0, 100, 2, 7},
        /* 4 */ {24, false, plain, "Fascia", 0, 100, 2, 7},
        /* 5 */ {25, false, plain, "Fascia", 0, 80, 2, 7},
        /* 6 */ {26, false, plain, "Fascia", 0, 80, 2, 7},
        /* 7 */ {27, false, plain, "Fascia", 0, 80, 2, 7},
        /* 8 */ {28, false, plain, "Fascia", 0, 80, 2, 7},
        /* 9 */ {29, false, plain, "Fascia", 0, 80, 2, 7},
        /* 10 */ {30, false, plain, "Fascia", 0, 80, 2, 7}, // a future version is read as 29
        /* 11 */ {255, false, plain, "Fascia", 0, 80, 2, 7},
    };
    // Created with Host as its parent, so that versions up to 22, which look a data band's dataset
    // up among the host's components, find Ordini and warn about nothing.
    TnbDataset* hostOrdini = new TnbDataset(&Host);
    hostOrdini->SetName("Ordini");
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        TTemplateBuilder t(row.Version, row.Oldest);
        // Versions up to 22 hold no dataset list, so those rows expect none.
        if (row.Version > 22)
            t.DatasetCount(2).PlainDataset("Ordini").DbDataset(2, "Main.Clienti", 1, "1", "Clienti");
        // Two pages, the second with the builder's defaults.
        t.Preamble(-1, 7, 7, {"vecchio", "blocco"}).Page(page).Page({});
        t.Object(otBand, 0, band);
        // The trailing I32 is the subreport's page index, pointing at the second page.
        t.Object(otSubReport, 0, {}).I32(1);
        t.Variables({{2, 1, "", "[A] + 1", "Somma"}}, {"Categoria", " Somma"});

        TnbReport report(&Host);
        report.SetName(QStringLiteral("nbReport%1").arg(i));
        // Cleared so each row is judged only by its own load.
        Ui.Ui.Messages.clear();
        ASSERT_TRUE(LoadTemplate(report, t.Bytes)) << "row " << i;
        // The streamed text is evaluated only when the expectation fails, so front() is read only
        // when a message exists.
        EXPECT_TRUE(Ui.Ui.Messages.empty()) << "row " << i << ": " << Ui.Ui.Messages.front().Text.toStdString();
        // The engine keeps the version as stored, so rows 30 and 255 report 30 and 255 even though
        // they are read by the rules of 29.
        EXPECT_EQ(Engine().TemplateVersion, std::min(row.Version, 255)) << "row " << i;
        ASSERT_EQ(report.Pages->Count(), 2) << "row " << i;
        EXPECT_EQ(report.Pages->Pages(0)->ScaleX, row.ScaleX) << "row " << i;
        EXPECT_EQ(report.Pages->Pages(0)->ColumnCount, 1) << "row " << i;
        const auto& objects = report.Pages->Pages(0)->Objects;
        ASSERT_EQ(objects.size(), 2u) << "row " << i;
        const TnbView* b = objects[0];
        EXPECT_EQ(QRect(b->X, b->Y, b->DX, b->DY), row.Geometry) << "row " << i;
        EXPECT_EQ(b->Name, row.Name) << "row " << i;
        EXPECT_EQ(b->Visible, row.Visible) << "row " << i;
        EXPECT_EQ(b->FormatStr, "Ordini") << "row " << i;
        // Up to 22 the subreport gets a generated name; from 23 its stored name is read, which the
        // builder leaves empty.
        EXPECT_EQ(objects[1]->Name, row.Version > 22 ? QString() : QStringLiteral("SubReport1")) << "row " << i;
        EXPECT_EQ(report.TwoPass, -1) << "row " << i;
        EXPECT_EQ(report.InterleavePages, row.Interleave) << "row " << i;
        EXPECT_EQ(report.Datasets.Count(), row.Datasets) << "row " << i;
        if (row.Datasets) {
            auto* clienti = dynamic_cast<TnbDBDataSet*>(static_cast<TnbDataset*>(report.Datasets.Objects(0)));
            ASSERT_TRUE(clienti) << "kind 2 is a database dataset, row " << i;
            // Both the filter flag and the filter text come back only for versions above 26; older
            // rows expect false and empty text.
            EXPECT_EQ(clienti->Filtered, row.Version > 26) << "row " << i;
            EXPECT_EQ(clienti->Filter, row.Version > 26 ? "1" : "") << "row " << i;
        }
        EXPECT_EQ(report.Values->Count(), 1) << "row " << i;
        EXPECT_EQ(report.Variables.ToQStringList(), (QStringList{"Categoria", " Somma"})) << "row " << i;
    }
}

// Only version 21 sets flWordWrap on a text object; 22 reads the same bytes without it.
TEST_F(TTemplateFileTest, Version21GivesTextObjectsWordWrap)
{
    for (int version : {21, 22}) {
        TTemplateBuilder t(version);
        t.Preamble().Page({}).Object(otMemo, 0, {});
        // The font block and the fields after it are the text object's body; the stored style is
        // 2.
        t.Block({"Arial"}).I32(10).U16(2).I32(0).I32(0).U16(0).I32(0).I32(0xFFFFFF).U16(0).Block({});
        TnbReport report;
        ASSERT_TRUE(LoadTemplate(report, t.Bytes));
        const auto* memo = dynamic_cast<TnbMemoView*>(report.Pages->Pages(0)->Objects.at(0));
        ASSERT_TRUE(memo);
        EXPECT_EQ((memo->Flags & flWordWrap) != 0, version == 21) << version;
        EXPECT_EQ(memo->Font.Style, fsBold) << "stored style 2 is bold";
        // Versions this old get generated names, so the first text object is Memo1.
        EXPECT_EQ(memo->Name, "Memo1");
    }
}

// Versions up to 22 name a data band's dataset in FormatStr and look it up among the host's
// components. A missing or empty name warns and loading goes on, a band that is not a data band is
// not looked up, and a component that is not a dataset ends the load with an exception.
TEST_F(TTemplateFileTest, OldTemplatesNameTheirDataBandDatasetsAmongTheHostsComponents)
{
    auto* ordini = new TnbDataset(&Host);
    ordini->SetName("Ordini");
    // A component of another type whose name the last template gives, so that the lookup finds it
    // and the cast fails.
    auto* notADataset = new TComponent(&Host);
    notADataset->SetName("Etichetta");
    TTemplateBuilder::TObject band;
    band.FrameLines = btDetailData;
    TTemplateBuilder t(22);
    t.Preamble().Page({});
    // Three data bands: one found, one missing and one with an empty name, so two warnings follow.
    for (const char* name : {"Ordini", "Mancante", ""}) {
        band.FormatStr = name;
        t.Object(otBand, 0, band);
    }
    band.FrameLines = btGroupHeader; // not a data band: its condition is no dataset
    band.FormatStr = "[Gruppo]";
    t.Object(otBand, 0, band);
    TnbReport report(&Host);
    ASSERT_TRUE(LoadTemplate(report, t.Bytes));
    // Ordini warns about nothing and the group header's condition is never looked up.
    ASSERT_EQ(Ui.Ui.Messages.size(), 2u);
    EXPECT_EQ(Ui.Ui.Messages[0].Text, "Non è stato trovato il nbDataset: Mancante");
    EXPECT_EQ(Ui.Ui.Messages[0].Caption, "Attenzione");
    EXPECT_EQ(Ui.Ui.Messages[0].Flags, MB_ICONWARNING);
    EXPECT_EQ(Ui.Ui.Messages[1].Text, "Non è stato trovato il nbDataset: ") << "an empty name names nothing";
    QStringList names;
    for (TnbView* view : report.Pages->Pages(0)->Objects)
        names << view->Name;
    // The names are generated in order whether or not the dataset was found.
    EXPECT_EQ(names, (QStringList{"Band1", "Band2", "Band3", "Band4"}));

    band.FrameLines = btMasterData;
    band.FormatStr = "Etichetta";
    TTemplateBuilder wrong(22);
    wrong.Preamble().Page({}).Object(otBand, 0, band);
    // The failed cast leaves LoadTemplate as an exception, not as a message and a false result.
    EXPECT_THROW(LoadTemplate(report, wrong.Bytes), EInvalidCast);
}

// References that cannot be resolved are warned about and dropped from the list, while an entry
// sharing its name with a dataset already listed leaves that dataset in place.
TEST_F(TTemplateFileTest, TheDatasetListWarnsAboutReferencesItCannotResolve)
{
    TnbReport report;
    auto* kept = new TnbDataset(nullptr);
    kept->SetName("Clienti");
    // The report already lists Clienti before loading.
    report.Datasets.Add("Clienti", kept);
    TTemplateBuilder t(29);
    t.DatasetCount(4)
        .DbDataset(1, "Main.Nessuno", 0, "", "Perso")
        .DbDataset(1, "Main.Clienti", 2, "[X] = 1", "CLIENTI") // the listed one of that name stays
        .DbDataset(1, "Nessuno.Clienti", 1, "", "Perso2")
        .PlainDataset("Righe", 1, 2, 7);
    t.Preamble().Page({});
    // The report has no owner, yet Main.Clienti gives no warning; only Main.Nessuno and
    // Nessuno.Clienti do.
    ASSERT_TRUE(LoadTemplate(report, t.Bytes));
    ASSERT_EQ(Ui.Ui.Messages.size(), 2u);
    EXPECT_EQ(Ui.Ui.Messages[0].Text, "Non è stato trovato il nbDataset: Main.Nessuno");
    EXPECT_EQ(Ui.Ui.Messages[1].Text, "Non è stato trovato il nbDataset: Nessuno.Clienti");
    ASSERT_EQ(report.Datasets.Count(), 2);
    EXPECT_EQ(report.Datasets.Objects(0), kept);
    const auto* righe = static_cast<TnbDataset*>(report.Datasets.Objects(1));
    // The plain dataset's stored range fields read back as rbCurrent, reCount and a count of 7.
    EXPECT_EQ(righe->RangeBegin, rbCurrent);
    EXPECT_EQ(righe->RangeEnd, reCount);
    EXPECT_EQ(righe->RangeEndCount, 7);
}

// A body that ends without a variable section leaves the report's earlier values and variables as
// they were.
TEST_F(TTemplateFileTest, ABodyWithoutVariablesKeepsTheEarlierOnesAndATagAboveTenEndsIt)
{
    TnbReport report;
    report.Values->AddEntry();
    report.Variables.Add("Vecchia");
    TTemplateBuilder t(29);
    // A tag above ten ends the body, so the bytes after it are never read.
    t.DatasetCount(0).Preamble().Page({}).U8(0x0B).Bytes.append("anything at all");
    ASSERT_TRUE(LoadTemplate(report, t.Bytes));
    EXPECT_EQ(report.Values->Count(), 1);
    EXPECT_EQ(report.Variables.ToQStringList(), QStringList{"Vecchia"});

    TTemplateBuilder noPages(29);
    noPages.DatasetCount(0).Preamble();
    // The same report is loaded again, and its pages are replaced by none.
    ASSERT_TRUE(LoadTemplate(report, noPages.Bytes));
    EXPECT_EQ(report.Pages->Count(), 0) << "a body that ends after its preamble has no pages";
}

// A save the format cannot hold throws before writing, so the stream keeps exactly what it held
// before.
TEST_F(TTemplateFileTest, TheWriterRefusesWhatTheFormatCannotHoldAndWritesNothing)
{
    TnbReport report;
    // With the page a new report starts with, this makes 257 pages, and the last one gets an
    // object.
    for (int i = 0; i < 256; ++i)
        report.Pages->Add();
    report.Pages->Pages(256)->Objects.push_back(new TnbMemoView(&report));
    TMemoryStream stream;
    stream.WriteBytes("keep");
    EXPECT_THROW(report.SaveToStream(stream), Exception);
    EXPECT_EQ(stream.Data(), QByteArray("keep"));

    TnbReport lines;
    // 65,536 variable lines, one more than a 16-bit count can hold.
    for (int i = 0; i <= 65535; ++i)
        lines.Variables.Add(QString());
    TMemoryStream second;
    EXPECT_THROW(lines.SaveToStream(second), Exception);
    EXPECT_EQ(second.Size(), 0);
}

// Each row changes one value; rows with an Error expect that exact message and an empty stream,
// while the others must read back without messages and save again to the same bytes.
TEST_F(TTemplateFileTest, WhatTheWriterSavesReadsBackOrTheWriterRefusesItNamingWhy)
{
    // Each row sets one value on a band and a text object a host built by code; what the reader
    // would refuse as a damaged template is refused by the writer, before a byte is written.
    struct Row {
        const char* Name;
        std::function<void(TnbReport&, TnbBandView&, TnbMemoView&)> Set;
        const char* Error; // none: saved and read back to the same bytes
    };
    const Row rows[] = {
        /* 1 */ {"a band of height -20", [](TnbReport&, TnbBandView& b, TnbMemoView&) { b.DY = -20; },
                 "Impossibile salvare il report: L'oggetto \"Band1\" ha posizione o dimensioni non valide (0, 100, 718, -20)."},
        /* 2 */ {"a text of width -300 and height -18",
                 [](TnbReport&, TnbBandView&, TnbMemoView& m) {
                     m.DX = -300;
                     m.DY = -18;
                 },
                 "Impossibile salvare il report: L'oggetto \"Memo1\" ha posizione o dimensioni non valide (40, 100, -300, -18)."},
        /* 3 */ {"a text of width and height 0",
                 [](TnbReport&, TnbBandView&, TnbMemoView& m) {
                     m.DX = 0;
                     m.DY = 0;
                 },
                 nullptr},
        /* 4 */ {"a text left of and above the page", [](TnbReport&, TnbBandView&, TnbMemoView& m) { m.X = -40, m.Y = -10; },
                 nullptr},
        /* 5 */ {"a text beyond the coordinates a page can hold",
                 [](TnbReport&, TnbBandView&, TnbMemoView& m) { m.X = kMaxViewCoordinate + 1; },
                 "Impossibile salvare il report: L'oggetto \"Memo1\" ha posizione o dimensioni non valide (1000001, 100, 300, "
                 "18)."},
        /* 6 */ {"a frame width of -1", [](TnbReport&, TnbBandView&, TnbMemoView& m) { m.FrameWidth = -1; },
                 "Impossibile salvare il report: L'oggetto \"Memo1\" ha uno spessore della cornice non valido (-1)."},
        /* 7 */ {"a font of size 0", [](TnbReport&, TnbBandView&, TnbMemoView& m) { m.Font.SetSize(0); },
                 "Impossibile salvare il report: L'oggetto \"Memo1\" ha una dimensione del carattere non valida (0)."},
        /* 8 */ {"a page scale of -100", [](TnbReport& r, TnbBandView&, TnbMemoView&) { r.Pages->Pages(0)->ScaleX = -100; },
                 "Impossibile salvare il report: Intestazione di pagina non valida (carta 2100 x 2970, colonne 0, scala -100 x "
                 "100)."},
        /* 9 */ {"margins that leave nothing to print on",
                 [](TnbReport& r, TnbBandView&, TnbMemoView&) { r.Pages->Pages(0)->Margins = {38, 600, 38, 600}; },
                 "Impossibile salvare il report: Margini senza area di stampa (38, 600, 38, 600)."},
        /* 10 */ {"a page of one hundred columns", [](TnbReport& r, TnbBandView&, TnbMemoView&) { r.Pages->Pages(0)->ColumnCount = 100; },
                  nullptr},
        /* 11 */ {"a subreport showing its own page",
                 [](TnbReport& r, TnbBandView&, TnbMemoView&) {
                     auto* sub = new TnbSubReportView(&r);
                     // A subreport on page 0 that shows page 0 is refused.
                     sub->PageIndex = 0;
                     r.Pages->Pages(0)->Objects.push_back(sub);
                 },
                 "Impossibile salvare il report: Sottoreport con indice di pagina non valido: 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TnbReport report;
        // Every row starts from a new report holding a master data band at (0, 100, 718, 20) and a
        // text object at (40, 100, 300, 18) on page 0.
        auto* band = new TnbBandView(&report);
        band->FrameLines = btMasterData;
        band->Y = 100;
        band->DX = 718;
        band->DY = 20;
        auto* memo = new TnbMemoView(&report);
        memo->X = 40;
        memo->Y = 100;
        memo->DX = 300;
        memo->DY = 18;
        // Assigning the vector leaves page 0 holding just these two objects.
        report.Pages->Pages(0)->Objects = {band, memo};
        row.Set(report, *band, *memo);
        TMemoryStream stream;
        QString error;
        try {
            report.SaveToStream(stream);
        } catch (const Exception& e) {
            error = e.Message();
        }
        if (row.Error) {
            EXPECT_EQ(error, QString::fromUtf8(row.Error));
            // A refused save writes nothing, not even part of a header.
            EXPECT_EQ(stream.Size(), 0);
            continue;
        }
        ASSERT_EQ(error, QString());
        TnbReport copy;
        // The default report has no Host, so rows that save must read back without any dataset
        // lookups.
        EXPECT_TRUE(LoadTemplate(copy, stream.Data()));
        EXPECT_TRUE(Ui.Ui.Messages.empty());
        EXPECT_EQ(SavedTemplate(copy).toHex(), stream.Data().toHex());
    }
}

TEST_F(TTemplateFileTest, AnOldTemplatesObjectScaledBeyondTheLimitsIsRefusedAsTheWriterWouldRefuseIt)
{
    // Versions before 24 grow every coordinate by 1123/1088: 999,000 becomes 1,031,137, more than
    // a template may hold. Read as it stood, such an object could never be saved.
    struct Row {
        const char* Name;
        int32_t X;
        bool Loads;
    };
    // 968,000 × 1123 / 1088 is 999,139.7, read as 999,140 and within the limit; 999,000 gives
    // 1,031,137.
    const Row rows[] = {{"near the limit, scaled within it", 968'000, true}, {"scaled past the limit", 999'000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TTemplateBuilder::TObject memo;
        memo.X = row.X;
        memo.DX = 10;
        memo.DY = 10;
        TTemplateBuilder t(23, false);
        t.DatasetCount(0).Preamble().Page({});
        // Only the geometry matters here; the object is a band carrying X 968,000 or 999,000 and a
        // size of 10 × 10.
        t.Object(otBand, 0, memo);
        t.Variables({}, {});
        TnbReport report(&Host);
        Ui.Ui.Messages.clear();
        // A refused object makes LoadTemplate return false with the damaged-template message,
        // rather than throw.
        EXPECT_EQ(LoadTemplate(report, t.Bytes), row.Loads);
        if (row.Loads) {
            EXPECT_EQ(report.Pages->Pages(0)->Objects.at(0)->X, 999'140);
            // The object that was scaled within the limit also saves.
            EXPECT_FALSE(SavedTemplate(report).isEmpty());
        } else {
            ASSERT_EQ(Ui.Ui.Messages.size(), 1u);
            EXPECT_EQ(Ui.Ui.Messages[0].Text, TemplateDamagedMessage());
        }
    }
}
