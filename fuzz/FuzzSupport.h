#pragma once

// What every fuzz target shares: the application object, the engine's start-up units, a host
// window with a small customer table for templates to name, and a recording user interface so
// that no message box waits for a click.

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

class TClientDataSet;
class TComponent;

namespace Fuzz {

// Starts Qt (offscreen), the engine's units and the barcode unit, once per process.
void Start();

// The table "ClientDataSet" (Cognome, Nome, Importo; a few rows) of the host window "FormMain",
// the names the demonstration program's templates use.
TClientDataSet& Customers();

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A small white page for playback.
QImage SmallPage(int width = 64, int height = 90);

} // namespace Fuzz
