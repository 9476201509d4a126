#include "platform/locale/Locale.h"

#include "platform/core/Exception.h"

#include <QDate>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// A number as decimal digits: value = 0.d1 d2 ... dn × 10^Exponent; no digits for zero.
struct TDecimal {
    bool Negative = false;
    int Exponent = 0;
    int Count = 0;
    char Digits[24] = {};

    bool IsZero() const { return Count == 0; }
    // The digit at a position counted from the first significant one; zeros beyond the end.
    char At(int i) const { return i >= 0 && i < Count ? Digits[i] : '0'; }
};

void StripTrailingZeros(TDecimal& d)
{
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0')
        --d.Count;
    if (d.Count == 0) {
        d.Exponent = 0;
        d.Negative = false;
    }
}

// Keeps `keep` significant digits, rounding half away from zero on the decimal digits.
void RoundAt(TDecimal& d, int keep)
{
    if (keep >= d.Count)
        return;
    if (keep < 0) {
        d.Count = 0;
        StripTrailingZeros(d);
        return;
    }
    const bool up = d.Digits[keep] >= '5';
    d.Count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == '9')
            --i;
        if (i < 0) {
            d.Digits[0] = '1';
            d.Count = 1;
            ++d.Exponent;
        } else {
            ++d.Digits[i];
            d.Count = i + 1;
        }
    }
    StripTrailingZeros(d);
}

// The 15 significant digits of a magnitude from 0.0001 up to 10^15, correctly rounded (halves
// to even), by exact integer arithmetic: the value is m * 2^-shift, so m * 10^s >> shift is
// the number scaled to 15 integer digits and what is shifted out decides the rounding. This is
// what printing with 15 digits gives, at a fraction of its cost; false outside that range.
constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
    std::array<uint64_t, 20> powers{};
    uint64_t p = 1;
    for (uint64_t& x : powers) {
        x = p;
        p *= 10;
    }
    return powers;
}();

bool ScaledDigits(double magnitude, TDecimal& d)
{
    if (!(magnitude >= 1e-4 && magnitude < 1e15))
        return false;
    // A normal double: its 52 stored bits with the implicit one, and its binary exponent.
    uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const UInt128 m = UInt128((bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52));
    const int exp2 = int(bits >> 52) - 1022; // magnitude = m * 2^(exp2 - 53)
    const int shift = 53 - exp2; // 3 to 66 in this range
    constexpr uint64_t kLow = 100000000000000ull; // 10^14
    constexpr uint64_t kHigh = 1000000000000000ull; // 10^15
    // The decimal exponent k (10^(k-1) <= magnitude < 10^k) from the binary one, off by at most
    // one, then made exact on the scaled number itself.
    int k = ((exp2 - 1) * 1233 >> 12) + 1; // 1233 / 4096 is about log10(2)
    UInt128 n = 0;
    for (;;) {
        const int s = 15 - k;
        if (s < 0 || s > 19)
            return false;
        n = m * kPowersOfTen[s];
        if (n < (UInt128(kLow) << shift))
            --k;
        else if (n >= (UInt128(kHigh) << shift))
            ++k;
        else
            break;
    }
    uint64_t q = uint64_t(n >> shift);
    const UInt128 rest = n - (UInt128(q) << shift);
    const UInt128 half = UInt128(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1)))
        ++q;
    if (q == kHigh) {
        q = kLow;
        ++k;
    }
    std::to_chars(d.Digits, d.Digits + 15, q);
    d.Count = 15;
    d.Exponent = k;
    return true;
}

// At most `precision` significant digits (1 to 15) and `decimals` digits after the point.
TDecimal ToDecimal(double value, int precision, int decimals)
{
    TDecimal d;
    if (value == 0 || !std::isfinite(value))
        return d;
    if (!ScaledDigits(std::fabs(value), d)) {
        char buf[48];
        // "d.dddddddddddddde+XX": 15 significant digits, correctly rounded.
        const auto result = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 14);
        *result.ptr = 0;
        d.Digits[0] = buf[0];
        int n = 1;
        const char* p = buf + 2;
        while (*p >= '0' && *p <= '9')
            d.Digits[n++] = *p++;
        d.Count = n;
        d.Exponent = std::atoi(p + 1) + 1;
    }
    d.Negative = value < 0;
    StripTrailingZeros(d);
    precision = std::clamp(precision, 1, 15);
    RoundAt(d, std::min(precision, d.Exponent + decimals));
    return d;
}

QString NonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// The integer digits of d, without leading zeros ("" below one), thousands separated on demand.
QString IntegerDigits(const TDecimal& d, bool thousands, const TFormatSettings& fs)
{
    QString out;
    const int n = std::max(d.Exponent, 0);
    out.reserve(n + n / 3);
    for (int i = 0; i < n; ++i) {
        out += QChar(d.At(i));
        const int left = n - 1 - i;
        if (thousands && left > 0 && left % 3 == 0)
            out += fs.ThousandSeparator;
    }
    return out;
}

// `count` digits after the point; count < 0 means all significant ones.
QString FractionDigits(const TDecimal& d, int count)
{
    if (count < 0)
        count = std::max(d.Count - d.Exponent, 0);
    QString out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out += QChar(d.At(d.Exponent + i));
    return out;
}

QString ExponentText(int exponent, bool alwaysSign, int minDigits)
{
    QString digits = QString::number(std::abs(exponent));
    while (digits.size() < minDigits)
        digits.prepend(u'0');
    if (exponent < 0)
        return u'-' + digits;
    return alwaysSign ? u'+' + digits : digits;
}

