#include "platform/locale/Win1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {
// Code points of bytes 0x80..0x9F; zero marks the five bytes the code page leaves undefined,
// which decode to the C1 control of the same value so that they round-trip.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of a character in the code page, or -1 for a character outside it. The five bytes
// the code page leaves undefined are their C1 controls, as decoding gives them.
inline int ByteOf(char16_t u)
{
    // Below 0x80 and from 0xA0 to 0xFF the code page and Unicode agree: most text stops here.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    if (u <= 0x9F && kHigh[u - 0x80] == 0)
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

// The order of a character: its byte, or a key above every byte for one outside the code page.
// Outside keys keep code point order: a surrogate (0xD800..0xDFFF, part of a character above
// 0xFFFF) sorts after 0xE000..0xFFFF.
inline uint32_t OrderKey(char16_t u)
{
    if (const int byte = ByteOf(u); byte >= 0)
        return uint32_t(byte);
    if (u >= 0xD800 && u <= 0xDFFF)
        return 0x100 + u + 0x2000;
    return 0x100 + (u >= 0xE000 ? u - 0x800 : u);
}

// The index of the first unit that differs in the first n units; n when none does. Compares
// four units at a time: the texts of group conditions are mostly equal.
qsizetype FirstDifference(const char16_t* a, const char16_t* b, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y)
            break;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

int Win1252::Compare(QStringView a, QStringView b)
{
    // Every character is one byte, so the first differing character decides, and a text that
    // ends there comes first.
    const qsizetype n = std::min(a.size(), b.size());
    const qsizetype i = FirstDifference(a.utf16(), b.utf16(), n);
    if (i == n)
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    return OrderKey(a.utf16()[i]) < OrderKey(b.utf16()[i]) ? -1 : 1;
}

QChar Win1252::DecodeChar(unsigned char c)
{
    if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0)
        return QChar(kHigh[c - 0x80]);
    return QChar(char16_t(c));
}

char Win1252::EncodeChar(QChar ch)
{
    const int byte = ByteOf(ch.unicode());
    return byte >= 0 ? char(byte) : '?';
}

bool Win1252::Holds(QChar ch)
{
    return ByteOf(ch.unicode()) >= 0;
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
