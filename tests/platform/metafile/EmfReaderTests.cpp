/*
 * Checks that the metafile reader accepts what the recorder writes, rejects damaged data, reads
 * exactly one metafile from a stream and decodes ANSI text records. GoodMetafile records one page
 * through the canvas. FirstOf walks that page with the shared CheckStructure helper and returns
 * where a record type first appears. The corruption test edits header fields and record fields at
 * those offsets, one case per row. Each damaged copy is fed both to SetData on a loaded picture
 * and to LoadFromStream on an empty one.
 */
#include "EmfTestSupport.h"

#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfReader.h"
#include "platform/core/Streams.h"

#include <gtest/gtest.h>

#include <functional>

using namespace EmfTest;

namespace {

// A page with every kind of record the corrupt cases below damage.
QByteArray GoodMetafile()
{
    TMetafile mf;
    mf.SetWidth(300);
    mf.SetHeight(200);
    {
        // The canvas lives in its own block, so it is destroyed before mf.Data() is read below.
        TMetafileCanvas c(mf);
        c.Pen.Width = 2;
        c.Rectangle(10, 10, 100, 50);
        const QPoint triangle[] = {{10, 100}, {60, 180}, {110, 100}};
        c.Polygon(triangle);
        c.TextOut(20, 20, QStringLiteral("Ciao"));
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        c.StretchDraw(QRect(150, 10, 16, 8), image);
    }
    return mf.Data();
}

// Returns the byte offset of the first record of the given type, or -1 if there is none. The
// header sits at offset 0, so any found record has an offset above 0.
qsizetype FirstOf(const QByteArray& emf, uint32_t type)
{
    std::vector<Rec> records;
    CheckStructure(emf, &records);
    for (const Rec& r : records)
        if (r.Type == type)
            return r.Offset;
    return -1;
}

// A label for SCOPED_TRACE and a function that damages a copy of the good bytes in place.
struct Corruption {
    const char* What;
    std::function<void(QByteArray&)> Damage;
};

} // namespace

TEST(EmfReader, TheRecorderOutputPassesAndEnumeratesEveryRecord)
{
    const QByteArray good = GoodMetafile();
    const TEmfRecords records(good);
    int n = 0;
    uint32_t lastType = 0;
    for (const TEmfRecord& r : records) {
        EXPECT_EQ(r.Index, n);
        lastType = r.Type;
        ++n;
    }
    EXPECT_EQ(n, records.Count());
    EXPECT_EQ(lastType, uint32_t(Emf::EMR_EOF));
}

