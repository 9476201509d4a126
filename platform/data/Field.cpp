/*
 * Converts field values between the form callers give and the form a dataset stores, by field
 * type, and parses and formats the text those conversions need. A table of type rows gives each
 * TFieldType its name and category, and the category chooses the branch in Convert and in the As*
 * readers. Convert runs when a value is written, through SetValue, and its result is handed to the
 * owning dataset. Readers fetch Value() from the dataset, then convert back; text parsing and
 * formatting follow DefaultFormatSettings, so changing those settings changes what reads and
 * writes accept and produce. TFieldDefs keeps column declarations with a case-folded name index
 * beside them.
 */
#include "platform/data/Field.h"

#include "platform/data/DataSet.h"
#include "platform/core/Exception.h"
#include "platform/locale/FormatSettings.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <iterator>
#include <limits>

namespace {
struct TTypeInfo {
    TFieldType Type;
    const char* Name;
    TFieldCategory Category;
};

// One row per type: its name in messages and what the engine makes of its values.
constexpr TTypeInfo kTypes[] = {
    {ftUnknown, "Unknown", TFieldCategory::Binary},
    {ftString, "String", TFieldCategory::String},
    {ftFixedChar, "FixedChar", TFieldCategory::String},
    {ftWideString, "WideString", TFieldCategory::String},
    {ftSmallint, "Smallint", TFieldCategory::Numeric},
    {ftInteger, "Integer", TFieldCategory::Numeric},
    {ftWord, "Word", TFieldCategory::Numeric},
    {ftAutoInc, "AutoInc", TFieldCategory::Numeric},
    {ftLargeint, "Largeint", TFieldCategory::Numeric},
    {ftBoolean, "Boolean", TFieldCategory::Boolean},
    {ftFloat, "Float", TFieldCategory::Numeric},
    {ftCurrency, "Currency", TFieldCategory::Numeric},
    {ftBCD, "BCD", TFieldCategory::Numeric},
    {ftDate, "Date", TFieldCategory::DateTime},
    {ftTime, "Time", TFieldCategory::DateTime},
    {ftDateTime, "DateTime", TFieldCategory::DateTime},
    {ftBytes, "Bytes", TFieldCategory::Binary},
    {ftVarBytes, "VarBytes", TFieldCategory::Binary},
    {ftBlob, "Blob", TFieldCategory::Binary},
    {ftMemo, "Memo", TFieldCategory::Memo},
    {ftGraphic, "Graphic", TFieldCategory::Binary},
    {ftFmtMemo, "FmtMemo", TFieldCategory::Memo},
    {ftParadoxOle, "ParadoxOle", TFieldCategory::Binary},
    {ftDBaseOle, "DBaseOle", TFieldCategory::Binary},
    {ftTypedBinary, "TypedBinary", TFieldCategory::Binary},
};

// Looks up a type's row; a type with no row gets the first row, so an unlisted type is named
// Unknown and treated as binary.
const TTypeInfo& TypeInfo(TFieldType type)
{
    // The rows stand in the order of the types: the type's own row is found at once.
    const auto index = size_t(type);
    if (index < std::size(kTypes) && kTypes[index].Type == type)
        return kTypes[index];
    // Linear fallback, reached only if a row ever stands out of enum order.
    for (const TTypeInfo& info : kTypes)
        if (info.Type == type)
            return info;
    return kTypes[0];
}

bool IsIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
}

// Gives the bounds Convert checks an integer against; ftLargeint and any non-integer type get the
// whole qint64 range.
void IntegerRange(TFieldType type, qint64& low, qint64& high)
{
    switch (type) {
    case ftSmallint: low = -32768; high = 32767; break;
    case ftWord: low = 0; high = 65535; break;
    case ftInteger:
    case ftAutoInc: low = std::numeric_limits<int32_t>::min(); high = std::numeric_limits<int32_t>::max(); break;
    default: low = std::numeric_limits<qint64>::min(); high = std::numeric_limits<qint64>::max(); break;
    }
}

[[noreturn]] void ConvertError(const QString& text, const char* what)
{
    throw EConvertError(QStringLiteral("'%1' non è %2").arg(text, QString::fromUtf8(what)));
}

