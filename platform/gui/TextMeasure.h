#pragma once

#include "platform/gui/Canvas.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QStringView>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

// A logical font as text is measured and drawn: mapped to an installed face through fontconfig
// ("Arial", "Times New Roman" and "Courier New" resolve to the metric-compatible Liberation
// faces) and measured at 96 pixels per inch in whole pixels, as the recorder stores advances in
// its text records. Measuring and playback use the same mapping, so recorded pages do not drift.
//
// Any number of threads may measure and draw with one at the same time: a preview painted in the
// GUI thread while a worker builds or prints reads the same font.
class TMeasuredFont {
public:
    TMeasuredFont(const QString& name, int height, bool bold, bool italic);
    ~TMeasuredFont();
    TMeasuredFont(const TMeasuredFont&) = delete;
    TMeasuredFont& operator=(const TMeasuredFont&) = delete;

    // The font and the mapped face in the calling thread. Qt's fonts and faces belong to the
    // thread that made them and die with it (a finished thread takes its FreeType faces along),
    // so every thread that measures or draws works on faces of its own, while the numbers
    // measured are the process's.
    const QFont& QtFont() const;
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
    TThreadFace& MakeFace() const;
    int BmpAdvance(char16_t c) const;
    int WideAdvance(char32_t c) const;
    const int16_t* Page(unsigned page) const;
    const int16_t* FillPage(unsigned page) const;

    QString FName;
    bool FBold = false;
    bool FItalic = false;
    // Names this font among the faces of every thread; never reused, as font objects are freed
    // and made again (ClearCache).
    uint64_t FSerial = 0;
    int FPixelSize = 0;
    int FAscent = 0;
    int FDescent = 0;
    // Advances of the basic plane, filled a page of 256 characters at a time on first use by
    // whichever thread needs it first, and never changed once there: a reader sees a page whole
    // or not at all.
    mutable std::array<std::atomic<const int16_t*>, 256> FPages{};
    // Beyond the basic plane; guarded by a lock of the process.
    mutable QHash<char32_t, int> FWide;
};

namespace TextMeasure {
// The measured form of a logical font, made once per face, height and weight/italic and kept
// for the process; any thread may ask, also while others measure.
const TMeasuredFont& Font(const TFontDesc& font);
const TMeasuredFont& Font(const QString& name, int height, bool bold, bool italic);
// The pixel size (em height) of a logical font height: negative heights give the character
// height, positive ones the cell height.
int PixelSizeFor(const QString& name, int height);
// Drops every cached font, and the calling thread's faces; other threads drop theirs the next
// time they make one (tests). Only while no other thread measures or draws: the fonts go, and
// whoever holds one (a canvas, a painter) must not use it afterwards.
void ClearCache();
} // namespace TextMeasure
