// POSTNET: five full or half bars per digit between two frame bars, no correction digit.

#include "barcode/Barcode.h"

#include <array>

namespace {

// "51" a full bar, "A1" a half bar; each followed by a space of width W1.
constexpr std::array<const char*, 10> PostNetTable = {
    "5151A1A1A1", "A1A1A15151", "A1A151A151", "A1A15151A1", "A151A1A151",
    "A151A151A1", "A15151A1A1", "51A1A1A151", "51A1A151A1", "51A151A1A1",
};

} // namespace

QString TBarcode::EncodePostNet()
{
    QString pattern = QStringLiteral("51");
    for (QChar digit : FText)
        pattern += QLatin1String(PostNetTable[digit.unicode() - u'0']);
    return pattern + u'5';
}
