#include "platform/locale/Win1252.h"

#include <array>

namespace {
// Code points of bytes 0x80..0x9F; zero marks the five bytes the code page leaves undefined,
// which decode to the C1 control of the same value so that they round-trip.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QChar Win1252::DecodeChar(unsigned char c)
{
    if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0)
        return QChar(kHigh[c - 0x80]);
    return QChar(char16_t(c));
}

char Win1252::EncodeChar(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u || (kHigh[i] == 0 && u == 0x80 + i))
            return char(0x80 + i);
    return '?';
}

QByteArray Win1252::Encode(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = EncodeChar(text[i]);
    return out;
}

QString Win1252::Decode(const char* data, qsizetype length)
{
    QString out(length, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < length; ++i)
        dst[i] = DecodeChar(static_cast<unsigned char>(data[i]));
    return out;
}
