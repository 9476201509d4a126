/*
 * Records drawings through TMetafileCanvas and checks the metafiles it produces. Record is the
 * common entry point: it sizes a TMetafile, lets a lambda draw on a canvas in a scoped block, and
 * returns the finished metafile. Results are checked in three ways: structurally with
 * CheckStructure and CountTypes, by converting a saved file with Emf2Svg, and by reading text
 * records back through TEmfRecords::TextRun. Text advances are compared with TextMeasure::Font for
 * the drawn font. This shows whether advances kept from an earlier TextWidth or TextAdvances call
 * are reused only when the drawn text and font match what was measured.
 */
#include "EmfTestSupport.h"

#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfReader.h"
#include "platform/gui/TextMeasure.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace EmfTest;

namespace {

// The canvas is destroyed at the end of the inner block, before the metafile is returned.
TMetafile Record(int width, int height, const std::function<void(TCanvas&)>& draw)
{
    TMetafile mf;
    mf.SetWidth(width);
    mf.SetHeight(height);
    {
        TMetafileCanvas canvas(mf);
        draw(canvas);
    }
    return mf;
}

// Squares of 4 by 4 pixels alternate between red and blue. A 40 by 20 image therefore has 10 by 5
// squares.
QImage Checkerboard(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(200, 30, 30) : qRgb(20, 20, 220));
    return image;
}

// One drawing scenario for the structure and conversion test. Rows are identified by Name in the
// trace.
struct Feature {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    const char* SvgMustHold; // a piece of the converter's output that proves it read the drawing
};

// Built once on first call. The numbered comments give each row's index as printed by
// SCOPED_TRACE.
const std::vector<Feature>& Features()
{
    static const std::vector<Feature> features = {
        // 0: plain and clipped text in two fonts, one turned by 90 degrees
        {"text", [](TCanvas& c) {
             c.Brush.Style = TBrushStyle::bsClear;
             c.Font.Name = "Arial";
             c.Font.SetSize(12);
             c.TextOut(20, 20, QStringLiteral("Totale: € 1.234,50"));
             const QRect clip(20, 60, 60, 16);
             c.ExtTextOut(20, 60, ETO_CLIPPED, &clip, QStringLiteral("Testo tagliato a destra"));
             c.Font.Name = "Times New Roman";
             c.Font.Style = fsBold | fsItalic;
             c.Font.Escapement = 900;
             c.Font.Orientation = 900;
             c.TextOut(200, 300, QStringLiteral("Ruotato"));
         }, "Totale"},
        // 1: lines in several pens
        {"lines", [](TCanvas& c) {
             c.Pen.Width = 1;
             c.MoveTo(10, 10);
             c.LineTo(300, 10);
             c.Pen.Width = 3;
             c.Pen.Color = 0x0000FF;
             c.MoveTo(10, 40);
             c.LineTo(300, 200);
             c.Pen.Style = TPenStyle::psDash;
             c.Pen.Width = 1;
             c.MoveTo(10, 80);
             c.LineTo(300, 80);
         }, "<path"},
        // 2: rectangles, outlined and filled, and a polygon
        {"rectangles", [](TCanvas& c) {
             c.Brush.Color = 0x00FFFF;
             c.Rectangle(10, 10, 110, 60);
             c.Brush.Style = TBrushStyle::bsClear;
             c.Pen.Width = 2;
             c.Rectangle(120, 10, 220, 60);
             c.Brush.Style = TBrushStyle::bsSolid;
             const QPoint triangle[] = {{10, 100}, {60, 180}, {110, 100}};
             c.Polygon(triangle);
         }, "<path"},
        // 3: fills without outline
        {"fills", [](TCanvas& c) {
             c.Brush.Color = 0x00FF00;
             c.FillRect(QRect(5, 5, 200, 100));
             c.Brush.Color = 0xFF0000;
             c.FillRect(QRect(50, 50, 20, 300));
         }, "fill:#00ff00"},
        // 4: clipping with a saved and restored state
        {"clipping", [](TCanvas& c) {
             c.SaveDC();
             c.IntersectClipRect(10, 10, 100, 100);
             c.Brush.Color = 0x808080;
             c.FillRect(QRect(0, 0, 300, 300));
             c.RestoreDC(-1);
             c.TextOut(150, 150, QStringLiteral("fuori"));
         }, "clipPath"},
        // 5: a bitmap, stretched with halftone and at its own size
        {"bitmap", [](TCanvas& c) {
             // The first image is stretched from 40x20 to 200x100 in halftone mode. The second, of
             // odd size 41x21, is drawn 1:1 with an explicit source rectangle.
             c.StretchMode = smHalftone;
             c.StretchDraw(QRect(10, 10, 200, 100), Checkerboard(40, 20));
             c.StretchDraw(QRect(10, 150, 41, 21), Checkerboard(41, 21), QRect(0, 0, 41, 21));
         }, "image"},
    };
    return features;
}

} // namespace

