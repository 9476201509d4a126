#pragma once

// What Qt says while a test listens: its warnings and worse, from any thread. One listener at a
// time; it hands Qt's messages back to the handler it replaced when it stops.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

class TQtWarnings {
public:
    TQtWarnings()
    {
        Listener() = this;
        FOld = qInstallMessageHandler(&Keep);
    }
    ~TQtWarnings() { Stop(); }
    TQtWarnings(const TQtWarnings&) = delete;
    TQtWarnings& operator=(const TQtWarnings&) = delete;

    void Stop()
    {
        if (Listener() != this)
            return;
        qInstallMessageHandler(FOld);
        Listener() = nullptr;
    }
    QStringList Texts() const
    {
        const std::lock_guard lock(FMutex);
        return FTexts;
    }

private:
    static TQtWarnings*& Listener()
    {
        static TQtWarnings* listener = nullptr;
        return listener;
    }
    static void Keep(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        TQtWarnings* listener = Listener();
        if (!listener || type == QtDebugMsg || type == QtInfoMsg)
            return;
        const std::lock_guard lock(listener->FMutex);
        listener->FTexts << text;
    }

    QtMessageHandler FOld = nullptr;
    mutable std::mutex FMutex;
    QStringList FTexts;
};
