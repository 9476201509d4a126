#include "engine/objects/MemoView.h"

// A text object is drawn inside its band during a build: it reads the band and its totals.
#include "engine/layout/Aggregates.h"
#include "engine/layout/Band.h"
#include "engine/data/DataLookup.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/data/FieldText.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/Preparation.h"
#include "engine/Report.h"
#include "engine/expr/Resolver.h"
#include "engine/data/Values.h"
#include "engine/template/StringListBlock.h"
#include "platform/core/Component.h"
#include "platform/data/DataSet.h"
#include "platform/core/Exception.h"
#include "platform/data/Field.h"
#include "platform/core/Streams.h"
#include "platform/locale/Win1252.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

TFormatDialogHook& FormatDialogHook()
{
    static TFormatDialogHook hook;
    return hook;
}

bool IsPreparing()
{
    return Engine().EngineMode != 0;
}

bool IsWrapBreak(QChar c)
{
    return c == u' ' || c == u',' || c == u'-' || c == u'.';
}

// The last break character after start and before end; start when there is none (a break
// character that begins a piece does not count, so a piece is never cut empty).
qsizetype LastWrapBreak(const QChar* text, qsizetype start, qsizetype end)
{
    for (qsizetype j = end - 1; j > start; --j)
        if (IsWrapBreak(text[j]))
            return j;
    return start;
}

int32_t RoundToInt(double value)
{
    return int32_t(std::nearbyint(value));
}

// From i on, adds advances to piece until it reaches width; returns where it did, n if never.
inline qsizetype ReachWidth(const int* a, qsizetype i, qsizetype n, int64_t& piece, int32_t width)
{
    int64_t p = piece;
    for (; i < n; ++i) {
        p += a[i];
        if (p >= width)
            break;
    }
    piece = p;
    return i;
}

// Writes a wrapped line over line used of lines (reusing its storage) or adds it.
void PutWrapped(TStringList& lines, int& used, QStringView piece)
{
    if (used == lines.Count())
        lines.Add(QString());
    lines.Overwrite(used++, piece);
}

// The extent of count lines of height h with their margins; a huge BLOB text gives no more than
// a page could ever hold, instead of overflowing.
int32_t LinesExtent(int count, int32_t h, int32_t gap)
{
    const int64_t extent = int64_t(count) * h + 2 * int64_t(gap);
    return int32_t(std::clamp<int64_t>(extent, -kMaxViewCoordinate, kMaxViewCoordinate));
}

// A line of a value that brought CR LF becomes several lines; a lone CR or LF stays.
void SplitLineBreaks(TStringList& lines)
{
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines[i];
        const qsizetype at = line.indexOf(QLatin1String("\r\n"));
        if (at < 0)
            continue;
        const QString rest = line.mid(at + 2);
        lines.SetString(i, line.left(at));
        lines.Insert(i + 1, rest);
    }
}

} // namespace

TFontDesc CreateRotatedFont(const TFontDesc& font)
{
    TFontDesc turned = font;
    turned.Escapement = 900;
    turned.Orientation = 900;
    return turned;
}

void SetFormatDialogHook(TFormatDialogHook hook)
{
    FormatDialogHook() = std::move(hook);
}

std::vector<TBracketPart> SplitBrackets(const QString& line)
{
    std::vector<TBracketPart> parts;
    qsizetype i = line.indexOf(u'[');
    if (i < 0) {
        parts.push_back({line, false});
        return parts;
    }
    const qsizetype n = line.size();
    qsizetype copied = 0; // the line before this is in parts
    for (;;) {
        while (i < n - 1 && line[i] != u'[')
            ++i;
        // A "[" that is the line's last character opens nothing.
        if (i >= n - 1 || line[i] != u'[')
            break;
        const qsizetype start = i;
        qsizetype depth = 0;
        qsizetype end = n; // one past the region
        for (qsizetype j = start; j < n; ++j) {
            if (line[j] == u'[') {
                ++depth;
            } else if (line[j] == u']' && --depth == 0) {
                end = j + 1;
                break;
            }
        }
        // An unclosed region runs to the end of the line, and so does its expression.
        const bool closed = depth == 0;
        if (start > copied)
            parts.push_back({line.mid(copied, start - copied), false});
        parts.push_back({line.mid(start + 1, end - start - (closed ? 2 : 1)), true});
        copied = end;
        i = end;
    }
    if (copied == 0)
        parts.push_back({line, false});
    else if (copied < n)
        parts.push_back({line.mid(copied), false});
    return parts;
}