// The locale's decimal separator is turned into a point before parsing. With a comma separator,
// "1,5" becomes "1.5" and reads as 1.5. Infinities and NaN count as errors, as they could not be
// stored.
double TextToFloat(const QString& text)
{
    QString t = text.trimmed();
    const QChar sep = DefaultFormatSettings().DecimalSeparator;
    if (sep != u'.')
        t.replace(sep, u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        ConvertError(text, "un numero valido");
    return v;
}

qint64 TextToInteger(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        ConvertError(text, "un numero intero valido");
    return v;
}

// Accepts only true or false (any case) and 1 or 0, after trimming; anything else throws.
bool TextToBoolean(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    ConvertError(text, "un valore logico valido");
}

// Day, month, year in the locale's order of the short date format, or ISO year-month-day; an
// optional time of hours, minutes and seconds follows.
TDateTime TextToDateTime(const QString& text)
{
    // The three forms are tried in order: ISO, then the locale's numeric date with optional time,
    // then a bare time. A group left out reads as 0, since toInt of an empty capture is 0.
    const QString t = text.trimmed();
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    static const QRegularExpression local(QStringLiteral(R"(^(\d{1,2})\D(\d{1,2})\D(\d{4})(?:\s+(\d{1,2})\D(\d{1,2})(?:\D(\d{1,2}))?)?$)"));
    static const QRegularExpression timeOnly(QStringLiteral(R"(^(\d{1,2})\D(\d{1,2})(?:\D(\d{1,2}))?$)"));
    int y = 0, m = 0, d = 0, hh = 0, nn = 0, ss = 0;
    bool hasDate = true;
    if (auto match = iso.match(t); match.hasMatch()) {
        y = match.captured(1).toInt(), m = match.captured(2).toInt(), d = match.captured(3).toInt();
        hh = match.captured(4).toInt(), nn = match.captured(5).toInt(), ss = match.captured(6).toInt();
    } else if (auto match = local.match(t); match.hasMatch()) {
        // Month-first only when the short date format begins with m. With a day-first format,
        // "03/04/2020" is 3 April 2020; with a month-first one it is 4 March 2020.
        const bool monthFirst = DefaultFormatSettings().ShortDateFormat.startsWith(u'm', Qt::CaseInsensitive);
        d = match.captured(monthFirst ? 2 : 1).toInt(), m = match.captured(monthFirst ? 1 : 2).toInt();
        y = match.captured(3).toInt();
        hh = match.captured(4).toInt(), nn = match.captured(5).toInt(), ss = match.captured(6).toInt();
    } else if (auto match = timeOnly.match(t); match.hasMatch()) {
        // A bare time leaves the date part at 0, the base day.
        hasDate = false;
        hh = match.captured(1).toInt(), nn = match.captured(2).toInt(), ss = match.captured(3).toInt();
    } else {
        ConvertError(text, "una data o un'ora valida");
    }
    TDateTime date = 0, time = 0;
    if ((hasDate && !DateTime::TryEncodeDate(y, m, d, date)) || !DateTime::TryEncodeTime(hh, nn, ss, 0, time))
        ConvertError(text, "una data o un'ora valida");
    // A date before the base day is negative, so its time is subtracted to keep the fraction on
    // the same side of zero. Date -1 with time 0.5 gives -1.5.
    return date >= 0 ? date + time : date - time;
}

// The first and the last day of the years 1 to 9999.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;

// Whether the number a text reads as gives back the text's own digits: a "fixed" value with
// more digits than a double holds ("1234567890123.4567") would come back as another number.
bool KeepsDecimals(const QString& text, double v)
{
    // Only a plain decimal, with a point or a comma, is checked. Leading zeros and sign are
    // dropped from the digits the text shows.
    static const QRegularExpression plain(QStringLiteral(R"(^\s*[-+]?0*(\d*)(?:[.,](\d*))?\s*$)"));
    const auto match = plain.match(text);
    if (!match.hasMatch() || v == 0)
        return true; // with an exponent, or zero: no digit the text shows is lost
    const QString whole = match.captured(1), decimals = match.captured(2);
    // For "0012.50" this builds "12.50"; formatting 12.5 with two decimals gives "12.50", so the
    // text is kept. A text with no whole digits, such as ".5", is compared as "0.5".
    const QString digits = (whole.isEmpty() ? QStringLiteral("0") : whole) + (decimals.isEmpty() ? QString() : u'.' + decimals);
    return QString::number(std::fabs(v), 'f', int(decimals.size())) == digits;
}

// Fifteen significant digits, as 'g' gives them, may switch to exponent form for very large or
// small values. The point is then turned into the locale separator, mirroring TextToFloat.
QString FloatToText(double v)
{
    QString t = QString::number(v, 'g', 15);
    const QChar sep = DefaultFormatSettings().DecimalSeparator;
    if (sep != u'.')
        t.replace(u'.', sep);
    return t;
}

QString DateTimeToText(TDateTime v, TFieldType type)
{
    const TFormatSettings& fs = DefaultFormatSettings();
    const QDateTime dt = DateTime::ToQDateTime(v);
    // Always day, month, year with the locale's date separator, zero-padded, whatever the short
    // date format's order.
    const QString date = QStringLiteral("%1%2%3%2%4")
                             .arg(dt.date().day(), 2, 10, QChar(u'0'))
                             .arg(fs.DateSeparator)
                             .arg(dt.date().month(), 2, 10, QChar(u'0'))
                             .arg(dt.date().year(), 4, 10, QChar(u'0'));
    const QString time = QStringLiteral("%1%2%3%2%4")
                             .arg(dt.time().hour(), 2, 10, QChar(u'0'))
                             .arg(fs.TimeSeparator)
                             .arg(dt.time().minute(), 2, 10, QChar(u'0'))
                             .arg(dt.time().second(), 2, 10, QChar(u'0'));
    if (type == ftDate)
        return date;
    if (type == ftTime)
        return time;
    // A date-time at exact midnight shows the date alone. Milliseconds are never shown.
    return dt.time().msecsSinceStartOfDay() == 0 ? date : date + u' ' + time;
}

// Only a QString counts as text; a QByteArray is converted by its own branch or by QVariant.
bool IsTextVariant(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}
} // namespace

