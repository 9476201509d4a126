// Text objects while a report is prepared: bracketed values, the highlight, BLOB text, the state
// put back after a failing draw, and the designer's popup commands.

#include "engine/layout/Band.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/data/FieldText.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/data/Values.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/locale/FormatSettings.h"

#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// Each test has one text object on a fresh page, Italian number formatting, and engine mode 1 with
// the report both active and running. An expression handler answers names from Names and logs
// every name it is asked in Asked.
class TMemoExprTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        // Saved before it is replaced so that TearDown can put it back for later tests.
        SavedSettings = DefaultFormatSettings();
        DefaultFormatSettings() = TFormatSettings::Italian();
        Engine().ScreenPixelsPerInch = 96;
        Report = std::make_unique<TnbReport>();
        Report->Pages->Clear();
        Page = Report->Pages->Add();
        Memo = AddMemo();
        // The handler is registered under this fixture and removed by the same key in TearDown.
        SetExpressionHandler(
            [this](const QString& name, const QStringList* arguments, Variant& value) {
                Asked << name;
                // Only a name called without arguments and present in Names gets a value. Any
                // other name leaves value untouched, which is what makes an unknown name fail.
                if (!arguments && Names.contains(name))
                    value = Names.value(name);
            },
            this);
        Engine().EngineMode = 1;
        Engine().ActiveReport = Report.get();
        Engine().RunningReport = Report.get();
    }
    void TearDown() override
    {
        RemoveExpressionHandler(this);
        Globals().ActiveDesigner = nullptr;
        DefaultFormatSettings() = SavedSettings;
        ResetEngineState();
    }

    // The recording canvas's fixed font keeps the text measures predictable. The object sits at
    // 10,20 with a size of 200 by 50.
    TnbMemoView* AddMemo()
    {
        auto* memo = new TnbMemoView(Report.get());
        Page->Objects.push_back(memo);
        memo->Font.Name = TRecordingCanvas::kFixedFont;
        memo->Font.Height = -10;
        memo->X = 10;
        memo->Y = 20;
        memo->DX = 200;
        memo->DY = 50;
        memo->DesignDY = 50;
        return memo;
    }
    // Replaces the object's text with source, lays it out in measure mode and returns the
    // resulting display lines without painting anything.
    QStringList Expand(const QStringList& source)
    {
        Memo->Memo.Clear();
        for (const QString& line : source)
            Memo->Memo.Add(line);
        Memo->DrawMode = dmMeasure;
        Memo->Draw(Canvas);
        return Memo->DisplayLines.ToQStringList();
    }
    void DrawIn(uint8_t mode)
    {
        Memo->DrawMode = mode;
        Memo->Draw(Canvas);
    }

    TFormatSettings SavedSettings;
    std::unique_ptr<TnbReport> Report;
    TnbPage* Page = nullptr;
    TnbMemoView* Memo = nullptr;
    TRecordingCanvas Canvas;
    QHash<QString, Variant> Names;
    QStringList Asked;
};

// A canvas that fails on its first text output, as a full disk or a broken device would.
class TFailingCanvas : public TRecordingCanvas {
public:
    // Every text output and the frame rectangle throw, so a draw fails at its first paint.
    void TextOut(int, int, const QString&) override { throw Exception(QStringLiteral("scrittura fallita")); }
    void ExtTextOut(int, int, uint32_t, const QRect*, const QString&, std::span<const int>) override
    {
        throw Exception(QStringLiteral("scrittura fallita"));
    }
    void Rectangle(int, int, int, int) override { throw Exception(QStringLiteral("scrittura fallita")); }
};

// A designer that shows the given page and records, in order, each view it is told has changed.
class TFakeDesigner : public TnbDesigner {
public:
    explicit TFakeDesigner(TnbPage* page) : FPage(page) {}
    TnbPage* CurrentPage() override { return FPage; }
    void TemplateLoaded() override {}
    void ViewChanged(TnbView* view) override { Changed.push_back(view); }
    std::vector<TnbView*> Changed;

private:
    TnbPage* FPage;
};

// Returns the first item with exactly this caption, or null. The tests dereference the result, so
// the caption must be on the menu.
TnbPopupItem* FindItem(TnbPopupMenu& menu, const QString& caption)
{
    for (TnbPopupItem& item : menu)
        if (item.Caption == caption)
            return &item;
    return nullptr;
}

} // namespace

// ---- expansion ----