namespace {

template <class Value> QString JoinParts(const std::vector<TBracketPart>& parts, const Value& value)
{
    if (parts.size() == 1)
        return parts[0].IsExpression ? value(parts[0].Text) : parts[0].Text;
    // The text is built from the line's pieces and the values; a value is never scanned again.
    QString out;
    for (const TBracketPart& part : parts)
        out.append(part.IsExpression ? value(part.Text) : part.Text);
    return out;
}

} // namespace

QString ExpandBrackets(const QString& line, const std::function<QString(const QString& expression)>& value)
{
    return JoinParts(SplitBrackets(line), value);
}

// ---- TnbCustomMemoView ----

TnbCustomMemoView::TnbCustomMemoView(TnbReport* report, const QString& className) : TnbView(report, className) {}

void TnbCustomMemoView::AddPopupItems(TnbPopupMenu& menu)
{
    menu.push_back({QStringLiteral("-"), false, false, {}});
    menu.push_back({QStringLiteral("Adattato"), true, IsStretched(),
                    [this](TnbPopupItem& item) { ToggleOption(item, flStretched, false); }});
}

void TnbCustomMemoView::ToggleOption(TnbPopupItem& item, uint16_t option, bool redraw)
{
    TnbDesigner* designer = Globals().ActiveDesigner;
    if (!designer)
        return;
    item.Checked = !item.Checked;
    if (TnbPage* page = designer->CurrentPage()) {
        for (TnbView* view : page->Objects) {
            if (!view->Selected)
                continue;
            if (item.Checked)
                view->Flags |= option;
            else
                view->Flags &= uint16_t(~option);
            if (redraw && Canvas)
                view->Draw(*Canvas);
        }
    }
    designer->ViewChanged(this);
}

// ---- TnbMemoView ----

TnbMemoView::TnbMemoView(TnbReport* report) : TnbCustomMemoView(report, QStringLiteral("TnbMemoView"))
{
    ObjectType = otMemo;
    LineHeight = 2 - Font.Height;
}

void TnbMemoView::Assign(const TnbView& source)
{
    TnbView::Assign(source);
    const auto* memo = dynamic_cast<const TnbMemoView*>(&source);
    if (!memo)
        return;
    Font.Name = memo->Font.Name;
    Font.Height = memo->Font.Height;
    Font.Style = memo->Font.Style;
    Font.Color = memo->Font.Color;
    Alignment = memo->Alignment;
    HighlightStyle = memo->HighlightStyle;
    HighlightFontColor = memo->HighlightFontColor;
    HighlightFillColor = memo->HighlightFillColor;
    HighlightCondition = memo->HighlightCondition;
    HighlightEnabled = memo->HighlightEnabled;
}

void TnbMemoView::AddPopupItems(TnbPopupMenu& menu)
{
    menu.push_back({QStringLiteral("Formatta variabile..."), false, false, [this](TnbPopupItem&) {
                        TnbDesigner* designer = Globals().ActiveDesigner;
                        const TFormatDialogHook& dialog = FormatDialogHook();
                        if (!designer || !dialog)
                            return;
                        uint32_t format = Format;
                        QString formatStr = FormatStr;
                        if (dialog(format, formatStr)) {
                            if (TnbPage* page = designer->CurrentPage())
                                for (TnbView* view : page->Objects)
                                    if (view->Selected) {
                                        view->Format = format;
                                        view->FormatStr = formatStr;
                                    }
                        }
                        designer->ViewChanged(this);
                    }});
    TnbCustomMemoView::AddPopupItems(menu);
    menu.push_back({QStringLiteral("A capo"), true, (Flags & flWordWrap) != 0,
                    [this](TnbPopupItem& item) { ToggleOption(item, flWordWrap, true); }});
    menu.push_back({QStringLiteral("Largezza automatica"), true, (Flags & flAutoWidth) != 0,
                    [this](TnbPopupItem& item) { ToggleOption(item, flAutoWidth, true); }});
}

void TnbMemoView::ExpandText()
{
    ExpandLines(true);
}

void TnbMemoView::EvaluateText()
{
    ExpandLines(false);
}

