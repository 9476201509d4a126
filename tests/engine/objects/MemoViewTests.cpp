#include "engine/layout/Band.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include "support/RecordBytes.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

// A text object in the fixed-width test font: every character 6 pixels wide, lines 12 pixels
// apart (2 - height -10), frame width 1 (gaps 2 and 1), no frame lines.
class TMemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        Engine().ScreenPixelsPerInch = 96;
        Report = std::make_unique<TnbReport>();
        Report->Pages->Clear();
        Page = Report->Pages->Add();
        Memo = new TnbMemoView(Report.get());
        Page->Objects.push_back(Memo);
        Memo->Font.Name = TRecordingCanvas::kFixedFont;
        Memo->Font.Height = -10;
        Place(10, 20, 100, 50);
    }
    void TearDown() override { ResetEngineState(); }

    void Place(int x, int y, int dx, int dy)
    {
        Memo->X = x;
        Memo->Y = y;
        Memo->DX = dx;
        Memo->DY = dy;
        Memo->DesignX = x;
        Memo->DesignY = y;
        Memo->DesignDX = dx;
        Memo->DesignDY = dy;
    }
    void SetLines(const QStringList& lines)
    {
        Memo->Memo.Clear();
        for (const QString& line : lines)
            Memo->Memo.Add(line);
    }
    void Preparing() { Engine().EngineMode = 1; }
    void DrawIn(uint8_t mode)
    {
        Memo->DrawMode = mode;
        Memo->Draw(Canvas);
    }
    QStringList Texts() const { return Canvas.Log(true); }

    std::unique_ptr<TnbReport> Report;
    TnbPage* Page = nullptr;
    TnbMemoView* Memo = nullptr;
    TRecordingCanvas Canvas;
};

} // namespace

// ---- layout ----

TEST_F(TMemoTest, WordWrapAtBlanksAndBreakCharacters)
{
    struct Row {
        const char* line;
        int dx; // available width dx - 4
        QStringList lines;
    };
    const Row rows[] = {
        /* 0 */ {"aaaa bbbb", 40, {"aaaa ", "bbbb"}},
        /* 1 */ {"uno,due-tre.quattro", 40, {"uno,", "due-", "tre.", "quattr", "o"}},
        /* 2 */ {"aaaaaa", 40, {"aaaaaa"}},            // fits exactly: whole
        /* 3 */ {"x", 4, {"x"}},                       // one character is never wrapped
        /* 4 */ {"", 4, {""}},
        /* 5 */ {"ab cd ef gh", 200, {"ab cd ef gh"}},
        // A word wider than the object is cut behind the character that reached the width; the
        // rest of the line goes on in the following lines instead of being lost.
        /* 6 */ {"abcdefghij kl", 40, {"abcdef", "ghij ", "kl"}},
        // A word that fills the width exactly keeps what follows it.
        /* 7 */ {"aaaaaa bb", 40, {"aaaaaa", " bb"}},
    };
    Preparing();
    Memo->Flags = flWordWrap;
    for (size_t i = 0; i < std::size(rows); ++i) {
        Memo->DX = rows[i].dx;
        SetLines({rows[i].line});
        DrawIn(dmMeasure);
        EXPECT_EQ(Memo->DisplayLines.ToQStringList(), rows[i].lines) << "row " << i;
    }
}

TEST_F(TMemoTest, WithoutWordWrapLinesStayWholeAndAreClippedByTheFrame)
{
    Preparing();
    Place(10, 20, 40, 50);
    SetLines({"una riga troppo lunga", "ok"});
    DrawIn(dmDraw);
    EXPECT_EQ(Memo->DisplayLines.Count(), 2);
    EXPECT_EQ(Texts(), (QStringList{"ExtTextOut 12,21 clip 11,20,38,50 \"una riga troppo lunga\"",
                                    "TextOut 12,33 \"ok\""}));
}

