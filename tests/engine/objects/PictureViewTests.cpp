/*
 * Tests the picture object: its defaults, how it fits a graphic into its frame, what design mode
 * draws instead, its saved record, copying, pictures from BLOB fields and its popup options. A
 * fixture resets the engine's shared state and creates a 100 x 100 view at (10, 20). Its Draw sets
 * the engine mode and draws onto a recording canvas. Each test then compares the canvas calls as
 * strings. Mode 0 is design; mode 1 is building or printing, as the test names show.
 */
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/PictureView.h"
#include "engine/Report.h"
#include "engine/data/Values.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include "support/RecordingCanvas.h"
#include "support/TemplateFixtures.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

QImage Filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Builds a loaded bitmap graphic by encoding a solid image as BMP. The image is converted to RGB32
// first so every pixel is opaque.
std::unique_ptr<TGraphic> Bitmap(int width, int height, QColor colour = Qt::blue)
{
    std::unique_ptr<TGraphic> g = CreateGraphic(gfBitmap);
    g->LoadFromBytes(Encoded(Filled(width, height, colour).convertToFormat(QImage::Format_RGB32), "BMP"));
    return g;
}

// Turns each recorded call into its text form, so that a whole drawing can be compared with one
// list of strings.
QStringList Drawn(const TRecordingCanvas& canvas)
{
    QStringList calls;
    for (const TCanvasCall& call : canvas.Calls)
        calls << call.ToString();
    return calls;
}

// TearDown resets the engine state again, so that no mode or setting from one test reaches the
// next.
class TPictureViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        View = std::make_unique<TnbPictureView>(nullptr);
        View->X = 10;
        View->Y = 20;
        View->DX = 100;
        View->DY = 100;
    }
    void TearDown() override { ResetEngineState(); }

    // The engine mode is global, so it is set before every drawing rather than once in SetUp.
    QStringList Draw(uint8_t engineMode = 1)
    {
        Engine().EngineMode = engineMode;
        TRecordingCanvas canvas;
        View->Draw(canvas);
        return Drawn(canvas);
    }

    std::unique_ptr<TnbPictureView> View;
};

} // namespace

TEST_F(TPictureViewTest, ANewPictureIsStretchedInProportionAndNamedAfterItsClass)
{
    // Flags 5 is the default layout, which the test's name describes as stretched in proportion.
    EXPECT_EQ(View->Flags, 5);
    EXPECT_EQ(View->ObjectType, otPicture);
    EXPECT_EQ(View->Name, "Picture1");
    EXPECT_FALSE(View->Picture);
}

TEST_F(TPictureViewTest, LayoutsStretchKeepProportionsCentreOrClip)
{
    struct Row {
        QSize Image;
        uint16_t Flags;
        QStringList Expected; // the drawing calls while building
        QSize Work;           // what was rendered: what shows, at most the picture's own pixels
    };
    // The inner rectangle of a 100 x 100 object at (10, 20) without frame lines is 101 x 101.
    const Row rows[] = {
        /* 0 */ {{200, 100}, poStretched | poKeepProportions, {"StretchDraw 10,20,101,50"}, {101, 50}},
        /* 1 */ {{200, 100}, poStretched | poKeepProportions | poCenter, {"StretchDraw 10,45,101,50"}, {101, 50}},
        /* 2 */ {{100, 200}, poStretched | poKeepProportions, {"StretchDraw 10,20,50,101"}, {50, 101}},
        /* 3 */ {{100, 200}, poStretched | poKeepProportions | poCenter, {"StretchDraw 35,20,50,101"}, {50, 101}},
        /* 4 */ {{200, 100}, poStretched | poCenter, {"StretchDraw 10,20,101,101"}, {101, 100}}, // centre needs proportions
        /* 5 */ {{5, 10}, poStretched | poKeepProportions, {"StretchDraw 10,20,50,101"}, {5, 10}}, // kx 20 >= ky 10
        // Centred at its own size, 200 wide in 101: only the part inside the object is written.
        /* 6 */ {{200, 100}, poCenter,
                 {"SaveDC", "IntersectClipRect 10,20,111,121", "StretchDraw 10,20,101,100", "RestoreDC -1"}, {101, 100}},
        /* 7 */ {{30, 40}, 0, {"SaveDC", "IntersectClipRect 10,20,111,121", "StretchDraw 10,20,30,40", "RestoreDC -1"}, {30, 40}},
    };
    // Worked example for row 0: 200 x 100 into 101 x 101 scales by 101 / 200. That gives 101 x
    // 50.5, drawn 50 high. Centring it (row 1) moves it down by (101 - 50) / 2, rounded to 25, so
    // y goes from 20 to 45.
    for (size_t i = 0; i < std::size(rows); ++i) {
        View->Picture = Bitmap(rows[i].Image.width(), rows[i].Image.height());
        View->Flags = rows[i].Flags;
        EXPECT_EQ(Draw(), rows[i].Expected) << "row " << i;
        EXPECT_EQ(View->WorkBitmap.size(), rows[i].Work) << "row " << i;
        // Pixel (1, 1) being blue shows that the work bitmap holds the picture itself, not only
        // its size.
        EXPECT_EQ(View->WorkBitmap.pixel(1, 1), qRgb(0, 0, 255)) << "row " << i;
    }
    // Proportions round half to even: 5 x 10 in a strip 5 high is 2.5 wide, drawn 2 wide.
    View->Picture = Bitmap(5, 10);
    View->Flags = poStretched | poKeepProportions;
    View->DY = 5;
    EXPECT_EQ(Draw(), QStringList{"StretchDraw 10,20,2,6"});
}