QString GeneralText(const TDecimal& d, int precision, int expDigits, const TFormatSettings& fs)
{
    if (d.IsZero())
        return QStringLiteral("0");
    QString out;
    if (d.Negative)
        out += u'-';
    if (d.Exponent > precision || d.Exponent < -4) {
        out += QChar(d.Digits[0]);
        if (d.Count > 1) {
            out += fs.DecimalSeparator;
            for (int i = 1; i < d.Count; ++i)
                out += QChar(d.Digits[i]);
        }
        out += u'E';
        out += ExponentText(d.Exponent - 1, false, expDigits);
        return out;
    }
    const QString whole = IntegerDigits(d, false, fs);
    out += whole.isEmpty() ? QStringLiteral("0") : whole;
    const QString frac = FractionDigits(d, -1);
    if (!frac.isEmpty()) {
        out += fs.DecimalSeparator;
        out += frac;
    }
    return out;
}

QString ExponentFormText(const TDecimal& d, int precision, int expDigits, const TFormatSettings& fs)
{
    QString out;
    if (d.Negative)
        out += u'-';
    out += QChar(d.At(0));
    if (precision > 1) {
        out += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            out += QChar(d.At(i));
    }
    out += u'E';
    out += ExponentText(d.IsZero() ? 0 : d.Exponent - 1, true, expDigits);
    return out;
}

QString FixedText(const TDecimal& d, int digits, bool thousands, const TFormatSettings& fs)
{
    QString whole = IntegerDigits(d, thousands, fs);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out;
    if (d.Negative)
        out += u'-';
    out += whole;
    if (digits > 0) {
        out += fs.DecimalSeparator;
        out += FractionDigits(d, digits);
    }
    return out;
}

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

QString Trimmed(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The parts of a number text, checked against the grammar of TryStrToFloat.
struct TNumberText {
    bool Negative = false;
    QString IntDigits;
    QString FracDigits;
    bool HasExponent = false;
    QString Exponent; // with its sign
};

bool SplitNumber(const QString& text, QChar decimalSeparator, TNumberText& out)
{
    const QString t = Trimmed(text);
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        out.Negative = t[i++] == u'-';
    while (i < n && IsDigit(t[i]))
        out.IntDigits += t[i++];
    if (i < n && t[i] == decimalSeparator) {
        ++i;
        while (i < n && IsDigit(t[i]))
            out.FracDigits += t[i++];
    }
    if (out.IntDigits.isEmpty() && out.FracDigits.isEmpty())
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        out.HasExponent = true;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            out.Exponent += t[i++];
        qsizetype digits = 0;
        while (i < n && IsDigit(t[i])) {
            out.Exponent += t[i++];
            ++digits;
        }
        if (digits == 0)
            return false;
    }
    return i == n;
}

[[noreturn]] void ThrowConvert(const char* format, const QString& text)
{
    throw EConvertError(QString::fromUtf8(format).arg(text));
}

int YearFromTwoDigits(int yy)
{
    const int pivot = QDate::currentDate().year() - 50;
    int year = pivot / 100 * 100 + yy;
    if (year < pivot)
        year += 100;
    return year;
}

// Reads an unsigned run of digits; false when there is none.
bool ReadNumber(const QString& t, qsizetype& i, int& value, int& digits)
{
    value = 0;
    digits = 0;
    while (i < t.size() && IsDigit(t[i])) {
        if (digits < 9)
            value = value * 10 + (t[i].unicode() - u'0');
        else
            value = 1000000000; // too many digits for any date or time field
        ++digits;
        ++i;
    }
    return digits > 0;
}

void SkipBlanks(const QString& t, qsizetype& i)
{
    while (i < t.size() && IsBlank(t[i]))
        ++i;
}

// Date part of a date or date-time text, from position i; i ends after it.
bool ScanDate(const QString& t, qsizetype& i, TDateTime& result, const TFormatSettings& fs)
{
    int values[3], digits[3];
    int count = 0;
    SkipBlanks(t, i);
    while (count < 3) {
        if (!ReadNumber(t, i, values[count], digits[count]))
            return false;
        ++count;
        qsizetype j = i;
        SkipBlanks(t, j);
        if (count < 3 && j < t.size() && t[j] == fs.DateSeparator) {
            i = j + 1;
            SkipBlanks(t, i);
        } else {
            break;
        }
    }
    if (count < 2)
        return false;
    // Order of day, month and year as they first appear in the short date format.
    QString order;
    for (QChar c : fs.ShortDateFormat) {
        const QChar l = c.toLower();
        if ((l == u'd' || l == u'm' || l == u'y') && !order.contains(l))
            order += l;
    }
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    int day = 0, month = 0, year = QDate::currentDate().year();
    bool yearGiven = false;
    int yearDigits = 4;
    int k = 0;
    for (QChar part : order) {
        if (part == u'y' && count == 2)
            continue;
        if (k >= count)
            break;
        if (part == u'd')
            day = values[k];
        else if (part == u'm')
            month = values[k];
        else {
            year = values[k];
            yearDigits = digits[k];
            yearGiven = true;
        }
        ++k;
    }
    if (yearGiven && yearDigits <= 2)
        year = YearFromTwoDigits(year);
    return DateTime::TryEncodeDate(year, month, day, result);
}

