/*
 * Tests the barcode report object: its default settings block, saving and loading through
 * templates and short records, Assign, the numeric-text check, and how Draw lays out bars and text
 * in design and in printing. The fixture starts the engine units and the barcode unit, resets the
 * engine state, makes a fresh report active and adds one object at 20,30 with height 60; TearDown
 * resets the state again. Drawing goes to a canvas that records texts and lines besides the bars.
 * The expected bars come from a bare TBarcode given the same rectangle, type and checksum, so each
 * test compares the object with the component it paints through.
 */
#include "RecordingCanvas.h"
#include "barcode/Barcode.h"
#include "barcode/CodeBarreView.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "platform/core/Exception.h"

#include "support/TemplateFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Records the texts and lines as well as the bars.
class TTextRecordingCanvas : public TRecordingCanvas {
public:
    // One text call with its position; ExtTextOut drops its options, clip and spacing, so both
    // text calls land in the same list.
    struct TText {
        int X, Y;
        QString Text;
    };
    std::vector<TText> Texts;
    // Lines and LinePens grow together in LineTo, so LinePens[i] is the pen that drew Lines[i].
    std::vector<QLine> Lines;
    std::vector<TPenDesc> LinePens;
    // The current point: MoveTo sets it and each LineTo moves it to its end, so successive LineTo
    // calls make a connected path.
    QPoint Cursor;

    void TextOut(int x, int y, const QString& text) override { Texts.push_back({x, y, text}); }
    void ExtTextOut(int x, int y, uint32_t, const QRect*, const QString& text, std::span<const int>) override
    {
        Texts.push_back({x, y, text});
    }
    void MoveTo(int x, int y) override { Cursor = {x, y}; }
    void LineTo(int x, int y) override
    {
        Lines.emplace_back(Cursor, QPoint(x, y));
        LinePens.push_back(Pen);
        Cursor = {x, y};
    }
};

class CodeBarreView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Engine units start before the barcode unit, and the state is reset only after both,
        // before the report is made active.
        StartEngineUnits();
        TUnits::Start({UnitNB_CBar()});
        ResetEngineState();
        Report = std::make_unique<TnbReport>();
        Engine().ActiveReport = Report.get();
        View = AddView<TnbCodeBarreView>(*Report, 0);
        View->X = 20;
        View->Y = 30;
        View->DY = 60;
    }
    void TearDown() override { ResetEngineState(); }

    // Switches Draw to the printing path; tests that never call this draw in the mode
    // ResetEngineState left.
    void Printing() { Engine().EngineMode = 1; }

    // The bars a bare barcode component paints for text at the object's bar rectangle.
    std::vector<TRecordingCanvas::TPolygon> BarsOf(const QString& text) const
    {
        // Reads the BarRect that Draw computed, so this is meaningful only after View->Draw has
        // run.
        TBarcode barcode;
        barcode.SetTop(View->BarRect.Top);
        barcode.SetLeft(View->BarRect.Left);
        barcode.SetHeight(View->BarRect.Bottom - View->BarRect.Top);
        barcode.SetTyp(TBarcodeType(View->Params.Typ()));
        barcode.SetChecksum(View->Params.Checksum());
        barcode.SetText(text);
        TRecordingCanvas canvas;
        barcode.DrawBarcode(canvas);
        return canvas.Polygons;
    }

    std::unique_ptr<TnbReport> Report;
    TnbCodeBarreView* View = nullptr;
};

// Compares only the polygons' points, in order; pens and brushes are ignored.
bool SamePolygons(const std::vector<TRecordingCanvas::TPolygon>& a, const std::vector<TRecordingCanvas::TPolygon>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Points != b[i].Points)
            return false;
    return true;
}

} // namespace

TEST_F(CodeBarreView, NewObjectHasTheDocumentedDefaults)
{
    const uint8_t expected[25] = {1, 1, 0, 0, 14, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};
    // All 25 bytes of the settings block are compared, the reserved ones included.
    EXPECT_EQ(std::memcmp(View->Params.Bytes.data(), expected, 25), 0);
    EXPECT_EQ(View->Params.Ratio(), 2.0);
    ASSERT_EQ(View->Memo.Count(), 1);
    EXPECT_EQ(View->Memo[0], "0");
    EXPECT_EQ(View->FormatStr, "00000000000");
    EXPECT_EQ(View->ObjectType, otAddIn);
    EXPECT_EQ(View->BarWidth, 0);
    EXPECT_EQ(View->DX, 0);
    EXPECT_TRUE(View->Name.Text().startsWith("CodeBarre")) << View->Name.Text().toStdString();
}

