/*
 * Reads and writes a list of text lines in one of two stored forms. The counted form is a u16 line
 * count, then for each line a u16 length and its Win1252 bytes. The older terminated form is bytes
 * ended by a 0, with lines split at carriage returns. Reading picks the form from the engine's
 * template version; writing always uses the counted form.
 */
#include "engine/template/StringListBlock.h"

#include "engine/EngineState.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"
#include "platform/locale/Win1252.h"

#include <algorithm>

namespace {
const QString kReadError = QStringLiteral("Errore di lettura dello stream");

void ReadCounted(TStream& stream, TStringList& list)
{
    const uint16_t count = stream.ReadU16();
    // Every line costs at least its length field: a count the stream cannot hold is damage.
    if (qint64(count) * 2 > stream.Remaining())
        throw EReadError(kReadError);
    for (int i = 0; i < count; ++i) {
        const uint16_t length = stream.ReadU16();
        list.Add(Win1252::Decode(stream.ReadBytes(length)));
    }
}

void ReadTerminated(TStream& stream, TStringList& list)
{
    QByteArray line;
    char chunk[256];
    for (;;) {
        // Read ahead in chunks and give back what follows the block.
        const qint64 start = stream.Position();
        // The chunk may run past the block, so on the 0 byte the position is set to just after it:
        // with start 100 and the 0 at i=5, reading resumes at 106.
        const qint64 n = stream.Read(chunk, sizeof chunk);
        if (n <= 0)
            break; // the stream ended before the 0 byte: the block ends with it
        for (qint64 i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == 0) {
                // A trailing carriage return adds no empty last line: "a\rb\0" gives "a" and "b",
                // while "a\r\0" gives only "a".
                if (!line.isEmpty())
                    list.Add(Win1252::Decode(line));
                stream.SetPosition(start + i + 1);
                return;
            }
            // Every carriage return ends a line, even an empty one, so "\r\r" yields two empty
            // lines.
            if (c == '\r') {
                list.Add(Win1252::Decode(line));
                line.clear();
            } else {
                line.append(c);
            }
        }
    }
    if (!line.isEmpty())
        list.Add(Win1252::Decode(line));
}
} // namespace

TBlockForm TemplateBlockForm()
{
    // Version 25 and earlier read the terminated form; version 26 and later read the counted form.
    return Engine().TemplateVersion > 25 ? TBlockForm::Counted : TBlockForm::Terminated;
}

void ReadStringList(TStream& stream, TStringList& list)
{
    ReadStringList(stream, list, TemplateBlockForm());
}

void ReadStringList(TStream& stream, TStringList& list, TBlockForm form)
{
    list.Clear();
    if (form == TBlockForm::Counted)
        ReadCounted(stream, list);
    else
        ReadTerminated(stream, list);
}

void WriteStringList(TStream& stream, const TStringList& list)
{
    if (list.Count() > kMaxBlockLines)
        throw Exception(QStringLiteral("Impossibile salvare un elenco di %1 righe: il formato ne contiene al massimo %2.")
                            .arg(list.Count())
                            .arg(kMaxBlockLines));
    stream.WriteU16(uint16_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        // The cut is by encoded bytes, not characters, so each length stays at most 1024 and fits
        // the u16 field.
        const QByteArray bytes = Win1252::Encode(list[i]).left(kMaxBlockLineLength);
        stream.WriteU16(uint16_t(bytes.size()));
        stream.WriteBytes(bytes);
    }
}