bool MatchesAt(const QString& t, qsizetype i, const QString& word)
{
    return !word.isEmpty() && QStringView(t).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

bool ScanTime(const QString& t, qsizetype& i, TDateTime& result, const TFormatSettings& fs)
{
    int h = 0, m = 0, s = 0, ms = 0, digits = 0;
    SkipBlanks(t, i);
    if (!ReadNumber(t, i, h, digits))
        return false;
    if (i >= t.size() || t[i] != fs.TimeSeparator)
        return false;
    ++i;
    if (!ReadNumber(t, i, m, digits))
        return false;
    if (i < t.size() && t[i] == fs.TimeSeparator) {
        ++i;
        if (!ReadNumber(t, i, s, digits))
            return false;
        if (i < t.size() && t[i] == u'.') {
            ++i;
            if (!ReadNumber(t, i, ms, digits) || digits > 3)
                return false;
            for (; digits < 3; ++digits)
                ms *= 10;
        }
    }
    qsizetype j = i;
    SkipBlanks(t, j);
    int half = 0; // 1 AM, 2 PM
    for (const QString& am : {fs.TimeAMString, QStringLiteral("AM")})
        if (half == 0 && MatchesAt(t, j, am)) {
            half = 1;
            j += am.size();
        }
    for (const QString& pm : {fs.TimePMString, QStringLiteral("PM")})
        if (half == 0 && MatchesAt(t, j, pm)) {
            half = 2;
            j += pm.size();
        }
    if (half != 0) {
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + (half == 2 ? 12 : 0);
        i = j;
    }
    return DateTime::TryEncodeTime(h, m, s, ms, result);
}

bool AtEnd(const QString& t, qsizetype i)
{
    SkipBlanks(t, i);
    return i == t.size();
}

// Text built in place: numbers and dates are short, so their text is put together in a buffer
// on the stack and becomes a string with one allocation.
class TTextBuilder {
public:
    void Add(char16_t c) { FText.append(c); }
    void Add(QChar c) { FText.append(c.unicode()); }
    void Add(QStringView s) { FText.append(s.utf16(), s.size()); }
    void AddAscii(const char* s, qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i)
            FText.append(char16_t(s[i]));
    }
    void Prepend(char16_t c) { FText.insert(FText.begin(), c); }
    void Clear() { FText.clear(); }
    QString Text() const { return QString(reinterpret_cast<const QChar*>(FText.constData()), FText.size()); }

private:
    QVarLengthArray<char16_t, 64> FText;
};

// ---- FormatFloat ----------------------------------------------------------------------------

struct TPatternToken {
    enum Kind { Literal, Digit, Point, Exponent } kind;
    QString text;     // literal text, or the "E"/"e" of an exponent
    QChar placeholder; // '0' or '#'
    bool inFraction = false;
    bool expAlwaysSign = false;
    int expDigits = 0;
};

struct TPatternSection {
    std::vector<TPatternToken> tokens;
    int intPlaceholders = 0;
    int firstIntZero = -1; // index among the integer placeholders
    int fracPlaceholders = 0;
    int lastFracZero = 0; // fraction placeholders up to and including the last "0"
    bool thousands = false;
    bool scientific = false;
    // Literal text, the integer placeholders, the point and its fraction placeholders, literal
    // text, in this order (as most patterns are): the number's digits stand in one run between
    // the two texts.
    bool plain = false;
    QString prefix, suffix;
};

// Whether the tokens read literal?, integer digits, (point, fraction digits)?, literal? with at
// least one placeholder or the point; then the texts around the number are kept apart.
void FindPlainLayout(TPatternSection& sec)
{
    const std::vector<TPatternToken>& t = sec.tokens;
    size_t i = 0;
    QString prefix, suffix;
    if (i < t.size() && t[i].kind == TPatternToken::Literal)
        prefix = t[i++].text;
    const size_t numberStart = i;
    while (i < t.size() && t[i].kind == TPatternToken::Digit && !t[i].inFraction)
        ++i;
    if (i < t.size() && t[i].kind == TPatternToken::Point) {
        ++i;
        while (i < t.size() && t[i].kind == TPatternToken::Digit && t[i].inFraction)
            ++i;
    }
    if (i == numberStart)
        return;
    if (i < t.size() && t[i].kind == TPatternToken::Literal)
        suffix = t[i++].text;
    if (i != t.size())
        return;
    sec.plain = true;
    sec.prefix = prefix;
    sec.suffix = suffix;
}

TPatternSection ParseSection(QStringView s)
{
    TPatternSection sec;
    bool inFraction = false;
    bool afterExponent = false;
    auto literal = [&](QString text) {
        if (!sec.tokens.empty() && sec.tokens.back().kind == TPatternToken::Literal)
            sec.tokens.back().text += text;
        else
            sec.tokens.push_back({TPatternToken::Literal, std::move(text), QChar(), inFraction});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = s.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? s.size() : end;
            literal(s.mid(i + 1, stop - i - 1).toString());
            i = stop;
        } else if (afterExponent) {
            literal(QString(c));
        } else if (c == u'0' || c == u'#') {
            sec.tokens.push_back({TPatternToken::Digit, QString(), c, inFraction});
            if (inFraction) {
                ++sec.fracPlaceholders;
                if (c == u'0')
                    sec.lastFracZero = sec.fracPlaceholders;
            } else {
                if (c == u'0' && sec.firstIntZero < 0)
                    sec.firstIntZero = sec.intPlaceholders;
                ++sec.intPlaceholders;
            }
        } else if (c == u'.') {
            if (!inFraction) {
                sec.tokens.push_back({TPatternToken::Point, QString(), QChar(), false});
                inFraction = true;
            }
        } else if (c == u',') {
            if (!inFraction)
                sec.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            TPatternToken t{TPatternToken::Exponent, QString(c), QChar(), inFraction};
            t.expAlwaysSign = s[i + 1] == u'+';
            i += 2;
            while (i < s.size() && s[i] == u'0' && t.expDigits < 4) {
                ++t.expDigits;
                ++i;
            }
            while (i < s.size() && s[i] == u'0') // more than four exponent digits are never shown
                ++i;
            --i;
            sec.tokens.push_back(t);
            sec.scientific = true;
            afterExponent = true;
        } else {
            literal(QString(c));
        }
    }
    FindPlainLayout(sec);
    return sec;
}

// The digits a section shows, before they are placed among its literals: patterns may ask for
// any number of placeholders, but numbers rarely need more than the buffers hold inline.
using TDigitRun = QVarLengthArray<char, 40>;