TFieldCategory FieldCategory(TFieldType type)
{
    return TypeInfo(type).Category;
}

bool IsBlobType(TFieldType type)
{
    switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return true;
    default: return false;
    }
}

QString FieldTypeName(TFieldType type)
{
    return QString::fromLatin1(TypeInfo(type).Name);
}

void TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    Add(TFieldDef{name, type, size, 0, required});
}

void TFieldDefs::Add(const TFieldDef& def)
{
    if (def.Name.isEmpty())
        throw Exception(QStringLiteral("Un campo deve avere un nome"));
    if (IndexOf(def.Name) >= 0)
        throw Exception(QStringLiteral("Il campo '%1' è già definito").arg(def.Name));
    // The new row's position is the size before the push, so index and items stay in step.
    FIndex.insert(def.Name.toCaseFolded(), int(FItems.size()));
    FItems.push_back(def);
}

int TFieldDefs::IndexOf(const QString& name) const
{
    // Folding case is what comparing without regard to case does, character by character.
    const auto it = FIndex.constFind(name.toCaseFolded());
    return it == FIndex.constEnd() ? -1 : *it;
}

const TFieldDef* TFieldDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &FItems[size_t(i)];
}

// Order-sensitive, and names compare with case here, unlike lookups; the index is not compared, as
// it follows from the items.
bool TFieldDefs::operator==(const TFieldDefs& other) const
{
    if (FItems.size() != other.FItems.size())
        return false;
    for (size_t i = 0; i < FItems.size(); ++i) {
        const TFieldDef &a = FItems[i], &b = other.FItems[i];
        if (a.Name != b.Name || a.DataType != b.DataType || a.Size != b.Size || a.Precision != b.Precision ||
            a.Required != b.Required)
            return false;
    }
    return true;
}