TEST_F(TPictureViewTest, WithoutAnImageDesignShowsAPlaceholderAndPrintingOnlyTheFrame)
{
    const QStringList design = Draw(0);
    ASSERT_FALSE(design.isEmpty());
    // In design, an object without an image shows the placeholder text, clipped to its inner
    // rectangle.
    EXPECT_TRUE(design.contains("ExtTextOut 12,22 clip 10,20,101,101 \"[Immagine]\"")) << design.join(" | ").toStdString();
    EXPECT_EQ(Draw(1), QStringList()) << "no fill, no frame lines: nothing at all";
    View->FrameLines = 15;
    View->FillColor = 0xFFFFFF;
    // With frame lines and a fill, printing fills the 100 x 100 area, then frames it. The frame
    // rectangle's far corner is one past the inner 101 x 101.
    EXPECT_EQ(Draw(1), (QStringList{"FillRect 10,20,100,100", "Rectangle 10,20,111,121"}));
    // An empty graphic of a class draws like no graphic.
    View->Picture = CreateGraphic(gfJpeg);
    EXPECT_EQ(Draw(1), (QStringList{"FillRect 10,20,100,100", "Rectangle 10,20,111,121"}));
}

TEST_F(TPictureViewTest, InvisiblePicturesAreSkippedWhilePrintingAndCrossedInDesign)
{
    View->Picture = Bitmap(20, 20);
    // Visible is cleared only after a picture is set, so the skip comes from visibility, not from
    // the missing image.
    View->Visible = 0;
    EXPECT_EQ(Draw(1), QStringList());
    const QStringList design = Draw(0);
    ASSERT_GE(design.size(), 4);
    // In design, the last four calls cross the object from corner to corner over its 100 x 100
    // bounds.
    EXPECT_EQ(design.mid(design.size() - 4), (QStringList{"MoveTo 10,20", "LineTo 110,120", "MoveTo 110,20", "LineTo 10,120"}));
}

TEST_F(TPictureViewTest, TheWorkBitmapIsClearedBeforeEachPicture)
{
    View->Picture = Bitmap(32, 32, Qt::blue);
    Draw();
    // A fully transparent icon follows the blue bitmap. Any blue left in the reused work bitmap
    // would show through it, so white here proves the bitmap was cleared.
    QImage transparent = Filled(32, 32, Qt::transparent);
    std::unique_ptr<TGraphic> icon = CreateGraphic(gfIcon);
    icon->LoadFromBytes(Encoded(transparent, "ICO"));
    View->Picture = std::move(icon);
    Draw();
    EXPECT_EQ(View->WorkBitmap.pixel(5, 5), qRgb(255, 255, 255)) << "nothing of the blue picture is left";
}

