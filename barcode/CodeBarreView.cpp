/*
 * Lays out and paints a report object that turns the value of its expression into a barcode, and
 * keeps the barcode settings as a fixed 25-byte block that is written verbatim after the common
 * object record. Draw attaches the canvas and lays out the bar and text rectangles through
 * CalcInnerRect. It hands that geometry and the settings to a fresh TBarcode, then runs
 * CalcInnerRect again with the width the barcode measured, so the text strip and the object's
 * width match the bars. Assign copies the base object's state first and then Params. The unit's
 * start and stop functions register the object with a generated tool glyph and detach that glyph
 * again.
 */
#include "barcode/CodeBarreView.h"

#include "barcode/Barcode.h"
#include "engine/EngineState.h"
#include "engine/expr/Expr.h"
#include "engine/expr/Variant.h"
#include "engine/objects/ViewFactory.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr TColor kRed = 0x0000FF; // colours are stored blue-green-red
// Modul is an int32 in bytes 5 to 8, Ratio a double in 9 to 16 and the reserved real in 17 to 24,
// which fills the 25 bytes exactly; bytes 0, 1, 2 and 4 hold the flags and the type, and byte 3
// has no accessor.
constexpr size_t kModulOffset = 5;
constexpr size_t kRatioOffset = 9;
constexpr size_t kReservedOffset = 17;

// memcpy is used because offsets such as 5 and 9 are not aligned for int32 or double, so a pointer
// cast could not be used to read them.
template <class T> T ReadField(const std::array<uint8_t, 25>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value); // little-endian hosts only
    return value;
}

