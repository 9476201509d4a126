/*
 * Turns component trees into a binary form resource and back. The resource is a signature, then
 * one record per component: its class name, its name, its properties as name/value pairs ended by
 * an empty name, then its owned components' records ended by another empty name. TWriter and
 * TReader store names as a length byte plus UTF-8, and values as a TValueType tag plus payload.
 * Properties come from PublishedProperties, then from DefineProperties through a collecting filer,
 * and reading looks each name up in both. Reading fills components that already exist, found by
 * name, and never creates any.
 */
#include "platform/core/FormResource.h"

#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"


namespace {
// Written before the root record and compared byte for byte when reading.
const QByteArray kSignature("NBF0");

// Every format error is raised here as an EReadError, the same class that a stream ending too soon
// raises.
void Invalid(const QString& what)
{
    throw EReadError(QStringLiteral("Risorsa del modulo non valida: %1").arg(what));
}

// Collects what DefineProperties declares, for writing or for reading.
class TCollectingFiler : public TFiler {
public:
    // One declared property. For an ordinary one only Reader and Writer are set, for a binary one
    // only the binary pair, as Binary tells.
    struct Entry {
        QString Name;
        std::function<void(TReader&)> Reader;
        std::function<void(TWriter&)> Writer;
        std::function<void(TStream&)> BinaryReader;
        std::function<void(TStream&)> BinaryWriter;
        bool HasData = false;
        bool Binary = false;
    };
    // Kept in declaration order, which is the order writing emits them.
    std::vector<Entry> Entries;

    void DefineProperty(const QString& name, std::function<void(TReader&)> reader, std::function<void(TWriter&)> writer,
                        bool hasData) override
    {
        Entries.push_back({name, std::move(reader), std::move(writer), {}, {}, hasData, false});
    }
    void DefineBinaryProperty(const QString& name, std::function<void(TStream&)> reader,
                              std::function<void(TStream&)> writer, bool hasData) override
    {
        Entries.push_back({name, {}, {}, std::move(reader), std::move(writer), hasData, true});
    }
};

// Unnamed owned components are left out, because reading finds children only by name. The
// recursion is depth first, so each child's whole subtree comes before its next sibling.
void WriteComponent(TWriter& writer, TComponent& component)
{
    writer.WriteName(component.ClassName());
    writer.WriteName(component.Name());
    WriteProperties(writer, component);
    // Ends the property list.
    writer.WriteName(QString());
    for (int i = 0; i < component.ComponentCount(); ++i)
        if (!component.Components(i)->Name().isEmpty())
            WriteComponent(writer, *component.Components(i));
    // Ends the list of child records.
    writer.WriteName(QString());
}

void ReadComponent(TReader& reader, TComponent& component)
{
    // Loaded clears this flag only after every child record has been read, so each child's Loaded
    // runs before its parent's.
    component.SetLoading(true);
    for (QString name = reader.ReadName(); !name.isEmpty(); name = reader.ReadName())
        ReadProperty(reader, component, name);
    for (QString className = reader.ReadName(); !className.isEmpty(); className = reader.ReadName()) {
        const QString childName = reader.ReadName();
        // A child record must match an owned component by name (ASCII case ignored) and by exact
        // class name. Otherwise reading fails with a message naming both.
        TComponent* child = component.FindComponent(childName);
        if (!child || child->ClassName() != className)
            Invalid(QStringLiteral("componente %1 di classe %2").arg(childName, className));
        ReadComponent(reader, *child);
    }
    component.Loaded();
}
} // namespace

// Stored as an ordinal, 1 for true and 0 for false. Any non-zero value read back sets true, and
// the default becomes 0 or 1 for the default check in WriteProperties.
TPropInfo TPropInfo::Boolean(QString name, std::function<bool()> get, std::function<void(bool)> set, bool def)
{
    TPropInfo p;
    p.Name = std::move(name);
    p.PropKind = pkBoolean;
    p.GetOrdinal = [get] { return int64_t(get()); };
    p.SetOrdinal = [set](int64_t v) { set(v != 0); };
    p.Default = def;
    return p;
}

// With stored false, WriteProperties never emits the property, but ReadProperty still accepts it.
TPropInfo TPropInfo::Integer(QString name, std::function<int64_t()> get, std::function<void(int64_t)> set,
                             int64_t def, bool stored)
{
    TPropInfo p;
    p.Name = std::move(name);
    p.PropKind = pkInteger;
    p.GetOrdinal = std::move(get);
    p.SetOrdinal = std::move(set);
    p.Default = def;
    p.Stored = stored;
    return p;
}

// Like Integer but tagged pkSet, so it is written with the vaSet tag and read only from that tag.
TPropInfo TPropInfo::Set(QString name, std::function<int64_t()> get, std::function<void(int64_t)> set, int64_t def)
{
    TPropInfo p = Integer(std::move(name), std::move(get), std::move(set), def);
    p.PropKind = pkSet;
    return p;
}

