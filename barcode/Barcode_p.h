#pragma once

// Details shared by the symbology files; not part of the component's interface.

#include <QString>

#include <initializer_list>

namespace BarcodePrivate {

// The component's messages; those that name it hold "%s" for its class name.
inline constexpr const char* SBadBarcodeType = "%s: Tipo di codice a barre errato";
inline constexpr const char* SNotNumeric = "Il codice a barre deve essere di tipo numerico";
inline constexpr const char* SInternalError = "%s: Errore interno";
inline constexpr const char* SBadLengthEAN8 = "Lunghezza del testo errata (EAN8)";
inline constexpr const char* SBadLengthEAN13 = "Lunghezza del testo errata (EAN13)";
inline constexpr const char* SCode93BadData = "%s: Code93 dati errati Data <%s>";

// Fills each "%s" of format in turn; an argument that itself holds "%s" is left as it is.
QString FormatMessage(const char* format, std::initializer_list<QString> args);

inline bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// WidthsToPattern of a table's digit-width string, appended to pattern.
void AppendWidths(QString& pattern, const char* widths);

} // namespace BarcodePrivate
