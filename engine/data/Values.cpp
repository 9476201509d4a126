/*
 * Keeps the report's named variables, saves and loads them as the form's binary "Data" record,
 * lists the categories and variables of the catalogue, and binds field variables to datasets for a
 * build. TnbValues holds each entry as the object of a line of its name list and frees the entries
 * in Clear. The record stores its texts as a length byte followed by Win1252 bytes, written by
 * WriteShortText and read by ReadShortText. ReadDataProperty replaces the list only after the
 * whole record has been read. BindFieldVariables resets each field variable's binding before
 * looking up its dataset and field again.
 */
#include "engine/data/Values.h"

#include "engine/data/DataLookup.h"
#include "engine/EngineState.h"
#include "engine/Preparation.h"
#include "platform/data/DataSet.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/locale/Win1252.h"

#include <memory>
#include <vector>

namespace {
// Kind, SubKind and three length bytes: the least an entry takes.
constexpr qint64 kMinEntrySize = 1 + 4 + 3;

void WriteShortText(TStream& stream, const QString& text)
{
    // The text is cut after encoding, so the length byte counts encoded bytes and always fits in
    // one byte: a 300-character text is stored as its first 255 bytes.
    const QByteArray bytes = Win1252::Encode(text).left(255);
    stream.WriteU8(uint8_t(bytes.size()));
    stream.WriteBytes(bytes);
}

QString ReadShortText(TStream& stream)
{
    const uint8_t n = stream.ReadU8();
    return Win1252::Decode(stream.ReadBytes(n));
}

// Only a leading space marks a variable line, so a line that starts with a tab counts as a
// heading.
bool IsHeading(const QString& line)
{
    return !line.isEmpty() && line[0] != u' ';
}
} // namespace

TnbValues::TnbValues() = default;

TnbValues::~TnbValues()
{
    Clear();
}

int TnbValues::AddEntry()
{
    // If Add throws, the unique_ptr still owns the entry and frees it; once Add succeeds the list
    // holds it, so ownership is released.
    auto value = std::make_unique<TnbValue>();
    const int i = NameList.Add(QString(), value.get());
    value.release();
    return i;
}

void TnbValues::Clear()
{
    // The entries are deleted before the list drops its pointers to them; clearing the list alone
    // would leave them allocated.
    for (int i = 0; i < NameList.Count(); ++i)
        delete Items(i);
    NameList.Clear();
}

TnbValue* TnbValues::FindByName(const QString& name) const
{
    const int i = NameList.IndexOf(name);
    return i < 0 ? nullptr : Items(i);
}

void TnbValues::DefineProperties(TFiler& filer)
{
    TPersistent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream& s) { ReadDataProperty(s); }, [this](TStream& s) { WriteDataProperty(s); },
        Count() > 0);
}

void TnbValues::WriteDataProperty(TStream& stream) const
{
    stream.WriteI32(Count());
    for (int i = 0; i < Count(); ++i) {
        const TnbValue* v = Items(i);
        stream.WriteU8(v->Kind);
        stream.WriteI32(v->SubKind);
        WriteShortText(stream, v->DataSetName);
        WriteShortText(stream, v->FieldName);
        WriteShortText(stream, NameList[i]);
    }
}

void TnbValues::ReadDataProperty(TStream& stream)
{
    // Read whole into a list of our own, so a short record leaves the variables as they were.
    struct TEntry {
        QString Name;
        std::unique_ptr<TnbValue> Value;
    };
    const int32_t count = stream.ReadI32();
    // Each entry takes at least kMinEntrySize (8) bytes, so with 40 bytes left no more than 5
    // entries can follow. A larger or negative count is rejected before reserve allocates for it.
    if (count < 0 || count > stream.Remaining() / kMinEntrySize)
        throw EReadError(QStringLiteral("Errore di lettura dello stream"));
    std::vector<TEntry> entries;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto value = std::make_unique<TnbValue>();
        value->Kind = stream.ReadU8();
        value->SubKind = stream.ReadI32();
        value->DataSetName = ReadShortText(stream);
        value->FieldName = ReadShortText(stream);
        entries.push_back({ReadShortText(stream), std::move(value)});
    }
    // The old entries are cleared only here, after every entry has been read. The list is left
    // unsorted so the entries keep the order in which they were read.
    Clear();
    NameList.SetSorted(false);
    for (TEntry& e : entries)
        NameList.Add(e.Name, e.Value.release());
}

void GetCategories(const TStringList& catalogue, TStringList& list)
{
    list.Clear();
    for (int i = 0; i < catalogue.Count(); ++i)
        if (IsHeading(catalogue[i]))
            list.Add(catalogue[i]);
}

void GetVariablesOfCategory(const TStringList& catalogue, int index, TStringList& list)
{
    list.Clear();
    if (index < 0)
        return;
    // heading starts at -1 and is incremented on each heading line, so with index 2 the scan stops
    // on the third heading.
    int heading = -1;
    int line = 0;
    for (; line < catalogue.Count(); ++line)
        if (IsHeading(catalogue[line]) && ++heading == index)
            break;
    if (line >= catalogue.Count())
        return;
    // The scan starts on the line after the heading; mid(1) drops the leading blank of each
    // variable line.
    for (++line; line < catalogue.Count(); ++line) {
        const QString& text = catalogue[line];
        if (text.isEmpty() || IsHeading(text))
            break;
        list.Add(text.mid(1));
    }
}

void BindFieldVariables(TnbValues& values, bool& hasBlobFields)
{
    for (int i = 0; i < values.Count(); ++i) {
        TnbValue* v = values.Items(i);
        if (v->Kind != 1)
            continue;
        // Both pointers are cleared first, so no binding from an earlier build survives a return
        // on error.
        v->DataSet = nullptr;
        v->Field = nullptr;
        TDataSet* dataSet = FindDataSet(v->DataSetName);
        // Returning here leaves the later entries unchanged.
        if (!dataSet) {
            Engine().ActiveView = nullptr;
            return;
        }
        v->DataSet = dataSet;
        // A closed dataset has no fields yet; an old one kept here would be a field freed when
        // the dataset closed.
        if (!dataSet->Active())
            continue;
        v->Field = dataSet->FindField(v->FieldName);
        if (!v->Field) {
            Engine().ActiveView = nullptr;
            SetPreparationError(QStringLiteral("Non è stato possibile reperire il campo: ") + dataSet->Name() + u'.' +
                                v->FieldName);
            return;
        }
        // hasBlobFields is only ever set to true here, never cleared, so a true value the caller
        // passes in stays true.
        if (v->Field->IsBlob())
            hasBlobFields = true;
    }
}