// For each scenario, the metafile must pass the strict structural check and start with record type
// 1, the header. It is then saved and converted to SVG, which must contain that scenario's marker
// text. On failure, the first 2000 characters of the SVG are printed.
TEST(EmfRecorder, EveryFeatureWritesASoundMetafileThatAStrictParserAccepts)
{
    const auto& features = Features();
    for (size_t row = 0; row < features.size(); ++row) {
        const Feature& f = features[row];
        SCOPED_TRACE(testing::Message() << "row " << row << " (" << f.Name << ")");
        const TMetafile mf = Record(793, 1122, f.Draw);
        std::vector<Rec> records;
        EXPECT_EQ(CheckStructure(mf.Data(), &records), "");
        EXPECT_EQ(records.front().Type, 1u);
        const QString path = OutputPath(QStringLiteral("recorder-%1.emf").arg(QLatin1StringView(f.Name)));
        mf.SaveToFile(path);
        QString svg;
        EXPECT_EQ(Emf2Svg(path, &svg), "");
        EXPECT_TRUE(svg.contains(QLatin1StringView(f.SvgMustHold))) << svg.left(2000).toStdString();
    }
}

// Empty pages of several sizes are recorded and read back, and the width and height must come back
// unchanged.
TEST(EmfRecorder, HeaderFrameKeepsThePageSizeExactly)
{
    // 1: A4 portrait, 2: A4 landscape, 3: Letter, 4: a page of one pixel, 5: a custom size
    const QSize sizes[] = {{793, 1122}, {1122, 793}, {816, 1056}, {1, 1}, {377, 2000}};
    for (const QSize& s : sizes) {
        const TMetafile mf = Record(s.width(), s.height(), [](TCanvas&) {});
        TMetafile loaded;
        loaded.SetData(mf.Data());
        EXPECT_EQ(loaded.Width(), s.width());
        EXPECT_EQ(loaded.Height(), s.height());
        // A 96 dpi reference device: pixels and millimetres agree.
        EXPECT_EQ(I32(mf.Data(), 72) * 254, I32(mf.Data(), 80) * 960);
        // Offset 32 is the frame's right edge, in hundredths of a millimetre.
        EXPECT_EQ(I32(mf.Data(), 32), TEmfWriter::PixelsToHimetric(s.width()));
    }
}

