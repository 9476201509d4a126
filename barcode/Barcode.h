#pragma once

#include "platform/gui/Canvas.h"
#include "platform/core/Component.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// The 23 symbologies, by the code that templates store.
enum TBarcodeType : uint8_t {
    bcCode_2_5_interleaved,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcCodeMSI,
    bcCodePostNet,
    bcCodeCodabar,
    bcCodeEAN8,
    bcCodeEAN13,
    bcCodeUPC_A,
    bcCodeUPC_E0,
    bcCodeUPC_E1,
    bcCodeUPC_Supp2,
    bcCodeUPC_Supp5,
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C,
};
constexpr int BarcodeTypeCount = 23;

enum TCheckSumMethod : uint8_t { csmNone, csmModulo10 };
enum TBarcodeOption : uint8_t { bcoNone, bcoCode, bcoTyp, bcoBoth };
enum TBarElementKind : uint8_t { bekSpace, bekBar, bekShortBar };

// One symbology as the editor lists it; Numeric types accept digits only.
struct TBCdata {
    const char* Name;
    bool Numeric;
};
extern const std::array<TBCdata, BarcodeTypeCount> BarcodeTypeInfo;

// A digit-width string (elements alternate, bar first; each digit the width in modules) as an
// element pattern: "211412" gives "605351".
QString WidthsToPattern(QStringView widths);
// The text followed by its GS1 modulo-10 check digit: "12345" gives "123457".
QString AppendModulo10(const QString& s);
// The text without its last character, followed by the 5-digit add-on check digit of what is left.
QString AddOnCheckDigit(const QString& text);
// The sum of the decimal digits of n; 0 for n of 0 or less.
int DigitSum(int n);

// Turns a text into the bars and spaces of one symbology and paints them on a canvas.
//
// An element pattern holds one character per element: "0" to "3" spaces, "5" to "8" bars and
// "A" to "D" short bars, of the widths W0 to W3 that Modul and Ratio give.
class TBarcode : public TComponent {
public:
    explicit TBarcode(TComponent* owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TBarcode"); }

    int Height() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    const QString& Text() const { return FText; }
    void SetText(const QString& value) { FText = value; }
    int Top() const { return FTop; }
    void SetTop(int value) { FTop = value; }
    int Left() const { return FLeft; }
    void SetLeft(int value) { FLeft = value; }
    int Modul() const { return FModul; }
    // Takes 1 to 49; any other value leaves the module width as it was.
    void SetModul(int value);
    double Ratio() const { return FRatio; }
    void SetRatio(double value) { FRatio = value; }
    TBarcodeType Typ() const { return FTyp; }
    void SetTyp(TBarcodeType value) { FTyp = value; }
    bool Checksum() const { return FCheckSum; }
    void SetChecksum(bool value) { FCheckSum = value; }
    bool ShowCheckSumText() const { return FShowCheckSumText; }
    void SetShowCheckSumText(bool value) { FShowCheckSumText = value; }
    TCheckSumMethod CheckSumMethod() const { return FCheckSumMethod; }
    void SetCheckSumMethod(TCheckSumMethod value) { FCheckSumMethod = value; }
    TBarcodeOption ShowText() const { return FShowText; }
    void SetShowText(TBarcodeOption value) { FShowText = value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    TColor ColorBar() const { return FColorBar; }
    void SetColorBar(TColor value) { FColorBar = value; }

    // Builds the pattern and returns the sum of its element widths in pixels.
    int Width();
    // The human-readable text of the last drawing or measuring.
    const QString& DisplayText() const { return FDisplayText; }
    // W0 to W3 in pixels, as the last build computed them.
    const std::array<int, 4>& ElementWidths() const { return FElementWidths; }

    QString BuildPattern();
    void DrawBarcode(TCanvas& canvas);
    struct TBarElement {
        int Width;
        TBarElementKind Kind;
    };
    TBarElement GetElement(QChar c) const;
    void ComputeModuleWidths();
    QString ApplyCheckSumMethod(const QString& s) const;
    QString PadLeftZeros(int n) const;

private:
    [[noreturn]] void RaiseInternalError() const;
    void CheckType() const;
    // The display-text rule of the encoders that handle a check character: s is what they
    // encode, check character last.
    void SetCheckedDisplayText(const QString& s);
    // Sum of the element widths, checked so that painting at Left stays within int.
    int PatternWidth(const QString& pattern) const;

    // Encoders, one file per family of symbologies.
    QString Encode2of5Interleaved();
    QString Encode2of5Industrial();
    QString Encode2of5Matrix();
    QString EncodeCode39();
    QString EncodeCode39Extended();
    QString EncodeCode39Characters(const QString& data, QChar* checkCharacter) const;
    QString EncodeCode128();
    QString EncodeCode93();
    QString EncodeCode93Extended();
    QString EncodeCode93Characters(const QString& data) const;
    QString EncodeMSI();
    QString EncodePostNet();
    QString EncodeCodabar();
    QString EncodeEAN8();
    QString EncodeEAN13();
    QString EncodeUPCA();
    QString EncodeUPCE0();
    QString EncodeUPCE1();
    QString EncodeUPCE(bool numberSystem1);
    QString EncodeSupp2();
    QString EncodeSupp5();

    int FHeight = 0;
    QString FText;
    int FTop = 0;
    int FLeft = 0;
    int FModul = 1;
    double FRatio = 2.0;
    TBarcodeType FTyp = bcCodeEAN13;
    bool FCheckSum = false;
    bool FShowCheckSumText = false;
    TBarcodeOption FShowText = bcoNone;
    TColor FColor = clWhite;
    TColor FColorBar = clBlack;
    TCheckSumMethod FCheckSumMethod = csmModulo10;
    std::array<int, 4> FElementWidths{};
    QString FDisplayText;
};
