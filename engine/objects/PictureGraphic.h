#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>

class QPainter;

// The graphic classes a picture holds, by the format byte of its template record.
enum TGraphicFormat : uint8_t { gfNone = 0, gfBitmap = 1, gfMetafile = 2, gfIcon = 3, gfJpeg = 4 };

// Pictures larger than this are refused before any pixel memory is taken.
constexpr qint64 kMaxPicturePixels = 50'000'000;
constexpr int kMaxPictureSide = 32767;

// One graphic in its stored form (a BMP or ICO file image, an enhanced or placeable Windows
// metafile, JPEG file data). The bytes it was loaded from are what it writes back, unchanged.
class TGraphic {
public:
    virtual ~TGraphic() = default;

    virtual TGraphicFormat Format() const = 0;
    std::unique_ptr<TGraphic> Clone() const;

    bool Empty() const { return FData.isEmpty(); }
    // The size in pixels at 96 per inch; 0 for an empty graphic.
    int Width() const { return FSize.width(); }
    int Height() const { return FSize.height(); }
    // True when the graphic has something to draw at a size that can be drawn.
    bool IsDrawable() const { return !Empty() && Width() > 0 && Height() > 0; }
    const QByteArray& Data() const { return FData; }

    // Takes the stored form after checking it whole; damaged data throws Exception and leaves
    // the graphic as it was. Empty data makes an empty graphic.
    void LoadFromBytes(const QByteArray& data);

    // Paints the graphic onto target, stretched to it.
    virtual void Draw(QPainter& painter, const QRect& target) const = 0;

protected:
    // Checks data and returns its size; may keep a decoded form for drawing.
    virtual QSize Measure(const QByteArray& data) = 0;
    virtual std::unique_ptr<TGraphic> NewEmpty() const = 0;

private:
    QByteArray FData;
    QSize FSize;
};

// An empty graphic of the format's class; none for gfNone and unknown formats.
std::unique_ptr<TGraphic> CreateGraphic(uint8_t format);

// The graphic class of an image in a BLOB field, by its first bytes, and the number of leading
// bytes that are not the image (0 or 8). gfNone when nothing is recognised.
struct TBlobImageKind {
    TGraphicFormat Format = gfNone;
    int Skip = 0;
};
TBlobImageKind RecognizeBlobImage(const QByteArray& value);
// The name of a picture format the engine does not read ("PNG"), when the value begins with its
// signature; empty otherwise. Some of them pass the rules above for a metafile.
QString ForeignImageFormat(const QByteArray& value);

// A size a picture may have: both sides from 0 to the limit and the area in bounds. A picture
// of size 0 is kept but never drawn.
bool IsPictureSizeAllowed(qint64 width, qint64 height);
