/*
 * Routes the application's message boxes and dialogs through one replaceable user-interface
 * service. A console fallback writes each message to standard error and answers OK, and
 * SetUserInterface swaps the installed service, returning the previous one for later reinstalling.
 * The recording double logs every message, dialog title, filter and print request, answering from
 * preset values and queues; its titled overloads log first and then delegate to the untitled ones.
 */
#include "platform/gui/Dialogs.h"

#include "platform/core/LineFeeds.h"

#include <QtGlobal>

#include <cstdio>

namespace {
// Without a windowing library the message goes to standard error, so nothing is lost.
class TConsoleUserInterface : public TUserInterface {
public:
    int MessageBox(const QString& text, const QString& caption, int) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(LineFeedLines(text)));
        return mrOk;
    }
};

TConsoleUserInterface gConsole;
TUserInterface* gUi = &gConsole;
} // namespace

TUserInterface* SetUserInterface(TUserInterface* ui)
{
    TUserInterface* old = gUi;
    // A null argument reinstalls the console service, so gUi is never null and UserInterface can
    // dereference it.
    gUi = ui ? ui : &gConsole;
    return old;
}

TUserInterface& UserInterface()
{
    return *gUi;
}

int MessageBox(const QString& text, const QString& caption, int flags)
{
    return gUi->MessageBox(text, caption, flags);
}

int TRecordingUserInterface::MessageBox(const QString& text, const QString& caption, int flags)
{
    Messages.push_back({text, caption, flags});
    return Answer;
}

QString TRecordingUserInterface::OpenFileName(const QString&, const QString&)
{
    // Queued answers are consumed front first; an empty queue reads as a cancel.
    return OpenAnswers.isEmpty() ? QString() : OpenAnswers.takeFirst();
}

QString TRecordingUserInterface::SaveFileName(const QString&, const QString&, int& filterIndex)
{
    filterIndex = SaveFilterIndex;
    // filterIndex is set even when no answer is queued.
    return SaveAnswers.isEmpty() ? QString() : SaveAnswers.takeFirst();
}

QString TRecordingUserInterface::OpenFileName(const QString& title, const QString& filter, const QString& defaultExt)
{
    DialogTitles << title;
    DialogFilters << filter;
    return OpenFileName(filter, defaultExt);
}

QString TRecordingUserInterface::SaveFileName(const QString& title, const QString& filter, const QString& defaultExt,
                                              int& filterIndex, const TSaveNameRule& finalName)
{
    DialogTitles << title;
    DialogFilters << filter;
    const QString name = SaveFileName(filter, defaultExt, filterIndex);
    return finalName && !name.isEmpty() ? finalName(name, filterIndex) : name;
}

bool TRecordingUserInterface::PrintDialog(TPrintDialogData& data)
{
    PrintDialogs.push_back(data);
    // On cancel data is left untouched, so the caller keeps its own values.
    if (PrintConfirm)
        data = PrintChoice;
    return PrintConfirm;
}
