#include "platform/data/DataPacket.h"

#include "platform/core/Exception.h"
#include "platform/locale/Win1252.h"

#include <QDateTime>
#include <QHash>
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

QString DateText(TDateTime v)
{
    return DateTime::ToDate(v).toString(QStringLiteral("yyyyMMdd"));
}

QString TimeText(TDateTime v)
{
    return DateTime::ToQDateTime(v).time().toString(QStringLiteral("hh:mm:sszzz"));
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
    case ftBCD: return QString::number(v.toDouble(), 'g', 17);
    case ftDate: return DateText(v.toDouble());
    case ftTime: return TimeText(v.toDouble());
    case ftDateTime: return DateText(v.toDouble()) + u'T' + TimeText(v.toDouble());
    case ftMemo:
    case ftFmtMemo: return QString::fromLatin1(v.toString().toUtf8().toBase64());
    default: break;
    }
    if (FieldCategory(def.DataType) == TFieldCategory::Binary)
        return QString::fromLatin1(v.toByteArray().toBase64());
    return XmlSafe(v.toString());
}

// Digits of a date ("yyyymmdd", also with separators) and of a time ("hh:mm:ss" with optional
// milliseconds, also without separators).
std::optional<TDateTime> ParseDate(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    if (digits.size() != 8)
        return std::nullopt;
    TDateTime result = 0;
    if (!DateTime::TryEncodeDate(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt(), result))
        return std::nullopt;
    return result;
}

std::optional<TDateTime> ParseTime(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    if (digits.size() < 4 || digits.size() > 9)
        return std::nullopt;
    digits = digits.leftJustified(9, u'0');
    TDateTime result = 0;
    if (!DateTime::TryEncodeTime(digits.left(2).toInt(), digits.mid(2, 2).toInt(), digits.mid(4, 2).toInt(),
                                 digits.mid(6, 3).toInt(), result))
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
        // Older writers put 8-bit text in memos.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString s = utf8(*decoded);
        return QVariant(utf8.hasError() ? Win1252::Decode(*decoded) : s);
    }
    return QVariant(*decoded);
}

// The bytes as XML text: those of a declared (or marked) encoding go to the reader as they are;
// undeclared bytes that are not UTF-8 are the 8-bit text of older writers.
bool NeedsWin1252(const QByteArray& xml)
{
    if (xml.startsWith("\xEF\xBB\xBF") || xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF"))
        return false;
    if (xml.startsWith("<?xml")) {
        const qsizetype end = xml.indexOf("?>");
        if (end > 0 && xml.left(end).contains("encoding"))
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(xml));
    return utf8.hasError();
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
        if (NeedsWin1252(xml))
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