void TnbMemoView::ExpandLines(bool formatted)
{
    if (FShowsWrapStore) {
        DisplayLines.SwapLines(FWrapStore);
        FShowsWrapStore = false;
    }
    DisplayLines.Clear();
    const bool preparing = IsPreparing();
    TnbReport* report = Engine().ActiveReport;
    const auto value = [report, formatted](const QString& expression) {
        return report ? GetFieldText(*report, expression, formatted) : QString();
    };
    for (int i = 0; i < Memo.Count(); ++i) {
        if (!preparing) {
            DisplayLines.Add(Memo[i]);
            continue;
        }
        DisplayLines.Add(JoinParts(SplitLine(i), value));
    }
}

const std::vector<TBracketPart>& TnbMemoView::SplitLineAgain(int index)
{
    if (FSplitLines.size() <= size_t(index))
        FSplitLines.resize(size_t(index) + 1);
    TSplitLine& split = FSplitLines[size_t(index)];
    const QString& line = Memo[index];
    if (split.Parts.empty() || split.Source != line) {
        split.Source = line;
        split.Parts = SplitBrackets(line);
    }
    return split.Parts;
}

void TnbMemoView::ExpandForDraw(bool preparing, bool formatted)
{
    TnbReport* report = Engine().ActiveReport;
    if (preparing && report && report->HasBlobFields) {
        // The first line may name a BLOB field whose text replaces the lines; a changed first
        // line shows that it did.
        const QString before = Memo.IsEmpty() ? QString() : Memo[0];
        DisplayLines.Assign(Memo);
        AssignBlobField(*report, DisplayLines, *this);
        if (!DisplayLines.IsEmpty() && DisplayLines[0] != before)
            return;
    }
    ExpandLines(formatted);
}

bool TnbMemoView::CountsByFieldsOnly()
{
    TnbEngineState& e = Engine();
    if (CountingPass == e.BuildPass) {
        if (!CountingFieldsOnly || !CountingLastField)
            return CountingFieldsOnly;
        // The fields are the band's dataset's as long as its field list stays the one they were
        // found in (a dataset refreshed for a detail run may make new ones).
        const TDataSet* dataSet = CurrentBandDataSet();
        if (dataSet && dataSet == CountingDataSet && dataSet->FieldListGeneration() == CountingGeneration)
            return true;
    }
    CountingPass = e.BuildPass;
    CountingFieldsOnly = false;
    CountingLastField = nullptr;
    CountingDataSet = nullptr;
    TnbReport* report = e.ActiveReport;
    if (!report || report->HasBlobFields || !report->Values)
        return false;
    // The names go the way the resolver takes them: a variable, then PI, then a field of the
    // band's dataset. Only bare names, so that every field belongs to that one dataset.
    TDataSet* bandDataSet = CurrentBandDataSet();
    bool fieldsOnly = true;
    for (int i = 0; i < Memo.Count() && fieldsOnly; ++i)
        for (const TBracketPart& part : SplitLine(i)) {
            if (!part.IsExpression)
                continue;
            const QString upper = UpperAscii(part.Text.trimmed());
            TDataSet* dataSet = nullptr;
            TField* field = nullptr;
            if (bandDataSet && IsBareFieldName(upper) && !report->Values->FindByName(upper) && upper != u"PI")
                FindFieldInCurrentBand(upper, dataSet, field);
            fieldsOnly = field && dataSet == bandDataSet;
            CountingLastField = field;
            if (!fieldsOnly)
                break;
        }
    CountingFieldsOnly = fieldsOnly;
    if (!fieldsOnly)
        CountingLastField = nullptr;
    if (CountingLastField) {
        CountingDataSet = bandDataSet;
        CountingGeneration = bandDataSet->FieldListGeneration();
    }
    return CountingFieldsOnly;
}

namespace {

struct TTotalCall {
    QString Name; // upper case
    QString Argument;
};

// A statistic call of a total, its argument not evaluated when the total is read: "SUM(...)",
// "AVG(...)", "MIN(...)", "MAX(...)" or "COUNT()", the parenthesis opened after the name closing
// at the end; name letters in any case.
bool ReadTotalCall(QStringView text, TTotalCall& call)
{
    text = text.trimmed();
    const qsizetype open = text.indexOf(u'(');
    if (open < 0 || !text.endsWith(u')'))
        return false;
    call.Name = text.left(open).trimmed().toString().toUpper();
    call.Argument = text.mid(open + 1, text.size() - open - 2).toString();
    int depth = 0;
    for (const QChar c : call.Argument) {
        if (c == u'\'' || c == u'"' || c == u'[' || c == u']')
            return false;
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return false; // the name's parenthesis closes before the end
    }
    if (depth != 0)
        return false;
    if (call.Name == u"COUNT")
        return call.Argument.trimmed().isEmpty();
    TnbAggregateFunction function;
    return AggregateFunctionOf(call.Name, function);
}

} // namespace