void AppendExponent(TTextBuilder& out, int exponent, bool alwaysSign, int minDigits)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, std::abs(exponent)).ptr;
    if (exponent < 0)
        out.Add(u'-');
    else if (alwaysSign)
        out.Add(u'+');
    for (qsizetype pad = minDigits - (end - digits); pad > 0; --pad)
        out.Add(u'0');
    out.AddAscii(digits, end - digits);
}

// Formats a non-negative value by one section into out; `zero` tells whether the shown number
// is zero.
void FormatSection(const TPatternSection& sec, double value, const TFormatSettings& fs, bool& zero, TTextBuilder& out)
{
    TDigitRun intStr, fracStr;
    int exponent = 0;
    if (sec.scientific) {
        const int intDigits = sec.intPlaceholders;
        const int significant = std::max(intDigits + sec.fracPlaceholders, 1);
        const TDecimal d = ToDecimal(value, std::min(significant, 15), 1000);
        zero = d.IsZero();
        exponent = zero ? 0 : d.Exponent - intDigits;
        if (!zero) {
            for (int i = 0; i < intDigits; ++i)
                intStr.append(d.At(i));
        } else if (sec.firstIntZero >= 0) {
            intStr.resize(intDigits - sec.firstIntZero);
            std::fill(intStr.begin(), intStr.end(), '0');
        }
        for (int i = 0; i < sec.fracPlaceholders; ++i)
            fracStr.append(d.At(intDigits + i));
    } else {
        const TDecimal d = ToDecimal(value, 15, sec.fracPlaceholders);
        zero = d.IsZero();
        const int n = std::max(d.Exponent, 0);
        const int minDigits = sec.firstIntZero < 0 ? 0 : sec.intPlaceholders - sec.firstIntZero;
        for (int pad = minDigits - n; pad > 0; --pad)
            intStr.append('0');
        for (int i = 0; i < n; ++i)
            intStr.append(d.At(i));
        for (int i = 0; i < sec.fracPlaceholders; ++i)
            fracStr.append(d.At(d.Exponent + i));
    }
    while (fracStr.size() > sec.lastFracZero && fracStr.back() == '0')
        fracStr.removeLast();

    const qsizetype len = intStr.size();
    auto emitIntDigit = [&](qsizetype idx) {
        out.Add(char16_t(intStr[idx]));
        const qsizetype left = len - 1 - idx;
        if (sec.thousands && left > 0 && left % 3 == 0)
            out.Add(fs.ThousandSeparator);
    };
    if (sec.plain) {
        // The same text as the walk over the tokens below: every integer digit in order, then
        // the point when fraction digits follow.
        out.Add(sec.prefix);
        for (qsizetype idx = 0; idx < len; ++idx)
            emitIntDigit(idx);
        if (!fracStr.isEmpty()) {
            out.Add(fs.DecimalSeparator);
            for (const char c : fracStr)
                out.Add(char16_t(c));
        }
        out.Add(sec.suffix);
        return;
    }
    int intSeen = 0, fracSeen = 0;
    bool leadingDone = false;
    auto emitLeading = [&] {
        if (leadingDone)
            return;
        leadingDone = true;
        for (qsizetype idx = 0; idx < len - sec.intPlaceholders; ++idx)
            emitIntDigit(idx);
    };
    for (const TPatternToken& t : sec.tokens) {
        switch (t.kind) {
        case TPatternToken::Literal:
            out.Add(t.text);
            break;
        case TPatternToken::Digit:
            if (!t.inFraction) {
                emitLeading();
                const qsizetype idx = len - sec.intPlaceholders + intSeen++;
                if (idx >= 0)
                    emitIntDigit(idx);
            } else {
                if (fracSeen < fracStr.size())
                    out.Add(char16_t(fracStr[fracSeen]));
                ++fracSeen;
            }
            break;
        case TPatternToken::Point:
            emitLeading();
            if (!fracStr.isEmpty())
                out.Add(fs.DecimalSeparator);
            break;
        case TPatternToken::Exponent:
            emitLeading();
            out.Add(t.text);
            AppendExponent(out, exponent, t.expAlwaysSign, t.expDigits);
            break;
        }
    }
}

// The same characters; a pattern asked for again is mostly the very string kept.
bool SameText(const QString& kept, const QString& text)
{
    return (kept.constData() == text.constData() && kept.size() == text.size()) || kept == text;
}

// ---- FormatDateTime -------------------------------------------------------------------------

// The date of a value; its time of day and weekday are worked out when a pattern first shows
// one of them (most patterns show the date alone).
class TDateParts {
public:
    explicit TDateParts(TDateTime value) : FValue(value) {}
    int year = 0, month = 0, day = 0;
    int Dow() const
    {
        if (FDow == 0)
            FDow = DateTime::DayOfWeek(FValue);
        return FDow;
    }
    int Hour() const { return Time().hour; }
    int Minute() const { return Time().minute; }
    int Second() const { return Time().second; }
    int MSec() const { return Time().msec; }

private:
    struct TTime {
        int hour = 0, minute = 0, second = 0, msec = 0;
    };
    const TTime& Time() const
    {
        if (!FTimeKnown) {
            DateTime::DecodeTime(FValue, FTime.hour, FTime.minute, FTime.second, FTime.msec);
            FTimeKnown = true;
        }
        return FTime;
    }
    TDateTime FValue;
    mutable int FDow = 0;
    mutable bool FTimeKnown = false;
    mutable TTime FTime;
};

// The decimal text of value, zeros put in front up to width as a right-justified string would
// have them (in front of a minus sign too).
void AppendNumber(TTextBuilder& out, int value, int width = 0)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (qsizetype pad = width - (end - digits); pad > 0; --pad)
        out.Add(u'0');
    out.AddAscii(digits, end - digits);
}

// Pattern letters are ASCII: their case is folded without a table look-up.
char16_t Lower(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    return c.toLower().unicode();
}

