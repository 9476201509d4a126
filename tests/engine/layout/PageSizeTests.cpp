// What a prepared page weighs: a picture adds what it shows, however large it says it is, and a
// page that grows past what it may hold ends the build with an error instead of coming out blank.

#include "LayoutFixture.h"

#include "engine/objects/PictureGraphic.h"
#include "engine/objects/PictureView.h"
#include "engine/Preparation.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/core/Streams.h"

#include <QtEndian>

using namespace LayoutTest;

namespace {

void PutU16(QByteArray& bytes, int at, uint16_t value)
{
    qToLittleEndian(value, bytes.data() + at);
}
void PutU32(QByteArray& bytes, int at, uint32_t value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// An 8-bit run-length coded bitmap of width x height: a few blue runs on the first row, then the
// end of the bitmap. A few hundred bytes that rightly declare millions of pixels.
QByteArray RunLengthBitmap(int width, int height)
{
    QByteArray runs;
    for (int x = 0; x < 8; ++x)
        runs.append(char(250)).append(char(1));
    runs.append(char(0)).append(char(1)); // end of bitmap
    const int palette = 2 * 4;
    QByteArray bytes(14 + 40 + palette, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutU32(bytes, 2, uint32_t(bytes.size() + runs.size()));
    PutU32(bytes, 10, uint32_t(bytes.size()));
    PutU32(bytes, 14, 40);
    PutU32(bytes, 18, uint32_t(width));
    PutU32(bytes, 22, uint32_t(height));
    PutU16(bytes, 26, 1);
    PutU16(bytes, 28, 8);
    PutU32(bytes, 30, 1); // BI_RLE8
    PutU32(bytes, 34, uint32_t(runs.size()));
    PutU32(bytes, 46, 2); // colours used
    PutU32(bytes, 54, 0xFFFFFF);
    PutU32(bytes, 58, 0x0000FF);
    return bytes + runs;
}

// A metafile of a frame and one rectangle whose frame declares width x height.
QByteArray LargeFrameMetafile(int width, int height)
{
    TMetafile metafile;
    metafile.SetWidth(width);
    metafile.SetHeight(height);
    {
        TMetafileCanvas canvas(metafile);
        canvas.Rectangle(10, 10, width - 10, height - 10);
    }
    return metafile.StoredData();
}

class TPageSizeTest : public TLayoutTest {
protected:
    // A master band over two records, each with its line of text.
    void TwoRecords(int bandHeight = 40)
    {
        TClientDataSet* table = MakeTable(QStringLiteral("Righe"), {QStringLiteral("SNome")},
                                          {{QStringLiteral("r1")}, {QStringLiteral("r2")}});
        MakeDataSet(QStringLiteral("dsRighe"), table);
        AddBand(btMasterData, 100, bandHeight, QStringLiteral("dsRighe"));
        AddMemo(200, 100, 100, 18, QStringLiteral("[SNome]"));
    }
    qint64 PageBytes(int index) const { return Report->EMFPages->Pages(index).MetafileData().size(); }
};

} // namespace

TEST_F(TPageSizeTest, APictureDeclaringMorePixelsThanItShowsAddsOnlyWhatItShows)
{
    struct Row {
        const char* Name;
        uint8_t Format;
        QByteArray Data;
        uint16_t Flags;
    };
    const QByteArray bitmap = RunLengthBitmap(2000, 2000);
    const QByteArray metafile = LargeFrameMetafile(3000, 3000);
    const Row rows[] = {
        {"a bitmap of a few bytes declaring 2000 x 2000, at its own size", gfBitmap, bitmap, 0},
        {"the same bitmap stretched", gfBitmap, bitmap, poStretched},
        {"a metafile whose frame is 3000 x 3000, at its own size", gfMetafile, metafile, 0},
        {"the same metafile stretched", gfMetafile, metafile, poStretched | poKeepProportions},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        SetUp();
        TwoRecords();
        auto* picture = new TnbPictureView(Report);
        picture->X = 40;
        picture->Y = 100;
        picture->DX = 30;
        picture->DY = 18;
        picture->Flags = row.Flags;
        picture->Picture = CreateGraphic(row.Format);
        picture->Picture->LoadFromBytes(row.Data);
        Page->Objects.push_back(picture);
        Prepare();
        ASSERT_EQ(PageCount(), 1);
        EXPECT_EQ(Texts(0), (QStringList{"r1", "r2"}));
        // Two 31 x 19 pictures of 24-bit pixels, the text and the page's frame.
        EXPECT_LT(PageBytes(0), 16 * 1024);
        EXPECT_LE(picture->WorkBitmap.width(), 31);
        EXPECT_LE(picture->WorkBitmap.height(), 19);
    }
}

TEST_F(TPageSizeTest, APageThatCannotBeCompletedEndsTheBuildWithAnErrorNamingIt)
{
    TwoRecords();
    // Under the bound the page completes; over it, the build says which page it could not finish.
    Engine().OutputPageByteLimit = 64 * 1024;
    Prepare();
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(Texts(0), (QStringList{"r1", "r2"}));

    Engine().OutputPageByteLimit = 200;
    Report->PrepareReport();
    ASSERT_TRUE(Engine().PreparationFailed) << "a page was lost without an error";
    const QString error = Engine().PreparationError;
    EXPECT_TRUE(error.startsWith(QStringLiteral("Si è verificato un errore durante la fase di preparazione\n"
                                                 "Impossibile completare la pagina 1 del report: Metafile troppo grande (")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("\nPagina: 1"))) << error.toStdString();
    // The page stays, blank but whole, so that what was built can be saved and read back.
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(Texts(0), QStringList());
    TMemoryStream stream;
    Report->EMFPages->SaveToStream(stream);
    TnbEMFPages again(nullptr);
    TMemoryStream back(stream.Data());
    again.LoadFromStream(back);
    EXPECT_EQ(again.Count(), 1);
}