void TnbMemoView::KeepTotalsOnly()
{
    TnbEngineState& e = Engine();
    if (TotalsPass == e.BuildPass)
        return; // found out on the first record of the pass already
    TotalsPass = e.BuildPass;
    TotalsOnly = false;
    TotalsSetValue = false;
    TotalsReadBand = false;
    TotalsSource = nullptr;
    if (e.PreparationFailed || (e.ActiveReport && e.ActiveReport->HasBlobFields))
        return;
    bool totals = true;
    TTotalCall last;
    for (int i = 0; i < Memo.Count() && totals; ++i)
        for (const TBracketPart& part : SplitLine(i)) {
            if (!part.IsExpression)
                continue;
            TTotalCall call;
            totals = ReadTotalCall(part.Text, call);
            if (totals) {
                // A name the resolver answers before any call is read (a variable, a field) wins.
                Variant named;
                ResolveExpressionName(part.Text, named);
                totals = named.IsEmpty();
            }
            if (!totals)
                break;
            TotalsSetValue = true;
            TotalsReadBand = TotalsReadBand || call.Name != u"COUNT";
            last = call;
        }
    TotalsOnly = totals;
    TotalsLastValue = e.LastMemoValue;
    TotalsLastBand = e.LastAggregateBand;
    if (totals && TotalsSetValue)
        FindLastTotal(last.Name, last.Argument);
}

void TnbMemoView::FindLastTotal(const QString& upperName, const QString& argument)
{
    // While totals move on, the last value is the accumulator the last call read: found by
    // the call's text, and taken only when it holds exactly what the evaluation just gave.
    TnbEngineState& e = Engine();
    TnbAggregateFunction function;
    TnbBand* band = e.LastAggregateBand;
    if (!band || !AggregateFunctionOf(upperName, function) || argument.isEmpty() || argument != argument.trimmed())
        return;
    const TnbAggregate* entry = FindReadAggregate(*band, function, argument);
    if (!entry || !(entry->Value == e.LastMemoValue))
        return;
    TotalsSource = band;
    TotalsSourceIndex = int(entry - &band->Aggregates[0]);
}

bool TnbMemoView::RepeatTotalsOnly()
{
    TnbEngineState& e = Engine();
    if (TotalsPass != e.BuildPass || !TotalsOnly || e.PreparationFailed)
        return false;
    if (TotalsSetValue) {
        // The counting pass neither resets nor accumulates: the values of the first record.
        if (e.SuppressDrawing)
            e.SetLastMemoValue(TotalsLastValue);
        else if (TotalsSource && TotalsSourceIndex < TotalsSource->Aggregates.Count())
            e.SetLastMemoValue(TotalsSource->Aggregates[TotalsSourceIndex].Value);
        else
            return false;
    }
    if (TotalsReadBand)
        e.LastAggregateBand = TotalsLastBand;
    return true;
}