bool HasAmPm(const QString& fmt)
{
    // Most patterns have no "a" at all.
    if (!fmt.contains(u'a') && !fmt.contains(u'A'))
        return false;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = fmt.indexOf(c, i + 1);
            i = end < 0 ? fmt.size() : end;
        } else if (Lower(c) == u'a'
                   && (MatchesAt(fmt, i, QStringLiteral("am/pm")) || MatchesAt(fmt, i, QStringLiteral("a/p"))
                       || MatchesAt(fmt, i, QStringLiteral("ampm")))) {
            return true;
        }
    }
    return false;
}

qsizetype RunLength(const QString& fmt, qsizetype i)
{
    const char16_t l = Lower(fmt[i]);
    qsizetype j = i;
    while (j < fmt.size() && Lower(fmt[j]) == l)
        ++j;
    return j - i;
}

// A date-time pattern cut into its steps once: what each letter run shows depends on the
// pattern alone (a minute after an hour, the 12-hour clock of an am/pm marker), so a report
// that formats every date of a column with one pattern reads the pattern once. The named
// formats stay names; they are read from the settings at each call.
struct TDateStep {
    enum Kind : uint8_t {
        Text,          // Pattern[A, A + B)
        Char,          // the character A
        DateSeparator,
        TimeSeparator,
        Default,       // "c": the short date, then the long time unless it is midnight
        ShortDate,
        LongDate,
        ShortTime,
        LongTime,
        Day,           // A digits at least
        ShortDayName,
        LongDayName,
        Month,         // A digits at least
        ShortMonthName,
        LongMonthName,
        Year,          // A = 2: the last two digits; else at least four
        Hour,          // A digits at least, B = 1 on a 12-hour clock
        Minute,        // A digits at least
        Second,        // A digits at least
        Millisecond,   // A digits at least
        AmPm,          // the two letters at Pattern[A] before noon, at Pattern[A + 3] after
        AP,            // the letter at Pattern[A] before noon, at Pattern[A + 2] after
        LocaleAmPm,
    };
    Kind kind;
    int A = 0;
    int B = 0;
};

struct TDatePattern {
    QString Pattern;
    std::vector<TDateStep> Steps;
};

TDatePattern CompileDateTime(const QString& fmt)
{
    TDatePattern compiled{fmt, {}};
    std::vector<TDateStep>& steps = compiled.Steps;
    auto add = [&](TDateStep::Kind kind, qsizetype a = 0, qsizetype b = 0) { steps.push_back({kind, int(a), int(b)}); };
    const bool twelveHour = HasAmPm(fmt);
    bool afterHour = false;
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = fmt[i];
        const char16_t l = Lower(c);
        qsizetype run = RunLength(fmt, i);
        bool wasHour = false;
        if (c == u'\'' || c == u'"') {
            const qsizetype end = fmt.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? fmt.size() : end;
            add(TDateStep::Text, i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (l == u'c') {
            run = 1;
            add(TDateStep::Default);
        } else if (l == u'd') {
            run = std::min<qsizetype>(run, 6);
            switch (run) {
            case 1:
            case 2: add(TDateStep::Day, run); break;
            case 3: add(TDateStep::ShortDayName); break;
            case 4: add(TDateStep::LongDayName); break;
            case 5: add(TDateStep::ShortDate); break;
            default: add(TDateStep::LongDate); break;
            }
        } else if (l == u'm') {
            if (afterHour && run <= 2) {
                add(TDateStep::Minute, run);
            } else {
                run = std::min<qsizetype>(run, 4);
                switch (run) {
                case 1:
                case 2: add(TDateStep::Month, run); break;
                case 3: add(TDateStep::ShortMonthName); break;
                default: add(TDateStep::LongMonthName); break;
                }
            }
        } else if (l == u'y') {
            add(TDateStep::Year, run <= 2 ? 2 : 4);
        } else if (l == u'h') {
            run = std::min<qsizetype>(run, 2);
            add(TDateStep::Hour, run, twelveHour ? 1 : 0);
            wasHour = true;
        } else if (l == u'n' || l == u's') {
            run = std::min<qsizetype>(run, 2);
            add(l == u'n' ? TDateStep::Minute : TDateStep::Second, run);
        } else if (l == u'z') {
            run = std::min<qsizetype>(run, 3);
            add(TDateStep::Millisecond, run < 3 ? 1 : 3);
        } else if (l == u't') {
            run = std::min<qsizetype>(run, 2);
            add(run == 1 ? TDateStep::ShortTime : TDateStep::LongTime);
        } else if (l == u'a' && MatchesAt(fmt, i, QStringLiteral("am/pm"))) {
            add(TDateStep::AmPm, i);
            run = 5;
        } else if (l == u'a' && MatchesAt(fmt, i, QStringLiteral("a/p"))) {
            add(TDateStep::AP, i);
            run = 3;
        } else if (l == u'a' && MatchesAt(fmt, i, QStringLiteral("ampm"))) {
            add(TDateStep::LocaleAmPm);
            run = 4;
        } else {
            // A separator or a literal; neither ends "m after h".
            add(c == u'/' ? TDateStep::DateSeparator : c == u':' ? TDateStep::TimeSeparator : TDateStep::Char, c.unicode());
            i += 1;
            continue;
        }
        afterHour = wasHour;
        i += run;
    }
    return compiled;
}

// The last few patterns, compiled. A pattern that names a locale format is still being shown
// while that format is looked up and may push it out of the table meanwhile: it is shared, so
// it lives on until it has been shown.
std::shared_ptr<const TDatePattern> CompiledDateTime(const QString& fmt)
{
    thread_local std::array<std::shared_ptr<const TDatePattern>, 8> cache;
    thread_local size_t next = 0;
    for (const auto& compiled : cache)
        if (compiled && SameText(compiled->Pattern, fmt))
            return compiled;
    auto& slot = cache[next];
    next = (next + 1) % cache.size();
    slot = std::make_shared<const TDatePattern>(CompileDateTime(fmt));
    return slot;
}

void AppendDateTime(TTextBuilder& out, const QString& fmt, TDateTime value, const TDateParts& p,
                    const TFormatSettings& fs, int depth)
{
    if (depth > 3) // a locale format that names itself
        return;
    const std::shared_ptr<const TDatePattern> shared = CompiledDateTime(fmt);
    const TDatePattern& compiled = *shared;
    const QStringView pattern(compiled.Pattern);
    for (const TDateStep& step : compiled.Steps) {
        switch (step.kind) {
        case TDateStep::Text: out.Add(pattern.mid(step.A, step.B)); break;
        case TDateStep::Char: out.Add(char16_t(step.A)); break;
        case TDateStep::DateSeparator: out.Add(fs.DateSeparator); break;
        case TDateStep::TimeSeparator: out.Add(fs.TimeSeparator); break;
        case TDateStep::Default:
            AppendDateTime(out, fs.ShortDateFormat, value, p, fs, depth + 1);
            if (value != std::trunc(value)) {
                out.Add(u' ');
                AppendDateTime(out, fs.LongTimeFormat, value, p, fs, depth + 1);
            }
            break;
        case TDateStep::ShortDate: AppendDateTime(out, fs.ShortDateFormat, value, p, fs, depth + 1); break;
        case TDateStep::LongDate: AppendDateTime(out, fs.LongDateFormat, value, p, fs, depth + 1); break;
        case TDateStep::ShortTime: AppendDateTime(out, fs.ShortTimeFormat, value, p, fs, depth + 1); break;
        case TDateStep::LongTime: AppendDateTime(out, fs.LongTimeFormat, value, p, fs, depth + 1); break;
        case TDateStep::Day: AppendNumber(out, p.day, step.A == 1 ? 0 : 2); break;
        case TDateStep::ShortDayName: out.Add(fs.ShortDayNames[size_t(p.Dow() - 1)]); break;
        case TDateStep::LongDayName: out.Add(fs.LongDayNames[size_t(p.Dow() - 1)]); break;
        case TDateStep::Month: AppendNumber(out, p.month, step.A == 1 ? 0 : 2); break;
        case TDateStep::ShortMonthName: out.Add(fs.ShortMonthNames[size_t(p.month - 1)]); break;
        case TDateStep::LongMonthName: out.Add(fs.LongMonthNames[size_t(p.month - 1)]); break;
        case TDateStep::Year:
            if (step.A == 2)
                AppendNumber(out, p.year % 100, 2);
            else
                AppendNumber(out, p.year, 4);
            break;
        case TDateStep::Hour: {
            int h = p.Hour();
            if (step.B) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            AppendNumber(out, h, step.A == 1 ? 0 : 2);
            break;
        }
        case TDateStep::Minute: AppendNumber(out, p.Minute(), step.A == 1 ? 0 : 2); break;
        case TDateStep::Second: AppendNumber(out, p.Second(), step.A == 1 ? 0 : 2); break;
        case TDateStep::Millisecond: AppendNumber(out, p.MSec(), step.A == 1 ? 0 : 3); break;
        case TDateStep::AmPm: out.Add(pattern.mid(step.A + (p.Hour() >= 12 ? 3 : 0), 2)); break;
        case TDateStep::AP: out.Add(pattern[step.A + (p.Hour() >= 12 ? 2 : 0)]); break;
        case TDateStep::LocaleAmPm: out.Add(p.Hour() >= 12 ? fs.TimePMString : fs.TimeAMString); break;
        }
    }
}

} // namespace