TEST_F(TMemoTest, AutomaticWidthTakesTheWidestLineBeforeWrapping)
{
    Preparing();
    Memo->Flags = flAutoWidth | flWordWrap;
    Place(10, 20, 20, 50);
    SetLines({"ab", "abc def ghi"});
    DrawIn(dmMeasure);
    EXPECT_EQ(Memo->DX, 2 * 2 + 66);
    EXPECT_EQ(Memo->DisplayLines.ToQStringList(), (QStringList{"ab", "abc def ghi"}));
    EXPECT_EQ(Memo->InnerRect.Right, 10 + 70 + 1) << "the inner rectangle follows the new width";

    ResetEngineState();
    Engine().EngineMode = 0;
    Place(10, 20, 20, 50);
    DrawIn(dmDraw);
    EXPECT_EQ(Memo->DX, 20) << "a designer's draw changes no size";
}

TEST_F(TMemoTest, StretchedObjectTakesTheHeightOfItsLinesInAStretchedBand)
{
    TnbBand band(btMasterData, Page);
    band.Stretched = 1;
    Memo->ParentBand = &band;
    Memo->Font.Name = "Arial";
    Memo->Font.SetSize(10);
    Memo->Flags = flStretched;
    SetLines({"uno", "due", "tre"});
    Preparing();
    Engine().StretchBottom = 30;
    DrawIn(dmMeasure);
    EXPECT_EQ(Memo->DY, 3 * 15 + 2);
    EXPECT_EQ(Memo->TextExtent, 47);
    EXPECT_EQ(Engine().MeasuredExtent, 47);
    EXPECT_EQ(Engine().StretchBottom, 20 + 47 + 2);
    EXPECT_EQ(Memo->GetLineHeight(), 15);
    EXPECT_TRUE(Canvas.Calls.empty()) << "measuring paints nothing";

    // A value that brought CR LF splits its line: one more line, 15 pixels taller.
    SetLines({"uno", "due\r\ntre", "quattro"});
    Memo->HasLineBreaks = 1;
    DrawIn(dmMeasure);
    EXPECT_EQ(Memo->DisplayLines.ToQStringList(), (QStringList{"uno", "due", "tre", "quattro"}));
    EXPECT_EQ(Memo->DY, 4 * 15 + 2);

    // In a band that does not stretch the height stays.
    band.Stretched = 0;
    Memo->DY = 50;
    DrawIn(dmMeasure);
    EXPECT_EQ(Memo->DY, 50);
    EXPECT_EQ(Memo->TextExtent, 62);
}

TEST_F(TMemoTest, FontScalingRoundsHalvesToEven)
{
    struct Row {
        bool scaled;
        int reportPpi, screenPpi, height, expected;
    };
    const Row rows[] = {
        /* 0 */ {true, 96, 120, -17, -14}, // -13.6
        /* 1 */ {true, 96, 64, -5, -8},    // -7.5
        /* 2 */ {true, 96, 64, -7, -10},   // -10.5
        /* 3 */ {true, 96, 96, -17, -17},
        /* 4 */ {false, 96, 120, -17, -17},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        Report->Scaled = rows[i].scaled;
        Report->PixelsPerInch = rows[i].reportPpi;
        Engine().ScreenPixelsPerInch = rows[i].screenPpi;
        Memo->Font.Height = rows[i].height;
        Memo->AttachCanvas(Canvas);
        Memo->ApplyFont();
        EXPECT_EQ(Canvas.Font.Height, rows[i].expected) << "row " << i;
        EXPECT_EQ(Memo->Font.Height, rows[i].height) << "row " << i;
        EXPECT_EQ(Canvas.Brush.Style, TBrushStyle::bsClear);
    }
}

// ---- painting ----

