/*
 * Measures and paints a barcode by turning its text into an element pattern and each pattern
 * character into a filled rectangle. BuildPattern checks the type, derives the four element widths
 * from Modul and Ratio, trims and checks numeric text, then hands off to the encoder of the type.
 * Width sums the widths of that pattern; DrawBarcode paints it from left to right. GetElement
 * reads the widths that ComputeModuleWidths stores, so a pattern has sizes only after a build.
 * BarcodeTypeInfo and RatioRanges are indexed by the type value, and small helpers format messages
 * and compute check digits.
 */
#include "barcode/Barcode.h"

#include "barcode/Barcode_p.h"
#include "platform/core/Exception.h"
#include "platform/locale/Locale.h"

#include <QPoint>

#include <climits>
#include <cmath>
#include <cstdint>

using namespace BarcodePrivate;

// Indexed by TBarcodeType, so entries follow the enumeration's order. Numeric makes BuildPattern
// trim the text and reject anything but ASCII digits before any encoder runs.
const std::array<TBCdata, BarcodeTypeCount> BarcodeTypeInfo = {{
    {"2 5 interleaved", true},
    {"2 5 industrial", true},
    {"2 5 matrix", true},
    {"Code39", false},
    {"Code39 Extended", false},
    {"Code128A", false},
    {"Code128B", false},
    {"Code128C", true},
    {"Code93", false},
    {"Code93 Extended", false},
    {"MSI", true},
    {"PostNet", true},
    {"Codebar", false},
    {"EAN8", true},
    {"EAN13", true},
    {"UPC A", true},
    {"UPC E0", true},
    {"UPC E1", true},
    {"UPC Supp2", true},
    {"UPC Supp5", true},
    {"EAN128A", false},
    {"EAN128B", false},
    {"EAN128C", true},
}};

namespace {

// The range each type keeps Ratio in; Low 0 means the type takes any ratio.
struct TRatioRange {
    double Low;
    double High;
};
// Indexed by TBarcodeType like BarcodeTypeInfo; High is read only when Low is above 0. Example:
// Code39 with Ratio 3.5 is brought down to 3.0, while Code128B keeps any ratio that is a finite
// number.
constexpr std::array<TRatioRange, BarcodeTypeCount> RatioRanges = {{
    {2.0, 3.0},  {2.0, 3.0}, {2.25, 3.0}, {2.0, 3.0}, {2.0, 3.0}, // 2 of 5, Code 39
    {0, 0},      {0, 0},     {0, 0},                             // Code 128
    {0, 0},      {0, 0},     {0, 0},      {0, 0},                // Code 93, MSI, POSTNET
    {2.0, 3.0},                                                  // Codabar
    {2.0, 3.0},  {2.0, 3.0}, {2.0, 3.0},  {2.0, 3.0}, {2.0, 3.0}, // EAN, UPC
    {2.0, 3.0},  {2.0, 3.0},                                     // add-ons
    {0, 0},      {0, 0},     {0, 0},                             // GS1-128
}};

// A ratio that is not a number becomes this where the type sets no bound: the widths are then
// 1, 2, 3 and 4 modules, as the symbol tables are written.
constexpr double DefaultRatio = 2.0;

// Widest single element: twice this must stay within the 16 bits in which the report object
// keeps a barcode's width.
constexpr double MaxWideWidth = 16383;

// Any code unit up to U+0020 counts: the space and the C0 control characters, NUL included.
bool IsTrimmed(QChar c) { return c.unicode() <= u' '; }

// Cuts such characters from both ends only; inner ones stay, so a text of a space, "12 3" and a
// tab becomes "12 3", which the numeric check then rejects.
QString TrimBlanksAndControls(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && IsTrimmed(s[first]))
        ++first;
    while (last > first && IsTrimmed(s[last - 1]))
        --last;
    return s.mid(first, last - first);
}

} // namespace

namespace BarcodePrivate {

// Walks the format once, copying it and putting the next argument in place of each "%s". A "%s"
// met after the arguments run out is copied as it stands, and arguments beyond the last "%s" are
// dropped.
QString FormatMessage(const char* format, std::initializer_list<QString> args)
{
    const QString f = QString::fromUtf8(format);
    QString out;
    auto arg = args.begin();
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (f[i] == u'%' && i + 1 < f.size() && f[i + 1] == u's' && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += f[i];
        }
    }
    return out;
}

void AppendWidths(QString& pattern, const char* widths)
{
    for (int p = 0; widths[p]; ++p)
        pattern += QChar(char16_t((p % 2 == 0 ? u'5' : u'0') + (widths[p] - '1')));
}

} // namespace BarcodePrivate