TEST_F(TMemoExprTest, BracketsAreReplacedByTheirValuesAndValuesAreNeverScannedAgain)
{
    Names.insert("Cognome", Variant("Rossi"));
    Names.insert("Raw", Variant("[Cognome]"));
    Names.insert("a[b]c", Variant("ABC"));
    Names.insert("Importo", Variant(int32_t(150)));
    struct Row {
        const char* source;
        const char* expanded;
    };
    // Row 3 shows nesting counted by depth: the region is "a[b]c", which is itself a name. Row 5's
    // text is not a name, so it is evaluated: 150 * 2 = 300. Row 11 keeps a "]" that closes
    // nothing.
    const Row rows[] = {
        /* 0 */ {"Cliente: [Cognome]", "Cliente: Rossi"},
        /* 1 */ {"[Raw]", "[Cognome]"},          // a value is not expanded again
        /* 2 */ {"Fine [", "Fine ["},            // a last "[" opens nothing
        /* 3 */ {"[a[b]c]!", "ABC!"},            // nested brackets: one region
        /* 4 */ {"Totale [Cognome", "Totale Rossi"}, // unclosed: to the end of the line
        /* 5 */ {"[Importo * 2] e [Cognome]", "300 e Rossi"}, // not a name: evaluated
        /* 6 */ {"a[]b", "ab"},
        /* 7 */ {"[Cognome][Cognome]", "RossiRossi"},
        /* 8 */ {"senza parentesi", "senza parentesi"},
        /* 9 */ {"[Cognome", "Rossi"},           // unclosed from the first character
        /* 10 */ {"[", "["},
        /* 11 */ {"x]y[Cognome]", "x]yRossi"},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(Expand({rows[i].source}), QStringList{rows[i].expanded}) << "row " << i;
    EXPECT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
    // Row 11 is expanded last and its only region is [Cognome], so the last value is "Rossi".
    EXPECT_EQ(Engine().LastMemoValue, Variant("Rossi")) << "the value of the last region";
}

TEST_F(TMemoExprTest, ExpandedFromFunctionsMatchesTheDraw)
{
    // ExpandBrackets is the scan the draw uses; it hands the expression text out unchanged.
    QStringList seen;
    // Regions are handed out untrimmed and numbered in order: " a " becomes <1>, "b[c]" becomes
    // <2>, and the final "[" stays as text.
    const QString out = ExpandBrackets("x[ a ]y[b[c]]z[", [&](const QString& e) {
        seen << e;
        return QStringLiteral("<%1>").arg(seen.size());
    });
    EXPECT_EQ(out, "x<1>y<2>z[");
    EXPECT_EQ(seen, (QStringList{" a ", "b[c]"}));
}

TEST_F(TMemoExprTest, AValueWithLineBreaksMarksTheObjectAndSplitsItsLine)
{
    Names.insert("Indirizzo", Variant("Via Roma 1\r\n00100 Roma"));
    Memo->HasLineBreaks = 0;
    // The CRLF in the value splits the first line in two, giving three display lines from two
    // source lines.
    EXPECT_EQ(Expand({"[Indirizzo]", "Italia"}), (QStringList{"Via Roma 1", "00100 Roma", "Italia"}));
    EXPECT_EQ(Memo->HasLineBreaks, 1);
}

TEST_F(TMemoExprTest, TheFirstErrorIsRecordedAndLaterRegionsStayEmpty)
{
    Names.insert("Cognome", Variant("Rossi"));
    // The unknown name yields an empty region and flags the failure. The later [Cognome] is
    // skipped and also left empty, so the lines read AB and CD.
    EXPECT_EQ(Expand({"A[Sconosciuto]B", "C[Cognome]D"}), (QStringList{"AB", "CD"}));
    EXPECT_TRUE(Engine().PreparationFailed);
    EXPECT_TRUE(Engine().PreparationError.contains("\nErrore. ")) << Engine().PreparationError.toStdString();
    EXPECT_TRUE(Engine().PreparationError.contains("Oggetto: " + Memo->Name));
    EXPECT_FALSE(Asked.contains("Cognome")) << "nothing is evaluated after the error";
    // The failure also stops the report.
    EXPECT_TRUE(Report->Terminated);
}

TEST_F(TMemoExprTest, ValuesAreFormattedWithTheDisplayFormatOfTheObjectBeingDrawn)
{
    Names.insert("Importo", Variant(1234.5));
    Memo->Format = 0x01010200 | ','; // number, fixed, two decimals
    // Under the Italian settings 1234.5 is shown with a decimal comma and two decimals.
    EXPECT_EQ(Expand({"Totale: [Importo]"}), QStringList{"Totale: 1234,50"});
    EXPECT_EQ(Engine().LastMemoValue, Variant(1234.5)) << "kept unformatted";
    Memo->Format = 0x01030200 | ','; // number with thousands separators
    // The thousands separator is a dot under the Italian settings.
    EXPECT_EQ(Expand({"[Importo]"}), QStringList{"1.234,50"});
}

TEST_F(TMemoExprTest, ThePageScanGivesPlainTextAndKeepsTheLastValue)
{
    Names.insert("Importo", Variant(1234.5));
    Engine().LastMemoValue = Variant("prima");
    TnbBand owner(btMasterData, Page);
    Engine().AggregateOwner = &owner;
    Engine().ActiveView = Memo;
    // The plain text uses the decimal comma but no display format, and the last memo value is left
    // as it was.
    EXPECT_EQ(GetFieldText(*Report, "Importo"), "1234,5");
    EXPECT_EQ(Engine().LastMemoValue, Variant("prima"));
}

// ---- highlight ----

TEST_F(TMemoExprTest, HighlightAppliesWhereTheConditionHoldsAndIsPutBackAfterTheDraw)
{
    Memo->HighlightCondition = "[Importo] > 100";
    Memo->HighlightEnabled = 1;
    Memo->HighlightStyle = fsBold | fsUnderline;
    Memo->HighlightFontColor = 0x0000FF;
    Memo->HighlightFillColor = 0x00FFFF;
    Memo->Font.Color = 0x333333;
    Memo->FillColor = clNone;
    Memo->Memo.Add("Importo");

    Names.insert("Importo", Variant(int32_t(150)));
    DrawIn(dmDraw);
    // The highlight adds a fill over the whole object, at 10,20 and 200 by 50, before the text.
    ASSERT_EQ(Canvas.Calls.size(), 2u);
    EXPECT_EQ(Canvas.Calls[0].ToString(), "FillRect 10,20,200,50");
    EXPECT_EQ(Canvas.Calls[0].Brush.Color, 0x00FFFF);
    EXPECT_EQ(Canvas.Calls[1].Font.Style, fsBold | fsUnderline);
    EXPECT_EQ(Canvas.Calls[1].Font.Color, 0x0000FF);
    // After the draw the object's own style, colour and fill are back.
    EXPECT_EQ(Memo->Font.Style, 0);
    EXPECT_EQ(Memo->Font.Color, 0x333333);
    EXPECT_EQ(Memo->FillColor, clNone);
    EXPECT_EQ(Memo->HighlightEnabled, 0xFFFF) << "an enabled highlight comes back as 0xFFFF";

    Canvas.Clear();
    Names.insert("Importo", Variant(int32_t(50)));
    DrawIn(dmDraw);
    // At 50 the condition is false, so only the text is drawn, in the object's own font.
    ASSERT_EQ(Canvas.Calls.size(), 1u) << "no fill without the highlight";
    EXPECT_EQ(Canvas.Calls[0].Font.Style, 0);
    EXPECT_EQ(Canvas.Calls[0].Font.Color, 0x333333);
    EXPECT_EQ(Memo->HighlightEnabled, 0xFFFF);

    // Measuring never evaluates the condition; the paints after it do.
    Asked.clear();
    // Measuring leaves the handler unasked; painting then evaluates the condition once.
    DrawIn(dmMeasure);
    EXPECT_TRUE(Asked.isEmpty());
    DrawIn(dmPaint);
    EXPECT_EQ(Asked, QStringList{"Importo"});
}

TEST_F(TMemoExprTest, AFailingHighlightConditionIsRecordedAndTheObjectStillPainted)
{
    Memo->HighlightCondition = "[Importo] >";
    Memo->HighlightEnabled = 1;
    Memo->Memo.Add("testo");
    Names.insert("Importo", Variant(int32_t(150)));
    DrawIn(dmDraw);
    EXPECT_TRUE(Engine().PreparationFailed);
    EXPECT_TRUE(Engine().PreparationError.contains("\nEspressione per il calcolo dell'evidenziatura errata\n"))
        << Engine().PreparationError.toStdString();
    // The object is still painted, plainly, with the text 2 pixels right of and 1 pixel below the
    // corner at 10,20.
    EXPECT_EQ(Canvas.Log(true), QStringList{"TextOut 12,21 \"testo\""});
    EXPECT_EQ(Canvas.TextCalls()[0].Font.Style, 0);
    EXPECT_EQ(Memo->HighlightEnabled, 0xFFFF);
}

TEST_F(TMemoExprTest, EveryTemporaryChangeIsPutBackWhenDrawingFails)
{
    TFailingCanvas failing;
    Memo->HighlightCondition = "1";
    Memo->HighlightEnabled = 1;
    Memo->Alignment = taTurned | taBottom;
    Memo->Memo.Add("testo");
    Memo->DrawMode = dmDraw;
    // The failure propagates out of Draw, yet every change the draw made for the highlight and for
    // the turned text has been undone.
    EXPECT_THROW(Memo->Draw(failing), Exception);
    EXPECT_EQ(Memo->Font.Style, 0);
    // clBlack is the colour the object already had, since the fixture never sets one.
    EXPECT_EQ(Memo->Font.Color, clBlack);
    EXPECT_EQ(Memo->FillColor, clNone);
    EXPECT_EQ(Memo->HighlightEnabled, 0xFFFF);
    EXPECT_EQ(Memo->X, 10);
    EXPECT_EQ(Memo->Y, 20);
    EXPECT_EQ(Memo->Alignment, taTurned | taBottom);
    EXPECT_EQ(failing.Font.Escapement, 0) << "the turned font is deselected";

    // The empty stretched object's grown height.
    TnbBand band(btMasterData, Page);
    band.Stretched = 1;
    band.Height = 10;
    band.StretchedHeight = 40;
    Memo->ParentBand = &band;
    Memo->Flags = flStretched;
    Memo->FrameLines = flAll;
    Memo->Memo.Clear();
    Memo->DisplayLines.Clear();
    Memo->DrawMode = dmPaint;
    EXPECT_THROW(Memo->Draw(failing), Exception);
    EXPECT_EQ(Memo->DY, 50);
}

// ---- BLOB text ----

TEST_F(TMemoExprTest, AFirstLineNamingAMemoFieldShowsTheFieldsText)
{
    // A one-row client dataset with a memo field holding two lines and an integer field.
    TClientDataSet data;
    data.FieldDefs().Add("Note", ftMemo);
    data.FieldDefs().Add("Numero", ftInteger);
    data.CreateDataSet();
    data.Append();
    data.FieldByName("Note")->SetAsString("prima riga\r\nseconda riga");
    data.FieldByName("Numero")->SetAsString("7");
    data.Post();

    // Adds a report value of kind 1 linked to the named dataset field.
    auto bind = [&](const QString& name, const QString& field) {
        const int i = Report->Values->AddEntry();
        Report->Values->NameList.SetString(i, name);
        TnbValue* v = Report->Values->Items(i);
        v->Kind = 1;
        v->Field = data.FieldByName(field);
    };
    bind("Note", "Note");
    bind("Numero", "Numero");
    Report->HasBlobFields = true;
    Names.insert("Numero", Variant(int32_t(7)));

    // The first line names the memo field, so the object shows that field's text split at the CRLF
    // and its other line is dropped. The handler is never asked.
    EXPECT_EQ(Expand({"[Note]", "ignorata"}), (QStringList{"prima riga", "seconda riga"}));
    EXPECT_TRUE(Asked.isEmpty()) << "BLOB text is not expanded";
    // An integer field goes through normal expansion even while the report has BLOB fields.
    EXPECT_EQ(Expand({"[Numero]"}), QStringList{"7"}) << "an integer field is expanded as usual";

    Report->HasBlobFields = false;
    EXPECT_EQ(Expand({"[Numero]"}), QStringList{"7"});
}

// ---- designer commands ----

TEST_F(TMemoExprTest, PopupCommandsSetTheOptionOfEverySelectedObject)
{
    // Engine mode 0 here, with two of the three objects selected.
    Engine().EngineMode = 0;
    TnbMemoView* other = AddMemo();
    TnbMemoView* unselected = AddMemo();
    Memo->Selected = 1;
    other->Selected = 1;
    Memo->Memo.Add("uno");
    other->Memo.Add("due");
    unselected->Memo.Add("tre");
    Memo->Flags = flStretched;
    Memo->Draw(Canvas); // the commands redraw on the object's canvas

    TnbPopupMenu menu;
    Memo->AddPopupItems(menu);
    QStringList captions;
    for (const TnbPopupItem& item : menu)
        captions << item.Caption;
    EXPECT_EQ(captions, (QStringList{"Formatta variabile...", "-", "Adattato", "A capo", "Largezza automatica"}));
    // The ticks follow the first object's flags: stretched on, wrap off.
    EXPECT_TRUE(FindItem(menu, "Adattato")->Checked);
    EXPECT_FALSE(FindItem(menu, "A capo")->Checked);

    FindItem(menu, "A capo")->OnClick(*FindItem(menu, "A capo"));
    // Clicking before a designer is active changes nothing.
    EXPECT_EQ(Memo->Flags, flStretched) << "nothing happens without a designer";

    TFakeDesigner designer(Page);
    Globals().ActiveDesigner = &designer;
    Canvas.Clear();
    TnbPopupItem& wrap = *FindItem(menu, "A capo");
    wrap.OnClick(wrap);
    EXPECT_TRUE(wrap.Checked);
    // Wrap is switched on for every selected object, keeping their other flags, and left off for
    // the unselected one.
    EXPECT_EQ(Memo->Flags, flStretched | flWordWrap);
    EXPECT_EQ(other->Flags, flWordWrap);
    EXPECT_EQ(unselected->Flags, 0);
    EXPECT_EQ(Canvas.Log(true).size(), 2) << "both selected objects are drawn again";
    // The designer is told of the change once, naming the object the menu came from.
    EXPECT_EQ(designer.Changed, std::vector<TnbView*>{Memo});

    TnbPopupItem& stretched = *FindItem(menu, "Adattato");
    Canvas.Clear();
    stretched.OnClick(stretched);
    // The tick was on, so the click turns the option off on the first object.
    EXPECT_FALSE(stretched.Checked);
    EXPECT_EQ(Memo->Flags, flWordWrap);
    EXPECT_TRUE(Canvas.Calls.empty()) << "\"Adattato\" draws nothing";

    // The display format comes from the editors' dialog.
    uint32_t offered = 0;
    // The hook receives the first object's current format and answers with a new format and
    // pattern, as if the dialog had been confirmed.
    SetFormatDialogHook([&](uint32_t& format, QString& pattern) {
        offered = format;
        format = 0x01010200 | ',';
        pattern = "0.00";
        return true;
    });
    const uint32_t before = Memo->Format;
    TnbPopupItem& fmt = *FindItem(menu, "Formatta variabile...");
    fmt.OnClick(fmt);
    // The hook is cleared at once so it cannot reach later tests.
    SetFormatDialogHook({});
    EXPECT_EQ(offered, before);
    // The new format goes to the first object and the pattern to the other selected one, but not
    // to the unselected one.
    EXPECT_EQ(Memo->Format, 0x01010200u | ',');
    EXPECT_EQ(other->FormatStr, "0.00");
    EXPECT_NE(unselected->FormatStr, "0.00");
    // After the three commands the designer has been told of three changes.
    EXPECT_EQ(designer.Changed.size(), 3u);
}

TEST(TMemoResolverTest, ValuesComeFromTheReportsOwnResolver)
{
    StartEngineUnits();
    ResetEngineState();
    TnbReport report; // the report made last answers the evaluator's names
    report.Pages->Clear();
    TnbPage* page = report.Pages->Add();
    // Adds a named report value of the given kind and subkind with the given text.
    auto addVariable = [&](const QString& name, uint8_t kind, int subKind, const QString& text) {
        const int i = report.Values->AddEntry();
        report.Values->NameList.SetString(i, name);
        report.Values->Items(i)->Kind = kind;
        report.Values->Items(i)->SubKind = subKind;
        report.Values->Items(i)->FieldName = text;
    };
    // The value text 6 * 7 is evaluated to 42.
    addVariable("Risposta", 2, 1, "6 * 7");
    addVariable("Cliente", 0, 0, {});
    // The report's own callback supplies the value for Cliente.
    report.OnGetValue = [](const QString& name, Variant& value) {
        if (name == "Cliente")
            value = Variant("Rossi");
    };
    auto* memo = new TnbMemoView(&report);
    page->Objects.push_back(memo);
    memo->Memo.Add("[Cliente]: [Risposta]");
    Engine().EngineMode = 1;
    Engine().ActiveReport = &report;
    TRecordingCanvas canvas;
    memo->DrawMode = dmMeasure;
    memo->Draw(canvas);
    EXPECT_EQ(memo->DisplayLines.ToQStringList(), QStringList{"Rossi: 42"});
    EXPECT_FALSE(Engine().PreparationFailed) << Engine().PreparationError.toStdString();
    // The engine state is reset before the report goes out of scope.
    ResetEngineState();
}