// Has no default: writing skips it only when the text is empty.
TPropInfo TPropInfo::String(QString name, std::function<QString()> get, std::function<void(const QString&)> set)
{
    TPropInfo p;
    p.Name = std::move(name);
    p.PropKind = pkString;
    p.GetString = std::move(get);
    p.SetString = std::move(set);
    return p;
}

// Has no setter: the object that get returns is written and read in place under "Name." prefixes.
TPropInfo TPropInfo::Object(QString name, std::function<TPersistent*()> get)
{
    TPropInfo p;
    p.Name = std::move(name);
    p.PropKind = pkObject;
    p.GetObject = std::move(get);
    return p;
}

// One length byte then the UTF-8 bytes, so a name holds at most 255 bytes, fewer characters
// outside ASCII. The empty name is a single zero byte, which ends a list.
void TWriter::WriteName(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    if (utf8.size() > 255)
        throw Exception(QStringLiteral("Nome di proprietà troppo lungo: %1").arg(name));
    FStream.WriteU8(uint8_t(utf8.size()));
    FStream.WriteBytes(utf8);
}

// The tag, then 8 little-endian bytes whatever the value's magnitude.
void TWriter::WriteInteger(int64_t value)
{
    FStream.WriteU8(uint8_t(TValueType::vaInt));
    FStream.WriteLE<int64_t>(value);
}

// The tag is the value: no payload follows.
void TWriter::WriteBoolean(bool value)
{
    FStream.WriteU8(uint8_t(value ? TValueType::vaTrue : TValueType::vaFalse));
}

// The count is in UTF-8 bytes, not characters: "è" counts as 2.
void TWriter::WriteString(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    FStream.WriteU8(uint8_t(TValueType::vaString));
    FStream.WriteI32(int32_t(utf8.size()));
    FStream.WriteBytes(utf8);
}

void TWriter::WriteSet(int64_t value)
{
    FStream.WriteU8(uint8_t(TValueType::vaSet));
    FStream.WriteLE<int64_t>(value);
}

// The writer fills a memory stream first, so the size can go before the bytes: tag, 32-bit size,
// data.
void TWriter::WriteBinary(const std::function<void(TStream&)>& writer)
{
    TMemoryStream data;
    writer(data);
    FStream.WriteU8(uint8_t(TValueType::vaBinary));
    FStream.WriteI32(int32_t(data.Size()));
    FStream.WriteBytes(data.Data());
}

TValueType TReader::ReadValueType()
{
    const uint8_t t = FStream.ReadU8();
    // Any tag above vaSet is rejected, while vaNull passes.
    if (t > uint8_t(TValueType::vaSet))
        Invalid(QStringLiteral("tipo di valore %1").arg(t));
    return TValueType(t);
}

// Reads the tag and restores the position, so the stream must seek back. A bad tag still throws.
TValueType TReader::PeekValueType()
{
    const qint64 pos = FStream.Position();
    const TValueType t = ReadValueType();
    FStream.SetPosition(pos);
    return t;
}

int64_t TReader::ReadInteger()
{
    if (ReadValueType() != TValueType::vaInt)
        Invalid(QStringLiteral("atteso un intero"));
    return FStream.ReadLE<int64_t>();
}

bool TReader::ReadBoolean()
{
    const TValueType t = ReadValueType();
    if (t != TValueType::vaTrue && t != TValueType::vaFalse)
        Invalid(QStringLiteral("atteso un valore logico"));
    return t == TValueType::vaTrue;
}

QString TReader::ReadString()
{
    if (ReadValueType() != TValueType::vaString)
        Invalid(QStringLiteral("attesa una stringa"));
    // A negative count, or one beyond what is left, is refused by ReadBytes as a read error.
    const int32_t n = FStream.ReadI32();
    return QString::fromUtf8(FStream.ReadBytes(n));
}

int64_t TReader::ReadSet()
{
    if (ReadValueType() != TValueType::vaSet)
        Invalid(QStringLiteral("atteso un insieme"));
    return FStream.ReadLE<int64_t>();
}

void TReader::ReadBinary(const std::function<void(TStream&)>& reader)
{
    if (ReadValueType() != TValueType::vaBinary)
        Invalid(QStringLiteral("attesi dati binari"));
    const int32_t n = FStream.ReadI32();
    // The value's bytes are read whole first, so reader gets a stream of exactly this value and
    // cannot run into the next one.
    const QByteArray bytes = FStream.ReadBytes(n);
    TBufferStream data(bytes);
    reader(data);
}

// Names have no tag: just the length byte and UTF-8, as WriteName stores them.
QString TReader::ReadName()
{
    const uint8_t n = FStream.ReadU8();
    return QString::fromUtf8(FStream.ReadBytes(n));
}

