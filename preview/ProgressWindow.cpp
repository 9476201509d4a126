#include "preview/ProgressWindow.h"

#include "platform/core/Application.h"
#include "platform/gui/Dialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {
void SetUpDialog(QDialog& dialog)
{
    // A dialog border without a system menu: no close box, only the button ends it.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setFixedSize(278, 106);
    dialog.setModal(true);
}

void CentreOnScreen(QDialog& dialog)
{
    if (QScreen* screen = dialog.screen())
        dialog.move(screen->geometry().center() - dialog.rect().center());
}

// Shows the dialog modally and runs work from a message it posts to itself (1025). The loop ends
// only when the work has returned, with the result it leaves; an exception of the work ends the
// loop too and is raised again here, so the window never stays behind.
void RunWorkModally(QDialog& dialog, bool& working, const std::function<void()>& work,
                    const std::function<int()>& finalResult)
{
    std::exception_ptr error;
    CentreOnScreen(dialog);
    Application::PostCall(&dialog, [&] {
        working = true;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        working = false;
        dialog.done(finalResult());
    });
    dialog.exec();
    if (error)
        std::rethrow_exception(error);
}
} // namespace

TProgressWindow::TProgressWindow()
{
    SetUpDialog(*this);
    Label1 = new QLabel(QStringLiteral("1"), this);
    Label1->setGeometry(20, 32, 237, 13);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Button1 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button1->setGeometry(100, 68, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Cancel(); });
}

void TProgressWindow::SetCaption(const QString& caption)
{
    TProgressForm::SetCaption(caption);
    setWindowTitle(caption);
}

void TProgressWindow::SetLabel(const QString& text)
{
    TProgressForm::SetLabel(text);
    Label1->setText(text);
}

void TProgressWindow::SetModalResult(int result)
{
    TProgressForm::SetModalResult(result);
    // While the work runs, a result only waits: the window closes when the work has returned.
    if (!FWorking && result != 0 && isVisible())
        done(result);
}

void TProgressWindow::reject()
{
    Cancel();
}

void TProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

int TProgressWindow::RunModal(TnbReport* report)
{
    Report = report;
    FModalResult = 0;
    RunWorkModally(
        *this, FWorking,
        [this] {
            if (OnWork)
                OnWork(this);
        },
        [this] { return FModalResult != 0 ? FModalResult : int(mrOk); });
    return FModalResult;
}

TProgressFilterWindow::TProgressFilterWindow()
{
    SetUpDialog(*this);
    Label1 = new QLabel(this);
    Label1->move(8, 16);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(8, 32, 257, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    Button1 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button1->setGeometry(100, 68, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Cancel(); });
    SetCaption(QStringLiteral("Esportazione..."));
}

void TProgressFilterWindow::SetCaption(const QString& caption)
{
    TProgressFilterForm::SetCaption(caption);
    setWindowTitle(caption);
}

void TProgressFilterWindow::SetLabel(const QString& text)
{
    TProgressFilterForm::SetLabel(text);
    Label1->setText(text);
    Label1->adjustSize();
}

void TProgressFilterWindow::SetProgressMax(int max)
{
    TProgressFilterForm::SetProgressMax(max);
    ProgressBar1->setMaximum(max);
}

void TProgressFilterWindow::SetProgress(int position)
{
    TProgressFilterForm::SetProgress(position);
    ProgressBar1->setValue(position);
}

void TProgressFilterWindow::Close()
{
    SetModalResult(mrCancel);
}

void TProgressFilterWindow::SetModalResult(int result)
{
    TProgressFilterForm::SetModalResult(result);
    if (!FWorking && result != 0 && isVisible())
        done(result);
}

void TProgressFilterWindow::reject()
{
    Cancel();
}

void TProgressFilterWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TProgressFilterWindow::RunModal()
{
    FModalResult = 0;
    RunWorkModally(
        *this, FWorking,
        [this] {
            if (OnWork)
                OnWork(this);
        },
        [this] { return FModalResult != 0 ? FModalResult : int(mrCancel); });
}

void RegisterProgressWindows()
{
    SetProgressFormFactories([] { return std::make_unique<TProgressWindow>(); },
                             [] { return std::make_unique<TProgressFilterWindow>(); });
}