TEST_F(TPictureViewTest, TheRecordCarriesTheFormatTheEndOffsetAndTheGraphicsOwnBytes)
{
    TMemoryStream plain;
    View->TnbView::SaveToStream(plain);
    TMemoryStream none;
    View->SaveToStream(none);
    // With no picture, the record adds only one format byte and a 32-bit end offset to the plain
    // view record.
    EXPECT_EQ(none.Size(), plain.Size() + 5) << "format 0: the format byte and the offset";
    none.SetPosition(plain.Size());
    EXPECT_EQ(none.ReadU8(), gfNone);
    // The offset is absolute: it equals the stream size, which is the position right after the
    // offset.
    EXPECT_EQ(none.ReadI32(), none.Size()) << "the end offset points right after itself";

    View->Picture = Bitmap(3, 2);
    TMemoryStream stream;
    // Three leading bytes shift the record, so the end offset must be 3 + plain record + 5 +
    // graphic bytes. This shows it counts from the stream start.
    stream.WriteBytes("xyz"); // offsets count from the start of the stream
    View->SaveToStream(stream);
    const QByteArray data = View->Picture->Data();
    EXPECT_EQ(stream.Size(), 3 + plain.Size() + 5 + data.size());
    EXPECT_EQ(stream.Position(), stream.Size());
    stream.SetPosition(3 + plain.Size());
    EXPECT_EQ(stream.ReadU8(), gfBitmap);
    EXPECT_EQ(stream.ReadI32(), stream.Size());
    EXPECT_EQ(stream.ReadBytes(data.size()), data);

    TnbPictureView copy(nullptr);
    stream.SetPosition(3);
    // Loading from the record's start must consume exactly up to the end offset and rebuild a
    // graphic with the same bytes.
    copy.LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_TRUE(copy.Picture);
    EXPECT_EQ(copy.Picture->Data(), data);
}

TEST_F(TPictureViewTest, AssignCopiesThePictureAndRefusesOtherClasses)
{
    View->Picture = Bitmap(4, 4);
    View->Flags = poCenter;
    TnbPictureView copy(nullptr);
    copy.Assign(*View);
    ASSERT_TRUE(copy.Picture);
    EXPECT_EQ(copy.Picture->Data(), View->Picture->Data());
    // Distinct pointers show that Assign clones the graphic instead of sharing it.
    EXPECT_NE(copy.Picture.get(), View->Picture.get());
    EXPECT_EQ(copy.Flags, poCenter);
    TnbMemoView memo(nullptr);
    EXPECT_THROW(copy.Assign(memo), EInvalidCast);
}

TEST_F(TPictureViewTest, BlobFieldsGiveTheirImageByItsFirstBytes)
{
    TClientDataSet table;
    table.FieldDefs().Add("Foto", ftBlob);
    table.CreateDataSet();
    TField* field = table.FindField("Foto");
    const QByteArray bmp = Encoded(Filled(6, 4, Qt::red).convertToFormat(QImage::Format_RGB32), "BMP");
    auto put = [&](const QVariant& value) {
        table.Append();
        field->SetValue(value);
        table.Post();
    };

    // Each put appends a record, which becomes the current one that LoadBlobField reads.
    put(bmp);
    View->LoadBlobField(*field);
    EXPECT_EQ(View->BlobLoaded, 1);
    ASSERT_TRUE(View->BlobPicture);
    EXPECT_EQ(View->BlobPicture->Format(), gfBitmap);
    EXPECT_EQ(View->BlobPicture->Data(), bmp);

    // The 8 leading bytes are skipped by recognising the bitmap's signature at offset 8, so only
    // the BMP bytes are stored.
    put(QByteArray("OLEHEAD!") + bmp); // the same image behind an 8-byte header
    View->BlobLoaded = 0;
    View->LoadBlobField(*field);
    ASSERT_TRUE(View->BlobPicture);
    EXPECT_EQ(View->BlobPicture->Data(), bmp);

    put(QVariant());
    View->BlobLoaded = 0;
    View->LoadBlobField(*field);
    EXPECT_EQ(View->BlobLoaded, 1);
    EXPECT_FALSE(View->BlobPicture) << "a null field empties the BLOB picture";

    // Unrecognised bytes raise an Exception whose message is checked exactly, in the program's
    // Italian.
    put(QByteArray("GIF89a and the rest"));
    try {
        View->LoadBlobField(*field);
        FAIL() << "an unknown image is an error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Formato immagine sconosciuto.");
    }
}