TEST(EmfRecorder, ObjectsAreCreatedOnceAndSelectedOnlyWhenTheyChange)
{
    // The record types counted below are the standard EMF numbers: 82 font, 38 pen, 39 brush
    // creation, 24 text colour, 84 Unicode text, 37 selection, 40 deletion.
    const TMetafile mf = Record(400, 400, [](TCanvas& c) {
        c.Brush.Style = TBrushStyle::bsClear;
        for (int i = 0; i < 100; ++i) {
            c.Font.Name = (i % 2) ? "Arial" : "Courier New";
            // The colour switches between black and blue every 10 runs, at i = 10, 20, …, 90,
            // which is 9 changes.
            c.Font.Color = (i / 10 % 2) ? 0x0000FF : 0;
            c.TextOut(10, i * 3, QStringLiteral("riga"));
        }
        for (int i = 0; i < 10; ++i)
            c.Rectangle(10, 10, 20 + i, 20);
    });
    ASSERT_EQ(CheckStructure(mf.Data()), "");
    auto counts = CountTypes(mf.Data());
    EXPECT_EQ(counts[82], 2) << "two fonts, each created once";
    EXPECT_EQ(counts[38], 1) << "one pen";
    EXPECT_EQ(counts[39], 0) << "a clear brush is the stock null brush";
    EXPECT_EQ(counts[24], 9) << "text colour set only when it changes (black is the device's own)";
    EXPECT_EQ(counts[84], 100);
    // Fonts alternate on every run: one selection per run, plus the pen, the brushes and the
    // stock objects put back at the end.
    EXPECT_EQ(counts[37], 100 + 1 + 1 + 2);
    // Two fonts and one pen were created, so three deletions are expected.
    EXPECT_EQ(counts[40], 3) << "every created object deleted at the end";
    // The low 16 bits at offset 56 hold the header's handle count.
    EXPECT_EQ(U32(mf.Data(), 56) & 0xFFFF, 4u) << "three objects and the reserved index 0";
}

TEST(EmfRecorder, FontsThatDifferInOneFieldAreDistinctObjects)
{
    // Names of every length class, differing in one character at the start, middle or end.
    const char* names[] = {"A", "B", "Ab", "Ac", "Arial", "Arian", "Brial", "Times New Roman", "Times New Romax",
                           "Times Mew Roman", "Xuvwxyzabcdefgh", "Courier", "Courier New"};
    const TMetafile mf = Record(400, 400, [&](TCanvas& c) {
        for (int pass = 0; pass < 2; ++pass) {
            for (const char* name : names) {
                c.Font.Name = QString::fromLatin1(name); // a string of its own each time
                c.Font.Height = -13;
                c.TextOut(0, 0, QStringLiteral("x"));
                c.Font.Height = -14;
                c.TextOut(0, 0, QStringLiteral("x"));
            }
        }
    });
    ASSERT_EQ(CheckStructure(mf.Data()), "");
    // 13 names times 2 heights gives 26 distinct fonts. The second pass must reuse them all
    // instead of creating new ones.
    EXPECT_EQ(CountTypes(mf.Data())[82], int(std::size(names)) * 2) << "each font once, found again on the second pass";
}

TEST(EmfRecorder, ManyDistinctObjectsReuseIndexesWithinABoundedTable)
{
    const TMetafile mf = Record(400, 400, [](TCanvas& c) {
        for (int i = 0; i < 1000; ++i) {
            // 7919 times i stays below 0x1000000 for every i under 1000, so each of the 1000
            // colours is distinct and needs its own brush.
            c.Brush.Color = i * 7919;
            c.FillRect(QRect(i % 300, 0, 5, 5));
        }
    });
    ASSERT_EQ(CheckStructure(mf.Data()), "");
    // 1000 brushes are created while the handle table stays small. Handle indexes must therefore
    // be freed and reused.
    EXPECT_LE(U32(mf.Data(), 56) & 0xFFFF, 70u);
    EXPECT_EQ(CountTypes(mf.Data())[39], 1000);
    const QString path = OutputPath(QStringLiteral("recorder-many-brushes.emf"));
    mf.SaveToFile(path);
    EXPECT_EQ(Emf2Svg(path), "");
}