void TnbMemoView::Draw(TCanvas& canvas)
{
    TnbEngineState& e = Engine();
    e.MeasuredExtent = 0;
    const bool preparing = IsPreparing();
    if (preparing && Visible == 0)
        return;
    AttachCanvas(canvas);
    const uint8_t mode = DrawMode;
    const bool laysOut = mode == dmDraw || mode == dmMeasure;
    if (!(mode == dmPaintPart && preparing))
        FirstLine = 0;
    if (laysOut)
        HighlightWasEnabled = HighlightEnabled != 0;

    // Text that fixes no height and will not be painted needs its values, not its lines; when
    // its values are fields, of those only the last one shown, which a later [VALUE] reads.
    const bool valuesOnly = mode == dmMeasure && e.MeasuringHeightsOnly && !IsStretched() && (Flags & flAutoWidth) == 0;
    if (valuesOnly && preparing && !e.PreparationFailed && CountsByFieldsOnly()) {
        if (CountingLastField)
            e.LastMemoField = CountingLastField;
        return;
    }
    if (!preparing || laysOut)
        ExpandForDraw(preparing, !valuesOnly);

    // The highlight changes the font and the fill only for this draw, whatever happens in it.
    const bool highlights = preparing && mode != dmMeasure;
    const uint8_t savedStyle = Font.Style;
    const TColor savedColor = Font.Color;
    const TColor savedFill = FillColor;
    bool highlighted = false;
    auto restoreHighlight = qScopeGuard([&] {
        if (!highlights)
            return;
        if (highlighted) {
            Font.Style = savedStyle;
            Font.Color = savedColor;
            FillColor = savedFill;
        }
        HighlightEnabled = HighlightWasEnabled ? 0xFFFF : 0;
    });
    if (highlights)
        highlighted = ApplyHighlight();

    CalcInnerRect();
    if (!DisplayLines.IsEmpty()) {
        if (laysOut && !valuesOnly)
            LayoutLines();
        if (mode != dmMeasure) {
            PaintBackground();
            PaintFrame();
            DrawLines();
        }
    } else if (mode != dmMeasure) {
        const int32_t savedDY = DY;
        auto restoreHeight = qScopeGuard([&] { DY = savedDY; });
        if (Memo.IsEmpty())
            GrowEmptyWithBand();
        PaintBackground();
        PaintFrame();
    }

    if (mode == dmMeasure && IsStretched())
        e.StretchBottom = std::max(e.StretchBottom, Y + e.MeasuredExtent + 2);

    if (!preparing && Visible == 0) {
        // A hidden object stays visible in a designer, crossed out.
        canvas.Pen.Color = 0x0000FF;
        canvas.Pen.Width = 2;
        canvas.MoveTo(X, Y);
        canvas.LineTo(X + DX, Y + DY);
        canvas.MoveTo(X + DX, Y);
        canvas.LineTo(X, Y + DY);
    }
    if (mode == dmMeasure)
        TextExtent = e.MeasuredExtent;
}

void TnbMemoView::GrowEmptyWithBand()
{
    // An empty framed object in a stretched band grows with the band, so its frame reaches the
    // band's bottom.
    const TnbBand* band = ParentBand;
    if (!IsStretched() || DY != DesignDY || !band || !band->Stretched || band->Height <= 0)
        return;
    const double grown = std::nearbyint(double(band->StretchedHeight) / double(band->Height) * double(DY));
    if (std::isfinite(grown) && std::abs(grown) <= double(kMaxViewCoordinate))
        DY = int32_t(grown);
}

bool TnbMemoView::ApplyHighlight()
{
    if (HighlightEnabled == 0)
        return false;
    bool holds = false;
    try {
        holds = ConditionHolds(HighlightCondition);
    } catch (const std::exception&) {
        SetPreparationError(QStringLiteral("Espressione per il calcolo dell'evidenziatura errata"));
        return false;
    }
    if (!holds) {
        HighlightEnabled = 0;
        return false;
    }
    Font.Style = HighlightStyle;
    Font.Color = HighlightFontColor;
    FillColor = HighlightFillColor;
    return true;
}

void TnbMemoView::ApplyFont()
{
    TCanvas& c = *Canvas;
    c.Brush.Style = TBrushStyle::bsClear;
    // The canvas mostly holds this font's name already: the name is assigned only when it is
    // other storage, which spares counting references for every draw.
    TFontDesc& f = c.Font;
    if (f.Name.constData() != Font.Name.constData() || f.Name.size() != Font.Name.size())
        f.Name = Font.Name;
    f.Height = Font.Height;
    f.Style = Font.Style;
    f.Color = Font.Color;
    f.Escapement = Font.Escapement;
    f.Orientation = Font.Orientation;
    f.Charset = Font.Charset;
    Q_ASSERT(f == Font); // every field of a font is copied above
    const int screen = Engine().ScreenPixelsPerInch;
    if (Report && Report->Scaled && screen > 0 && Report->PixelsPerInch != screen) {
        const double scaled = std::nearbyint(Font.Height * (double(Report->PixelsPerInch) / double(screen)));
        if (std::isfinite(scaled) && std::abs(scaled) <= double(std::numeric_limits<int16_t>::max()))
            c.Font.Height = int(scaled);
    }
}

