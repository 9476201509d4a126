#pragma once

#include <QString>

#include <functional>
#include <vector>

class QObject;

namespace Application {
// Lets pending window messages run (the platform's ProcessMessages); nothing without an
// application object.
void ProcessMessages();
// ProcessMessages at most once per interval: a loop over many records calls it for each one,
// while a window needs events only a few times a second to stay responsive. The first call
// always lets the messages run.
void ProcessMessagesEvery(int intervalMs);

// True in the thread that runs the application object's events (the GUI thread), and where there
// is no application object: windows belong to that thread alone.
bool InMainThread();

// Posts a call to run later from the event loop, as a window posts itself a message.
void PostCall(QObject* receiver, std::function<void()> call);

// Screen resolution used for fonts and layout: the engine works at 96 pixels per inch.
int ScreenPixelsPerInch();

// Full path of the running program and its folder.
QString ExeName();
QString ExeDir();
} // namespace Application

// The units of the program start explicitly, in the documented order, once the application object
// exists, and end in the reverse order.
struct TUnit {
    QString Name;
    std::function<void()> Initialize;
    std::function<void()> Finalize;
};

class TUnits {
public:
    // Starts each unit in order; a unit already started is skipped.
    static void Start(const std::vector<TUnit>& units);
    // Ends every started unit, last first.
    static void Stop();
    static bool IsStarted(const QString& name);
};