TEST_F(TMemoTest, HorizontalAlignment)
{
    // X 10, DX 100: inner rectangle 10..111, clip 11..109; lines start at x 12.
    struct Row {
        int alignment;
        const char* line;
        int dx;
        QStringList texts;
    };
    const Row rows[] = {
        /* 0 */ {taLeft, "ab", 100, {"TextOut 12,21 \"ab\""}},
        /* 1 */ {taRight, "ab", 100, {"TextOut 95,21 \"ab\""}}, // right end at X + DX - 1 - GapX
        /* 2 */ {taCenter, "ab", 100, {"TextOut 54,21 \"ab\""}},
        // Centre with negative spare room: (97 - 102) div 2 truncates to -2.
        /* 3 */ {taCenter, "aaaaaaaa aaaaaaaa", 101, {"ExtTextOut 10,21 clip 11,20,99,50 \"aaaaaaaa aaaaaaaa\""}},
        // Justify: the gap is (blank width x blanks + room - width) / blanks with room 95.
        /* 4 */ {taJustify, "ab cd", 100,
                 {"ExtTextOut 12,21 clip 11,20,98,50 \"ab\"", "ExtTextOut 95,21 clip 11,20,98,50 \"cd\""}},
        // Two gaps of 38.5: the middle word lands at Round(56.5) = 56.
        /* 5 */ {taJustify, "a b c", 100,
                 {"ExtTextOut 12,21 clip 11,20,98,50 \"a\"", "ExtTextOut 56,21 clip 11,20,98,50 \"b\"",
                  "ExtTextOut 101,21 clip 11,20,98,50 \"c\""}},
        // Two blanks in a row give an empty word and two gaps.
        /* 6 */ {taJustify, "ab  cd", 100,
                 {"ExtTextOut 12,21 clip 11,20,98,50 \"ab\"", "ExtTextOut 95,21 clip 11,20,98,50 \"cd\""}},
        // Trailing blanks are not spread; a wider line gets a negative gap.
        /* 7 */ {taJustify, "aaaaaaaa aaaaaaaa  ", 100,
                 {"ExtTextOut 12,21 clip 11,20,98,50 \"aaaaaaaa\"", "ExtTextOut 59,21 clip 11,20,98,50 \"aaaaaaaa\""}},
        // Lines without a blank, or beginning with one, are placed as left-aligned.
        /* 8 */ {taJustify, "abcd", 100, {"TextOut 12,21 \"abcd\""}},
        /* 9 */ {taJustify, " ab cd", 100, {"TextOut 12,21 \" ab cd\""}},
    };
    Preparing();
    for (size_t i = 0; i < std::size(rows); ++i) {
        Canvas.Clear();
        Place(10, 20, rows[i].dx, 50);
        Memo->Alignment = rows[i].alignment;
        SetLines({rows[i].line});
        DrawIn(dmDraw);
        EXPECT_EQ(Texts(), rows[i].texts) << "row " << i;
    }
}

TEST_F(TMemoTest, WordWrappedLinesAreAlwaysClipped)
{
    Preparing();
    Memo->Flags = flWordWrap;
    SetLines({"ab"});
    DrawIn(dmDraw);
    EXPECT_EQ(Texts(), QStringList{"ExtTextOut 12,21 clip 11,20,98,50 \"ab\""});
    ASSERT_EQ(Canvas.TextCalls().size(), 1u);
    EXPECT_EQ(Canvas.TextCalls()[0].Options, ETO_CLIPPED);
    EXPECT_EQ(Canvas.TextCalls()[0].Font.Color, clBlack);
    EXPECT_EQ(Canvas.TextCalls()[0].Brush.Style, TBrushStyle::bsClear) << "text is drawn transparent";
}

TEST_F(TMemoTest, VerticalAlignmentMovesTheLinesAndPutsThePositionBack)
{
    // Two lines of 12 pixels: extent 2 x 12 + 2 = 26 in a height of 50.
    struct Row {
        int alignment;
        int dy;
        int firstY;
    };
    const Row rows[] = {
        /* 0 */ {0, 50, 21},
        /* 1 */ {taMiddle, 50, 21 + 12},
        /* 2 */ {taBottom, 50, 21 + 24},
        /* 3 */ {taMiddle | taBottom, 50, 21}, // both bits act as top
        /* 4 */ {taMiddle, 19, 21 - 3},        // (19 - 26) div 2 truncates to -3
        /* 5 */ {taBottom, 25, 21 - 1},
    };
    Preparing();
    for (size_t i = 0; i < std::size(rows); ++i) {
        Canvas.Clear();
        Place(10, 20, 100, rows[i].dy);
        Memo->Alignment = rows[i].alignment | taRight;
        SetLines({"ab", "cd"});
        DrawIn(dmDraw);
        const auto texts = Canvas.TextCalls();
        ASSERT_FALSE(texts.empty()) << "row " << i;
        EXPECT_EQ(texts[0].Y, rows[i].firstY) << "row " << i;
        EXPECT_EQ(texts[0].X, 95) << "row " << i << ": the horizontal value still applies";
        EXPECT_EQ(Memo->Y, 20) << "row " << i;
        EXPECT_EQ(Memo->Alignment, rows[i].alignment | taRight) << "row " << i;
    }
}