TEST_F(TPictureViewTest, ThePopupTogglesTheOptionOnEverySelectedObject)
{
    TnbPopupMenu menu;
    View->Flags = poStretched;
    View->AddPopupItems(menu);
    // A separator comes first, then three options. An asterisk marks a checked item; only Adattato
    // is checked, because Flags is poStretched.
    ASSERT_EQ(menu.size(), 4u);
    QStringList captions;
    for (const TnbPopupItem& item : menu)
        captions << item.Caption + (item.Checked ? "*" : "");
    EXPECT_EQ(captions, (QStringList{"-", "Adattato*", "Centra immagine", "Mantieni le proporzioni"}));

    struct TDesigner : TnbDesigner {
        TnbPage* Page = nullptr;
        std::vector<TnbView*> Changed;
        TnbPage* CurrentPage() override { return Page; }
        void TemplateLoaded() override {}
        void ViewChanged(TnbView* view) override { Changed.push_back(view); }
    } designer;
    TnbReport report;
    designer.Page = report.Pages->Pages(0);
    auto* selected = AddView<TnbMemoView>(report, 0);
    selected->Selected = 1;
    auto* other = AddView<TnbPictureView>(report, 0);
    // The designer is set only around the click and cleared right after, since it lives on this
    // test's stack.
    Globals().ActiveDesigner = &designer;
    // Clicking the centre option sets poCenter on the selected memo of the designer's current
    // page. The unselected picture keeps its default flags. ViewChanged is reported only for the
    // menu's own view.
    menu[2].OnClick(menu[2]);
    Globals().ActiveDesigner = nullptr;
    EXPECT_TRUE(menu[2].Checked);
    EXPECT_EQ(selected->Flags & poCenter, poCenter);
    EXPECT_EQ(other->Flags, 5) << "not selected";
    EXPECT_EQ(designer.Changed, std::vector<TnbView*>{View.get()});
}

TEST_F(TPictureViewTest, WhileBuildingAVariableBoundToABlobFieldGivesThePicture)
{
    TClientDataSet table;
    table.FieldDefs().Add("Foto", ftBlob);
    table.CreateDataSet();
    TField* field = table.FindField("Foto");
    table.Append();
    field->SetValue(Encoded(Filled(40, 20, Qt::red).convertToFormat(QImage::Format_RGB32), "BMP"));
    table.Post();
    TnbReport report;
    TnbValue* foto = report.Values->Items(report.Values->AddEntry());
    report.Values->NameList.SetString(0, "Foto");
    foto->Kind = 1;
    foto->Field = field;
    // The variable Foto is bound to the BLOB field (Kind 1, Field set). HasBlobFields is set, and
    // the memo line [Foto] names it for the view.
    report.HasBlobFields = true;
    View->Report = &report;
    View->Memo.Add("[Foto]");
    View->Picture = Bitmap(10, 10, Qt::blue);

    // While building, the field's 40 x 20 red image replaces the stored 10 x 10 blue one. Fitted
    // into 101 x 101, it becomes 101 x 50.5, drawn 50 high.
    EXPECT_EQ(Draw(1), QStringList{"StretchDraw 10,20,101,50"}); // 40 x 20 in proportion
    EXPECT_EQ(View->WorkBitmap.pixel(1, 1), qRgb(255, 0, 0));

    table.Edit();
    field->Clear();
    table.Post();
    EXPECT_EQ(Draw(1), QStringList()) << "a null field draws like an object without image";
    EXPECT_EQ(Draw(0).filter("StretchDraw"), QStringList{"StretchDraw 10,20,100,101"})
        << "in design mode the stored picture shows";
    // The report is a local of this test, so the pointer is cleared before it goes out of scope
    // while the fixture's view lives on.
    View->Report = nullptr;
}
