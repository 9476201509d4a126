#include "engine/objects/PictureGraphic.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/core/Exception.h"
#include "platform/metafile/Jpeg.h"
#include "platform/metafile/Wmf.h"

#include "support/WmfBuilder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstring>

namespace {
QByteArray Encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
    return bytes;
}

QImage TwoColours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, Qt::blue);
    return image;
}

QImage Rendered(const TGraphic& graphic)
{
    QImage out(graphic.Width(), graphic.Height(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    graphic.Draw(p, out.rect());
    return out;
}

// A red rectangle without outline from (10, 10) to (60, 40) on a 100 x 50 metafile.
QByteArray RedRectangleMetafile(uint16_t unitsPerInch = 96)
{
    TWmfBuilder wmf(0, 0, 100, 50, unitsPerInch);
    wmf.Record(0x02FC, {0, TWmfBuilder::Lo(0x0000FF), TWmfBuilder::Hi(0x0000FF), 0}) // red solid brush
        .Record(0x012D, {0})
        .Record(0x02FA, {5, 0, 0, 0, 0}) // null pen
        .Record(0x012D, {1})
        .Record(0x041B, {40, 60, 10, 10});
    return wmf.Bytes();
}
} // namespace

TEST(PictureViewGraphics, RasterFormatsLoadMeasureAndKeepTheirBytes)
{
    const QImage source = TwoColours(40, 20);
    struct Row {
        uint8_t Format;
        QByteArray Data;
    };
    const Row rows[] = {
        /* 0 */ {gfBitmap, Encoded(source, "BMP")},
        /* 1 */ {gfIcon, Encoded(TwoColours(32, 32), "ICO")},
        /* 2 */ {gfJpeg, Encoded(source, "JPG", 95)},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        std::unique_ptr<TGraphic> g = CreateGraphic(rows[i].Format);
        ASSERT_TRUE(g) << "row " << i;
        EXPECT_TRUE(g->Empty());
        g->LoadFromBytes(rows[i].Data);
        EXPECT_EQ(g->Data(), rows[i].Data) << "row " << i;
        const QImage image = Rendered(*g);
        EXPECT_EQ(image.size(), i == 1 ? QSize(32, 32) : QSize(40, 20)) << "row " << i;
        EXPECT_GT(qBlue(image.pixel(2, 2)), 200) << "left half blue, row " << i;
        EXPECT_LT(qRed(image.pixel(2, 2)), 60) << "row " << i;
        EXPECT_GT(qRed(image.pixel(image.width() - 2, 2)), 200) << "right half white, row " << i;
        EXPECT_EQ(g->Clone()->Data(), rows[i].Data);
    }
}

TEST(PictureViewGraphics, DamagedOrAbsurdDataIsRefusedAndLeavesTheGraphicAsItWas)
{
    QByteArray hugeBmp = Encoded(TwoColours(4, 4), "BMP");
    const int32_t huge = 100000;
    std::memcpy(hugeBmp.data() + 18, &huge, 4);
    std::memcpy(hugeBmp.data() + 22, &huge, 4);
    QByteArray hugeJpeg = Encoded(TwoColours(8, 8), "JPG");
    // The frame header (SOF0) holds the height and width big-endian after its length and precision.
    const qsizetype sof = hugeJpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    hugeJpeg[sof + 5] = char(0xFF);
    hugeJpeg[sof + 6] = char(0xFF);
    hugeJpeg[sof + 7] = char(0xFF);
    hugeJpeg[sof + 8] = char(0xFF);
    struct Row {
        uint8_t Format;
        QByteArray Data;
    };
    const Row rows[] = {
        /* 0 */ {gfBitmap, QByteArray("BM")},
        /* 1 */ {gfBitmap, hugeBmp},
        /* 2 */ {gfBitmap, QByteArray(60, 'x')},
        /* 3 */ {gfIcon, QByteArray(6, '\0')},
        /* 4 */ {gfJpeg, QByteArray("\xFF\xD8\xFF", 3)},
        /* 5 */ {gfJpeg, hugeJpeg},
        /* 6 */ {gfMetafile, QByteArray(100, '\0')},
        /* 7 */ {gfMetafile, TWmfBuilder(0, 0, 10, 10, 96).Bytes(true, false)},   // checksum
        /* 8 */ {gfMetafile, TWmfBuilder(0, 0, 10, 10, 0).Bytes()},              // no units per inch
        /* 9 */ {gfMetafile, TWmfBuilder(0, 0, 10, 10, 96).Raw(QByteArray("\x02\0\0\0\0\0", 6)).Bytes()},
        /* 10 */ {gfMetafile, TWmfBuilder(0, 0, 10, 10, 96).Raw(QByteArray("\xFF\0\0\0\0\0", 6)).Bytes()},
        /* 11 */ {gfMetafile, TWmfBuilder(0, 0, 10, 10, 96).Raw(QByteArray("\x05\0", 2)).Bytes(false)},
    };
    const QByteArray good = Encoded(TwoColours(4, 4), "BMP");
    for (size_t i = 0; i < std::size(rows); ++i) {
        std::unique_ptr<TGraphic> g = CreateGraphic(rows[i].Format);
        if (rows[i].Format == gfBitmap)
            g->LoadFromBytes(good);
        EXPECT_THROW(g->LoadFromBytes(rows[i].Data), Exception) << "row " << i;
        EXPECT_EQ(g->Data(), rows[i].Format == gfBitmap ? good : QByteArray()) << "row " << i;
    }
    EXPECT_FALSE(CreateGraphic(0));
    EXPECT_FALSE(CreateGraphic(5));
}

TEST(PictureViewGraphics, PixelDataFarShorterThanTheDeclaredSizeIsRefused)
{
    // A bitmap declaring 5000 x 5000 with one byte of pixel data, as a damaged file held it.
    QByteArray shortBitmap = Encoded(TwoColours(4, 4), "BMP").left(54);
    const int32_t side = 5000;
    std::memcpy(shortBitmap.data() + 18, &side, 4);
    std::memcpy(shortBitmap.data() + 22, &side, 4);
    shortBitmap.append('\0');
    // A bitmap whose last row lacks only its padding, as some writers leave it, still loads.
    const QByteArray full = Encoded(TwoColours(5, 3), "BMP"); // 15-byte rows padded to 16
    const QByteArray unpadded = full.left(full.size() - 1);
    // A JPEG of a few hundred bytes whose frame header declares 4000 x 4000.
    QByteArray shortJpeg = Encoded(TwoColours(8, 8), "JPG");
    const qsizetype sof = shortJpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    qToBigEndian(uint16_t(4000), shortJpeg.data() + sof + 5);
    qToBigEndian(uint16_t(4000), shortJpeg.data() + sof + 7);
    struct Row {
        const char* Name;
        uint8_t Format;
        QByteArray Data;
        bool Loads;
    };
    const Row rows[] = {
        {"a bitmap whose pixel data is shorter than its header declares", gfBitmap, shortBitmap, false},
        {"a JPEG far too short for the size it declares", gfJpeg, shortJpeg, false},
        {"a bitmap without the padding of its last row", gfBitmap, unpadded, true},
        {"a whole bitmap", gfBitmap, full, true},
        {"a whole JPEG", gfJpeg, Encoded(TwoColours(8, 8), "JPG"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        std::unique_ptr<TGraphic> g = CreateGraphic(row.Format);
        if (row.Loads) {
            EXPECT_NO_THROW(g->LoadFromBytes(row.Data));
        } else {
            EXPECT_THROW(g->LoadFromBytes(row.Data), Exception);
            EXPECT_TRUE(g->Empty());
        }
    }
}

TEST(PictureViewGraphics, PlaceableMetafilesPlayTheirDrawingRecords)
{
    std::unique_ptr<TGraphic> g = CreateGraphic(gfMetafile);
    g->LoadFromBytes(RedRectangleMetafile());
    EXPECT_EQ(QSize(g->Width(), g->Height()), QSize(100, 50));
    const QImage image = Rendered(*g);
    EXPECT_EQ(image.pixel(30, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(70, 25), qRgb(255, 255, 255));

    // 1440 units per inch, the usual value: the same drawing at a fifteenth of the size.
    g->LoadFromBytes(RedRectangleMetafile(1440));
    EXPECT_EQ(QSize(g->Width(), g->Height()), QSize(7, 3));
    // Stretched onto a larger target, the window maps onto it.
    QImage big(200, 100, QImage::Format_RGB32);
    big.fill(Qt::white);
    {
        QPainter p(&big);
        g->Draw(p, big.rect());
    }
    EXPECT_EQ(big.pixel(60, 50), qRgb(255, 0, 0));
    EXPECT_EQ(big.pixel(150, 50), qRgb(255, 255, 255));
}

TEST(PictureViewGraphics, MetafileRecordsThatLieAboutTheirSizesAreHarmless)
{
    // Parameters cut short inside the records: a polygon of 1000 points with 2 present, a
    // text of 500 characters with 3, an object index past the table.
    TWmfBuilder wmf(0, 0, 20, 20, 96, 1);
    wmf.Record(0x0324, {1000, 1, 1, 5, 5})
        .RawRecord(0x0521, QByteArray("\xF4\x01" "abc", 5))
        .Record(0x012D, {7})
        .Record(0x01F0, {9})
        .Record(0x0127, {uint16_t(-5)})
        .Record(0x02FC, {0, 0, 0, 0})
        .Record(0x02FC, {0, 0, 0, 0}); // more objects than declared
    std::unique_ptr<TGraphic> g = CreateGraphic(gfMetafile);
    g->LoadFromBytes(wmf.Bytes());
    EXPECT_NO_THROW(Rendered(*g));
}

TEST(PictureViewGraphics, BlobImagesAreRecognisedByTheirFirstBytes)
{
    auto bytes = [](std::initializer_list<int> values) {
        QByteArray b;
        for (int v : values)
            b.append(char(v));
        return b;
    };
    const QByteArray eight(8, 'z');
    // Real metafiles whose bounds start at 0, so that the test at offset 8 holds for them too,
    // and the graphic header (count 1, type 0x0100, size) that stores a picture behind it.
    TMetafile emf;
    emf.SetWidth(40);
    emf.SetHeight(20);
    {
        TMetafileCanvas canvas(emf);
        canvas.Brush.Color = 0x0000FF;
        canvas.FillRect(QRect(0, 0, 20, 10));
    }
    const QByteArray wmf = RedRectangleMetafile();
    auto behindHeader = [&](const QByteArray& picture) {
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(quint32(picture.size()), size.data());
        return bytes({1, 0, 0, 1}) + size + picture;
    };
    struct Row {
        QByteArray Value;
        TGraphicFormat Format;
        int Skip;
        QSize Loads; // a whole picture: the size it loads with from where the skip puts it
    };
    const Row rows[] = {
        /* 0 */ {QByteArray("BM") + QByteArray(20, '\1'), gfBitmap, 0},
        /* 1 */ {eight + "BM" + QByteArray(20, '\1'), gfBitmap, 8},
        /* 2 */ {bytes({0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0}), gfIcon, 0},   // an icon with w8 0 and w10 1
        /* 3 */ {eight + bytes({0, 0, 1, 0, 5, 5}), gfIcon, 8},
        /* 4 */ {bytes({0xFF, 0xD8, 0xFF, 0xE0}), gfJpeg, 0},
        /* 5 */ {eight + bytes({0xFF, 0xD8, 0xFF, 0xE0}), gfJpeg, 8},
        /* 6 */ {bytes({1, 0, 0, 0, 108, 0, 0, 0, 0, 0, 0, 0}), gfMetafile, 0}, // an EMF whose bounds start at 0
        /* 7 */ {bytes({0xD7, 0xCD, 0xC6, 0x9A, 0, 0}), gfMetafile, 0},
        /* 8 */ {eight + bytes({0xD7, 0xCD, 0xC6, 0x9A}), gfMetafile, 8},
        /* 9 */ {eight + bytes({1, 0}), gfMetafile, 8},
        /* 10 */ {QByteArray("GIF89a") + QByteArray(10, 'q'), gfNone, 0},
        /* 11 */ {QByteArray(), gfNone, 0},
        /* 12 */ {bytes({'B'}), gfNone, 0},   // words past the end hold nothing
        /* 13 */ {bytes({0, 0}), gfMetafile, 0},
        /* 14 */ {emf.Data(), gfMetafile, 0, {40, 20}},
        /* 15 */ {wmf, gfMetafile, 0, {100, 50}},
        /* 16 */ {behindHeader(emf.Data()), gfMetafile, 8, {40, 20}},
        /* 17 */ {behindHeader(wmf), gfMetafile, 8, {100, 50}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const TBlobImageKind kind = RecognizeBlobImage(rows[i].Value);
        EXPECT_EQ(kind.Format, rows[i].Format) << "row " << i;
        EXPECT_EQ(kind.Skip, rows[i].Skip) << "row " << i;
        if (!rows[i].Loads.isEmpty()) {
            std::unique_ptr<TGraphic> g = CreateGraphic(kind.Format);
            g->LoadFromBytes(rows[i].Value.mid(kind.Skip));
            EXPECT_EQ(QSize(g->Width(), g->Height()), rows[i].Loads) << "row " << i;
        }
    }
}

TEST(PictureViewGraphics, EnhancedMetafilesKeepTheirBytesAndPlay)
{
    TMetafile recorded;
    recorded.SetWidth(100);
    recorded.SetHeight(50);
    {
        TMetafileCanvas canvas(recorded);
        canvas.Brush.Color = 0x0000FF; // red
        canvas.FillRect(QRect(10, 10, 50, 30));
    }
    std::unique_ptr<TGraphic> g = CreateGraphic(gfMetafile);
    g->LoadFromBytes(recorded.Data());
    EXPECT_EQ(g->Data(), recorded.Data());
    EXPECT_EQ(QSize(g->Width(), g->Height()), QSize(recorded.Width(), recorded.Height()));
    const QImage image = Rendered(*g);
    EXPECT_EQ(image.pixel(30, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(80, 45), qRgb(255, 255, 255));
    EXPECT_THROW(g->LoadFromBytes(recorded.Data().left(recorded.Data().size() - 4)), Exception);
    EXPECT_EQ(g->Data(), recorded.Data()) << "a damaged metafile leaves the picture as it was";
}

TEST(PictureViewGraphics, AMetafileOfSizeZeroLoadsButDrawsNothing)
{
    std::unique_ptr<TGraphic> g = CreateGraphic(gfMetafile);
    g->LoadFromBytes(TWmfBuilder(5, 5, 5, 5, 96).Bytes());
    EXPECT_FALSE(g->Empty());
    EXPECT_EQ(g->Width(), 0);
    EXPECT_FALSE(g->IsDrawable());
    EXPECT_FALSE(IsPictureSizeAllowed(kMaxPictureSide + 1, 1));
    EXPECT_FALSE(IsPictureSizeAllowed(10000, 10000));
    EXPECT_FALSE(IsPictureSizeAllowed(-1, 5));
}

TEST(PictureViewGraphics, MetafileTextUnderAnyMappingIsDrawnOrLeftOutWithoutACrash)
{
    // A placeable metafile's window may stretch its text thousands to one, along an axis or,
    // turned by the font's escapement, along a diagonal. The text is drawn where its glyphs fit
    // the device and left out where not; the program goes on. Each text is centred on its
    // baseline, so that the middle H's bar lies in the picture.
    enum class TInk { Drawn, LeftOut, Sliver };
    struct Row {
        const char* Name;
        int16_t ExtX, ExtY, OrgX, OrgY; // the window mapped onto the 100 x 50 picture
        int16_t TextX, TextY, Escapement, Height;
        TInk Ink; // a sliver thinner than a pixel may ink no pixel: it only has to play
    };
    const Row rows[] = {
        {"plain", 100, 50, 0, 0, 50, 30, 0, -12, TInk::Drawn},
        {"turned by 45 degrees", 100, 50, 0, 0, 50, 30, 450, -12, TInk::Drawn},
        {"800 times wider than high, 10,400 by 13 pixels", 1, 400, 0, 0, 0, 237, 0, -104, TInk::Drawn},
        {"800 times higher than wide", 1600, 1, 0, -75, 800, 0, 0, -208, TInk::Drawn},
        {"turned by 45 degrees, stretched 23,000 to 1 along x", 1, 11500, 0, 0, 0, 5750, 450, -12, TInk::Sliver},
        {"turned by 45 degrees, stretched 11,500 to 1 along y", 23000, 1, 0, 0, 11500, 0, 450, -12, TInk::Sliver},
        {"a glyph longer than any page", 1, 5000, 0, 0, 0, 2500, 450, -3000, TInk::LeftOut},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TWmfBuilder wmf(0, 0, 100, 50, 96, 1);
        QByteArray font(18 + 6, '\0');
        const int16_t words[] = {row.Height, 0, row.Escapement, row.Escapement, 400};
        std::memcpy(font.data(), words, sizeof words);
        std::memcpy(font.data() + 18, "Arial", 5);
        wmf.Record(0x020B, {uint16_t(row.OrgY), uint16_t(row.OrgX)}) // SETWINDOWORG
            .Record(0x020C, {uint16_t(row.ExtY), uint16_t(row.ExtX)}) // SETWINDOWEXT
            .RawRecord(0x02FB, font)                                  // CREATEFONTINDIRECT
            .Record(0x012D, {0})                                      // SELECTOBJECT
            .Record(0x012E, {24 | 6})                                 // SETTEXTALIGN: centred on the baseline
            .Record(0x0521, {5, 'H' | 'H' << 8, 'H' | 'H' << 8, 'H', uint16_t(row.TextY), uint16_t(row.TextX)});
        std::unique_ptr<TGraphic> g = CreateGraphic(gfMetafile);
        g->LoadFromBytes(wmf.Bytes());
        const QImage image = Rendered(*g);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixel(x, y) != qRgb(255, 255, 255);
        if (row.Ink == TInk::Drawn) {
            EXPECT_GT(inked, 0);
        } else if (row.Ink == TInk::LeftOut) {
            EXPECT_EQ(inked, 0);
        }
    }
}
