#include "platform/data/DataPacket.h"

#include "platform/core/Exception.h"
#include "platform/locale/Win1252.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace {
// How each field type is written; the reader takes the first row that matches, then the aliases.
struct TPacketType {
    TFieldType Type;
    const char* FieldType;
    const char* SubType; // empty: none
};

constexpr TPacketType kPacketTypes[] = {
    {ftString, "string", ""},
    {ftFixedChar, "string", "FixedChar"},
    {ftWideString, "string.uni", ""},
    {ftSmallint, "i2", ""},
    {ftInteger, "i4", ""},
    {ftWord, "ui2", ""},
    {ftAutoInc, "i4", "Autoinc"},
    {ftLargeint, "i8", ""},
    {ftBoolean, "boolean", ""},
    {ftFloat, "r8", ""},
    {ftCurrency, "r8", "Money"},
    {ftBCD, "fixed", ""},
    {ftDate, "date", ""},
    {ftTime, "time", ""},
    {ftDateTime, "dateTime", ""},
    {ftBytes, "bin.hex", "Bytes"},
    {ftVarBytes, "bin.hex", "VarBytes"},
    {ftBlob, "bin.hex", "Binary"},
    {ftMemo, "bin.hex", "Text"},
    {ftGraphic, "bin.hex", "Graphics"},
    {ftFmtMemo, "bin.hex", "Formatted"},
    {ftParadoxOle, "bin.hex", "Ole"},
    {ftDBaseOle, "bin.hex", "dBASEOle"},
    {ftTypedBinary, "bin.hex", "TypedBinary"},
};

// Field types that other writers use and we read as the nearest type of ours.
constexpr TPacketType kPacketAliases[] = {
    {ftString, "string", nullptr},     {ftWideString, "string.uni", nullptr}, {ftSmallint, "i1", nullptr},
    {ftWord, "ui1", nullptr},          {ftLargeint, "ui4", nullptr},          {ftLargeint, "ui8", nullptr},
    {ftInteger, "i4", nullptr},        {ftFloat, "r4", nullptr},              {ftFloat, "r8", nullptr},
    {ftBCD, "fixedFMT", nullptr},      {ftBCD, "fixed", nullptr},             {ftDateTime, "SQLdateTime", nullptr},
    {ftBlob, "bin.hex", nullptr},
};

// Row states of a change log: the row is deleted, or holds new values of an earlier row.
constexpr int kRowDeleted = 2;
constexpr int kRowInserted = 4;
constexpr int kRowModified = 8;

const TPacketType* PacketTypeOf(TFieldType type)
{
    for (const TPacketType& p : kPacketTypes)
        if (p.Type == type)
            return &p;
    return nullptr;
}

std::optional<TFieldType> FieldTypeOf(const QString& fieldType, const QString& subType)
{
    for (const TPacketType& p : kPacketTypes)
        if (fieldType == QLatin1String(p.FieldType) && subType.compare(QLatin1String(p.SubType), Qt::CaseInsensitive) == 0)
            return p.Type;
    for (const TPacketType& p : kPacketAliases)
        if (fieldType.compare(QLatin1String(p.FieldType), Qt::CaseInsensitive) == 0)
            return p.Type;
    return std::nullopt;
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// XML 1.0 has no way to carry control characters or lone surrogates, not even as references.
QString XmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate() || !IsXmlChar(c.unicode())) {
            out += u'?';
        } else {
            out += c;
        }
    }
    return out;
}

bool IsNameStart(QChar c)
{
    return c == u'_' || (c.unicode() < 128 ? c.isLetter() : c.isLetter() && !c.isSurrogate());
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || (c.unicode() < 128 && (c.isDigit() || c == u'-' || c == u'.')) ||
           (c.unicode() >= 128 && c.isLetterOrNumber());
}