TEST(EmfReader, CorruptMetafilesAreErrorsAndLeaveTheOldPictureInPlace)
{
    const QByteArray good = GoodMetafile();
    // All offsets come from the undamaged bytes. Each case damages a fresh copy of that data, so
    // every offset stays valid for every row.
    const qsizetype text = FirstOf(good, Emf::EMR_EXTTEXTOUTW);
    const qsizetype bitmap = FirstOf(good, Emf::EMR_STRETCHDIBITS);
    const qsizetype select = FirstOf(good, Emf::EMR_SELECTOBJECT);
    const qsizetype create = FirstOf(good, Emf::EMR_CREATEPEN);
    const qsizetype polygon = FirstOf(good, Emf::EMR_POLYGON16);
    // An EMR_EOF with no palette entries is 20 bytes long, so its type field starts 20 bytes
    // before the end.
    const qsizetype eof = good.size() - 20;
    ASSERT_TRUE(text > 0 && bitmap > 0 && select > 0 && create > 0 && polygon > 0);

    // Header fields hit below: 8 to 23 bounds, 24 to 39 frame, 40 signature, 48 total bytes, 52
    // record count, 56 the 16-bit handle count, 72 to 76 device size in pixels, 80 device width in
    // millimetres. Text record fields: 44 character count, 48 string offset, 52 options, 56 clip
    // rectangle, 72 spacing offset.
    const Corruption cases[] = {
        /* 1 */ {"truncated", [](QByteArray& b) { b.chop(4); }},
        /* 2 */ {"claims more bytes than there are", [](QByteArray& b) { SetU32(b, 48, U32(b, 48) + 8); }},
        /* 3 */ {"record count too large", [](QByteArray& b) { SetU32(b, 52, U32(b, 52) + 1); }},
        /* 4 */ {"record count too small", [](QByteArray& b) { SetU32(b, 52, U32(b, 52) - 1); }},
        /* 5 */ {"record size not a multiple of 4", [&](QByteArray& b) { SetU32(b, text + 4, U32(b, text + 4) + 2); }},
        /* 6 */ {"record past the end", [&](QByteArray& b) { SetU32(b, text + 4, 0x7FFFFFF0); }},
        /* 7 */ {"record of size 0", [&](QByteArray& b) { SetU32(b, text + 4, 0); }},
        /* 8 */ {"last record is not EMR_EOF", [&](QByteArray& b) { SetU32(b, eof, Emf::EMR_SETTEXTCOLOR); }},
        /* 9 */ {"selected index beyond the handle table", [&](QByteArray& b) { SetU32(b, select + 8, 40); }},
        /* 10 */ {"created object at index 0", [&](QByteArray& b) { SetU32(b, create + 8, 0); }},
        /* 11 */ {"string offset outside the text record", [&](QByteArray& b) { SetU32(b, text + 48, 4000); }},
        /* 12 */ {"character count too large", [&](QByteArray& b) { SetU32(b, text + 44, 100000); }},
        /* 13 */ {"spacing offset outside the text record", [&](QByteArray& b) { SetU32(b, text + 72, U32(b, text + 4) - 4); }},
        /* 14 */ {"bitmap bits shorter than the bitmap", [&](QByteArray& b) { SetU32(b, bitmap + 60, 16); }},
        /* 15 */ {"bitmap header outside the record", [&](QByteArray& b) { SetU32(b, bitmap + 48, U32(b, bitmap + 4)); }},
        /* 16 */ {"bitmap of absurd size", [&](QByteArray& b) { SetU32(b, bitmap + 80 + 4, 0x7FFFFFFF); }},
        /* 17 */ {"not an enhanced metafile", [](QByteArray& b) { SetU32(b, 40, 0x12345678); }},
        /* 18 */ {"empty handle table", [](QByteArray& b) { b[56] = 0; b[57] = 0; }},
        /* 19 */ {"stock object deleted", [&](QByteArray& b) { SetU32(b, select, Emf::EMR_DELETEOBJECT); SetU32(b, select + 8, 0x80000007); }},
        /* 20 */ {"restore to a positive level", [&](QByteArray& b) { SetU32(b, select, Emf::EMR_RESTOREDC); SetU32(b, select + 8, 1); }},
        /* 21 */ {"polygon with more points than bytes", [&](QByteArray& b) { SetU32(b, polygon + 24, 1000); }},
        /* 22 */ {"a second header", [&](QByteArray& b) { SetU32(b, select, Emf::EMR_HEADER); }},
        /* 23 */ {"shorter than any header", [](QByteArray& b) { b.truncate(40); }},
        /* 24 */ {"unknown stock object", [&](QByteArray& b) { SetU32(b, select + 8, 0x80000040); }},
        /* 25 */ {"frame with a negative height", [](QByteArray& b) { SetU32(b, 36, uint32_t(-5)); }},
        /* 26 */ {"frame edges further apart than 32 bits hold", [](QByteArray& b) { SetU32(b, 24, 0x80000000); }},
        /* 27 */ {"bounds with their bottom above their top", [](QByteArray& b) { SetU32(b, 20, uint32_t(-100)); }},
        /* 28 */ {"bounds edges further apart than 32 bits hold", [](QByteArray& b) { SetU32(b, 8, 0x80000000); }},
        /* 29 */ {"reference device a thousand kilometres wide", [](QByteArray& b) { SetU32(b, 80, 1000000000); }},
        /* 30 */ {"reference device of a billion pixels", [](QByteArray& b) { SetU32(b, 76, 1000000000); }},
        /* 31 */ {"clipping rectangle of a text wider than 32 bits",
                  [&](QByteArray& b) { SetU32(b, text + 52, ETO_CLIPPED); SetU32(b, text + 56, 0x80000000); SetU32(b, text + 64, 0x7FFFFFFF); }},
    };
    // A row fails unless both ways of loading throw. SetData on a picture that already holds the
    // good page must also keep that page. LoadFromStream into a new picture must leave it empty.
    for (size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row + 1 << " (" << cases[row].What << ")");
        QByteArray bad = good;
        cases[row].Damage(bad);
        TMetafile mf;
        // The good page is loaded first so that the check after the throw can tell whether a
        // failed SetData overwrote it.
        mf.SetData(good);
        EXPECT_THROW(mf.SetData(bad), EInvalidGraphic);
        EXPECT_EQ(mf.Data(), good) << "the picture held before is kept";
        TMemoryStream stream(bad);
        TMetafile fromStream;
        EXPECT_THROW(fromStream.LoadFromStream(stream), Exception);
        EXPECT_TRUE(fromStream.Empty());
    }
}