void TnbMemoView::WrapLine(const QString& line, int32_t width, TStringList& lines, int& used)
{
    // Pieces are written over the lines of an earlier wrap, so their storage is reused.
    const qsizetype n = line.size();
    if (n <= 1) {
        PutWrapped(lines, used, line);
        return;
    }
    // The line is measured once; the width of a piece is the sum of its characters' advances.
    static std::vector<int> advances;
    advances.resize(size_t(n));
    if (Canvas->TextAdvances(line, advances.data()) <= width) {
        PutWrapped(lines, used, line);
        return;
    }
    // The advances are summed in a tight loop up to the character that reaches the width; only
    // then is the piece searched backwards for its last break character.
    const int* a = advances.data();
    const QChar* text = line.constData();
    const QStringView whole(line);
    qsizetype start = 0;
    int64_t piece = 0; // the width of characters start..i
    for (qsizetype i = 0;; ++i) {
        i = ReachWidth(a, i, n, piece, width);
        if (i >= n)
            break;
        const qsizetype brk = LastWrapBreak(text, start, i);
        if (brk == start) {
            // No break character in the piece: it is cut behind the character that reached the
            // width, and the rest of the line goes on in the next piece (so nothing of the line
            // is lost).
            PutWrapped(lines, used, whole.sliced(start, i - start + 1));
            start = i + 1;
            piece = 0;
            continue;
        }
        PutWrapped(lines, used, whole.sliced(start, brk - start + 1)); // a break character stays at the end
        for (qsizetype k = start; k <= brk; ++k)
            piece -= a[k];
        start = brk + 1;
    }
    if (start < n)
        PutWrapped(lines, used, whole.sliced(start));
}

void TnbMemoView::LayoutLines()
{
    TnbEngineState& e = Engine();
    TCanvas& c = *Canvas;
    const bool preparing = IsPreparing();
    ApplyFont();
    if (HasLineBreaks)
        SplitLineBreaks(DisplayLines);
    if (preparing && (Flags & flAutoWidth)) {
        // Before wrapping, so the widest line is never wrapped.
        int32_t widest = 0;
        for (int i = 0; i < DisplayLines.Count(); ++i)
            widest = std::max(widest, c.TextWidth(DisplayLines[i]));
        DX = 2 * GapX + widest;
        CalcInnerRect();
    }
    TStringList& lines = FWrapStore;
    int used = 0;
    const int32_t h = 2 - c.Font.Height;
    const bool wrap = (Flags & flWordWrap) != 0;
    // Lines that are not wrapped are laid out as they stand; wrapped ones go to the wrap store.
    auto layOut = [&](int32_t width) {
        if (!wrap)
            return DisplayLines.Count();
        for (int i = 0; i < DisplayLines.Count(); ++i)
            WrapLine(DisplayLines[i], width, lines, used);
        return used;
    };
    if ((Alignment & taTurned) == 0) {
        e.MeasuredExtent = LinesExtent(layOut(DX - 2 * GapX), h, GapY);
        if (preparing && IsStretched() && ParentBand && ParentBand->Stretched && DY != e.MeasuredExtent)
            DY = e.MeasuredExtent;
        LineHeight = h;
    } else {
        const TFontDesc unturned = c.Font;
        auto deselect = qScopeGuard([&] { c.Font = unturned; });
        c.Font = CreateRotatedFont(unturned);
        e.MeasuredExtent = LinesExtent(layOut(DY - 2 * GapY), h, GapX);
        if (preparing && IsStretched())
            DX = e.MeasuredExtent;
    }
    if (wrap) {
        // The wrapped lines take the display lines' place, and go back to the store when the
        // next expansion replaces them.
        lines.SetCount(used);
        DisplayLines.SwapLines(lines);
        lines.Clear();
        FShowsWrapStore = true;
    }
}

