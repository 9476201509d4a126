#include "platform/gui/TextMeasure.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <QThreadStorage>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// A logical height of 0 asks for the face's default size.
constexpr int kDefaultPixelSize = 12;

QFont MakeQtFont(const QString& name, int pixelSize, bool bold, bool italic)
{
    QFont font(name);
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(false);
    // Advances come from the recorded records, never from hinting at the target resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

int RoundAdvance(qreal advance)
{
    return int(std::nearbyint(advance));
}

std::atomic<uint64_t> gFontSerials{0};

// Grows each time the cache drops its fonts: what a thread keeps of older fonts (its recent
// answers and its faces) is then stale, and goes the next time the thread looks.
std::atomic<uint64_t> gCacheGeneration{1};

} // namespace

struct TMeasuredFont::TThreadFace {
    QFont Font;
    QRawFont Raw;
    QHash<char32_t, TFallbackGlyph> Fallbacks;
};

namespace {

// The faces a thread has made, by font serial.
struct TThreadFaces {
    uint64_t Generation = 0;
    std::unordered_map<uint64_t, std::unique_ptr<TMeasuredFont::TThreadFace>> Faces;
    ~TThreadFaces();
};

// The thread's last faces by font serial, spared the store's lookup: a page draws in a handful
// of fonts, each face asked for at every text. Plain data, so a thread's slots cost no set-up.
struct TFaceSlot {
    uint64_t Serial = 0;
    TMeasuredFont::TThreadFace* Face = nullptr;
};
constexpr size_t kFaceSlots = 16;
thread_local std::array<TFaceSlot, kFaceSlots> tFaceSlots{};

TThreadFaces::~TThreadFaces()
{
    tFaceSlots.fill(TFaceSlot{});
}

std::atomic<QThreadStorage<TThreadFaces*>*> gFaceStore{nullptr};

// Qt frees a finished thread's stores from the last made to the first, so this one, made after
// the first face (and with it Qt's font cache and FreeType stores), lets a thread's faces go
// while the FreeType faces under them still stand.
QThreadStorage<TThreadFaces*>& ThreadFaceStore()
{
    static auto* const store = gFaceStore = new QThreadStorage<TThreadFaces*>;
    return *store;
}

// The calling thread's faces, without those of fonts the cache has dropped since.
TThreadFaces& ThreadFaces()
{
    QThreadStorage<TThreadFaces*>& store = ThreadFaceStore();
    if (!store.hasLocalData())
        store.setLocalData(new TThreadFaces);
    TThreadFaces& faces = *store.localData();
    const uint64_t generation = gCacheGeneration.load(std::memory_order_acquire);
    if (faces.Generation != generation) {
        tFaceSlots.fill(TFaceSlot{});
        faces.Faces.clear();
        faces.Generation = generation;
    }
    return faces;
}

// The calling thread's faces go now (the cache has dropped their fonts).
void DropThreadFaces()
{
    // No store yet: no face was made, and the store must not come before Qt's.
    QThreadStorage<TThreadFaces*>* store = gFaceStore;
    tFaceSlots.fill(TFaceSlot{});
    if (store && store->hasLocalData())
        store->localData()->Faces.clear();
}

} // namespace

TMeasuredFont::TMeasuredFont(const QString& name, int height, bool bold, bool italic)
    : FName(name)
    , FBold(bold)
    , FItalic(italic)
{
    FSerial = ++gFontSerials;
    FPixelSize = TextMeasure::PixelSizeFor(name, height);
    const QRawFont& raw = RawFont();
    // The cell reaches up to the face's whole-pixel ascent, rounded up so that no accent is cut,
    // and down to its rounded descent.
    FAscent = int(std::ceil(raw.ascent() - 1e-6));
    FDescent = int(std::nearbyint(raw.descent()));
}

TMeasuredFont::~TMeasuredFont()
{
    for (std::atomic<const int16_t*>& page : FPages)
        delete[] page.load(std::memory_order_relaxed);
}

