#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Stored formats that hold single-byte text (templates, form "Data" properties, ANSI metafile
// records) are Windows-1252; text is converted at the stream boundary.
namespace Win1252 {
// A character outside the code page becomes '?'.
QByteArray Encode(const QString& text);
char EncodeChar(QChar c);
// Whether the code page has the character, so that it keeps its identity as one byte.
bool Holds(QChar c);
QString Decode(const char* data, qsizetype length);
inline QString Decode(const QByteArray& bytes) { return Decode(bytes.constData(), bytes.size()); }
QChar DecodeChar(unsigned char c);
// Orders two texts as their code-page bytes would order, byte by byte: -1, 0 or 1. Characters
// outside the code page come after every character inside it, in code point order.
int Compare(QStringView a, QStringView b);
} // namespace Win1252
