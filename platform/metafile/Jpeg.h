#pragma once

#include <QByteArray>
#include <QImage>

// JPEG pictures through the libjpeg API: the header for the size, the decoder for the pixels.
// The program never encodes JPEG; a picture keeps the compressed bytes it was read from.
namespace Jpeg {

struct TJpegInfo {
    int Width = 0;
    int Height = 0;
    bool Arithmetic = false; // arithmetic coding, which can spend less than a bit on a block
};

// Reads the header; throws Exception with the decoder's message when the data is no JPEG.
TJpegInfo ReadHeader(const QByteArray& data);

// Decodes the whole image as RGB32. Images with more than maxPixels pixels are refused before
// any pixel memory is taken; damaged data throws Exception.
QImage Decode(const QByteArray& data, qint64 maxPixels);

} // namespace Jpeg
