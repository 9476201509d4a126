#include "engine/objects/PictureGraphic.h"

#include "platform/metafile/EmfFormat.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/core/Exception.h"
#include "platform/metafile/Jpeg.h"
#include "platform/metafile/Wmf.h"

#include <QPainter>

#include <cstring>

namespace {

// Little-endian words of stored data; a word past the end reads as 0.
uint16_t Word(const QByteArray& data, qsizetype offset)
{
    uint16_t v = 0;
    if (offset >= 0 && offset + 2 <= data.size())
        std::memcpy(&v, data.constData() + offset, 2);
    return v;
}

uint32_t DWord(const QByteArray& data, qsizetype offset)
{
    uint32_t v = 0;
    if (offset >= 0 && offset + 4 <= data.size())
        std::memcpy(&v, data.constData() + offset, 4);
    return v;
}

int32_t Int(const QByteArray& data, qsizetype offset)
{
    return int32_t(DWord(data, offset));
}

void CheckPictureSize(qint64 width, qint64 height, const char* what)
{
    if (!IsPictureSizeAllowed(width, height))
        throw Exception(QStringLiteral("Dimensioni dell'immagine non valide (%1): %2 x %3")
                            .arg(QLatin1String(what))
                            .arg(width)
                            .arg(height));
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// An uncompressed bitmap must hold the rows its header declares: a few bytes that declare
// millions of pixels are a damaged file, however willing the decoder is to pad them out. Only
// the last row may lack its padding.
void CheckPixelData(const QByteArray& data, qint64 width, qint64 height, int bitCount, uint32_t compression)
{
    if ((compression != kBiRgb && compression != kBiBitfields) || bitCount <= 0 || width == 0 || height == 0)
        return;
    const qint64 offset = DWord(data, 10);
    const qint64 rowBytes = (width * bitCount + 7) / 8;
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    const qint64 needed = (height - 1) * stride + rowBytes;
    if (offset > data.size() || data.size() - offset < needed)
        throw Exception(QStringLiteral("Bitmap non valida: i dati dei pixel sono più corti di quanto dichiara l'intestazione"));
}

class TBitmapGraphic : public TGraphic {
public:
    TGraphicFormat Format() const override { return gfBitmap; }
    void Draw(QPainter& painter, const QRect& target) const override { painter.drawImage(target, FImage); }

protected:
    QSize Measure(const QByteArray& data) override
    {
        // The header gives the size; it is checked before Qt allocates the pixels.
        if (data.size() < 26 || data[0] != 'B' || data[1] != 'M')
            throw Exception(QStringLiteral("Bitmap non valida"));
        const uint32_t headerSize = DWord(data, 14);
        qint64 width, height;
        int bitCount;
        uint32_t compression = kBiRgb;
        if (headerSize == 12) {
            width = Word(data, 18);
            height = Word(data, 20);
            bitCount = Word(data, 24);
        } else {
            if (headerSize < 40 || data.size() < 14 + 40)
                throw Exception(QStringLiteral("Bitmap non valida"));
            width = Int(data, 18);
            height = std::abs(qint64(Int(data, 22)));
            bitCount = Word(data, 28);
            compression = DWord(data, 30);
        }
        CheckPictureSize(width, height, "bitmap");
        CheckPixelData(data, width, height, bitCount, compression);
        QImage image = QImage::fromData(data, "BMP");
        if (image.isNull())
            throw Exception(QStringLiteral("Bitmap non valida"));
        FImage = std::move(image);
        return FImage.size();
    }
    std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TBitmapGraphic>(); }

private:
    QImage FImage;
};

class TIconGraphic : public TGraphic {
public:
    TGraphicFormat Format() const override { return gfIcon; }
    void Draw(QPainter& painter, const QRect& target) const override { painter.drawImage(target, FImage); }

protected:
    QSize Measure(const QByteArray& data) override
    {
        if (data.size() < 6 + 16 || Word(data, 0) != 0 || Word(data, 2) != 1 || Word(data, 4) == 0 ||
            data.size() < 6 + 16 * qsizetype(Word(data, 4)))
            throw Exception(QStringLiteral("Icona non valida"));
        QImage image = QImage::fromData(data, "ICO");
        if (image.isNull())
            throw Exception(QStringLiteral("Icona non valida"));
        CheckPictureSize(image.width(), image.height(), "icona");
        FImage = std::move(image);
        return FImage.size();
    }
    std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TIconGraphic>(); }

private:
    QImage FImage;
};

class TJpegGraphic : public TGraphic {
public:
    TGraphicFormat Format() const override { return gfJpeg; }
    void Draw(QPainter& painter, const QRect& target) const override
    {
        // Decoded when first drawn: a template may hold many pictures that are never printed.
        if (FImage.isNull() && !Data().isEmpty())
            FImage = Jpeg::Decode(Data(), kMaxPicturePixels);
        painter.drawImage(target, FImage);
    }

protected:
    QSize Measure(const QByteArray& data) override
    {
        const Jpeg::TJpegInfo info = Jpeg::ReadHeader(data);
        CheckPictureSize(info.Width, info.Height, "JPEG");
        // Huffman coding spends at least one bit on each block group (at most 32 by 32 pixels)
        // of the first scan: fewer bytes cannot hold the pixels the header declares.
        const qint64 groups = (qint64(info.Width) + 31) / 32 * ((qint64(info.Height) + 31) / 32);
        if (!info.Arithmetic && qint64(data.size()) * 8 < groups)
            throw Exception(QStringLiteral("Errore nell'immagine JPEG: i dati sono troppo corti per %1 x %2 pixel")
                                .arg(info.Width)
                                .arg(info.Height));
        FImage = QImage();
        return {info.Width, info.Height};
    }
    std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TJpegGraphic>(); }

