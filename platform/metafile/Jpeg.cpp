/*
 * Decodes JPEG bytes with libjpeg, either only the header for the size and coding, or the whole
 * picture as an RGB32 QImage. TDecoder owns the decompressor and an error manager whose exit
 * callback jumps back into whichever of Start or ReadInto set the jump point last. Start must run
 * first: it reads the header, picks the output colour space and fixes the output size. Decode uses
 * that size to allocate the image and one scanline, and ReadInto converts each scanline into
 * 32-bit pixels. Every failure, including empty input, becomes an Exception carrying libjpeg's
 * formatted message.
 */
#include "platform/metafile/Jpeg.h"

#include "platform/core/Exception.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg reports errors through a callback that must not return; it jumps back to the entry
// point that set the jump buffer. No C++ object with a destructor lives between the two.
struct TErrorManager {
    // Pub is the first member so the error pointer libjpeg passes back to JpegErrorExit can be
    // cast to the whole manager.
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    // format_message fills this just before the jump, and Error reads it afterwards.
    char Message[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr info)
{
    auto* err = reinterpret_cast<TErrorManager*>(info->err);
    (*info->err->format_message)(info, err->Message);
    std::longjmp(err->Jump, 1);
}

// Warnings and trace messages land here and are dropped instead of being printed by the library's
// default handler.
extern "C" void JpegSilentMessage(j_common_ptr) {}

enum class TOutput { Rgb, Gray, Cmyk };

class TDecoder {
public:
    TDecoder()
    {
        Info.err = jpeg_std_error(&Err.Pub);
        Err.Pub.error_exit = JpegErrorExit;
        Err.Pub.output_message = JpegSilentMessage;
        // Keeps Error's detail empty when no error message was formatted.
        Err.Message[0] = 0;
    }
    ~TDecoder()
    {
        if (Created)
            jpeg_destroy_decompress(&Info);
    }
    TDecoder(const TDecoder&) = delete;
    TDecoder& operator=(const TDecoder&) = delete;

    // Creates the decompressor over the bytes and reads the header.
    bool Start(const unsigned char* data, unsigned long size)
    {
        // setjmp returns 0 when it is set up; a later longjmp from JpegErrorExit returns 1 here,
        // so Start reports false. Created is set only once creation has succeeded, so the
        // destructor never destroys a decompressor that was never made.
        if (setjmp(Err.Jump))
            return false;
        jpeg_create_decompress(&Info);
        Created = true;
        jpeg_mem_src(&Info, data, size);
        jpeg_read_header(&Info, TRUE);
        // Every colour space other than grayscale, CMYK and YCCK, including YCbCr, is decoded to
        // three-byte RGB.
        switch (Info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            Info.out_color_space = JCS_GRAYSCALE;
            Output = TOutput::Gray;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            Info.out_color_space = JCS_CMYK;
            Output = TOutput::Cmyk;
            break;
        default:
            Info.out_color_space = JCS_RGB;
            Output = TOutput::Rgb;
            break;
        }
        // Fills output_width, output_height and output_components for the chosen space, which
        // Decode needs before any pixel is decoded.
        jpeg_calc_output_dimensions(&Info);
        return true;
    }

    // Decodes every scanline into rows of the given stride; row holds one scanline of
    // output_components bytes per pixel.
    bool ReadInto(unsigned char* bits, qsizetype stride, unsigned char* row)
    {
        // The jump point set in Start belongs to a frame that has already returned, so this call
        // sets its own.
        if (setjmp(Err.Jump))
            return false;
        jpeg_start_decompress(&Info);
        while (Info.output_scanline < Info.output_height) {
            const JDIMENSION y = Info.output_scanline;
            JSAMPROW rows[1] = {row};
            if (jpeg_read_scanlines(&Info, rows, 1) != 1)
                return false;
            // y is captured before the read because jpeg_read_scanlines advances output_scanline.
            StoreRow(row, reinterpret_cast<uint32_t*>(bits + qsizetype(y) * stride));
        }
        jpeg_finish_decompress(&Info);
        return true;
    }

    QString Error() const
    {
        return QStringLiteral("Errore nell'immagine JPEG: %1").arg(QString::fromLocal8Bit(Err.Message));
    }

    jpeg_decompress_struct Info{};
    TOutput Output = TOutput::Rgb;

private:
    void StoreRow(const unsigned char* row, uint32_t* out) const
    {
        const JDIMENSION width = Info.output_width;
        for (JDIMENSION x = 0; x < width; ++x) {
            uint32_t r, g, b;
            if (Output == TOutput::Gray) {
                r = g = b = row[x];
            } else if (Output == TOutput::Rgb) {
                r = row[3 * x];
                g = row[3 * x + 1];
                b = row[3 * x + 2];
            } else {
                // Adobe writes CMYK inverted, which is what the files in use hold.
                const uint32_t c = row[4 * x], m = row[4 * x + 1], y = row[4 * x + 2], k = row[4 * x + 3];
                // For an inverted file, c = 255 and k = 255 give r = 255, while c = 0 gives r = 0.
                r = c * k / 255;
                g = m * k / 255;
                b = y * k / 255;
            }
            // Each pixel is stored fully opaque as 0xFFRRGGBB, the layout RGB32 expects.
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }

    TErrorManager Err;
    bool Created = false;
};

// Only emptiness is checked here; any other malformed input is left for the decoder to report.
void CheckSize(const QByteArray& data)
{
    if (data.isEmpty())
        throw Exception(QStringLiteral("Errore nell'immagine JPEG: dati assenti"));
}

} // namespace

Jpeg::TJpegInfo Jpeg::ReadHeader(const QByteArray& data)
{
    CheckSize(data);
    TDecoder decoder;
    if (!decoder.Start(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size())))
        throw Exception(decoder.Error());
    return {int(decoder.Info.image_width), int(decoder.Info.image_height), decoder.Info.arith_code != 0};
}

QImage Jpeg::Decode(const QByteArray& data, qint64 maxPixels)
{
    CheckSize(data);
    TDecoder decoder;
    if (!decoder.Start(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size())))
        throw Exception(decoder.Error());
    const qint64 width = decoder.Info.output_width, height = decoder.Info.output_height;
    // The product is taken in qint64, so 65535 x 65535 is compared against maxPixels without
    // overflowing.
    if (width <= 0 || height <= 0 || width * height > maxPixels)
        throw Exception(QStringLiteral("Immagine JPEG troppo grande: %1 x %2").arg(width).arg(height));
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        throw Exception(QStringLiteral("Memoria insufficiente per l'immagine JPEG"));
    // One scanline of output_components bytes per pixel: 1 for gray, 3 for RGB, 4 for CMYK.
    std::vector<unsigned char> row(size_t(width) * size_t(decoder.Info.output_components));
    if (!decoder.ReadInto(image.bits(), image.bytesPerLine(), row.data()))
        throw Exception(decoder.Error());
    return image;
}