template <class T> void WriteField(std::array<uint8_t, 25>& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

// Checksum and text are on, the type is EAN-13, Modul is 1 and Ratio is 2.0; every other byte
// stays zero from the value-initialised array.
TnbBarcodeParams::TnbBarcodeParams()
{
    Bytes[0] = 1;           // Checksum
    Bytes[1] = 1;           // ShowText
    Bytes[4] = bcCodeEAN13; // Typ
    SetModul(1);
    SetRatio(2.0);
}

int32_t TnbBarcodeParams::Modul() const { return ReadField<int32_t>(Bytes, kModulOffset); }
double TnbBarcodeParams::Ratio() const { return ReadField<double>(Bytes, kRatioOffset); }
void TnbBarcodeParams::SetModul(int32_t value) { WriteField(Bytes, kModulOffset, value); }
void TnbBarcodeParams::SetRatio(double value) { WriteField(Bytes, kRatioOffset, value); }
void TnbBarcodeParams::ClearReserved() { WriteField(Bytes, kReservedOffset, 0.0); }

// For example, "  -3.5e+2" passes, while ".", "1e" and "1 " fail: the first has no digits, the
// second has no exponent digits, and in the third a trailing blank leaves i short of n.
bool IsNumericText(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && IsDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && IsDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

TnbCodeBarreView::TnbCodeBarreView(TnbReport* report) : TnbView(report, QStringLiteral("TnbCodeBarreView"))
{
    Memo.Clear();
    Memo.Add(QStringLiteral("0"));
    FormatStr = QStringLiteral("00000000000");
    ObjectType = otAddIn;
}

// If there is no canvas and text is on, TextHeight keeps the value from the last measurement.
void TnbCodeBarreView::CalcInnerRect()
{
    TnbView::CalcInnerRect();
    if (Canvas) {
        Canvas->Font = TFontDesc{};
        Canvas->Font.Name = QStringLiteral("Arial");
        Canvas->Font.SetSize(8);
        Canvas->Font.Style = 0;
        Canvas->Font.Color = clBlack;
        // The height of "H" in the fixed 8-point font is the height of the text strip; it is zero
        // when text is off.
        TextHeight = Params.ShowText() ? Canvas->TextExtent(QStringLiteral("H")).height() : 0;
    } else if (!Params.ShowText()) {
        TextHeight = 0;
    }
    // BarRect keeps the full inner rect minus the strip and frame, and InnerRect becomes the strip
    // itself, BarWidth wide. With a bottom of 50, TextHeight 12 and FrameWidth 1, the bars end at
    // 37 and the strip starts at 38.
    BarRect = InnerRect;
    InnerRect.Right = InnerRect.Left + BarWidth;
    DX = BarWidth;
    BarRect.Bottom = BarRect.Bottom - TextHeight - FrameWidth;
    Params.ClearReserved();
    InnerRect.Top = InnerRect.Bottom - TextHeight;
}

void TnbCodeBarreView::Assign(const TnbView& source)
{
    TnbView::Assign(source);
    // The base Assign has already run when a non-barcode source throws, so the base fields are
    // copied even then.
    const auto* barcode = dynamic_cast<const TnbCodeBarreView*>(&source);
    if (!barcode)
        throw EInvalidCast();
    Params = barcode->Params;
}

void TnbCodeBarreView::LoadFromStream(TStream& stream)
{
    TnbView::LoadFromStream(stream);
    // Records of older writers may end early; the missing settings keep their values.
    stream.Read(Params.Bytes.data(), qint64(Params.Bytes.size()));
}

void TnbCodeBarreView::SaveToStream(TStream& stream)
{
    TnbView::SaveToStream(stream);
    // All 25 bytes are always written, so any record saved here is full length.
    stream.WriteBuffer(Params.Bytes.data(), qint64(Params.Bytes.size()));
}

QString TnbCodeBarreView::DataText() const
{
    if (Memo.Count() == 0)
        return {};
    // Design mode (EngineMode 0) shows fixed placeholder digits instead of evaluating the
    // expression.
    if (Engine().EngineMode == 0)
        return QStringLiteral("00000000");
    return EvaluateExpression(Memo[0]).ToText();
}

void TnbCodeBarreView::Draw(TCanvas& canvas)
{
    const bool design = Engine().EngineMode == 0;
    // In design mode an invisible object is still painted, and it is crossed out at the end.
    if (!design && Visible == 0)
        return;
    AttachCanvas(canvas);
    QString text = DataText();
    FrameWidth = 1;
    // This first layout still uses the previous BarWidth; the second, after the barcode is drawn,
    // uses the measured one.
    CalcInnerRect();
    PaintBackground();

    auto barcode = std::make_unique<TBarcode>();
    barcode->SetTop(BarRect.Top);
    barcode->SetLeft(BarRect.Left);
    barcode->SetHeight(BarRect.Bottom - BarRect.Top);
    barcode->SetRatio(Params.Ratio());
    barcode->SetModul(Params.Modul());
    barcode->SetChecksum(Params.Checksum());
    barcode->SetShowCheckSumText(Params.ShowCheckSumText());
    // The component draws no text of its own; the view prints its text in the strip below the
    // bars.
    barcode->SetShowText(bcoNone);
    barcode->SetTyp(TBarcodeType(Params.Typ()));
    // Numeric symbologies get "0" when the text is not a number. The range check on Typ keeps the
    // BarcodeTypeInfo index in bounds.
    if (Params.Typ() < BarcodeTypeCount && BarcodeTypeInfo[Params.Typ()].Numeric && !IsNumericText(text))
        text = QStringLiteral("0");
    barcode->SetText(text);
    barcode->DrawBarcode(canvas);
    BarWidth = uint16_t(barcode->Width());
    CalcInnerRect();

    // The strip under the bars gets the object's fill, as wide as the bars.
    const int32_t savedY = Y, savedDY = DY, savedDX = DX;
    // PaintBackground is aimed at the strip by temporarily replacing Y, DY and DX, which are then
    // restored.
    Y = InnerRect.Top;
    DY = InnerRect.Bottom - InnerRect.Top - 1;
    DX = DX - 1;
    PaintBackground();
    Y = savedY;
    DY = savedDY;
    DX = savedDX;

    if (Params.ShowText()) {
        if (design) {
            if (Memo.Count() > 0)
                canvas.TextRect(InnerRect.ToQRect(), InnerRect.Left, InnerRect.Top, Memo[0]);
        } else {
            DrawDisplayText(barcode->DisplayText());
        }
    }
    barcode.reset();

    // This is reached only in design mode, since invisible objects returned early otherwise.
    if (Visible == 0) {
        canvas.Pen.Color = kRed;
        canvas.Pen.Width = 2;
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.MoveTo(X, Y);
        canvas.LineTo(X + DX, Y + DY);
        canvas.MoveTo(X + DX, Y);
        canvas.LineTo(X, Y + DY);
    }
}

void TnbCodeBarreView::DrawDisplayText(const QString& displayText)
{
    // The characters are spread so that the first starts just inside the strip and the last
    // ends where the bars end.
    TCanvas& c = *Canvas;
    const qsizetype n = displayText.size();
    // With BarWidth 95, a text 84 wide and 13 characters, step is (95-84-1)/12, about 0.83, so the
    // last character ends 84+10+1 = 95 pixels from the strip's left. A single character gets step
    // 0 and starts one pixel in. A text wider than the bars gives a negative step and packs the
    // characters closer.
    const double step =
        n >= 2 ? double(BarWidth - c.TextExtent(displayText).width() - 1) / double(n - 1) : 0.0;
    for (qsizetype k = 0; k < n; ++k) {
        const double x = double(c.TextExtent(displayText.left(k)).width()) + double(k) * step + InnerRect.Left;
        c.TextOut(int(std::nearbyint(x)) + 1, InnerRect.Top, displayText.mid(k, 1));
    }
}

namespace {

// The glyph is owned here; the add-in table keeps only a raw pointer to it.
std::unique_ptr<QImage> BarcodeToolBitmap;

// The designer's tool glyph: a few bars of varying width on white.
std::unique_ptr<QImage> MakeBarcodeToolBitmap()
{
    auto image = std::make_unique<QImage>(24, 24, QImage::Format_RGB32);
    image->fill(Qt::white);
    QPainter painter(image.get());
    // Even indices are bars and odd ones widen the gaps, and each element is followed by one white
    // column, so bar 0 starts at x 2 and bar 2 at x 7.
    const int widths[] = {1, 2, 1, 1, 3, 1, 2, 1, 1, 2};
    int x = 2;
    for (size_t i = 0; i < std::size(widths); ++i) {
        if (i % 2 == 0)
            painter.fillRect(x, 3, widths[i], 18, Qt::black);
        x += widths[i] + 1;
    }
    return image;
}

void StartNB_CBar()
{
    // A new glyph is built at every start; the loop below points an existing entry at it.
    BarcodeToolBitmap = MakeBarcodeToolBitmap();
    for (int i = 0; i < AddInObjectCount; ++i) {
        TnbAddInObjectInfo& entry = AddInObjects[size_t(i)];
        // A restart of the unit refreshes its entry instead of adding a second one.
        if (entry.ClassRef.ClassName == QStringLiteral("TnbCodeBarreView")) {
            entry.ButtonBitmap = BarcodeToolBitmap.get();
            return;
        }
    }
    // The editor dialog lives with the designer, which fills in its class when present.
    RegisterAddInObject(ViewClassOf<TnbCodeBarreView>(QStringLiteral("TnbCodeBarreView")), BarcodeToolBitmap.get(),
                        QStringLiteral("Inserisci codice a barre"), nullptr);
}

void StopNB_CBar()
{
    // The table outlives the unit; it must not point at a freed glyph.
    for (int i = 0; i < AddInObjectCount; ++i) {
        TnbAddInObjectInfo& entry = AddInObjects[size_t(i)];
        if (entry.ButtonBitmap == BarcodeToolBitmap.get())
            entry.ButtonBitmap = nullptr;
    }
    BarcodeToolBitmap.reset();
}

} // namespace

TUnit UnitNB_CBar()
{
    return {QStringLiteral("NB_CBar"), StartNB_CBar, StopNB_CBar};
}