TEST_F(TMemoTest, FitTestStopsAtTheFirstLineThatDoesNotFitAndSplitPartsContinueThere)
{
    // Clip bottom Y + DY = 50: lines at 21 and 33 fit (bottom 45), the third (57) does not.
    Preparing();
    Place(10, 20, 100, 30);
    SetLines({"uno", "due", "tre", "quattro", "cinque"});
    DrawIn(dmMeasure);
    EXPECT_EQ(Memo->TextExtent, 5 * 12 + 2);

    Memo->FirstLine = 0;
    DrawIn(dmPaintPart);
    EXPECT_EQ(Texts(), (QStringList{"TextOut 12,21 \"uno\"", "TextOut 12,33 \"due\""}));
    EXPECT_EQ(Memo->FirstLine, 2);

    Canvas.Clear();
    DrawIn(dmPaintPart);
    EXPECT_EQ(Texts(), (QStringList{"TextOut 12,21 \"tre\"", "TextOut 12,33 \"quattro\""}));
    EXPECT_EQ(Memo->FirstLine, 4);

    Canvas.Clear();
    DrawIn(dmPaintPart);
    EXPECT_EQ(Texts(), QStringList{"TextOut 12,21 \"cinque\""});
    EXPECT_EQ(Memo->FirstLine, 4) << "it keeps its value when every line fits";

    // Mode 2 always starts at line 0 and uses the measured lines without expanding again.
    Canvas.Clear();
    Memo->Memo.Clear();
    DrawIn(dmPaint);
    EXPECT_EQ(Texts(), (QStringList{"TextOut 12,21 \"uno\"", "TextOut 12,33 \"due\""}));
    EXPECT_EQ(Memo->FirstLine, 2);
}

TEST_F(TMemoTest, TurnedTextRunsUpwardFromItsStartPoint)
{
    // X 10, Y 20, DX 50, DY 100: lines at x 12, 24, ...; the clip is 11..59 x 20..120.
    struct Row {
        int alignment;
        int start; // b of the first line "abc" (width 18)
    };
    const Row rows[] = {
        /* 0 */ {taTurned | taLeft, 20 + 100 - 1},
        /* 1 */ {taTurned | taRight, 20 + 1 + 18},
        /* 2 */ {taTurned | taCenter, 20 + 100 - 1 - 1 - (100 - 2 - 18) / 2},
    };
    Preparing();
    for (size_t i = 0; i < std::size(rows); ++i) {
        Canvas.Clear();
        Place(10, 20, 50, 100);
        Memo->Alignment = rows[i].alignment;
        SetLines({"abc", "de", "f", "g", "h"});
        DrawIn(dmDraw);
        const auto texts = Canvas.TextCalls();
        ASSERT_EQ(texts.size(), 5u) << "row " << i << ": turned text paints every line";
        EXPECT_EQ(texts[0].ToString(), QStringLiteral("TextOut 12,%1 \"abc\"").arg(rows[i].start)) << "row " << i;
        EXPECT_EQ(texts[1].X, 24) << "row " << i;
        EXPECT_EQ(texts[0].Font.Escapement, 900) << "row " << i;
        EXPECT_EQ(texts[0].Font.Orientation, 900) << "row " << i;
        EXPECT_EQ(texts[4].Op, TCanvasCall::ExtTextOut) << "row " << i << ": past the right edge it is clipped";
        EXPECT_EQ(Canvas.Font.Escapement, 0) << "row " << i << ": the turned font is deselected";
    }

    // Justified turned text spreads its words downward from the start.
    Canvas.Clear();
    Place(10, 20, 50, 100);
    Memo->Alignment = taTurned | taJustify;
    SetLines({"ab cd"});
    DrawIn(dmDraw);
    // room |20 - 120 + 1 + 1| = 98, gap 6 + 98 - 30 = 74: "cd" at 119 - 12 - 74 = 33.
    EXPECT_EQ(Texts(), (QStringList{"ExtTextOut 12,119 clip 11,20,48,100 \"ab\"",
                                    "ExtTextOut 12,33 clip 11,20,48,100 \"cd\""}));

    // A stretched turned object takes the width of its lines in any band.
    Memo->Flags = flStretched;
    Memo->Alignment = taTurned;
    SetLines({"uno", "due", "tre"});
    DrawIn(dmMeasure);
    EXPECT_EQ(Memo->DX, 3 * 12 + 2 * 2);
    EXPECT_EQ(Memo->TextExtent, 40);
}