TField::TField(TDataSet* dataSet, const QString& fieldName, TFieldType type, int size)
    : FDataSet(dataSet), FFieldName(fieldName), FDataType(type), FCategory(FieldCategory(type)), FSize(size)
{
}

int TField::DisplayWidth() const
{
    if (FDisplayWidth > 0)
        return FDisplayWidth;
    return Category() == TFieldCategory::String && FSize > 0 ? FSize : 10;
}

// Linear search of the dataset's fields; -1 when this field is not among them.
int TField::Index() const
{
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        if (FDataSet->Fields(i) == this)
            return i;
    return -1;
}

bool TField::IsNull() const
{
    return Value().isNull();
}

QVariant TField::Value() const
{
    return FDataSet->GetFieldValue(this);
}

void TField::SetValue(const QVariant& value)
{
    // FieldNo 0 means the field is not bound to a column of an open table.
    if (FFieldNo == 0)
        throw Exception(QStringLiteral("Il campo '%1' non appartiene a un dataset aperto").arg(FFieldName));
    // Conversion happens before the dataset sees the value, so a conversion error leaves the
    // record unchanged.
    FDataSet->SetFieldValue(this, Convert(value));
}

void TField::SetAsString(const QString& text)
{
    // An empty text clears a field that is not a string.
    if (text.isEmpty() && Category() != TFieldCategory::String && Category() != TFieldCategory::Memo)
        SetValue(QVariant());
    else
        SetValue(text);
}

QVariant TField::Convert(const QVariant& value) const
{
    if (value.isNull())
        return QVariant();
    switch (Category()) {
    case TFieldCategory::String: {
        // A double is formatted with the locale separator rather than QVariant's own text. A text
        // longer than a positive Size is cut to Size characters.
        QString text = value.typeId() == QMetaType::Double ? FloatToText(value.toDouble()) : value.toString();
        if (FSize > 0 && text.size() > FSize)
            text.truncate(FSize);
        return text;
    }
    case TFieldCategory::Memo:
        return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
    case TFieldCategory::Binary:
        // Text goes into a binary field as its UTF-8 bytes.
        return value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    case TFieldCategory::Boolean:
        if (IsTextVariant(value))
            return TextToBoolean(value.toString());
        return value.toBool();
    case TFieldCategory::DateTime: {
        double v = 0;
        if (IsTextVariant(value))
            v = TextToDateTime(value.toString());
        else if (value.typeId() == QMetaType::QDateTime)
            v = DateTime::FromQDateTime(value.toDateTime());
        else if (value.typeId() == QMetaType::QDate)
            v = DateTime::FromDate(value.toDate());
        else if (value.typeId() == QMetaType::QTime)
            v = double(value.toTime().msecsSinceStartOfDay()) / DateTime::MSecsPerDay;
        else
            v = value.toDouble();
        if (!std::isfinite(v))
            ConvertError(value.toString(), "una data valida");
        // Tables keep four-digit years; a date beyond them could not be read back.
        if (FDataType != ftTime && !(std::trunc(v) >= kFirstDay && std::trunc(v) <= kLastDay))
            throw EConvertError(QStringLiteral("La data è fuori dagli anni da 1 a 9999 ammessi nel campo '%1'").arg(FFieldName));
        // A date keeps whole days. A time keeps the fraction as a positive value, so -1.25 becomes
        // 0.25, matching how TextToDateTime builds negative values.
        if (FDataType == ftDate)
            v = std::trunc(v);
        else if (FDataType == ftTime)
            v = std::fabs(v - std::trunc(v));
        return v;
    }
    case TFieldCategory::Numeric:
        break;
    }
    if (!IsIntegerType(FDataType)) {
        const double v = IsTextVariant(value) ? TextToFloat(value.toString()) : value.toDouble();
        if (!std::isfinite(v))
            ConvertError(value.toString(), "un numero valido");
        // Only a text written to a BCD field is checked for lost digits; a double passed in is
        // taken as it is.
        if (FDataType == ftBCD && IsTextVariant(value) && !KeepsDecimals(value.toString(), v))
            throw EConvertError(QStringLiteral("%1 ha più cifre di quante il campo '%2' ne possa conservare esattamente")
                                    .arg(value.toString().trimmed(), FFieldName));
        return v;
    }
    qint64 v = 0;
    if (IsTextVariant(value)) {
        v = TextToInteger(value.toString());
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Rounded in the current rounding mode, by default to nearest with ties to even, so 2.5
        // becomes 2. The bound stays inside qint64 before the cast.
        const double d = std::nearbyint(value.toDouble());
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            ConvertError(value.toString(), "un numero intero valido");
        v = qint64(d);
    } else {
        v = value.toLongLong();
    }
    qint64 low = 0, high = 0;
    IntegerRange(FDataType, low, high);
    // 70000 written to a Smallint field throws here; the same value fits an Integer field.
    if (v < low || v > high)
        throw EConvertError(QStringLiteral("%1 è fuori dall'intervallo del campo '%2'").arg(v).arg(FFieldName));
    return v;
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QString();
    switch (Category()) {
    case TFieldCategory::String:
    case TFieldCategory::Memo: return v.toString();
    // Each byte becomes one character, whatever the bytes hold.
    case TFieldCategory::Binary: return QString::fromLatin1(v.toByteArray());
    // Fixed English words, not localised, which TextToBoolean reads back.
    case TFieldCategory::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldCategory::DateTime: return DateTimeToText(v.toDouble(), FDataType);
    case TFieldCategory::Numeric: break;
    }
    return IsIntegerType(FDataType) ? QString::number(v.toLongLong()) : FloatToText(v.toDouble());
}