// Even positions are bars, counted from '5', and odd ones spaces, counted from '0': width 1 gives
// '5' or '0', width 4 gives '8' or '3'. A width below 1 or above 4 lands outside these ranges, and
// GetElement then raises an internal error.
QString WidthsToPattern(QStringView widths)
{
    QString pattern;
    pattern.reserve(widths.size());
    for (qsizetype p = 0; p < widths.size(); ++p)
        pattern += QChar(char16_t((p % 2 == 0 ? u'5' : u'0') + (widths[p].unicode() - u'1')));
    return pattern;
}

// Weights 3 and 1 alternate from the rightmost digit, and the sum is kept modulo 10. For "12345":
// 5x3, 4x1, 3x3, 2x1 and 1x3 make 33, the running sum ends at 3, and the digit is (10 - 3) % 10 =
// 7. A sum of 0 gives 0 through the outer % 10.
QString AppendModulo10(const QString& s)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        sum = (sum + StrToInt(QString(s[i])) * weight) % 10;
        weight = 4 - weight;
    }
    return s + QChar(char16_t(u'0' + (10 - sum % 10) % 10));
}

// The last character is discarded, whatever it is. Weights 3 and 9 alternate from the rightmost
// remaining digit, and the digit is the units digit of the sum, not its complement. For "12345"
// and any sixth character: 5x3 + 4x9 + 3x3 + 2x9 + 1x3 = 81, so the result is "123451".
QString AddOnCheckDigit(const QString& text)
{
    const QString data = text.left(text.size() - 1);
    int sum = 0;
    int weight = 3;
    for (qsizetype i = data.size() - 1; i >= 0; --i) {
        sum = (sum + StrToInt(QString(data[i])) * weight) % 10;
        weight = 12 - weight;
    }
    return data + QChar(char16_t(u'0' + sum % 10));
}

// Example: 47 gives 4 + 7 = 11.
int DigitSum(int n)
{
    int sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

TBarcode::TBarcode(TComponent* owner) : TComponent(owner) {}

void TBarcode::SetModul(int value)
{
    if (value >= 1 && value <= 49)
        FModul = value;
}

void TBarcode::RaiseInternalError() const
{
    throw Exception(FormatMessage(SInternalError, {ClassName()}));
}

void TBarcode::CheckType() const
{
    // A type can come from a stored template: it is checked before any table is read by it.
    if (FTyp >= BarcodeTypeCount)
        throw Exception(FormatMessage(SBadBarcodeType, {ClassName()}));
}

// Brings Ratio into the type's range, then derives the widths. W0 is Modul, W1 is Modul x Ratio
// rounded, W2 is one and a half W1 by integer division, and W3 is twice W1. Example: Modul 2 and
// Ratio 2.5 on Code39 give W1 5 and widths 2, 5, 7, 10. Modul 1 at the default ratio gives 1, 2,
// 3, 4. FRatio itself is rewritten, so Ratio() returns the clamped value afterwards.
void TBarcode::ComputeModuleWidths()
{
    CheckType();
    const TRatioRange range = RatioRanges[FTyp];
    // An infinity is a number above or below the range like any other; NaN is none at all.
    if (std::isnan(FRatio) || (range.Low == 0 && std::isinf(FRatio)))
        FRatio = range.Low > 0 ? range.Low : DefaultRatio;
    else if (range.Low > 0 && FRatio < range.Low)
        FRatio = range.Low;
    else if (range.Low > 0 && FRatio > range.High)
        FRatio = range.High;

    // std::nearbyint follows the current rounding mode. In the default to-nearest mode a tie goes
    // to the even value, so 1 x 2.5 gives 2.
    const double wide = std::nearbyint(FModul * FRatio);
    // Written negated so that a NaN product fails too. Types with no bound can reach here with a
    // ratio of 0 or below, or one large enough to pass MaxWideWidth, and then raise.
    if (!(wide >= 1 && wide <= MaxWideWidth))
        RaiseInternalError();
    const int w1 = int(wide);
    FElementWidths = {FModul, w1, w1 * 3 / 2, 2 * w1};
}

// Maps a pattern character to its width and kind through FElementWidths, which ComputeModuleWidths
// must have filled first. '4', '9' and every character outside the three ranges raise an internal
// error.
TBarcode::TBarElement TBarcode::GetElement(QChar c) const
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'3')
        return {FElementWidths[u - u'0'], bekSpace};
    if (u >= u'5' && u <= u'8')
        return {FElementWidths[u - u'5'], bekBar};
    if (u >= u'A' && u <= u'D')
        return {FElementWidths[u - u'A'], bekShortBar};
    // RaiseInternalError is declared [[noreturn]], so no return value needs to follow it.
    RaiseInternalError();
}

// Only csmModulo10 changes the text; csmNone returns it as given.
QString TBarcode::ApplyCheckSumMethod(const QString& s) const
{
    return FCheckSumMethod == csmModulo10 ? AppendModulo10(s) : s;
}

// Example: n 8 and text "123" give "00000123". A text of n characters or more comes back whole and
// is never shortened.
QString TBarcode::PadLeftZeros(int n) const
{
    const qsizetype missing = n - FText.size();
    return missing > 0 ? QString(missing, u'0') + FText : FText;
}