bool LooksEncoded(const QString& name, qsizetype i)
{
    if (i + 6 >= name.size() || name[i] != u'_' || name[i + 1] != u'x' || name[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!std::isxdigit(name[k].unicode() < 128 ? name[k].toLatin1() : 'g'))
            return false;
    return true;
}

QString HexEscape(QChar c)
{
    return QStringLiteral("_x") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper() + u'_';
}

// The day and the millisecond into it that the file keeps. A time that rounds up to midnight
// keeps its own day, at its last millisecond: the day is written apart from the time.
struct TFileDayTime {
    QDate Day;
    int MSecs;
};

// The days of 1 January of the year 1 and of 31 December 9999: the years the file's four digits
// hold. A date beyond them would make the whole table unreadable.
constexpr double kFirstFileDay = -693593;
constexpr double kLastFileDay = 2958465;

TFileDayTime FileDayTime(const TFieldDef& def, TDateTime v)
{
    const double day = std::trunc(v);
    if (!(day >= kFirstFileDay && day <= kLastFileDay))
        throw Exception(QStringLiteral("Il campo '%1' contiene una data fuori dagli anni da 1 a 9999, che il file non può "
                                       "conservare")
                            .arg(def.Name));
    const double ms = std::nearbyint(std::fabs(v - day) * DateTime::MSecsPerDay);
    return {DateTime::ToDate(day), int(std::min(ms, DateTime::MSecsPerDay - 1))};
}

QString DateText(const TFileDayTime& t)
{
    return t.Day.toString(QStringLiteral("yyyyMMdd"));
}

QString TimeText(const TFileDayTime& t)
{
    return QTime::fromMSecsSinceStartOfDay(t.MSecs).toString(QStringLiteral("hh:mm:sszzz"));
}

// More decimals than a "fixed" field of any database keeps; a damaged table may claim millions.
constexpr int kMaxFixedDecimals = 32;

// The shortest text that reads back as the same number; a "fixed" field's value with as many
// decimals as the field has, when that text is still the same number.
QString NumberText(const TFieldDef& def, double v)
{
    if (def.DataType == ftBCD && def.Precision > 0 && def.Precision <= kMaxFixedDecimals && std::fabs(v) < 1e15) {
        const QString fixed = QString::number(v, 'f', def.Precision);
        if (fixed.toDouble() == v)
            return fixed;
    }
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString ValueText(const TFieldDef& def, const QVariant& v)
{
    switch (def.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return QString::number(v.toLongLong());
    case ftBoolean: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ftFloat:
    case ftCurrency:
    case ftBCD: return NumberText(def, v.toDouble());
    case ftDate: return DateText(FileDayTime(def, v.toDouble()));
    case ftTime: return TimeText(FileDayTime(def, v.toDouble()));
    case ftDateTime: {
        const TFileDayTime t = FileDayTime(def, v.toDouble());
        return DateText(t) + u'T' + TimeText(t);
    }
    case ftMemo:
    case ftFmtMemo: return QString::fromLatin1(v.toString().toUtf8().toBase64());
    default: break;
    }
    if (FieldCategory(def.DataType) == TFieldCategory::Binary)
        return QString::fromLatin1(v.toByteArray().toBase64());
    return XmlSafe(v.toString());
}

// A date as "yyyymmdd", or year, month and day apart ("2024-1-5"); a time as hours, minutes and
// optional seconds apart, each of one or two digits, with milliseconds after the seconds ("ss"
// "zzz", or after a point or comma), or as the bare digits "hhmm[ss[zzz]]". Digits are never
// taken at fixed places from a text that separates them: "1:30:00" is half past one.
std::optional<TDateTime> ParseDate(const QString& text)
{
    static const QRegularExpression bare(QStringLiteral(R"(^\s*(\d{4})(\d{2})(\d{2})\s*$)"));
    static const QRegularExpression apart(QStringLiteral(R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})\s*$)"));
    QRegularExpressionMatch match = bare.match(text);
    if (!match.hasMatch())
        match = apart.match(text);
    TDateTime result = 0;
    if (!match.hasMatch() ||
        !DateTime::TryEncodeDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), result))
        return std::nullopt;
    return result;
}

std::optional<TDateTime> ParseTime(const QString& text)
{
    static const QRegularExpression bare(QStringLiteral(R"(^\s*(\d{2})(\d{2})(?:(\d{2})(\d{0,3}))?\s*$)"));
    static const QRegularExpression apart(
        QStringLiteral(R"(^\s*(\d{1,2})[:.](\d{1,2})(?:[:.](\d{1,2})(?:[.,]?(\d{1,3}))?)?\s*$)"));
    QRegularExpressionMatch match = bare.match(text);
    if (!match.hasMatch())
        match = apart.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The digits after the seconds are a fraction: "5" is half a second.
    const int msecs = match.captured(4).leftJustified(3, u'0').toInt();
    TDateTime result = 0;
    if (!DateTime::TryEncodeTime(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), msecs,
                                 result))
        return std::nullopt;
    return result;
}