void TReader::SkipValue()
{
    switch (ReadValueType()) {
    case TValueType::vaInt:
    case TValueType::vaSet:
        FStream.ReadLE<int64_t>();
        break;
    case TValueType::vaString:
    case TValueType::vaBinary:
        FStream.ReadBytes(FStream.ReadI32());
        break;
    // Booleans and vaNull have no payload, so reading the tag consumes the whole value.
    default:
        break;
    }
}

// Published properties come first, in declared order, then the defined ones that have data. An
// ordinal equal to its default is not written: an integer with default 0 and value 0 is absent, so
// reading leaves the component's own value.
void WriteProperties(TWriter& writer, TPersistent& object, const QString& prefix)
{
    for (const TPropInfo& p : object.PublishedProperties()) {
        if (!p.Stored)
            continue;
        switch (p.PropKind) {
        case TPropInfo::pkBoolean:
        case TPropInfo::pkInteger:
        case TPropInfo::pkSet: {
            const int64_t v = p.GetOrdinal();
            if (v == p.Default)
                break;
            writer.WriteName(prefix + p.Name);
            if (p.PropKind == TPropInfo::pkBoolean)
                writer.WriteBoolean(v != 0);
            else if (p.PropKind == TPropInfo::pkSet)
                writer.WriteSet(v);
            else
                writer.WriteInteger(v);
            break;
        }
        case TPropInfo::pkString: {
            const QString v = p.GetString();
            if (v.isEmpty())
                break;
            writer.WriteName(prefix + p.Name);
            writer.WriteString(v);
            break;
        }
        // A nested object writes its properties flat under a prefix: property Font holding Size
        // becomes "Font.Size". A null object writes nothing.
        case TPropInfo::pkObject:
            if (TPersistent* nested = p.GetObject())
                WriteProperties(writer, *nested, prefix + p.Name + u'.');
            break;
        }
    }
    TCollectingFiler filer;
    object.DefineProperties(filer);
    for (const auto& e : filer.Entries) {
        // An entry without data is left out, so on reading its reader is never called.
        if (!e.HasData)
            continue;
        writer.WriteName(prefix + e.Name);
        if (e.Binary)
            writer.WriteBinary(e.BinaryWriter);
        else
            e.Writer(writer);
    }
}

// A dotted name walks nested objects one segment at a time: "Font.Style.Bold" reads "Style.Bold"
// into the object that Font returns, then "Bold" there. Defined properties are tried only for
// names without a dot.
void ReadProperty(TReader& reader, TPersistent& object, const QString& name)
{
    const qsizetype dot = name.indexOf(u'.');
    const QString head = dot < 0 ? name : name.left(dot);
    // Defined properties with a reader come first: a defined property without a reader (such as
    // an integer written only for a published property of the same name) falls through.
    if (dot < 0) {
        TCollectingFiler filer;
        object.DefineProperties(filer);
        for (const auto& e : filer.Entries) {
            if (e.Name != name)
                continue;
            if (e.Binary && e.BinaryReader) {
                reader.ReadBinary(e.BinaryReader);
                return;
            }
            if (!e.Binary && e.Reader) {
                e.Reader(reader);
                return;
            }
        }
    }
    for (const TPropInfo& p : object.PublishedProperties()) {
        if (p.Name != head)
            continue;
        if (dot >= 0) {
            // A dotted name on a property that is not an object, or on a null object, falls
            // through to the unknown-property error.
            if (p.PropKind != TPropInfo::pkObject || !p.GetObject())
                break;
            ReadProperty(reader, *p.GetObject(), name.mid(dot + 1));
            return;
        }
        switch (p.PropKind) {
        case TPropInfo::pkBoolean: p.SetOrdinal(reader.ReadBoolean()); return;
        case TPropInfo::pkInteger: p.SetOrdinal(reader.ReadInteger()); return;
        case TPropInfo::pkSet: p.SetOrdinal(reader.ReadSet()); return;
        case TPropInfo::pkString: p.SetString(reader.ReadString()); return;
        // An object property named without a dot has no value of its own, so it ends as unknown.
        case TPropInfo::pkObject: break;
        }
    }
    // The value is not skipped, so the read cannot go on past an unknown name and the whole
    // resource fails.
    Invalid(QStringLiteral("proprietà %1 sconosciuta").arg(name));
}

void WriteComponentResource(TStream& stream, TComponent& root)
{
    stream.WriteBytes(kSignature);
    TWriter writer(stream);
    WriteComponent(writer, root);
}

void ReadComponentResource(TStream& stream, TComponent& root)
{
    if (stream.ReadBytes(kSignature.size()) != kSignature)
        Invalid(QStringLiteral("firma"));
    TReader reader(stream);
    const QString className = reader.ReadName();
    reader.ReadName(); // the root keeps the name its creator gave it
    // The class name must match exactly, without the ASCII folding used for component names.
    if (className != root.ClassName())
        Invalid(QStringLiteral("classe %1").arg(className));
    ReadComponent(reader, root);
}
