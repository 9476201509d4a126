#pragma once

#include "platform/gui/Canvas.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

// A logical font as text is measured and drawn: mapped to an installed face through fontconfig
// ("Arial", "Times New Roman" and "Courier New" resolve to the metric-compatible Liberation
// faces) and measured at 96 pixels per inch in whole pixels, as the recorder stores advances in
// its text records. Measuring and playback use the same mapping, so recorded pages do not drift.
class TMeasuredFont {
public:
    TMeasuredFont(const QString& name, int height, bool bold, bool italic);

    const QFont& QtFont() const { return FFont; }
    // The mapped face in the calling thread. Qt's faces belong to the thread that made them and
    // die with it (a finished thread takes its FreeType faces along), so every thread that
    // measures or draws works on a face of its own, while the numbers measured are the process's.
    const QRawFont& RawFont() const;
    int PixelSize() const { return FPixelSize; }
    // Whole-pixel cell metrics: Height = Ascent + Descent.
    int Ascent() const { return FAscent; }
    int Descent() const { return FDescent; }
    int Height() const { return FAscent + FDescent; }

    // The advance of one UTF-16 unit; a low surrogate advances by 0, its high surrogate by the
    // whole character (looked up with the unit after it).
    int Advance(QStringView text, qsizetype i) const;
    // Writes one advance per UTF-16 unit of text into dx (when given) and returns their sum.
    int Advances(QStringView text, int* dx) const;
    int TextWidth(QStringView text) const { return Advances(text, nullptr); }

    // The glyph of one character in the mapped face (0 when the face has none).
    quint32 Glyph(char32_t ch) const;

    // A character the mapped face lacks, drawn as Qt's own text draws it: from the face of the
    // system that the font's fallback picks, at FallbackPixelSize. No font when none has it.
    struct TFallbackGlyph {
        QRawFont Font;
        quint32 Glyph = 0;
    };
    // Kept with the calling thread's faces.
    const TFallbackGlyph& FallbackGlyph(char32_t ch) const;
    // The pixel size of the fallback faces: the font's own up to kMaxFallbackPixelSize, beyond
    // it that size, and larger text is drawn from them scaled. The face Qt stands in with for a
    // script no installed face has draws the empty box, and rasterises it (also to find its
    // outline) at its own size whatever the transform: a gigabyte at 32,767 pixels, however
    // small the text is shown.
    int FallbackPixelSize() const { return std::min(FPixelSize, kMaxFallbackPixelSize); }
    static constexpr int kMaxFallbackPixelSize = 1024;

    // The faces of one font in one thread.
    struct TThreadFace;

private:
    TThreadFace& Face() const;
    int BmpAdvance(char16_t c) const;
    int WideAdvance(char32_t c) const;
    void FillPage(unsigned page) const;

    QFont FFont;
    // Names this font among the faces of every thread; never reused, as font objects are freed
    // and made again (ClearCache).
    uint64_t FSerial = 0;
    // The face last asked for and the thread it belongs to, spared the thread's lookup while the
    // same thread asks again.
    mutable uint64_t FFaceThread = 0;
    mutable TThreadFace* FFace = nullptr;
    int FPixelSize = 0;
    int FAscent = 0;
    int FDescent = 0;
    // Advances of the basic plane, filled a page of 256 characters at a time on first use.
    mutable std::array<std::unique_ptr<int16_t[]>, 256> FPages;
    mutable QHash<char32_t, int> FWide;
};

namespace TextMeasure {
// The measured form of a logical font, made once per face, height and weight/italic and kept
// for the process; one thread at a time may measure and draw with it.
const TMeasuredFont& Font(const TFontDesc& font);
const TMeasuredFont& Font(const QString& name, int height, bool bold, bool italic);
// The pixel size (em height) of a logical font height: negative heights give the character
// height, positive ones the cell height.
int PixelSizeFor(const QString& name, int height);
// Drops every cached font, and the calling thread's faces (tests).
void ClearCache();
} // namespace TextMeasure
