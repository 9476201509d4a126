#include "engine/expr/FormatValue.h"

#include "engine/expr/FormatTables.h"
#include "platform/locale/Locale.h"
#include "platform/locale/Win1252.h"

#include <cmath>

// Where the format dialog never leads, our choices: date and time kinds above 4 and boolean kinds
// above 2 give the empty text, as number kinds above 4 do; decimals above 18 count as 18, the
// most a fixed or number format shows.

namespace {

QString Pattern(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString TextOf(const Variant& value, const TFormatSettings& fs)
{
    if (value.Type() != TVarType::DateTime)
        return value.ToText(fs);
    const double d = value.RawFloat();
    const double day = std::trunc(d);
    if (day != 0)
        return FormatDateTime(Pattern(d != day ? FormatTables::DateTimeTextPattern : FormatTables::DateTextPattern), d, fs);
    return d != 0 ? FormatDateTime(Pattern(FormatTables::TimeTextPattern), d, fs) : QString();
}

QString NumberText(const Variant& value, int kind, int decimals, const QString& formatStr, const TFormatSettings& fs)
{
    if (value.IsText())
        return value.RawText();
    const double x = value.ToFloat(fs);
    switch (kind) {
    case 0: return FormatFloat(Pattern(FormatTables::PlainNumberPattern), x, fs);
    case 1: return FloatToStrF(x, ffFixed, 10, decimals, fs);
    case 2: return FormatFloat(Pattern(FormatTables::ThousandsNumberPattern), x, fs);
    case 3: return FloatToStrF(x, ffNumber, 10, decimals, fs);
    case 4: return FormatFloat(formatStr, x, fs);
    default: return QString();
    }
}

QString DateTimeText(const Variant& value, int category, int kind, const QString& formatStr, const TFormatSettings& fs)
{
    if (kind > 4)
        return QString();
    const TDateTime d = value.ToDateTime(fs);
    if (kind == 4)
        return FormatDateTime(formatStr, d, fs);
    const char* const* patterns = category == fcDate ? FormatTables::DatePatterns : FormatTables::TimePatterns;
    return FormatDateTime(Pattern(patterns[kind]), d, fs);
}

QString BooleanText(const Variant& value, int kind, const TFormatSettings& fs)
{
    switch (kind) {
    case 1: {
        // A logical value's own text is "True" or "False", no number: it is taken as the number
        // it stands for, as kinds 0 and 2 take every value; other values keep the text test.
        const bool zero =
            value.Type() == TVarType::Boolean ? value.ToInteger(fs) == 0 : StrToInt(value.ToText(fs)) == 0;
        return zero ? QStringLiteral("No") : QStringLiteral("Si");
    }
    case 0:
    case 2: return QString::fromUtf8(FormatTables::BooleanTexts[kind / 2][value.ToInteger(fs) == 0 ? 0 : 1]);
    default: return QString();
    }
}

} // namespace

TnbFormat DefaultFormatWord(const TFormatSettings& fs)
{
    return MakeFormat(fcText, 0, 2, uint8_t(Win1252::EncodeChar(fs.DecimalSeparator)));
}

namespace {

QString FormatWith(const Variant& value, TnbFormat format, const QString& formatStr, const TFormatSettings& s)
{
    const int category = FormatCategory(format);
    const int kind = FormatKind(format);
    try {
        switch (category) {
        case fcText: return TextOf(value, s);
        case fcNumber: return NumberText(value, kind, std::min(FormatDecimals(format), 18), formatStr, s);
        case fcDate:
        case fcTime: return DateTimeText(value, category, kind, formatStr, s);
        case fcBoolean: return BooleanText(value, kind, s);
        default: return QString();
        }
    } catch (const Exception&) {
        try {
            return value.ToText(s);
        } catch (const Exception&) { // a date-time outside the calendar: its day count
            return FloatToStr(value.RawFloat(), s);
        }
    }
}

} // namespace

QString FormatValue(const Variant& value, TnbFormat format, const QString& formatStr, const TFormatSettings& fs)
{
    if (value.IsUnassigned())
        return QString();
    // A text or an integer shown as text is its own text, whatever the separators.
    const TVarType type = value.Type();
    if (FormatCategory(format) == fcText && (type == TVarType::Text || type == TVarType::Integer || type == TVarType::Int64))
        return value.ToText(fs);
    // The settings of this one call: a copy when they differ, so the caller's stay as they are
    // whatever happens (and the usual case copies nothing, not even an empty slot for a copy).
    const QChar separator = FormatCategory(format) == fcNumber ? Win1252::DecodeChar(FormatSeparator(format)) : fs.DecimalSeparator;
    if (fs.TimeSeparator == u':' && fs.DecimalSeparator == separator)
        return FormatWith(value, format, formatStr, fs);
    TFormatSettings changed = fs;
    changed.TimeSeparator = u':';
    changed.DecimalSeparator = separator;
    return FormatWith(value, format, formatStr, changed);
}