// Example: with a check sum on but not shown, "123457" is displayed as "12345". With the check sum
// off, s is shown whole.
void TBarcode::SetCheckedDisplayText(const QString& s)
{
    FDisplayText = FShowCheckSumText || !FCheckSum ? s : s.left(s.size() - 1);
}

// For numeric types FText is trimmed in place, so the stored text changes at the build. The
// encoders then read FText, and some of them also set FDisplayText.
QString TBarcode::BuildPattern()
{
    CheckType();
    ComputeModuleWidths();

    if (BarcodeTypeInfo[FTyp].Numeric) {
        FText = TrimBlanksAndControls(FText);
        for (QChar c : FText)
            if (!IsAsciiDigit(c))
                throw Exception(QString::fromUtf8(SNotNumeric));
    }

    switch (FTyp) {
    case bcCode_2_5_interleaved: return Encode2of5Interleaved();
    case bcCode_2_5_industrial: return Encode2of5Industrial();
    case bcCode_2_5_matrix: return Encode2of5Matrix();
    case bcCode39: return EncodeCode39();
    case bcCode39Extended: return EncodeCode39Extended();
    // Six types share one encoder, which reads FTyp again to choose the start set and whether an
    // FNC1 follows the start.
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C: return EncodeCode128();
    case bcCode93: return EncodeCode93();
    case bcCode93Extended: return EncodeCode93Extended();
    case bcCodeMSI: return EncodeMSI();
    case bcCodePostNet: return EncodePostNet();
    case bcCodeCodabar: return EncodeCodabar();
    case bcCodeEAN8: return EncodeEAN8();
    case bcCodeEAN13: return EncodeEAN13();
    case bcCodeUPC_A: return EncodeUPCA();
    case bcCodeUPC_E0: return EncodeUPCE0();
    case bcCodeUPC_E1: return EncodeUPCE1();
    case bcCodeUPC_Supp2: return EncodeSupp2();
    case bcCodeUPC_Supp5: return EncodeSupp5();
    }
    RaiseInternalError();
}

// Each element is at most 32766 pixels wide, so the 64-bit total cannot overflow before the test.
// Adding FLeft checks that the x just past the last element painted by DrawBarcode fits in an int.
int TBarcode::PatternWidth(const QString& pattern) const
{
    int64_t width = 0;
    for (QChar c : pattern)
        width += GetElement(c).Width;
    if (width + FLeft > INT_MAX)
        RaiseInternalError();
    return int(width);
}

// Builds a fresh pattern on each call, so it can trim or pad FText just as drawing does. Unlike
// DrawBarcode, it does not reset FDisplayText before the build.
int TBarcode::Width()
{
    return PatternWidth(BuildPattern());
}

// Paints each element as a filled polygon, in Color for spaces and ColorBar for bars and short
// bars, starting at Left. It then puts back the pen and brush the canvas had before.
void TBarcode::DrawBarcode(TCanvas& canvas)
{
    // Set before the build, so it holds the text as given, before any trimming, unless the encoder
    // sets its own display text.
    FDisplayText = FText;
    const QString pattern = BuildPattern();
    // Every element is checked before the first is painted, so a bad pattern paints nothing.
    PatternWidth(pattern);
    // FTop + FHeight is the y of every polygon's lower edge, so it must fit in an int.
    if (int64_t(FTop) + FHeight > INT_MAX || int64_t(FTop) + FHeight < INT_MIN)
        RaiseInternalError();

    const TPenDesc keptPen = canvas.Pen;
    const TBrushDesc keptBrush = canvas.Brush;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    // Example: FHeight 50 gives short bars 20 high, so y0 is 30 and they span FTop + 30 to FTop +
    // 50. Widening to 64 bits keeps FHeight * 2 from overflowing.
    const int shortBarHeight = int(int64_t(FHeight) * 2 / 5);
    int x = 0;
    for (QChar c : pattern) {
        const TBarElement element = GetElement(c);
        const TColor color = element.Kind == bekSpace ? FColor : FColorBar;
        canvas.Pen.Color = color;
        canvas.Brush.Color = color;
        // Short bars stand on the base line of the full bars.
        const int y0 = element.Kind == bekShortBar ? FHeight - shortBarHeight : 0;
        const int left = FLeft + x;
        // The right edge is inclusive, so a one-pixel element is a single column. The next element
        // starts at left + Width, with no overlap.
        const int right = left + element.Width - 1;
        const QPoint corners[4] = {{left, FTop + y0}, {left, FTop + FHeight}, {right, FTop + FHeight},
                                   {right, FTop + y0}};
        canvas.Polygon(corners);
        x += element.Width;
    }
    // GetElement has already passed every character in PatternWidth, so it does not throw inside
    // the loop before this restore.
    canvas.Pen = keptPen;
    canvas.Brush = keptBrush;
}