qint64 TField::AsInteger() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    switch (Category()) {
    case TFieldCategory::String:
    // Text fields are parsed on every read, so a non-numeric text throws here instead of giving 0.
    case TFieldCategory::Memo: return TextToInteger(v.toString());
    case TFieldCategory::Boolean: return v.toBool() ? 1 : 0;
    case TFieldCategory::Binary: throw EConvertError(QStringLiteral("Il campo '%1' non è numerico").arg(FFieldName));
    default: break;
    }
    // Date-time values fall through to the rounding below, giving the nearest whole day.
    if (IsIntegerType(FDataType))
        return v.toLongLong();
    const double d = std::nearbyint(v.toDouble());
    if (d < -9.2e18 || d > 9.2e18)
        ConvertError(FloatToText(v.toDouble()), "un numero intero valido");
    return qint64(d);
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    switch (Category()) {
    case TFieldCategory::String:
    case TFieldCategory::Memo: return TextToFloat(v.toString());
    case TFieldCategory::Boolean: return v.toBool() ? 1 : 0;
    case TFieldCategory::Binary: throw EConvertError(QStringLiteral("Il campo '%1' non è numerico").arg(FFieldName));
    // Date-time values come back as their day count with fraction.
    default: return IsIntegerType(FDataType) ? double(v.toLongLong()) : v.toDouble();
    }
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    switch (Category()) {
    case TFieldCategory::String:
    case TFieldCategory::Memo: return TextToBoolean(v.toString());
    case TFieldCategory::Binary: throw EConvertError(QStringLiteral("Il campo '%1' non è logico").arg(FFieldName));
    case TFieldCategory::Boolean: return v.toBool();
    // A number is true when non-zero; a date-time is true unless it is exactly the base day at
    // midnight.
    default: return IsIntegerType(FDataType) ? v.toLongLong() != 0 : v.toDouble() != 0;
    }
}

TDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    switch (Category()) {
    case TFieldCategory::String:
    case TFieldCategory::Memo: return TextToDateTime(v.toString());
    case TFieldCategory::DateTime:
    // Numbers are taken as day counts, so an integer 1 reads as the day after the base day.
    case TFieldCategory::Numeric: return IsIntegerType(FDataType) ? double(v.toLongLong()) : v.toDouble();
    default: throw EConvertError(QStringLiteral("Il campo '%1' non è una data").arg(FFieldName));
    }
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QByteArray();
    if (Category() == TFieldCategory::Binary)
        return v.toByteArray();
    // Other kinds give the text AsString shows, as UTF-8; a memo thus yields its UTF-8 bytes, as
    // CreateBlobStream describes.
    return AsString().toUtf8();
}