TEST_F(CodeBarreView, TemplateKeepsTheSettingsBlockByteForByte)
{
    View->Memo.SetText("[BarCode]");
    for (size_t i = 0; i < 25; ++i)
        View->Params.Bytes[i] = uint8_t(0xA0 + i); // reserved bytes too
    const QByteArray saved = SavedTemplate(*Report);

    TnbReport loaded;
    // The loaded report must be the active one while it loads; the fixture's report is made active
    // again at the end.
    Engine().ActiveReport = &loaded;
    ASSERT_TRUE(LoadTemplate(loaded, saved));
    ASSERT_EQ(loaded.Pages->Pages(0)->Objects.size(), 1u);
    auto* copy = dynamic_cast<TnbCodeBarreView*>(loaded.Pages->Pages(0)->Objects[0]);
    ASSERT_TRUE(copy) << "created from the add-in table by its class name";
    EXPECT_EQ(copy->Params, View->Params);
    EXPECT_EQ(copy->Memo[0], "[BarCode]");
    // Saving the loaded copy gives the same bytes again, so nothing is lost or added on the round
    // trip.
    EXPECT_EQ(SavedTemplate(loaded), saved);
    Engine().ActiveReport = Report.get();
}

TEST_F(CodeBarreView, RecordEndingEarlyKeepsTheRestOfTheBlock)
{
    TMemoryStream full;
    View->Params.SetTyp(bcCode39);
    View->SaveToStream(full);
    QByteArray bytes = full.Data();
    // The record ends 20 bytes early: the fields read before the end take the saved values, the
    // rest keep what the object held, so Modul stays 3.
    bytes.chop(20); // only the flags and the type survive

    TnbCodeBarreView other(Report.get());
    other.Params.SetModul(3);
    TMemoryStream shortStream(bytes);
    other.LoadFromStream(shortStream);
    EXPECT_EQ(other.Params.Typ(), bcCode39);
    EXPECT_EQ(other.Params.Modul(), 3);
}

TEST_F(CodeBarreView, AssignCopiesTheSettingsAndRefusesOtherClasses)
{
    TnbCodeBarreView source(Report.get());
    source.Params.SetTyp(bcCode128B);
    source.X = 77;
    source.BarWidth = 99;
    View->Assign(source);
    EXPECT_EQ(View->Params.Typ(), bcCode128B);
    EXPECT_EQ(View->X, 77);
    EXPECT_EQ(View->BarWidth, 0) << "the measured width is not copied";

    TnbMemoView memo(Report.get());
    memo.X = 5;
    // Assign copies the base properties before it rejects the other class, so X is already 5 when
    // the exception is thrown.
    EXPECT_THROW(View->Assign(memo), EInvalidCast);
    EXPECT_EQ(View->X, 5) << "the base properties are copied first";
}

