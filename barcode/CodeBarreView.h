#pragma once

#include "engine/objects/View.h"
#include "platform/core/Application.h"
#include "platform/core/Component.h"

#include <array>
#include <cstdint>

// The settings of a barcode object exactly as its template record stores them: 25 bytes,
// little-endian, no padding.
struct TnbBarcodeParams {
    std::array<uint8_t, 25> Bytes{};

    TnbBarcodeParams();

    bool Checksum() const { return Bytes[0] != 0; }
    bool ShowText() const { return Bytes[1] != 0; }
    bool ShowCheckSumText() const { return Bytes[2] != 0; }
    uint8_t Typ() const { return Bytes[4]; }
    int32_t Modul() const;
    double Ratio() const;

    void SetChecksum(bool value) { Bytes[0] = value ? 1 : 0; }
    void SetShowText(bool value) { Bytes[1] = value ? 1 : 0; }
    void SetShowCheckSumText(bool value) { Bytes[2] = value ? 1 : 0; }
    void SetTyp(uint8_t value) { Bytes[4] = value; }
    void SetModul(int32_t value);
    void SetRatio(double value);
    // The reserved real at offset 17, cleared at every layout.
    void ClearReserved();

    bool operator==(const TnbBarcodeParams&) const = default;
};

// A report object that prints the value of its expression (line 0 of Memo) as a barcode, with
// an optional line of text under the bars. Its width is the width of the last painted barcode.
class TnbCodeBarreView : public TnbView {
public:
    explicit TnbCodeBarreView(TnbReport* report);

    QString ClassName() const override { return QStringLiteral("TnbCodeBarreView"); }
    void CalcInnerRect() override;
    void Assign(const TnbView& source) override;
    void Draw(TCanvas& canvas) override;
    // The common record followed by the 25 bytes of Params.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    int32_t TextHeight = 0;
    TnbRect BarRect;
    uint16_t BarWidth = 0;
    TnbBarcodeParams Params;

private:
    QString DataText() const;
    void DrawDisplayText(const QString& displayText);
};

// True when the whole text reads as a real number: leading blanks, a sign, digits with an
// optional fraction and exponent, and nothing after.
bool IsNumericText(const QString& text);

// Placing this component on a form brings the barcode object into a program.
class TnbCodeBarreObject : public TComponent {
public:
    explicit TnbCodeBarreObject(TComponent* owner = nullptr) : TComponent(owner) {}
    QString ClassName() const override { return QStringLiteral("TnbCodeBarreObject"); }
};

// Registers the barcode object in the add-in object table with its tool glyph and hint.
TUnit UnitNB_CBar();