// The stream holds two copies of the page followed by 4 bytes. Each load must stop at the byte
// count in its own header, so b gets the second copy and exactly "tail" is left.
TEST(EmfReader, AStreamReadTakesExactlyOneMetafile)
{
    const QByteArray good = GoodMetafile();
    TMemoryStream stream(good + good + QByteArray("tail"));
    TMetafile a, b;
    a.LoadFromStream(stream);
    b.LoadFromStream(stream);
    EXPECT_EQ(a.Data(), good);
    EXPECT_EQ(b.Data(), good);
    EXPECT_EQ(stream.Remaining(), 4);
    EXPECT_EQ(a.Width(), 300);
    EXPECT_EQ(a.Height(), 200);
}

TEST(EmfReader, ReadsAnsiTextRecords)
{
    // An ANSI text record written by hand: "Tot." in Windows-1252 with an euro sign.
    TEmfWriter w(100, 100);
    const QByteArray ansi("\x80 Tot.", 6);
    // 76 bytes of fixed fields, then the 6 string bytes padded to 8 so the record size stays a
    // multiple of 4, then 6 spacing values of 4 bytes each: 108 bytes in all.
    const uint32_t size = 76 + 8 + 6 * 4;
    uint8_t* r = w.Record(Emf::EMR_EXTTEXTOUTA, size);
    // The first 8 bytes of every record are its type and size. Everything after them is zeroed, so
    // fields not set below, such as bounds and options, read as 0.
    std::memset(r + 8, 0, size - 8);
    Emf::Put32(r + 24, Emf::GM_COMPATIBLE);
    Emf::PutI32(r + 36, 5);
    Emf::PutI32(r + 40, 7);
    Emf::Put32(r + 44, 6);
    Emf::Put32(r + 48, 76);
    Emf::Put32(r + 72, 84);
    std::memcpy(r + 76, ansi.constData(), 6);
    for (int i = 0; i < 6; ++i)
        Emf::PutI32(r + 84 + i * 4, 7);
    // Finish yields the whole metafile, which TEmfRecords then parses.
    const TEmfRecords records(w.Finish());
    int found = 0;
    for (const TEmfRecord& rec : records)
        if (rec.Type == Emf::EMR_EXTTEXTOUTA) {
            const TEmfTextRun t = TEmfRecords::TextRun(rec);
            EXPECT_EQ(t.Text(), QStringLiteral("€ Tot."));
            EXPECT_EQ(t.Reference, QPoint(5, 7));
            // Every character was given an advance of 7 above. Index 5 is the last of the six.
            EXPECT_EQ(t.AdvanceX(5), 7);
            ++found;
        }
    EXPECT_EQ(found, 1);
}