TMeasuredFont::TThreadFace& TMeasuredFont::Face() const
{
    const TFaceSlot& slot = tFaceSlots[FSerial % kFaceSlots];
    if (slot.Serial == FSerial)
        return *slot.Face;
    return MakeFace();
}

TMeasuredFont::TThreadFace& TMeasuredFont::MakeFace() const
{
    std::unique_ptr<TThreadFace>* face = gFaceStore ? &ThreadFaces().Faces[FSerial] : nullptr;
    if (!face || !*face) {
        // A font of the thread's own: Qt keeps the engines a font has loaded in the font, for
        // the thread that loaded them.
        QFont font = MakeQtFont(FName, FPixelSize, FBold, FItalic);
        // The face before the store: the first one sets up Qt's stores before ours (see above).
        QRawFont raw = QRawFont::fromFont(font);
        if (!face)
            face = &ThreadFaces().Faces[FSerial];
        *face = std::make_unique<TThreadFace>(TThreadFace{std::move(font), std::move(raw), {}});
    }
    tFaceSlots[FSerial % kFaceSlots] = {FSerial, face->get()};
    return **face;
}

const QFont& TMeasuredFont::QtFont() const
{
    return Face().Font;
}

const QRawFont& TMeasuredFont::RawFont() const
{
    return Face().Raw;
}

// Measured with the calling thread's face; a thread that fills the same page at the same time
// measures the same numbers, and the first one there stays.
const int16_t* TMeasuredFont::FillPage(unsigned page) const
{
    auto table = std::make_unique<int16_t[]>(256);
    QChar chars[256];
    for (unsigned i = 0; i < 256; ++i) {
        const char16_t c = char16_t(page * 256 + i);
        // Surrogates alone have no glyph; they are measured as pairs.
        chars[i] = QChar::isSurrogate(c) ? QChar(u' ') : QChar(c);
    }
    quint32 glyphs[256];
    int count = 256;
    const QRawFont& raw = RawFont();
    if (raw.isValid() && raw.glyphIndexesForChars(chars, 256, glyphs, &count) && count == 256) {
        QPointF advances[256];
        raw.advancesForGlyphIndexes(glyphs, advances, 256, QRawFont::UseDesignMetrics);
        for (unsigned i = 0; i < 256; ++i)
            table[i] = int16_t(RoundAdvance(advances[i].x()));
    } else {
        for (unsigned i = 0; i < 256; ++i)
            table[i] = int16_t(FPixelSize / 2);
    }
    for (unsigned i = 0; i < 256; ++i)
        if (QChar::isSurrogate(char16_t(page * 256 + i)))
            table[i] = 0;
    const int16_t* there = nullptr;
    if (FPages[page].compare_exchange_strong(there, table.get(), std::memory_order_acq_rel))
        return table.release();
    return there;
}

const int16_t* TMeasuredFont::Page(unsigned page) const
{
    const int16_t* table = FPages[page].load(std::memory_order_acquire);
    return table ? table : FillPage(page);
}

int TMeasuredFont::BmpAdvance(char16_t c) const
{
    return Page(c >> 8)[c & 0xFF];
}

namespace {
std::mutex gWideMutex;
}

int TMeasuredFont::WideAdvance(char32_t c) const
{
    {
        const std::lock_guard lock(gWideMutex);
        const auto it = FWide.constFind(c);
        if (it != FWide.constEnd())
            return *it;
    }
    // Measured outside the lock, with the calling thread's face: any thread finds the same.
    const quint32 glyph = Glyph(c);
    int advance = FPixelSize / 2;
    const QRawFont& raw = RawFont();
    if (raw.isValid()) {
        QPointF a;
        raw.advancesForGlyphIndexes(&glyph, &a, 1, QRawFont::UseDesignMetrics);
        advance = RoundAdvance(a.x());
    }
    const std::lock_guard lock(gWideMutex);
    FWide.insert(c, advance);
    return advance;
}