TEST(CodeBarreNumbers, NumericTextFollowsTheNumberConversion)
{
    struct Row {
        const char* Text;
        bool Numeric;
    };
    // A leading space is accepted but a trailing one is not, and a comma is no decimal separator.
    const Row rows[] = {
        /* 0 */ {"123", true},
        /* 1 */ {"  123", true},
        /* 2 */ {"-1.5", true},
        /* 3 */ {"1.5e+3", true},
        /* 4 */ {".5", true},
        /* 5 */ {"", false},
        /* 6 */ {"   ", false},
        /* 7 */ {"123 ", false},
        /* 8 */ {"12,5", false},
        /* 9 */ {"1e", false},
        /* 10 */ {"abc", false},
        /* 11 */ {"+", false},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(IsNumericText(QString::fromUtf8(rows[i].Text)), rows[i].Numeric) << "row " << i;
}

TEST_F(CodeBarreView, DesignModeShowsPlaceholderBarsAndTheExpression)
{
    View->Memo.SetText("[BarCode]");
    TTextRecordingCanvas canvas;
    View->Draw(canvas);
    EXPECT_GT(View->BarWidth, 0);
    EXPECT_EQ(View->DX, View->BarWidth);
    EXPECT_GT(View->TextHeight, 0);
    // With the text shown, the bars stop above the text height and the frame width.
    EXPECT_EQ(View->BarRect.Bottom, View->InnerRect.Bottom - View->TextHeight - View->FrameWidth);
    // In design the bars are placeholders for "00000000", whatever the expression.
    EXPECT_TRUE(SamePolygons(canvas.Polygons, BarsOf("00000000")));
    ASSERT_EQ(canvas.Texts.size(), 1u);
    EXPECT_EQ(canvas.Texts[0].Text, "[BarCode]");
    EXPECT_EQ(canvas.Texts[0].Y, View->InnerRect.Top);
    EXPECT_TRUE(canvas.Lines.empty());
}

TEST_F(CodeBarreView, PrintingShowsTheValueAndSpreadsItsText)
{
    Printing();
    View->Memo.SetText("'400638133393'");
    TTextRecordingCanvas canvas;
    View->Draw(canvas);
    EXPECT_TRUE(SamePolygons(canvas.Polygons, BarsOf("400638133393")));
    QString written;
    for (const auto& t : canvas.Texts) {
        EXPECT_EQ(t.Text.size(), 1) << "one call per character";
        written += t.Text;
    }
    EXPECT_EQ(written, "400638133393") << "the check digit is not shown by default";
    ASSERT_FALSE(canvas.Texts.empty());
    // The characters start one pixel inside the inner rectangle and are spread so that, at 7
    // pixels each, the last one ends within a pixel of the bars' end.
    EXPECT_EQ(canvas.Texts.front().X, View->InnerRect.Left + 1);
    // The recording canvas measures 7 pixels a character: the last ends at the bars' end.
    EXPECT_NEAR(canvas.Texts.back().X + 7, View->InnerRect.Left + View->BarWidth, 1);
}

TEST_F(CodeBarreView, NumericSymbologiesTakeZeroForTextThatIsNoNumber)
{
    Printing();
    View->Memo.SetText("'abc'");
    TTextRecordingCanvas canvas;
    View->Draw(canvas);
    // Text that is no number gives the bars of "0" rather than an error.
    EXPECT_TRUE(SamePolygons(canvas.Polygons, BarsOf("0")));

    // "1.5" passes IsNumericText but a decimal point is no digit for the symbology, so Draw
    // throws.
    View->Memo.SetText("'1.5'");
    const uint16_t before = View->BarWidth;
    TTextRecordingCanvas failing;
    try {
        View->Draw(failing);
        ADD_FAILURE() << "a decimal point is no digit";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Il codice a barre deve essere di tipo numerico");
    }
    // The failed draw leaves the width measured by the previous draw in place.
    EXPECT_EQ(View->BarWidth, before);
}

TEST_F(CodeBarreView, HiddenObjectPrintsNothingAndIsCrossedInDesign)
{
    View->Visible = 0;
    TTextRecordingCanvas design;
    View->Draw(design);
    EXPECT_FALSE(design.Polygons.empty());
    // A hidden object in design is crossed by two lines; the first runs from its top left to its
    // bottom right.
    ASSERT_EQ(design.Lines.size(), 2u);
    EXPECT_EQ(design.LinePens[0].Color, TColor(0x0000FF)) << "red";
    EXPECT_EQ(design.LinePens[0].Width, 2);
    EXPECT_EQ(design.Lines[0], QLine(View->X, View->Y, View->X + View->DX, View->Y + View->DY));

    Printing();
    TTextRecordingCanvas printed;
    View->Draw(printed);
    EXPECT_TRUE(printed.Polygons.empty());
    EXPECT_TRUE(printed.Texts.empty());
    EXPECT_TRUE(printed.Lines.empty());
}

TEST_F(CodeBarreView, WithoutTextTheBarsTakeTheWholeHeight)
{
    View->Params.SetShowText(false);
    TTextRecordingCanvas canvas;
    View->Draw(canvas);
    EXPECT_EQ(View->TextHeight, 0);
    // Without text the bars reach down to the frame.
    EXPECT_EQ(View->BarRect.Bottom, View->InnerRect.Bottom - View->FrameWidth);
    EXPECT_TRUE(canvas.Texts.empty());
}

TEST(CodeBarreUnit, RegistersTheObjectWithItsGlyphAndHint)
{
    StartEngineUnits();
    TUnits::Start({UnitNB_CBar()});
    const TnbAddInObjectInfo* entry = nullptr;
    // Looks the object up by class name in the registered add-in table; if the name occurs twice,
    // the last entry wins.
    for (int i = 0; i < AddInObjectCount; ++i)
        if (AddInObjects[size_t(i)].ClassRef.ClassName == "TnbCodeBarreView")
            entry = &AddInObjects[size_t(i)];
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->ButtonHint, "Inserisci codice a barre");
    ASSERT_TRUE(entry->ButtonBitmap);
    EXPECT_FALSE(entry->ButtonBitmap->isNull());
    // The barcode object registers no editor form class.
    EXPECT_EQ(entry->EditorFormClass, nullptr);
}
