#pragma once

#include <QString>

class TStream;

// Short strings of the stored formats: a length byte and that many Windows-1252 bytes.
QString ReadShortString(TStream& stream);
// A longer text is cut to its first 255 characters, so what is read back is what was written.
void WriteShortString(TStream& stream, const QString& text);