void TnbMemoView::DrawLines()
{
    // The counting pass paints nothing; a part of a split text still ends on the line where the
    // paint would, so that the next part starts where it will in the final pass.
    const bool paints = !Engine().SuppressDrawing;
    if (!paints && DrawMode != dmPaintPart)
        return;
    TCanvas& c = *Canvas;
    // A draw that laid the lines out knows their extent; a paint after a measuring draw takes
    // the extent that draw recorded.
    const int32_t extent = DrawMode == dmDraw ? Engine().MeasuredExtent : TextExtent;
    ApplyFont();
    const TClip clip{InnerRect.Left + 1, InnerRect.Top, InnerRect.Right - 2, InnerRect.Bottom - 1};

    const int32_t savedX = X, savedY = Y, savedAlignment = Alignment;
    auto restore = qScopeGuard([&] {
        X = savedX;
        Y = savedY;
        Alignment = savedAlignment;
    });
    const bool turned = (Alignment & taTurned) != 0;
    const int32_t vertical = Alignment & (taMiddle | taBottom);
    // A part of a split text goes on from its first undrawn line at the part's top: the text is
    // taller than any of its parts, and aligning it within one would move lines out of the part.
    const bool splitPart = DrawMode == dmPaintPart && !turned;
    if (vertical != 0) {
        Alignment &= 7;
        if (vertical == taMiddle && !splitPart) {
            if (turned)
                X += (DX - extent) / 2;
            else
                Y += (DY - extent) / 2;
        } else if (vertical == taBottom && !splitPart) {
            if (turned)
                X = X + DX - extent;
            else
                Y = Y + DY - extent;
        }
    }

    const int32_t h = 2 - c.Font.Height;
    if (!turned) {
        int32_t y = Y + GapY;
        for (int i = std::max(FirstLine, 0); i < DisplayLines.Count(); ++i) {
            if (y + h > clip.Bottom) {
                FirstLine = i;
                break;
            }
            if (paints)
                PaintHorizontalLine(DisplayLines[i], y, h, clip);
            y += h;
        }
    } else if (paints) {
        const TFontDesc unturned = c.Font;
        auto deselect = qScopeGuard([&] { c.Font = unturned; });
        c.Font = CreateRotatedFont(unturned);
        int32_t x = X + GapX;
        for (int i = 0; i < DisplayLines.Count(); ++i) {
            PaintTurnedLine(DisplayLines[i], x, h, clip);
            x += h;
        }
    }
}

void TnbMemoView::PaintText(int32_t x, int32_t y, const QString& text, bool clipped, const TClip& clip)
{
    if (!clipped) {
        Canvas->TextOut(x, y, text);
        return;
    }
    const QRect rect(clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top);
    Canvas->ExtTextOut(x, y, ETO_CLIPPED, &rect, text);
}

void TnbMemoView::PaintHorizontalLine(const QString& line, int32_t y, int32_t h, const TClip& clip)
{
    const bool wrapped = (Flags & flWordWrap) != 0;
    // Wrapped lines are always clipped, so a line placed from the left needs no measuring.
    const bool fromLeft = Alignment != taRight && Alignment != taCenter;
    const int32_t w = wrapped && fromLeft ? 0 : Canvas->TextWidth(line);
    int32_t x;
    switch (Alignment) {
    case taLeft: x = X + GapX; break;
    case taRight: x = X + DX - 1 - GapX - w; break;
    case taCenter: x = X + GapX + (DX - 2 * GapX - w) / 2; break;
    default:
        x = X + GapX;
        if (PaintJustified(line, x, y, false, clip))
            return;
        break;
    }
    const bool inside = x >= clip.Left && x + w <= clip.Right && y >= clip.Top && y + h <= clip.Bottom;
    PaintText(x, y, line, wrapped || !inside, clip);
}

void TnbMemoView::PaintTurnedLine(const QString& line, int32_t x, int32_t h, const TClip& clip)
{
    const int32_t w = Canvas->TextWidth(line);
    int32_t b; // the text runs upward from b
    switch (Alignment) {
    case taTurned | taLeft: b = Y + DY - GapY; break;
    case taTurned | taRight: b = Y + GapY + w; break;
    case taTurned | taCenter: b = Y + DY - 1 - GapY - (DY - 2 * GapY - w) / 2; break;
    default:
        b = Y + DY - GapY;
        if (PaintJustified(line, x, b, true, clip))
            return;
        break;
    }
    const bool inside = b <= clip.Bottom && b - w >= clip.Top && x >= clip.Left && x + h <= clip.Right;
    PaintText(x, b, line, (Flags & flWordWrap) != 0 || !inside, clip);
}