quint32 TMeasuredFont::Glyph(char32_t ch) const
{
    const QRawFont& raw = RawFont();
    if (!raw.isValid())
        return 0;
    QChar units[2];
    int n = 1;
    if (ch > 0xFFFF) {
        units[0] = QChar::highSurrogate(ch);
        units[1] = QChar::lowSurrogate(ch);
        n = 2;
    } else {
        units[0] = QChar(char16_t(ch));
    }
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    if (!raw.glyphIndexesForChars(units, n, glyphs, &count) || count < 1)
        return 0;
    return glyphs[0];
}

const TMeasuredFont::TFallbackGlyph& TMeasuredFont::FallbackGlyph(char32_t ch) const
{
    QHash<char32_t, TFallbackGlyph>& fallbacks = Face().Fallbacks;
    const auto it = fallbacks.constFind(ch);
    if (it != fallbacks.constEnd())
        return *it;
    TFallbackGlyph found;
    // The mapped face alone serves measuring; here the other faces may stand in for it.
    QFont font = MakeQtFont(FName, FallbackPixelSize(), FBold, FItalic);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::NoFontMerging));
    QTextLayout layout(QString::fromUcs4(&ch, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (glyphs.size() == 1 && glyphs[0] != 0 && run.rawFont().isValid()) {
            found = {run.rawFont(), glyphs[0]};
            found.Font.setPixelSize(FallbackPixelSize());
            break;
        }
    }
    return *fallbacks.insert(ch, found);
}

int TMeasuredFont::Advance(QStringView text, qsizetype i) const
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
        return WideAdvance(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()))
        return 0;
    return BmpAdvance(c);
}

namespace {

// One pass over the text for Advances, with or without the advances written out: text is
// nearly all Latin-1. Four units are tested at once; when none is above 255 their advances come
// straight from the table, otherwise each goes its own way.
template <bool WithDx>
int SumAdvances(const TMeasuredFont& font, const int16_t* latin, QStringView text, int* dx)
{
    const char16_t* units = text.utf16();
    const qsizetype n = text.size();
    int t0 = 0, t1 = 0;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t four;
        std::memcpy(&four, units + i, sizeof four);
        if ((four & 0xFF00FF00FF00FF00ull) == 0) {
            const int a0 = latin[units[i]], a1 = latin[units[i + 1]];
            const int a2 = latin[units[i + 2]], a3 = latin[units[i + 3]];
            if constexpr (WithDx) {
                dx[i] = a0;
                dx[i + 1] = a1;
                dx[i + 2] = a2;
                dx[i + 3] = a3;
            }
            t0 += a0 + a2;
            t1 += a1 + a3;
            continue;
        }
        for (qsizetype k = i; k < i + 4; ++k) {
            const char16_t c = units[k];
            const int a = c < 256 ? latin[c] : font.Advance(text, k);
            if constexpr (WithDx)
                dx[k] = a;
            t0 += a;
        }
    }
    for (; i < n; ++i) {
        const char16_t c = units[i];
        const int a = c < 256 ? latin[c] : font.Advance(text, i);
        if constexpr (WithDx)
            dx[i] = a;
        t0 += a;
    }
    return t0 + t1;
}

} // namespace

int TMeasuredFont::Advances(QStringView text, int* dx) const
{
    const int16_t* latin = Page(0);
    return dx ? SumAdvances<true>(*this, latin, text, dx) : SumAdvances<false>(*this, latin, text, nullptr);
}