std::optional<QVariant> ParseValue(const TFieldDef& def, const QString& text)
{
    bool ok = true;
    switch (def.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        const qint64 v = text.trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case ftBoolean: {
        const QString t = text.trimmed();
        if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            return QVariant(true);
        if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return QVariant(false);
        return std::nullopt;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        const double v = text.trimmed().toDouble(&ok);
        return ok && std::isfinite(v) ? std::optional<QVariant>(v) : std::nullopt;
    }
    case ftDate: {
        const auto v = ParseDate(text);
        return v ? std::optional<QVariant>(*v) : std::nullopt;
    }
    case ftTime: {
        const auto v = ParseTime(text);
        return v ? std::optional<QVariant>(*v) : std::nullopt;
    }
    case ftDateTime: {
        const qsizetype t = text.indexOf(QRegularExpression(QStringLiteral("[T ]")));
        const auto date = ParseDate(t < 0 ? text : text.left(t));
        const auto time = t < 0 ? std::optional<TDateTime>(0.0) : ParseTime(text.mid(t + 1));
        if (!date || !time)
            return std::nullopt;
        return QVariant(*date >= 0 ? *date + *time : *date - *time);
    }
    default: break;
    }
    if (FieldCategory(def.DataType) == TFieldCategory::String)
        return QVariant(text);
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    if (FieldCategory(def.DataType) == TFieldCategory::Memo) {
        // Older writers put 8-bit text in memos. A memo may begin with U+FEFF: it is text.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString s = utf8(*decoded);
        return QVariant(utf8.hasError() ? Win1252::Decode(*decoded) : s);
    }
    return QVariant(*decoded);
}

// Where the bytes stop being UTF-8: the line of the first byte that no UTF-8 sequence explains
// (overlong forms, surrogates and code points beyond U+10FFFF included), and whether a valid
// sequence of several bytes came before it.
struct TUtf8Fault {
    qint64 Line = 1;
    unsigned char Byte = 0;
};

struct TUtf8Scan {
    std::optional<TUtf8Fault> Fault;
    bool SawMultiByte = false;
};

TUtf8Scan ScanUtf8(const QByteArray& bytes)
{
    TUtf8Scan scan;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qint64 line = 1;
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            line += c == '\n';
            ++i;
            continue;
        }
        int length = 0;
        char32_t low = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2, low = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3, low = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4, low = 0x10000;
        char32_t code = length ? c & (0xFF >> (length + 1)) : 0;
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            code = code << 6 | (p[i + k] & 0x3F);
        }
        if (!ok || code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            scan.Fault = TUtf8Fault{line, c};
            return scan;
        }
        scan.SawMultiByte = true;
        i += length;
    }
    return scan;
}

// How the reader takes the bytes: as they are (UTF-16 with its mark, or a declared encoding
// other than UTF-8), as UTF-8 (marked, declared, or undeclared text that is UTF-8), or as the
// undeclared 8-bit text of older writers. UTF-8 text with a byte that is not UTF-8 (text edited
// in an 8-bit editor) is an error at that byte's line: read on, it would only fail later, at line
// 1, or give other characters.
enum class TPacketEncoding { AsDeclared, Win1252 };

std::optional<QString> DeclaredEncoding(const QByteArray& xml)
{
    const QByteArray start = xml.startsWith("\xEF\xBB\xBF") ? xml.mid(3) : xml;
    if (!start.startsWith("<?xml"))
        return std::nullopt;
    const qsizetype end = start.indexOf("?>");
    static const QRegularExpression encoding(QStringLiteral(R"(\sencoding\s*=\s*["']([^"']*)["'])"));
    const auto match = encoding.match(QString::fromLatin1(start.left(end < 0 ? 0 : end)));
    return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
}

// More attributes than any table has fields. Qt's reader checks each attribute of an element
// against all the earlier ones, in time that grows with the square of their number: an element
// beyond this is refused before the reader sees it.
constexpr qsizetype kMaxAttributes = 10000;

struct TCrowdedTag {
    qint64 Line = 0;
    qsizetype Attributes = 0;
};

