#pragma once

#include <QByteArray>
#include <QRect>

class QPainter;

// Placeable Windows metafiles: the form in which pictures of older programs keep vector images.
// A small player for the drawing records that pictures use; records it does not know are passed
// over, and every size and count is checked against the record that holds it.
namespace Wmf {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

struct TPlaceableHeader {
    QRect Bounds;     // in logical units
    int UnitsPerInch = 0;
};

// Validates the whole metafile (placeable header and checksum, metafile header, every record)
// and returns its header; throws Exception when the data is not a valid placeable metafile.
TPlaceableHeader ReadPlaceable(const QByteArray& data);

// The picture's size in pixels at 96 per inch.
QSize PixelSize(const TPlaceableHeader& header);

// Plays a metafile that ReadPlaceable accepted, mapping its bounds (or the window its records
// set) onto target.
void Play(QPainter& painter, const QByteArray& data, const QRectF& target);

} // namespace Wmf