TEST_F(TMemoTest, TurnedTextAlignsAcrossTheWidth)
{
    // Two lines of 12: extent 2 x 12 + 4 = 28 in a width of 50; the paint after a measure
    // takes the measured extent.
    Preparing();
    Place(10, 20, 50, 100);
    Memo->Alignment = taTurned | taMiddle;
    SetLines({"ab", "cd"});
    DrawIn(dmMeasure);
    DrawIn(dmPaint);
    const auto texts = Canvas.TextCalls();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].X, 10 + (50 - 28) / 2 + 2);
    EXPECT_EQ(Memo->X, 10);
}

TEST_F(TMemoTest, DesignModeShowsTheSourceUnexpandedAndHiddenObjectsCrossedOut)
{
    Engine().EngineMode = 0;
    SetLines({"Cliente: [Cognome]"});
    DrawIn(dmDraw);
    EXPECT_EQ(Texts(), QStringList{"ExtTextOut 12,21 clip 11,20,98,50 \"Cliente: [Cognome]\""});

    Canvas.Clear();
    Memo->Visible = 0;
    DrawIn(dmDraw);
    const QStringList log = Canvas.Log();
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(log.size() - 4), (QStringList{"MoveTo 10,20", "LineTo 110,70", "MoveTo 110,20", "LineTo 10,70"}));
    EXPECT_EQ(Canvas.Calls.back().Pen.Color, 0x0000FF);
    EXPECT_EQ(Canvas.Calls.back().Pen.Width, 2);

    Preparing();
    Canvas.Clear();
    Memo->DisplayLines.Clear();
    DrawIn(dmDraw);
    EXPECT_TRUE(Canvas.Calls.empty()) << "a hidden object draws nothing while preparing";
    EXPECT_TRUE(Memo->DisplayLines.IsEmpty());
}

TEST_F(TMemoTest, EmptyStretchedObjectGrowsWithItsBandOnlyWhilePainted)
{
    TnbBand band(btMasterData, Page);
    band.Stretched = 1;
    band.Height = 40;
    band.StretchedHeight = 100;
    Memo->ParentBand = &band;
    Memo->Flags = flStretched;
    Memo->FrameLines = flAll;
    Place(10, 20, 100, 21);
    Preparing();
    DrawIn(dmPaint);
    EXPECT_EQ(Canvas.Log(), QStringList{"Rectangle 10,20,111,73"}) << "Round(100 / 40 x 21) = Round(52.5) = 52";
    EXPECT_EQ(Memo->DY, 21);

    // A band of no height leaves the object as it is.
    Canvas.Clear();
    band.Height = 0;
    DrawIn(dmPaint);
    EXPECT_EQ(Canvas.Log(), QStringList{"Rectangle 10,20,111,42"});
}

// ---- template record ----

TEST_F(TMemoTest, RecordRoundTrip)
{
    Memo->Name = "Totale";
    Memo->Font.Name = "Times New Roman";
    Memo->Font.SetSize(14);
    Memo->Font.Style = fsBold | fsUnderline | fsStrikeOut;
    Memo->Font.Color = 0x0000FF;
    Memo->Alignment = taRight | taBottom;
    Memo->HighlightStyle = fsItalic;
    Memo->HighlightFontColor = 0x00FF00;
    Memo->HighlightFillColor = 0x00FFFF;
    Memo->HighlightEnabled = 1;
    Memo->HighlightCondition = "[Importo] > 100";
    Memo->Flags = flStretched;
    SetLines({"Totale: [Importo]"});

    TMemoryStream stream;
    Memo->SaveToStream(stream);
    stream.SetPosition(0);
    Engine().TemplateVersion = 29;
    TnbMemoView copy(nullptr);
    copy.LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(copy.Name, "Totale");
    EXPECT_EQ(copy.Font.Name, "Times New Roman");
    EXPECT_EQ(copy.Font.Size(), 14);
    EXPECT_EQ(copy.Font.Style, fsBold | fsUnderline) << "strike-out is not stored";
    EXPECT_EQ(copy.Font.Color, 0x0000FF);
    EXPECT_EQ(copy.Alignment, taRight | taBottom);
    EXPECT_EQ(copy.HighlightStyle, fsItalic);
    EXPECT_EQ(copy.HighlightFontColor, 0x00FF00);
    EXPECT_EQ(copy.HighlightFillColor, 0x00FFFF);
    EXPECT_EQ(copy.HighlightEnabled, 1);
    EXPECT_EQ(copy.HighlightCondition, "[Importo] > 100");
    EXPECT_EQ(copy.Flags, flStretched);
    EXPECT_EQ(copy.Memo.ToQStringList(), QStringList{"Totale: [Importo]"});

    // Styles are stored as 1 italic, 2 bold, 4 underline: bold and underline give 6.
    TMemoryStream again;
    copy.SaveToStream(again);
    EXPECT_EQ(again.Data(), stream.Data()) << "what is read is written back unchanged";
}