TEST(EmfRecorder, TextRecordHoldsUnicodeAdvancesClipAndBounds)
{
    const QString text = QStringLiteral("Però ✓");
    const QRect clip(10, 20, 30, 15);
    TFontDesc font;
    const TMeasuredFont& m = TextMeasure::Font(font);
    const TMetafile mf = Record(300, 300, [&](TCanvas& c) {
        c.ExtTextOut(12, 22, ETO_CLIPPED, &clip, text);
        const int dx[] = {5, 6, 7, 8, 9, 10};
        // The caller's advances are 5 to 10 pixels, one per character of the six-character string.
        c.ExtTextOut(100, 100, 0, nullptr, text, dx);
    });
    const TEmfRecords records(mf.Data());
    std::vector<TEmfTextRun> runs;
    for (const TEmfRecord& r : records)
        if (r.Type == Emf::EMR_EXTTEXTOUTW)
            runs.push_back(TEmfRecords::TextRun(r));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Text(), text);
    EXPECT_EQ(runs[0].Reference, QPoint(12, 22));
    EXPECT_EQ(runs[0].Options, uint32_t(ETO_CLIPPED));
    EXPECT_EQ(runs[0].Rectangle, clip);
    int sum = 0;
    for (uint32_t i = 0; i < runs[0].Chars; ++i) {
        EXPECT_EQ(runs[0].AdvanceX(i), m.Advance(text, i)) << "char " << i;
        sum += runs[0].AdvanceX(i);
    }
    // This keeps the comparison above from passing with advances that are all zero.
    EXPECT_GT(sum, 20);
    // The bounds of clipped text stay inside the clip; unclipped they span the advances.
    EXPECT_TRUE(clip.contains(runs[0].Bounds)) << runs[0].Bounds.x() << "," << runs[0].Bounds.width();
    EXPECT_EQ(runs[1].AdvanceX(3), 8);
    // Without clipping, the bounds start at the reference point, span the advances 5+6+7+8+9+10 =
    // 45, and take the font height.
    EXPECT_EQ(runs[1].Bounds, QRect(100, 100, 45, m.Height()));
}

// A text object measures a line to place it and then draws it: the draw may take the advances
// of that measuring only when it draws the same text in the same font.
TEST(EmfRecorder, TextDrawnAfterMeasuringHasTheAdvancesOfWhatItDraws)
{
    TFontDesc plain;
    TFontDesc big = plain;
    big.Height = -31;
    TFontDesc bold = plain;
    bold.Style = fsBold;
    // Each row measures one string in one font, then draws a string in a font, possibly different
    // ones.
    struct Row {
        const char* name;
        QString measured;
        TFontDesc measuredFont;
        QString drawn; // empty: the measured string, changed in place after measuring
        TFontDesc drawnFont;
    };
    const Row rows[] = {
        {"the line that was measured", QStringLiteral("Wim"), plain, QStringLiteral("Wim"), plain},
        {"another text of the same length", QStringLiteral("Wim"), plain, QStringLiteral("iWW"), plain},
        {"a shorter text", QStringLiteral("Wimbledon"), plain, QStringLiteral("Wi"), plain},
        {"a longer text", QStringLiteral("W"), plain, QStringLiteral("Wimbledon W"), plain},
        {"the same text in a larger font", QStringLiteral("Wim"), plain, QStringLiteral("Wim"), big},
        {"the same text in bold", QStringLiteral("Wim"), plain, QStringLiteral("Wim"), bold},
        {"the measured string changed in place", QStringLiteral("Wim"), plain, QString(), plain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString text = row.measured;
        // text is captured by reference, so a change made inside the lambda is what the checks
        // after it see.
        const TMetafile mf = Record(300, 300, [&](TCanvas& c) {
            c.Font = row.measuredFont;
            // The measurement is made only for its side effect on the canvas. Its result is not
            // used.
            c.TextWidth(text);
            if (row.drawn.isEmpty())
                text[0] = u'i';
            else
                text = row.drawn;
            c.Font = row.drawnFont;
            c.TextOut(10, 10, text);
        });
        const TMeasuredFont& m = TextMeasure::Font(row.drawnFont);
        std::vector<TEmfTextRun> runs;
        for (const TEmfRecord& r : TEmfRecords(mf.Data()))
            if (r.Type == Emf::EMR_EXTTEXTOUTW)
                runs.push_back(TEmfRecords::TextRun(r));
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].Text(), text);
        for (uint32_t i = 0; i < runs[0].Chars; ++i)
            EXPECT_EQ(runs[0].AdvanceX(i), m.Advance(text, i)) << "char " << i;
        // The run's bounds width must equal the width measured for the drawn text and font.
        EXPECT_EQ(runs[0].Bounds.width(), m.TextWidth(text));
    }
}

