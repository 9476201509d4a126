#include "platform/Canvas.h"

#include <cmath>

int TFontDesc::Size() const
{
    // The platform's conversion: points = -height * 72 / pixels per inch, rounded.
    return int(std::nearbyint(-Height * 72.0 / 96.0));
}

void TFontDesc::SetSize(int points)
{
    Height = -int(std::nearbyint(points * 96.0 / 72.0));
}
