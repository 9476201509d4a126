#pragma once

#include "engine/expr/Variant.h"
#include "engine/objects/View.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TDataSet;

// What a band asks of a text object's next Draw.
enum TnbDrawMode : uint8_t {
    dmDraw = 0,      // expand, lay out and paint
    dmMeasure = 1,   // expand and lay out only: the band learns the height
    dmPaint = 2,     // paint the lines of the last measuring draw
    dmPaintPart = 3, // paint from FirstLine the lines that fit: a band split across pages
};

// Flags bits of text objects (bit 0, flStretched, is shared with every object).
constexpr uint16_t flWordWrap = 2;
constexpr uint16_t flAutoWidth = 4;

// Alignment bits: the horizontal value in bits 0-1, the turn in bit 2, the vertical value in
// bits 3-4 (both set act as top).
enum TnbAlignment : int32_t {
    taLeft = 0, taRight = 1, taCenter = 2, taJustify = 3,
    taTurned = 4,
    taMiddle = 8, taBottom = 16,
};

// One piece of a source line: text shown as it stands, or the expression of a bracketed region.
struct TBracketPart {
    QString Text;
    bool IsExpression = false;
};

// What the band layout needs of any text object: the draw mode, where a split paint continues
// and the height of one line.
class TnbCustomMemoView : public TnbView {
public:
    QString ClassName() const override { return QStringLiteral("TnbCustomMemoView"); }
    void AddPopupItems(TnbPopupMenu& menu) override;

    virtual int32_t GetLineHeight() const { return LineHeight; }
    // Fills DisplayLines from Memo.
    virtual void ExpandText() {}

    bool IsStretched() const { return (Flags & flStretched) != 0; }

    uint8_t DrawMode = dmDraw;
    int32_t FirstLine = 0;
    int32_t LineHeight = 0;
    uint8_t HasTableAggregate = 0;
    uint8_t HasLineBreaks = 0;

protected:
    TnbCustomMemoView(TnbReport* report, const QString& className);
    // The designer's option commands: sets the option of every selected object of the
    // designer's page to the item's new check state.
    void ToggleOption(TnbPopupItem& item, uint16_t option, bool redraw);
};

// The text object: source lines with bracketed expressions, laid out and painted in its
// rectangle with its font, alignment, turn and highlight.
class TnbMemoView : public TnbCustomMemoView {
public:
    explicit TnbMemoView(TnbReport* report);

    QString ClassName() const override { return QStringLiteral("TnbMemoView"); }
    void Assign(const TnbView& source) override;
    void Draw(TCanvas& canvas) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void CheckRecord() const override;
    void LoadBlobField(TField& field) override;
    void AddPopupItems(TnbPopupMenu& menu) override;
    void ExpandText() override;
    // Evaluates every bracketed expression as ExpandText does, with the same events, errors and
    // last value, for a text nobody will see: a value whose formatted text could hold no line
    // break is not formatted, and DisplayLines hold nothing worth showing until the next
    // expansion.
    void EvaluateText();

    // The steps of a draw, on the attached canvas.
    // Gives the canvas the object's font, scaled to the report's resolution.
    void ApplyFont();
    // Splits, sizes and wraps DisplayLines; sets MeasuredExtent and the stretched size.
    void LayoutLines();
    // Writes the lines that line wraps into within width to lines from index used on, over
    // the lines already there, and advances used past them.
    void WrapLine(const QString& line, int32_t width, TStringList& lines, int& used);
    // Paints the laid-out lines from FirstLine with the alignment, the fit test and the turn.
    void DrawLines();