namespace TextMeasure {

namespace {
struct CacheKey {
    QString Name;
    int Height;
    bool Bold;
    bool Italic;
    bool operator==(const CacheKey&) const = default;
};
struct CacheKeyHash {
    size_t operator()(const CacheKey& k) const
    {
        return qHash(k.Name) ^ (size_t(uint32_t(k.Height)) * 31u) ^ (k.Bold ? 0x9E37u : 0u) ^ (k.Italic ? 0x79B9u : 0u);
    }
};
struct Recent {
    QString Name;
    int Height = 0;
    uint8_t Style = 0;
    const TMeasuredFont* Measured = nullptr;
};
// Each thread's own, so that the answers need no lock.
struct TRecentFonts {
    uint64_t Generation = 0;
    std::array<Recent, 32> Fonts;
};
thread_local TRecentFonts tRecent;

std::array<Recent, 32>& RecentFonts()
{
    const uint64_t generation = gCacheGeneration.load(std::memory_order_acquire);
    if (tRecent.Generation != generation) {
        tRecent.Fonts.fill(Recent{});
        tRecent.Generation = generation;
    }
    return tRecent.Fonts;
}

// Guards the cache's map: a font is made once, under it, and then stays where it is until the
// cache is dropped.
std::mutex gCacheMutex;

std::unordered_map<CacheKey, std::unique_ptr<TMeasuredFont>, CacheKeyHash>& Cache()
{
    static std::unordered_map<CacheKey, std::unique_ptr<TMeasuredFont>, CacheKeyHash> cache;
    return cache;
}
} // namespace

static const TMeasuredFont& FontSlow(const QString& name, int height, bool bold, bool italic)
{
    // Face names compare without regard to case, as the platform's font mapper does.
    CacheKey key{name.toCaseFolded(), height, bold, italic};
    const std::lock_guard lock(gCacheMutex);
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, std::make_unique<TMeasuredFont>(name, height, bold, italic)).first;
    return *it->second;
}

const TMeasuredFont& Font(const QString& name, int height, bool bold, bool italic)
{
    // Recorders and players ask for the same few fonts over and over: a small table of recent
    // answers spares folding the name's case and hashing it.
    auto& recent = RecentFonts();
    const uint8_t style = uint8_t((bold ? 1 : 0) | (italic ? 2 : 0));
    const qsizetype n = name.size();
    uint32_t h = uint32_t(height) ^ (uint32_t(style) << 8) ^ (uint32_t(n) << 12);
    if (n > 0)
        h ^= (uint32_t(name.constData()[0].unicode()) << 16) ^ (uint32_t(name.constData()[n - 1].unicode()) << 20);
    h *= 0x9E3779B1u;
    Recent& r = recent[h >> 27];
    if (r.Measured && r.Height == height && r.Style == style && r.Name.size() == n
        && std::memcmp(r.Name.constData(), name.constData(), size_t(n) * sizeof(QChar)) == 0)
        return *r.Measured;
    const TMeasuredFont& m = FontSlow(name, height, bold, italic);
    r = Recent{name, height, style, &m};
    return m;
}

const TMeasuredFont& Font(const TFontDesc& font)
{
    return Font(font.Name, font.Height, (font.Style & fsBold) != 0, (font.Style & fsItalic) != 0);
}

int PixelSizeFor(const QString& name, int height)
{
    if (height < 0)
        return -height;
    if (height == 0)
        return kDefaultPixelSize;
    // A cell height: scale the face's ascent plus descent at a known size to it.
    static std::mutex mutex;
    static QHash<QString, qreal> cellRatio;
    const QString key = name.toCaseFolded();
    qreal ratio;
    {
        const std::lock_guard lock(mutex);
        auto it = cellRatio.constFind(key);
        if (it == cellRatio.constEnd()) {
            const QRawFont raw = QRawFont::fromFont(MakeQtFont(name, 1000, false, false));
            it = cellRatio.insert(key, raw.isValid() && raw.ascent() + raw.descent() > 0
                                           ? (raw.ascent() + raw.descent()) / 1000.0
                                           : 1.15);
        }
        ratio = *it;
    }
    return std::max(1, int(std::nearbyint(height / ratio)));
}

void ClearCache()
{
    const std::lock_guard lock(gCacheMutex);
    ++gCacheGeneration;
    Cache().clear();
    tRecent.Fonts.fill(Recent{});
    DropThreadFaces();
}

} // namespace TextMeasure
