/*
 * Pairs a reader and writer of length-prefixed Windows-1252 strings, the writer emitting exactly
 * the byte count the reader later consumes.
 */
#include "engine/template/TemplateStream.h"

#include "platform/core/Streams.h"
#include "platform/locale/Win1252.h"

QString ReadShortString(TStream& stream)
{
    const uint8_t length = stream.ReadU8();
    return Win1252::Decode(stream.ReadBytes(length));
}

void WriteShortString(TStream& stream, const QString& text)
{
    // The encoded bytes are cut to 255 so their count fits the single length byte.
    const QByteArray bytes = Win1252::Encode(text).left(255);
    stream.WriteU8(uint8_t(bytes.size()));
    stream.WriteBytes(bytes);
}