    int32_t TextExtent = 0;
    // The counting pass: whether every bracket of the text names a field of the band's dataset,
    // which nothing else can answer and whose reading cannot fail, and the field the last one
    // names (none when the text has no brackets); found once per build pass.
    bool CountingFieldsOnly = false;
    TField* CountingLastField = nullptr;
    const TDataSet* CountingDataSet = nullptr; // and the field list they were found in
    uint64_t CountingGeneration = 0;
    uint32_t CountingPass = 0;
    // A group footer's text evaluated for every record: whether it shows totals only (every
    // bracket one SUM, AVG, MIN or MAX call, or COUNT()), what its evaluation left as the last
    // value and as the band of the last total read, the accumulator its last call reads, and the
    // pass this was found in.
    bool TotalsOnly = false;
    bool TotalsSetValue = false;
    bool TotalsReadBand = false;
    Variant TotalsLastValue;
    TnbBand* TotalsLastBand = nullptr;
    TnbBand* TotalsSource = nullptr;
    int TotalsSourceIndex = 0;
    uint32_t TotalsPass = 0;
    // Called right after EvaluateText while nobody outside watches: on the first record of a
    // pass, notes whether the text shows totals only and, if so, what its evaluation left behind.
    void KeepTotalsOnly();
    // When the text of this pass shows totals only: leaves behind what its evaluation would (in
    // the counting pass the first record's values, which stay; later the last call's
    // accumulator), and true.
    bool RepeatTotalsOnly();
    uint8_t HighlightWasEnabled = 0;
    int32_t Alignment = taLeft;
    uint8_t HighlightStyle = fsBold;
    TColor HighlightFontColor = clBlack;
    TColor HighlightFillColor = clWhite;
    QString HighlightCondition;
    uint16_t HighlightEnabled = 0;
    TFontDesc Font; // Arial, 10 points, black

private:
    struct TClip {
        int32_t Left, Top, Right, Bottom;
    };
    void ExpandForDraw(bool preparing, bool formatted);
    // For a text that fixes no height in the counting pass: true when reading its fields
    // stands for its whole expansion.
    bool CountsByFieldsOnly();
    void ExpandLines(bool formatted);
    // The pieces of source line index, split once while the line stays the same.
    const std::vector<TBracketPart>& SplitLine(int index)
    {
        // Every record expands the same lines: they are split once, and again only when the
        // line is no longer the one split (a line still sharing its characters is that line).
        if (size_t(index) < FSplitLines.size()) {
            const TSplitLine& split = FSplitLines[size_t(index)];
            const QString& line = Memo[index];
            if (!split.Parts.empty() && split.Source.constData() == line.constData() && split.Source.size() == line.size())
                return split.Parts;
        }
        return SplitLineAgain(index);
    }
    const std::vector<TBracketPart>& SplitLineAgain(int index);
    struct TSplitLine {
        QString Source;
        std::vector<TBracketPart> Parts;
    };
    std::vector<TSplitLine> FSplitLines;
    // Storage for wrapped lines, kept from record to record: the wrapped lines shown last are
    // swapped back in here before new ones are expanded, and the next wrap writes over them.
    TStringList FWrapStore;
    bool FShowsWrapStore = false;
    void FindLastTotal(const QString& upperName, const QString& argument);
    bool ApplyHighlight();
    void GrowEmptyWithBand();
    void PaintHorizontalLine(const QString& line, int32_t y, int32_t lineHeight, const TClip& clip);
    void PaintTurnedLine(const QString& line, int32_t x, int32_t lineHeight, const TClip& clip);
    // Spreads the words of line so that it fills spare room; false when the line is not spread.
    bool PaintJustified(const QString& line, int32_t x, int32_t y, bool turned, const TClip& clip);
    void PaintText(int32_t x, int32_t y, const QString& text, bool clipped, const TClip& clip);
};

// The pieces of a line in order, by the rules of ExpandBrackets; a line without regions is one
// piece of text.
std::vector<TBracketPart> SplitBrackets(const QString& line);

// Expands the bracketed expressions of one source line: every region from "[" to the "]" that
// closes it (nested brackets counted; an unclosed one runs to the end of the line) is replaced by
// value(the text between the brackets). Inserted text is never scanned again.
QString ExpandBrackets(const QString& line, const std::function<QString(const QString& expression)>& value);

// A copy of font turned by 90 degrees, reading from bottom to top.
TFontDesc CreateRotatedFont(const TFontDesc& font);

// The display-format dialog of the designer's "Formatta variabile..." command: given the format
// word and pattern, it returns true with the chosen ones when closed with OK. The editors'
// library installs it; without it the command does nothing.
using TFormatDialogHook = std::function<bool(uint32_t& format, QString& formatStr)>;
void SetFormatDialogHook(TFormatDialogHook hook);

// Limits of a template's font size, in points; beyond them a record is refused as corrupt.
constexpr int32_t kMinFontSize = 1;
constexpr int32_t kMaxFontSize = 1000;