// ---- Numbers to text ------------------------------------------------------------------------

QString FloatToStr(double value, const TFormatSettings& fs)
{
    return FloatToStrF(value, ffGeneral, 15, 0, fs);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    precision = std::clamp(precision, 1, 15);
    switch (format) {
    case ffGeneral:
        return GeneralText(ToDecimal(value, precision, 1000), precision, std::clamp(digits, 0, 4), fs);
    case ffExponent:
        return ExponentFormText(ToDecimal(value, precision, 1000), precision, std::clamp(digits, 0, 4), fs);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        const TDecimal d = ToDecimal(value, precision, digits);
        if (d.Exponent > precision)
            return GeneralText(d, precision, 0, fs);
        if (format == ffFixed)
            return FixedText(d, digits, false, fs);
        QString text = FixedText(d, digits, true, fs);
        if (format == ffNumber)
            return text;
        if (d.Negative)
            text.remove(0, 1);
        return PlaceCurrencySymbol(text, d.Negative, fs.CurrencyFormat, fs.NegCurrFormat, fs);
    }
    }
    return QString();
}

namespace {

// A pattern cut into its sections at ";" outside quotes and parsed: a report formats every value
// of a column with one pattern, so the parsed form is kept for the last few patterns. It depends
// on the pattern's text alone.
struct TParsedPattern {
    QString Pattern;
    TPatternSection Sections[3];
    bool Given[3] = {}; // the section is there and not empty
};

TParsedPattern ParsePattern(const QString& pattern)
{
    std::vector<QStringView> sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            i = end < 0 ? pattern.size() : end;
        } else if (c == u';') {
            sections.push_back(QStringView(pattern).mid(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(QStringView(pattern).mid(start));
    TParsedPattern parsed;
    parsed.Pattern = pattern;
    for (size_t i = 0; i < 3; ++i) {
        const QStringView section = i < sections.size() ? sections[i] : QStringView();
        parsed.Given[i] = !section.isEmpty();
        if (i == 0 || parsed.Given[i])
            parsed.Sections[i] = ParseSection(section);
    }
    return parsed;
}

const TParsedPattern& ParsedPattern(const QString& pattern)
{
    thread_local std::array<TParsedPattern, 8> cache;
    thread_local size_t next = 0;
    for (const TParsedPattern& parsed : cache)
        if (!parsed.Pattern.isEmpty() && SameText(parsed.Pattern, pattern))
            return parsed;
    TParsedPattern& slot = cache[next];
    next = (next + 1) % cache.size();
    slot = ParsePattern(pattern);
    return slot;
}

} // namespace

QString FormatFloat(const QString& pattern, double value, const TFormatSettings& fs)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return FloatToStr(value, fs);
    const TParsedPattern& parsed = ParsedPattern(pattern);
    const bool negative = value < 0;
    const bool ownNegative = negative && parsed.Given[1];
    bool zero = false;
    TTextBuilder text;
    FormatSection(parsed.Sections[ownNegative ? 1 : 0], std::fabs(value), fs, zero, text);
    if (zero && parsed.Given[2]) {
        text.Clear();
        FormatSection(parsed.Sections[2], 0.0, fs, zero, text);
        return text.Text();
    }
    if (negative && !ownNegative && !zero)
        text.Prepend(u'-');
    return text.Text();
}

QString FormatDateTime(const QString& pattern, TDateTime value, const TFormatSettings& fs)
{
    TDateParts p(value);
    if (std::isfinite(value) && std::fabs(value) < 3000000.0)
        DateTime::DecodeDate(value, p.year, p.month, p.day);
    // Outside the calendar's years (a value decoded at all always has a weekday from 1 to 7).
    if (p.month < 1 || p.month > 12)
        throw EConvertError(QStringLiteral("Data non valida: %1").arg(value, 0, 'g', 15));
    TTextBuilder out;
    AppendDateTime(out, pattern.isEmpty() ? QStringLiteral("c") : pattern, value, p, fs, 0);
    return out.Text();
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& fs)
{
    const double day = std::trunc(value);
    const bool hasDate = day != 0;
    const bool hasTime = value != day;
    if (hasDate && hasTime)
        return FormatDateTime(fs.ShortDateFormat, value, fs) + u' ' + FormatDateTime(fs.LongTimeFormat, value, fs);
    if (hasDate)
        return FormatDateTime(fs.ShortDateFormat, value, fs);
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

// ---- Text to numbers ------------------------------------------------------------------------

bool TryStrToFloat(const QString& text, double& result, const TFormatSettings& fs)
{
    TNumberText parts;
    if (!SplitNumber(text, fs.DecimalSeparator, parts))
        return false;
    QByteArray ascii;
    ascii.reserve(parts.IntDigits.size() + parts.FracDigits.size() + parts.Exponent.size() + 4);
    ascii += parts.IntDigits.isEmpty() ? QByteArray("0") : parts.IntDigits.toLatin1();
    if (!parts.FracDigits.isEmpty())
        ascii += '.' + parts.FracDigits.toLatin1();
    if (parts.HasExponent)
        ascii += 'e' + parts.Exponent.toLatin1();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is no number. The decimal exponent of the
        // first significant digit tells which.
        qsizetype magnitude = 0;
        const qsizetype firstInt = parts.IntDigits.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
        if (firstInt >= 0) {
            magnitude = parts.IntDigits.size() - firstInt;
        } else {
            const qsizetype firstFrac = parts.FracDigits.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
            magnitude = firstFrac < 0 ? 0 : -firstFrac;
        }
        bool ok = false;
        const long long exponent = parts.HasExponent ? parts.Exponent.toLongLong(&ok) : 0;
        if (parts.HasExponent && !ok) // beyond any exponent: the sign alone decides
            magnitude = parts.Exponent.startsWith(u'-') ? -1 : 1;
        else
            magnitude += qsizetype(std::clamp<long long>(exponent, -100000, 100000));
        if (magnitude > 0)
            return false;
        value = 0;
    } else if (ec != std::errc() || ptr != ascii.constData() + ascii.size() || !std::isfinite(value)) {
        return false;
    }
    result = parts.Negative ? -value : value;
    return true;
}

double StrToFloat(const QString& text, const TFormatSettings& fs)
{
    double value;
    if (!TryStrToFloat(text, value, fs))
        ThrowConvert("'%1' non è un valore numerico con virgola valido", text);
    return value;
}

bool TryStrToInt(const QString& text, int32_t& result)
{
    const QString t = Trimmed(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    if (i == t.size())
        return false;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i]))
            return false;
        value = value * 10 + (t[i].unicode() - u'0');
        if (value > 2147483648LL)
            return false;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return false;
    result = int32_t(value);
    return true;
}