// The first start tag with more than kMaxAttributes attributes, found in one pass over the text
// (any encoding whose markup characters are single units: ASCII-compatible bytes or UTF-16).
template <class Unit> std::optional<TCrowdedTag> FindCrowdedTag(const Unit* p, qsizetype n)
{
    qint64 line = 1;
    qsizetype i = 0;
    auto startsWith = [&](const char* s) {
        for (qsizetype k = 0; s[k]; ++k)
            if (i + k >= n || p[i + k] != Unit(s[k]))
                return false;
        return true;
    };
    // Moves past the next end mark, counting the lines on the way.
    auto skipPast = [&](const char* end) {
        while (i < n && !startsWith(end))
            line += p[i++] == Unit('\n');
        i = std::min(n, i + qsizetype(std::strlen(end)));
    };
    while (i < n) {
        const Unit c = p[i];
        if (c != Unit('<')) {
            line += c == Unit('\n');
            ++i;
        } else if (startsWith("<!--")) {
            skipPast("-->");
        } else if (startsWith("<![CDATA[")) {
            skipPast("]]>");
        } else if (startsWith("<?")) {
            skipPast("?>");
        } else if (startsWith("<!") || startsWith("</")) {
            skipPast(">");
        } else {
            const qint64 tagLine = line;
            qsizetype attributes = 0;
            Unit quote = 0;
            for (++i; i < n; ++i) {
                const Unit t = p[i];
                line += t == Unit('\n');
                if (quote) {
                    if (t == quote)
                        quote = 0;
                } else if (t == Unit('"') || t == Unit('\'')) {
                    quote = t;
                } else if (t == Unit('=')) {
                    ++attributes;
                } else if (t == Unit('>')) {
                    break;
                }
            }
            if (attributes > kMaxAttributes)
                return TCrowdedTag{tagLine, attributes};
            ++i;
        }
    }
    return std::nullopt;
}