private:
    mutable QImage FImage;
};

// An enhanced metafile, or a placeable Windows metafile (the stored form of older pictures).
class TMetafileGraphic : public TGraphic {
public:
    TGraphicFormat Format() const override { return gfMetafile; }
    void Draw(QPainter& painter, const QRect& target) const override
    {
        if (FPlaceable)
            Wmf::Play(painter, Data(), target);
        else
            PlayMetafile(FEnhanced, painter, target);
    }

protected:
    QSize Measure(const QByteArray& data) override
    {
        if (data.size() >= 4 && DWord(data, 0) == Wmf::kPlaceableKey) {
            const QSize size = Wmf::PixelSize(Wmf::ReadPlaceable(data));
            CheckPictureSize(size.width(), size.height(), "metafile");
            FEnhanced.Clear();
            FPlaceable = true;
            return size;
        }
        TMetafile enhanced;
        enhanced.SetData(data);
        CheckPictureSize(enhanced.Width(), enhanced.Height(), "metafile");
        FEnhanced = std::move(enhanced);
        FPlaceable = false;
        return QSize(FEnhanced.Width(), FEnhanced.Height());
    }
    std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TMetafileGraphic>(); }

private:
    TMetafile FEnhanced;
    bool FPlaceable = false;
};

} // namespace

bool IsPictureSizeAllowed(qint64 width, qint64 height)
{
    return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

std::unique_ptr<TGraphic> TGraphic::Clone() const
{
    std::unique_ptr<TGraphic> copy = NewEmpty();
    copy->LoadFromBytes(FData);
    return copy;
}

void TGraphic::LoadFromBytes(const QByteArray& data)
{
    if (data.isEmpty()) {
        FData.clear();
        FSize = QSize();
        return;
    }
    const QSize size = Measure(data);
    FData = data;
    FSize = size;
}

std::unique_ptr<TGraphic> CreateGraphic(uint8_t format)
{
    switch (format) {
    case gfBitmap: return std::make_unique<TBitmapGraphic>();
    case gfMetafile: return std::make_unique<TMetafileGraphic>();
    case gfIcon: return std::make_unique<TIconGraphic>();
    case gfJpeg: return std::make_unique<TJpegGraphic>();
    default: return nullptr;
    }
}

namespace {

// Whether the bytes from `at` begin a metafile that loads: a placeable Windows metafile by its
// key, an enhanced one by its header record and signature.
bool IsMetafileAt(const QByteArray& value, qsizetype at)
{
    const uint32_t first = DWord(value, at);
    return first == Wmf::kPlaceableKey || (first == Emf::EMR_HEADER && DWord(value, at + 40) == Emf::ENHMETA_SIGNATURE);
}

// The start of a picture that both tests of its class admit. Only metafiles are ambiguous in
// practice: a raw enhanced metafile or placeable one also passes the test at offset 8 (its
// bounds often start at 0), and the 8-byte graphic header (count 1, type 0x0100, size) passes
// the test at offset 0. The offset where the metafile really begins decides; without a sign
// either way the picture is taken from its first byte.
int AmbiguousSkip(const QByteArray& value, TGraphicFormat format)
{
    if (format != gfMetafile || IsMetafileAt(value, 0))
        return 0;
    const bool graphicHeader = Word(value, 0) == 1 && Word(value, 2) == 0x0100;
    return graphicHeader || IsMetafileAt(value, 8) ? 8 : 0;
}

} // namespace

TBlobImageKind RecognizeBlobImage(const QByteArray& value)
{
    // A word beyond the value's end is absent: no rule that needs it holds.
    auto word = [&](qsizetype offset) -> int { return value.size() >= offset + 2 ? Word(value, offset) : -1; };
    const int w0 = word(0), w2 = word(2), w8 = word(8), w10 = word(10);
    struct TRule {
        TGraphicFormat Format;
        bool AtZero, AtEight;
    };
    const TRule rules[] = {
        {gfBitmap, w0 == 0x4D42, w8 == 0x4D42},
        {gfIcon, w0 == 0 && w2 == 1, w8 == 0 && w10 == 1},
        {gfJpeg, w0 == 0xD8FF, w8 == 0xD8FF},
        {gfMetafile, w0 == 0 || w0 == 1 || (w0 == 0xCDD7 && w2 == 0x9AC6),
         w8 == 0 || w8 == 1 || (w8 == 0xCDD7 && w10 == 0x9AC6)},
    };
    for (const TRule& rule : rules) {
        if (rule.AtZero && rule.AtEight)
            return {rule.Format, AmbiguousSkip(value, rule.Format)};
        if (rule.AtZero || rule.AtEight)
            return {rule.Format, rule.AtZero ? 0 : 8};
    }
    return {};
}

QString ForeignImageFormat(const QByteArray& value)
{
    struct TSignature {
        const char* Name;
        QByteArrayView Bytes;
    };
    static constexpr TSignature signatures[] = {
        {"PNG", QByteArrayView("\x89PNG\r\n\x1a\n", 8)},
        {"GIF", QByteArrayView("GIF87a", 6)},
        {"GIF", QByteArrayView("GIF89a", 6)},
        {"TIFF", QByteArrayView("II*\0", 4)},
        {"TIFF", QByteArrayView("MM\0*", 4)},
    };
    for (const TSignature& signature : signatures)
        if (value.startsWith(signature.Bytes))
            return QString::fromLatin1(signature.Name);
    return {};
}