// Word wrap measures a line whole and then draws its pieces: a piece may take its advances from
// that measuring only when it is that part of the line, in the same font, and measures alone as
// it does inside the line.
TEST(EmfRecorder, PiecesDrawnAfterMeasuringTheirLineHaveTheAdvancesOfWhatTheyDraw)
{
    TFontDesc plain;
    TFontDesc bold = plain;
    bold.Style = fsBold;
    // A lone high and a lone low surrogate. Put together they form one pair, which one row splits
    // between two pieces.
    const QString high(QChar(char16_t(0xD83D)));
    const QString low(QChar(char16_t(0xDE00)));
    struct Row {
        const char* name;
        QString line;
        std::vector<QString> pieces;
        TFontDesc drawnFont;
        bool changeLine = false; // the measured string changed in place before drawing
    };
    const Row rows[] = {
        {"the pieces in order", QStringLiteral("Wim bledon W"), {QStringLiteral("Wim "), QStringLiteral("bledon W")}, plain},
        {"the line drawn again from its start", QStringLiteral("Wim bledon"),
         {QStringLiteral("Wim "), QStringLiteral("bledon"), QStringLiteral("Wim "), QStringLiteral("bledon")}, plain},
        {"a piece from the middle first", QStringLiteral("Wim bledon W"), {QStringLiteral("bledon"), QStringLiteral("Wim ")}, plain},
        {"a text that is no piece of the line", QStringLiteral("Wim bledon"), {QStringLiteral("Wim "), QStringLiteral("iWWiWW")}, plain},
        {"a piece longer than the rest of the line", QStringLiteral("Wim bl"), {QStringLiteral("Wim "), QStringLiteral("blWWW")}, plain},
        {"the pieces in another font", QStringLiteral("Wim bledon"), {QStringLiteral("Wim "), QStringLiteral("bledon")}, bold},
        {"a cut inside a surrogate pair", QStringLiteral("ab") + high + low + QStringLiteral("cd"),
         {QStringLiteral("ab") + high, low + QStringLiteral("cd")}, plain},
        {"the measured line changed in place", QStringLiteral("Wim bledon"), {QStringLiteral("Wim "), QStringLiteral("bledon")}, plain, true},
    };
    const QRect clip(0, 0, 300, 300);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<QString> drawn = row.pieces;
        const TMetafile mf = Record(300, 300, [&](TCanvas& c) {
            c.Font = plain;
            QString line = row.line;
            // The whole line is measured once into dx, one advance per UTF-16 unit, before any
            // piece is drawn.
            std::vector<int> dx(size_t(line.size()));
            c.TextAdvances(line, dx.data());
            // Changing the first character after measuring keeps the length and the piece
            // boundaries but not the content.
            if (row.changeLine) {
                line[0] = u'i';
                drawn = {line.left(4), line.mid(4)};
            }
            c.Font = row.drawnFont;
            for (const QString& piece : drawn)
                c.ExtTextOut(10, 10, ETO_CLIPPED, &clip, piece);
        });
        const TMeasuredFont& m = TextMeasure::Font(row.drawnFont);
        std::vector<TEmfTextRun> runs;
        for (const TEmfRecord& r : TEmfRecords(mf.Data()))
            if (r.Type == Emf::EMR_EXTTEXTOUTW)
                runs.push_back(TEmfRecords::TextRun(r));
        // Every piece must come out as one text record, in drawing order.
        ASSERT_EQ(runs.size(), drawn.size());
        for (size_t k = 0; k < runs.size(); ++k) {
            ASSERT_EQ(runs[k].Text(), drawn[k]);
            for (uint32_t i = 0; i < runs[k].Chars; ++i)
                EXPECT_EQ(runs[k].AdvanceX(i), m.Advance(drawn[k], i)) << "piece " << k << ", char " << i;
            EXPECT_EQ(runs[k].Bounds.width(), m.TextWidth(drawn[k])) << "piece " << k;
        }
    }
}