std::optional<TCrowdedTag> FindCrowdedTag(const QByteArray& xml)
{
    const bool utf16 = xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF");
    if (!utf16)
        return FindCrowdedTag(xml.constData(), xml.size());
    QStringDecoder decoder(xml.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    const QString text = decoder(xml);
    return FindCrowdedTag(text.utf16(), text.size());
}

struct TRawRow {
    std::vector<std::optional<QString>> Values;
    int State = 0;
    qint64 Line = 0;
};

class TPacketReader {
public:
    TPacketReader(const QByteArray& xml, const QString& sourceName) : FSource(sourceName)
    {
        if (const auto crowded = FindCrowdedTag(xml))
            Fail(QStringLiteral("un elemento ha %1 attributi, più dei %2 ammessi").arg(crowded->Attributes).arg(kMaxAttributes),
                 crowded->Line);
        if (ChooseEncoding(xml) == TPacketEncoding::Win1252)
            FXml.addData(Win1252::Decode(xml));
        else
            FXml.addData(xml);
    }

    TDataPacket Read()
    {
        if (!FXml.readNextStartElement())
            Fail(QStringLiteral("il file non contiene un pacchetto dati"));
        if (FXml.name() != QLatin1String("DATAPACKET"))
            Fail(QStringLiteral("l'elemento principale è '%1' invece di 'DATAPACKET'").arg(FXml.name()));
        bool haveFields = false;
        while (FXml.readNextStartElement()) {
            if (FXml.name() == QLatin1String("METADATA")) {
                ReadMetadata();
                haveFields = true;
            } else if (FXml.name() == QLatin1String("ROWDATA")) {
                if (!haveFields)
                    Fail(QStringLiteral("ROWDATA precede METADATA"));
                ReadRowData();
            } else {
                FXml.skipCurrentElement();
            }
        }
        CheckXml();
        if (!haveFields)
            Fail(QStringLiteral("manca l'elemento METADATA"));
        return Merge();
    }

private:
    [[noreturn]] void Fail(const QString& what, qint64 line = -1)
    {
        throw Exception(QStringLiteral("Il file \"%1\" non è un pacchetto dati XML valido: %2 (riga %3)")
                            .arg(FSource, what)
                            .arg(line >= 0 ? line : FXml.lineNumber()));
    }

    TPacketEncoding ChooseEncoding(const QByteArray& xml)
    {
        if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF"))
            return TPacketEncoding::AsDeclared;
        const std::optional<QString> declared = DeclaredEncoding(xml);
        const bool utf8 = xml.startsWith("\xEF\xBB\xBF") ||
                          (declared && declared->compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0);
        if (declared && !utf8)
            return TPacketEncoding::AsDeclared;
        const TUtf8Scan scan = ScanUtf8(xml);
        if (!scan.Fault)
            return TPacketEncoding::AsDeclared;
        if (utf8 || scan.SawMultiByte)
            Fail(QStringLiteral("il testo non è UTF-8 valido, il byte 0x%1 non vi appartiene")
                     .arg(QStringLiteral("%1").arg(scan.Fault->Byte, 2, 16, QChar(u'0')).toUpper()),
                 scan.Fault->Line);
        return TPacketEncoding::Win1252;
    }

    void CheckXml()
    {
        if (FXml.hasError())
            Fail(FXml.errorString());
    }

    void ReadMetadata()
    {
        while (FXml.readNextStartElement()) {
            if (FXml.name() == QLatin1String("FIELDS")) {
                while (FXml.readNextStartElement()) {
                    if (FXml.name() == QLatin1String("FIELD"))
                        ReadField();
                    else
                        FXml.skipCurrentElement();
                }
            } else if (FXml.name() == QLatin1String("PARAMS")) {
                ReadChangeLog(FXml.attributes().value(QLatin1String("CHANGE_LOG")).toString());
                FXml.skipCurrentElement();
            } else {
                FXml.skipCurrentElement();
            }
        }
        CheckXml();
    }

    void ReadField()
    {
        const QXmlStreamAttributes a = FXml.attributes();
        const QString name = a.value(QLatin1String("attrname")).toString();
        const QString fieldType = a.value(QLatin1String("fieldtype")).toString();
        const QString subType = a.value(QLatin1String("SUBTYPE")).toString();
        if (name.isEmpty())
            Fail(QStringLiteral("un campo non ha nome"));
        if (fieldType == QLatin1String("nested"))
            Fail(QStringLiteral("il campo '%1' è una tabella annidata, non supportata").arg(name));
        const auto type = FieldTypeOf(fieldType, subType);
        if (!type)
            Fail(QStringLiteral("il campo '%1' ha il tipo sconosciuto '%2'").arg(name, fieldType));
        TFieldDef def;
        def.Name = name;
        def.DataType = *type;
        def.Size = a.value(QLatin1String("WIDTH")).toInt();
        if (def.DataType == ftWideString)
            def.Size /= 2; // the width of a wide string counts bytes
        def.Precision = a.value(QLatin1String("DECIMALS")).toInt();
        def.Required = a.value(QLatin1String("required")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        if (def.Size < 0 || def.Precision < 0)
            Fail(QStringLiteral("il campo '%1' ha una dimensione negativa").arg(name));
        if (FPacket.FieldDefs.IndexOf(name) >= 0)
            Fail(QStringLiteral("il campo '%1' è definito due volte").arg(name));
        FPacket.FieldDefs.Add(def);
        FXml.skipCurrentElement();
    }

    void ReadChangeLog(const QString& text)
    {
        const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + 2 < parts.size(); i += 3) {
            bool ok1 = false, ok2 = false, ok3 = false;
            const int row = parts[i].toInt(&ok1), original = parts[i + 1].toInt(&ok2), state = parts[i + 2].toInt(&ok3);
            if (!ok1 || !ok2 || !ok3)
                Fail(QStringLiteral("CHANGE_LOG non valido"));
            FChangeLog[row] = {original, state};
        }
    }

    void ReadRowData()
    {
        const TFieldDefs& defs = FPacket.FieldDefs;
        // The attribute that carries each field: our encoded name, or the raw one of others.
        QHash<QString, int> columns;
        for (int c = defs.Count() - 1; c >= 0; --c)
            columns.insert(defs[c].Name, c);
        for (int c = defs.Count() - 1; c >= 0; --c)
            columns.insert(DataPacket::AttributeName(defs[c].Name), c);
        while (FXml.readNextStartElement()) {
            if (FXml.name() != QLatin1String("ROW")) {
                FXml.skipCurrentElement();
                continue;
            }
            TRawRow row;
            row.Line = FXml.lineNumber();
            row.Values.resize(size_t(defs.Count()));
            for (const QXmlStreamAttribute& a : FXml.attributes()) {
                if (a.qualifiedName() == QLatin1String("RowState")) {
                    row.State = a.value().toInt();
                    continue;
                }
                const auto it = columns.constFind(a.qualifiedName().toString());
                if (it != columns.constEnd() && !row.Values[size_t(*it)])
                    row.Values[size_t(*it)] = a.value().toString();
            }
            FRows.push_back(std::move(row));
            FXml.skipCurrentElement();
        }
        CheckXml();
    }

    // A change row that modifies or deletes an earlier one names it in the change log, or else
    // follows it. Modified values are laid over the row they change, so its place is kept.
    TDataPacket Merge()
    {
        const size_t n = FRows.size();
        std::vector<bool> alive(n, true);
        std::vector<size_t> holder(n);
        for (size_t i = 0; i < n; ++i)
            holder[i] = i;
        auto originalOf = [&](size_t i) -> std::optional<size_t> {
            auto it = FChangeLog.find(int(i + 1));
            if (it != FChangeLog.end() && it->second.first > 0 && size_t(it->second.first) <= n &&
                size_t(it->second.first) != i + 1)
                return holder[size_t(it->second.first - 1)];
            for (size_t k = i; k-- > 0;)
                if (alive[k])
                    return k;
            return std::nullopt;
        };
        for (size_t i = 0; i < n; ++i) {
            const int state = FRows[i].State;
            if (state & kRowDeleted) {
                alive[i] = false;
                auto it = FChangeLog.find(int(i + 1));
                if (it != FChangeLog.end() && it->second.first > 0 && size_t(it->second.first) <= n)
                    alive[holder[size_t(it->second.first - 1)]] = false;
            } else if ((state & kRowModified) && !(state & kRowInserted)) {
                const auto target = originalOf(i);
                if (!target)
                    continue; // nothing to modify: the row stands for itself
                for (size_t c = 0; c < FRows[i].Values.size(); ++c)
                    if (FRows[i].Values[c])
                        FRows[*target].Values[c] = FRows[i].Values[c];
                alive[i] = false;
                holder[i] = *target;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            if (!alive[i])
                continue;
            std::vector<QVariant> values(FRows[i].Values.size());
            for (size_t c = 0; c < values.size(); ++c) {
                if (!FRows[i].Values[c])
                    continue;
                const TFieldDef& def = FPacket.FieldDefs[int(c)];
                const auto v = ParseValue(def, *FRows[i].Values[c]);
                if (!v)
                    Fail(QStringLiteral("il valore '%1' non è valido per il campo '%2'").arg(FRows[i].Values[c]->left(40), def.Name),
                         FRows[i].Line);
                values[c] = *v;
            }
            FPacket.Rows.push_back(std::move(values));
        }
        return std::move(FPacket);
    }

    QString FSource;
    QXmlStreamReader FXml;
    TDataPacket FPacket;
    std::vector<TRawRow> FRows;
    std::map<int, std::pair<int, int>> FChangeLog; // row -> (original row, state), 1-based
};
} // namespace

QString DataPacket::AttributeName(const QString& fieldName)
{
    // A field called RowState would be taken for the row's state.
    if (fieldName == QLatin1String("RowState"))
        return HexEscape(fieldName[0]) + fieldName.mid(1);
    QString out;
    for (qsizetype i = 0; i < fieldName.size(); ++i) {
        const QChar c = fieldName[i];
        const bool ok = (i == 0 ? IsNameStart(c) : IsNameChar(c)) && !LooksEncoded(fieldName, i);
        out += ok ? QString(c) : HexEscape(c);
    }
    return out;
}

TDataPacket DataPacket::Read(const QByteArray& xml, const QString& sourceName)
{
    return TPacketReader(xml, sourceName).Read();
}

QByteArray DataPacket::Write(const TFieldDefs& fieldDefs, const std::vector<std::vector<QVariant>>& rows)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(0);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    std::vector<QString> names;
    for (int c = 0; c < fieldDefs.Count(); ++c) {
        const TFieldDef& def = fieldDefs[c];
        const TPacketType* type = PacketTypeOf(def.DataType);
        if (!type)
            throw Exception(QStringLiteral("Il campo '%1' ha un tipo che non si può salvare").arg(def.Name));
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), XmlSafe(def.Name));
        w.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(type->FieldType));
        if (def.DataType == ftBCD)
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(def.Precision));
        if (def.Size > 0)
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(def.DataType == ftWideString ? def.Size * 2 : def.Size));
        if (*type->SubType)
            w.writeAttribute(QStringLiteral("SUBTYPE"), QLatin1String(type->SubType));
        if (def.Required)
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        names.push_back(AttributeName(XmlSafe(def.Name)));
    }
    w.writeEndElement(); // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const auto& row : rows) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (int c = 0; c < fieldDefs.Count() && size_t(c) < row.size(); ++c)
            if (!row[size_t(c)].isNull())
                w.writeAttribute(names[size_t(c)], ValueText(fieldDefs[c], row[size_t(c)]));
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    w.writeEndDocument();
    if (w.hasError())
        throw Exception(QStringLiteral("Errore nella scrittura del pacchetto dati XML"));
    return out;
}
