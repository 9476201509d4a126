#include "platform/gui/Canvas.h"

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

int TCanvas::TextAdvances(const QString& text, int* dx)
{
    // From the widths of the growing prefixes, so any measuring gives the same sums.
    int previous = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int width = TextWidth(text.left(i + 1));
        dx[i] = width - previous;
        previous = width;
    }
    return previous;
}
