#pragma once

// What every fuzz target shares: the application object, the engine's start-up units, a host
// window with a small customer table for templates to name, and a recording user interface so
// that no message box waits for a click.

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <cstddef>
#include <cstdint>

class TClientDataSet;
class TComponent;
class TnbReport;

namespace Fuzz {

// Starts Qt (offscreen), the engine's units and the barcode unit, once per process.
void Start();

// The table "ClientDataSet" (Cognome, Nome, Importo, Foto; a few rows) of the host window
// "FormMain", the names the demonstration program's templates use.
TClientDataSet& Customers();

// The texts of the messages shown since this input started.
QStringList Messages();

// Gives the BLOB field Foto of the host table the input's bytes: the first and third rows the
// bytes, the second none, the fourth the bytes behind 8 bytes of a graphic header. Pictures and
// texts bound to the field then read them.
void FillPictures(const QByteArray& bytes);

// Prepares a report within the bounds every target keeps: a few output pages and a few seconds
// a pass. False when a bound stopped it. Prepared pages larger in all than a few hundred
// megabytes stop the run as a crash does: a page that grows without bound is a fault even when
// it stays one page.
bool PrepareWithinBounds(TnbReport& report);

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Forgets what the recording user interface kept of the last input (its messages, answers and
// dialogs), so that a long run's memory does not grow with every input.
void EndInput();

// A small white page for playback.
QImage SmallPage(int width = 64, int height = 90);

} // namespace Fuzz