bool TnbMemoView::PaintJustified(const QString& line, int32_t x, int32_t y, bool turned, const TClip& clip)
{
    // A line without blanks, or one that begins with a blank, keeps its place.
    const qsizetype firstBlank = line.indexOf(u' ');
    if (firstBlank <= 0)
        return false;
    TCanvas& c = *Canvas;
    qsizetype length = line.size();
    while (length > 0 && line[length - 1].unicode() <= 32)
        --length;
    const QString t = line.left(length);
    const qsizetype blanks = t.count(u' ');
    double gap = 0;
    if (blanks > 0) {
        const int32_t room = turned ? std::abs(clip.Top - clip.Bottom + 1 + GapY)
                                    : std::abs(clip.Left - clip.Right + 1 + GapX);
        gap = double(c.TextWidth(QStringLiteral(" ")) * int32_t(blanks) + (room - c.TextWidth(t))) / double(blanks);
    }
    double position = turned ? y : x;
    QStringView rest(t);
    while (!rest.isEmpty()) {
        const qsizetype blank = rest.indexOf(u' ');
        const QString word = (blank < 0 ? rest : rest.left(blank)).toString();
        // Two blanks in a row give an empty word: it only adds its gap.
        if (!word.isEmpty()) {
            if (turned)
                PaintText(x, RoundToInt(position), word, true, clip);
            else
                PaintText(RoundToInt(position), y, word, true, clip);
        }
        const double advance = c.TextWidth(word) + gap;
        position += turned ? -advance : advance;
        rest = rest.mid(std::min(rest.size(), word.size() + 1));
    }
    return true;
}

// ---- BLOB text and the template record ----

void TnbMemoView::LoadBlobField(TField& field)
{
    // A binary BLOB holds single-byte text, as a memo field read from a stream would.
    const QVariant value = field.Value();
    const QString text = value.typeId() == QMetaType::QByteArray ? Win1252::Decode(value.toByteArray()) : field.AsString();
    DisplayLines.SetText(text);
}

namespace {

// Font styles as templates store them: 1 italic, 2 bold, 4 underline; strike-out is not stored.
uint16_t StoredStyle(uint8_t style)
{
    return uint16_t(((style & fsItalic) ? 1 : 0) | ((style & fsBold) ? 2 : 0) | ((style & fsUnderline) ? 4 : 0));
}

uint8_t StyleFromStored(uint16_t stored)
{
    return uint8_t(((stored & 1) ? fsItalic : 0) | ((stored & 2) ? fsBold : 0) | ((stored & 4) ? fsUnderline : 0));
}

void CheckFontSize(const QString& name, int32_t size)
{
    if (size < kMinFontSize || size > kMaxFontSize)
        throw Exception(QStringLiteral("L'oggetto \"%1\" ha una dimensione del carattere non valida (%2).").arg(name).arg(size));
}

} // namespace

void TnbMemoView::LoadFromStream(TStream& stream)
{
    TnbView::LoadFromStream(stream);
    TStringList& scratch = Globals().ScratchLines;
    ReadStringList(stream, scratch);
    if (scratch.IsEmpty())
        throw Exception(QStringLiteral("L'oggetto \"%1\" non ha il nome del carattere.").arg(Name));
    const QString fontName = scratch[0];
    scratch.Clear();
    const int32_t size = stream.ReadI32();
    CheckFontSize(Name, size);
    Font.Name = fontName;
    Font.SetSize(size);
    Font.Style = StyleFromStored(stream.ReadU16());
    Font.Color = stream.ReadI32();
    Alignment = stream.ReadI32();
    HighlightStyle = StyleFromStored(stream.ReadU16());
    HighlightFontColor = stream.ReadI32();
    HighlightFillColor = stream.ReadI32();
    HighlightEnabled = stream.ReadU16();
    ReadStringList(stream, scratch);
    HighlightCondition = scratch.IsEmpty() ? QString() : scratch[0];
    scratch.Clear();
    if (Engine().TemplateVersion == 21)
        Flags |= flWordWrap;
}

void TnbMemoView::CheckRecord() const
{
    TnbView::CheckRecord();
    CheckFontSize(Name, Font.Size());
}

void TnbMemoView::SaveToStream(TStream& stream)
{
    TnbView::SaveToStream(stream);
    TStringList& scratch = Globals().ScratchLines;
    scratch.Clear();
    scratch.Add(Font.Name);
    WriteStringList(stream, scratch);
    stream.WriteI32(Font.Size());
    stream.WriteU16(StoredStyle(Font.Style));
    stream.WriteI32(Font.Color);
    stream.WriteI32(Alignment);
    stream.WriteU16(StoredStyle(HighlightStyle));
    stream.WriteI32(HighlightFontColor);
    stream.WriteI32(HighlightFillColor);
    stream.WriteU16(HighlightEnabled);
    scratch.Clear();
    scratch.Add(HighlightCondition);
    WriteStringList(stream, scratch);
    scratch.Clear();
}