TEST_F(TMemoTest, RecordOfVersion21GetsWordWrapAndBadFontsAreRefused)
{
    TMemoryStream stream;
    Memo->SaveToStream(stream);
    const QByteArray good = stream.Data();
    // The font-name block ("Fixed": count, length, 5 bytes) follows the base record; behind the
    // font size come 26 more bytes with the condition block of one empty line.
    const int tail = 4 + 2 + 4 + 4 + 2 + 4 + 4 + 2 + 2 + 2;
    const int fontBlock = int(good.size()) - tail - 9;
    ASSERT_EQ(good.mid(fontBlock, 9), QByteArray::fromHex("01000500") + QByteArray("Fixed"));

    // Version 29 bytes read as version 26 (the same counted blocks): no word wrap added.
    Engine().TemplateVersion = 26;
    {
        TMemoryStream s(good);
        TnbMemoView copy(nullptr);
        copy.LoadFromStream(s);
        EXPECT_EQ(copy.Flags & flWordWrap, 0);
    }

    // The oldest form: no Visible and Name, terminated blocks, and word wrap forced on.
    {
        TRecordBytes r;
        r.Base(0, 0, 100, 20, false);
        r.OldBlock({"Courier New"});
        r.I32(9);
        r.U16(1); // italic
        r.I32(0x00FF00);
        r.I32(taCenter);
        r.U16(2 | 8); // bold, and a bit that means nothing
        r.I32(0xFF);
        r.I32(0xFFFF);
        r.U16(1);
        r.OldBlock({});
        Engine().TemplateVersion = 21;
        TMemoryStream s(r.Bytes);
        TnbMemoView copy(nullptr);
        copy.LoadFromStream(s);
        EXPECT_EQ(s.Position(), s.Size());
        EXPECT_EQ(copy.Flags, 3 | flWordWrap);
        EXPECT_EQ(copy.Font.Name, "Courier New");
        EXPECT_EQ(copy.Font.Size(), 9);
        EXPECT_EQ(copy.Font.Style, fsItalic);
        EXPECT_EQ(copy.Alignment, taCenter);
        EXPECT_EQ(copy.HighlightStyle, fsBold);
        EXPECT_EQ(copy.HighlightCondition, "");
        EXPECT_EQ(copy.Name, "Memo1");
    }
    Engine().TemplateVersion = 29;

    struct Row {
        QByteArray bytes;
    };
    QByteArray noFontName = good;
    noFontName.replace(fontBlock, 2 + 2 + 5, QByteArray::fromHex("0000")); // "Fixed" -> no line
    auto withSize = [&](int32_t size) {
        QByteArray b = good;
        b.replace(fontBlock + 2 + 2 + 5, 4, QByteArray(reinterpret_cast<const char*>(&size), 4));
        return b;
    };
    const Row rows[] = {
        /* 0 */ {noFontName},
        /* 1 */ {withSize(0)},
        /* 2 */ {withSize(-12)},
        /* 3 */ {withSize(1 << 24)},
        /* 4 */ {good.left(good.size() - 3)},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        TMemoryStream s(rows[i].bytes);
        TnbMemoView copy(nullptr);
        EXPECT_THROW(copy.LoadFromStream(s), Exception) << "row " << i;
    }
}
