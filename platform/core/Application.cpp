/*
 * Helpers over Qt's application object that work when there is none: pumping events does nothing,
 * the main-thread test answers true and the paths are empty. TUnits keeps one process-wide list of
 * started units, initialized in the order given and finalized in reverse by Stop.
 */
#include "platform/core/Application.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <chrono>

void Application::ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::ProcessMessagesEvery(int intervalMs)
{
    using Clock = std::chrono::steady_clock;
    // These statics are shared by every caller, so one interval throttles all of them together;
    // the first call always pumps.
    static Clock::time_point last;
    static bool ran = false;
    const Clock::time_point now = Clock::now();
    if (ran && now - last < std::chrono::milliseconds(intervalMs))
        return;
    ran = true;
    last = now;
    ProcessMessages();
}

bool Application::InMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void Application::PostCall(QObject* receiver, std::function<void()> call)
{
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

int Application::ScreenPixelsPerInch()
{
    return 96;
}

QString Application::ExeName()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

QString Application::ExeDir()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

namespace {
std::vector<TUnit>& StartedUnits()
{
    static std::vector<TUnit> units;
    return units;
}
} // namespace

void TUnits::Start(const std::vector<TUnit>& units)
{
    for (const TUnit& unit : units) {
        // A name already started, including one repeated earlier in the same list, is skipped, so
        // each name initializes once until Stop.
        if (IsStarted(unit.Name))
            continue;
        if (unit.Initialize)
            unit.Initialize();
        // A unit is recorded only after Initialize returns, so one that throws is not finalized by
        // Stop.
        StartedUnits().push_back(unit);
    }
}

void TUnits::Stop()
{
    auto& started = StartedUnits();
    while (!started.empty()) {
        TUnit unit = std::move(started.back());
        started.pop_back();
        if (unit.Finalize)
            unit.Finalize();
    }
}

bool TUnits::IsStarted(const QString& name)
{
    const auto& started = StartedUnits();
    return std::any_of(started.begin(), started.end(), [&](const TUnit& u) { return u.Name == name; });
}