int32_t StrToInt(const QString& text)
{
    int32_t value;
    if (!TryStrToInt(text, value))
        ThrowConvert("'%1' non è un valore numerico valido", text);
    return value;
}

bool TryStrToCurr(const QString& text, TCurrency& result, const TFormatSettings& fs)
{
    TNumberText parts;
    if (!SplitNumber(text, fs.DecimalSeparator, parts))
        return false;
    if (parts.HasExponent) {
        double value;
        return TryStrToFloat(text, value, fs) && Numbers::TryDoubleToCurrency(value, result);
    }
    // Exact: whole digits, then four decimals rounded half to even on the rest.
    Int128 ticks = 0;
    for (QChar c : parts.IntDigits) {
        ticks = ticks * 10 + (c.unicode() - u'0');
        if (ticks > (Int128(1) << 70))
            return false;
    }
    for (int i = 0; i < 4; ++i)
        ticks = ticks * 10 + (i < parts.FracDigits.size() ? parts.FracDigits[i].unicode() - u'0' : 0);
    if (parts.FracDigits.size() > 4) {
        const QStringView rest = QStringView(parts.FracDigits).mid(4);
        const int first = rest[0].unicode() - u'0';
        const bool beyond = std::any_of(rest.begin() + 1, rest.end(), [](QChar c) { return c != u'0'; });
        if (first > 5 || (first == 5 && (beyond || ticks % 2 != 0)))
            ++ticks;
    }
    if (parts.Negative)
        ticks = -ticks;
    if (ticks < INT64_MIN || ticks > INT64_MAX)
        return false;
    result.Value = int64_t(ticks);
    return true;
}