TEST(EmfRecorder, TurnedTextBoundsRunUpwardFromTheReferencePoint)
{
    TFontDesc font;
    font.Escapement = 900;
    font.Orientation = 900;
    const TMetafile mf = Record(300, 300, [&](TCanvas& c) {
        c.Font = font;
        const int dx[] = {10, 10, 10};
        // The three advances of 10 pixels add up to 30.
        c.ExtTextOut(50, 200, 0, nullptr, QStringLiteral("abc"), dx);
    });
    const TEmfRecords records(mf.Data());
    for (const TEmfRecord& r : records)
        if (r.Type == Emf::EMR_EXTTEXTOUTW) {
            const QRect b = TEmfRecords::TextRun(r).Bounds;
            // With text turned by 90 degrees, the 30 pixels of advance run upward from y = 200.
            // The bounds therefore span rows 170 to 199, and their width is the font height.
            EXPECT_EQ(b.bottom(), 199);
            EXPECT_EQ(b.top(), 170);
            EXPECT_EQ(b.left(), 50);
            EXPECT_EQ(b.width(), TextMeasure::Font(font).Height());
        }
}

TEST(EmfRecorder, RestoreDCPutsBackTheCanvasStateAndIgnoresUnknownStates)
{
    TMetafile mf;
    mf.SetWidth(100);
    mf.SetHeight(100);
    TMetafileCanvas c(mf);
    c.Font.Name = "Arial";
    c.Pen.Color = 0x123456;
    // SaveDC returns the level it saved, which is passed back to RestoreDC.
    const int first = c.SaveDC();
    c.Font.Name = "Courier New";
    c.Pen.Color = 0;
    c.SaveDC();
    c.Brush.Color = 0xFF;
    // Restoring to the first level skips the second save, so both saved states are discarded at
    // once.
    c.RestoreDC(first);
    EXPECT_EQ(c.Font.Name, "Arial");
    EXPECT_EQ(c.Pen.Color, 0x123456);
    // The brush was never changed before the first save, so it returns to its default white.
    EXPECT_EQ(c.Brush.Color, clWhite);
    c.RestoreDC(-1); // nothing saved any more: ignored, as the platform does
    c.TextOut(1, 1, "x");
    c.Close();
    EXPECT_EQ(CheckStructure(mf.Data()), "");
    auto counts = CountTypes(mf.Data());
    // Two SaveDC records and a single RestoreDC for the two levels. The ignored RestoreDC(-1)
    // writes nothing.
    EXPECT_EQ(counts[33], 2);
    EXPECT_EQ(counts[34], 1) << "one restore recorded, two levels deep";
    EXPECT_THROW(c.TextOut(1, 1, "y"), Exception) << "a closed canvas draws nothing more";
}

TEST(EmfRecorder, SnapshotOfAnOpenPageIsAValidMetafile)
{
    TMetafile mf;
    mf.SetWidth(200);
    mf.SetHeight(100);
    TMetafileCanvas c(mf);
    c.TextOut(10, 10, QStringLiteral("prima"));
    // The snapshot is taken while the canvas is still open. It must already be a complete metafile
    // that the strict check and the reader both accept.
    const QByteArray snap = c.Snapshot();
    EXPECT_EQ(CheckStructure(snap), "");
    EXPECT_NO_THROW(TEmfRecords{snap});
    c.TextOut(10, 40, QStringLiteral("dopo"));
    c.Close();
    // Text drawn after the snapshot must still reach the final data, so the snapshot did not end
    // the recording.
    EXPECT_GT(mf.Data().size(), snap.size());
}

TEST(EmfRecorder, AnEmptyPageIsStoredAsAValidMetafile)
{
    TMetafile mf;
    mf.SetWidth(793);
    mf.SetHeight(1122);
    EXPECT_TRUE(mf.Empty());
    // No canvas ever drew on this picture, yet StoredData must still produce a metafile that the
    // checker and the converter accept.
    const QByteArray stored = mf.StoredData();
    EXPECT_EQ(CheckStructure(stored), "");
    // The record count at offset 52 is 2, meaning only a header and the closing EOF record.
    EXPECT_EQ(U32(stored, 52), 2u);
    const QString path = OutputPath(QStringLiteral("recorder-empty.emf"));
    mf.SaveToFile(path);
    EXPECT_EQ(Emf2Svg(path), "");
}