TCurrency StrToCurr(const QString& text, const TFormatSettings& fs)
{
    TCurrency value;
    if (!TryStrToCurr(text, value, fs))
        ThrowConvert("'%1' non è un valore numerico con virgola valido", text);
    return value;
}

// ---- Currency to text -----------------------------------------------------------------------

QString CurrToStr(TCurrency value, const TFormatSettings& fs)
{
    const bool negative = value.Value < 0;
    // The magnitude of the lowest amount does not fit a signed 64-bit value; unsigned does.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value.Value) : uint64_t(value.Value);
    QString text = QString::number(magnitude / 10000);
    uint64_t frac = magnitude % 10000;
    if (frac != 0) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        text += fs.DecimalSeparator;
        text += f;
    }
    if (negative)
        text.prepend(u'-');
    return text;
}

QString CurrToStrF(TCurrency value, TFloatFormat format, int digits, const TFormatSettings& fs)
{
    if (format != ffFixed && format != ffNumber && format != ffCurrency)
        return FloatToStrF(Numbers::CurrencyToDouble(value), format, 15, digits, fs);
    digits = std::clamp(digits, 0, 18);
    const bool negative = value.Value < 0;
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value.Value) : uint64_t(value.Value);
    uint64_t whole = magnitude / 10000;
    uint64_t frac = magnitude % 10000; // four decimals
    if (digits < 4) {
        uint64_t unit = 1;
        for (int i = digits; i < 4; ++i)
            unit *= 10;
        const uint64_t rest = frac % unit;
        frac -= rest;
        if (rest * 2 >= unit)
            frac += unit;
        if (frac >= 10000) {
            frac -= 10000;
            ++whole;
        }
    }
    const QString wholeDigits = QString::number(whole);
    QString text;
    for (qsizetype i = 0; i < wholeDigits.size(); ++i) {
        text += wholeDigits[i];
        const qsizetype left = wholeDigits.size() - 1 - i;
        if (format != ffFixed && left > 0 && left % 3 == 0)
            text += fs.ThousandSeparator;
    }
    if (digits > 0) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        f = digits < 4 ? f.left(digits) : f.leftJustified(digits, u'0');
        text += fs.DecimalSeparator;
        text += f;
    }
    const bool shownNegative = negative && (whole != 0 || frac != 0);
    if (format == ffCurrency)
        return PlaceCurrencySymbol(text, shownNegative, fs.CurrencyFormat, fs.NegCurrFormat, fs);
    return shownNegative ? u'-' + text : text;
}

QString PlaceCurrencySymbol(const QString& digits, bool negative, int positiveFormat, int negativeFormat,
                            const TFormatSettings& fs)
{
    const QString& c = fs.CurrencyString;
    const QString& n = digits;
    if (!negative) {
        switch (positiveFormat) {
        case 1: return n + c;
        case 2: return c + u' ' + n;
        case 3: return n + u' ' + c;
        default: return c + n;
        }
    }
    switch (negativeFormat) {
    case 1: return u'-' + c + n;
    case 2: return c + u'-' + n;
    case 3: return c + n + u'-';
    case 4: return u'(' + n + c + u')';
    case 5: return u'-' + n + c;
    case 6: return n + u'-' + c;
    case 7: return n + c + u'-';
    case 8: return u'-' + n + u' ' + c;
    case 9: return u'-' + c + u' ' + n;
    case 10: return n + u' ' + c + u'-';
    case 11: return c + u' ' + n + u'-';
    case 12: return c + u' ' + u'-' + n;
    case 13: return n + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + n + u')';
    case 15: return u'(' + n + u' ' + c + u')';
    default: return u'(' + c + n + u')';
    }
}

// ---- Text to dates --------------------------------------------------------------------------

bool TryStrToDate(const QString& text, TDateTime& result, const TFormatSettings& fs)
{
    qsizetype i = 0;
    TDateTime value;
    if (!ScanDate(text, i, value, fs) || !AtEnd(text, i))
        return false;
    result = value;
    return true;
}

TDateTime StrToDate(const QString& text, const TFormatSettings& fs)
{
    TDateTime value;
    if (!TryStrToDate(text, value, fs))
        ThrowConvert("'%1' non è una data valida", text);
    return value;
}

bool TryStrToTime(const QString& text, TDateTime& result, const TFormatSettings& fs)
{
    qsizetype i = 0;
    TDateTime value;
    if (!ScanTime(text, i, value, fs) || !AtEnd(text, i))
        return false;
    result = value;
    return true;
}

TDateTime StrToTime(const QString& text, const TFormatSettings& fs)
{
    TDateTime value;
    if (!TryStrToTime(text, value, fs))
        ThrowConvert("'%1' non è un orario valido", text);
    return value;
}

bool TryStrToDateTime(const QString& text, TDateTime& result, const TFormatSettings& fs)
{
    qsizetype i = 0;
    TDateTime date;
    if (ScanDate(text, i, date, fs)) {
        if (AtEnd(text, i)) {
            result = date;
            return true;
        }
        TDateTime time;
        if (ScanTime(text, i, time, fs) && AtEnd(text, i)) {
            // Before the epoch the time still counts forward from midnight, with a negative day.
            result = date >= 0 ? date + time : date - time;
            return true;
        }
        return false;
    }
    return TryStrToTime(text, result, fs);
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs)
{
    TDateTime value;
    if (!TryStrToDateTime(text, value, fs))
        ThrowConvert("'%1' non è una data e ora valida", text);
    return value;
}
