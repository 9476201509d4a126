#include "preview/ProgressWindow.h"

#include "platform/core/Application.h"
#include "platform/gui/Dialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {
constexpr int kClientWidth = 278;
constexpr int kClientHeight = 106;
constexpr int kButtonLeft = 100;
constexpr int kLabelLeft = 20;  // the page counter
constexpr int kFilterLeft = 8;  // the export's description and bar
// Room a window manager may take from the title bar for an icon, three buttons and the spacing
// around them: five squares of a title bar's height.
constexpr int kTitleBarSquares = 5;

void SetUpDialog(QDialog& dialog)
{
    // A dialog border without a system menu: no close box, only the button ends it.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setFixedSize(kClientWidth, kClientHeight);
    dialog.setModal(true);
}

// The window asks for a title bar with the caption alone, but some window managers (openbox
// among them) keep their icon and buttons on every title bar whatever a window asks, and clip
// the caption between them. The window widens, its controls staying centred, until the caption
// in a title bar's bold face has that room beside it; never beyond the screen.
void FitCaption(QDialog& dialog, const QString& caption, const std::vector<std::pair<QWidget*, int>>& designLefts)
{
    QFont title = dialog.font();
    title.setBold(true);
    const int decorations = kTitleBarSquares * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    int width = std::max(kClientWidth, QFontMetrics(title).horizontalAdvance(caption) + decorations);
    if (const QScreen* screen = dialog.screen())
        width = std::max(kClientWidth, std::min(width, screen->availableGeometry().width()));
    const int shift = (width - kClientWidth) / 2;
    for (const auto& [widget, left] : designLefts)
        widget->move(left + shift, widget->y());
    dialog.setFixedSize(width, kClientHeight);
}

void CentreOnScreen(QDialog& dialog)
{
    if (QScreen* screen = dialog.screen())
        dialog.move(screen->geometry().center() - dialog.rect().center());
}

// Shows the dialog modally and runs work from a message it posts to itself (1025). The loop ends
// only when the work has returned, with the result it leaves; an exception of the work ends the
// loop too and is raised again here, so the window never stays behind. The window counts as
// working from the start of its loop: a Cancel that comes before the message (a host's
// zero-delay timer) only sets its flags, and the work then finds them. Returns whether the work
// ran; when something else ended the loop first, the message left behind runs nothing.
bool RunWorkModally(QDialog& dialog, bool& working, const std::function<void()>& work,
                    const std::function<int()>& finalResult)
{
    struct TRun {
        bool Ended = false;
        bool Ran = false;
        std::exception_ptr Error;
    };
    const auto run = std::make_shared<TRun>();
    CentreOnScreen(dialog);
    working = true;
    Application::PostCall(&dialog, [run, &dialog, &working, work, finalResult] {
        if (run->Ended)
            return;
        run->Ran = true;
        try {
            work();
        } catch (...) {
            run->Error = std::current_exception();
        }
        working = false;
        dialog.done(finalResult());
    });
    dialog.exec();
    run->Ended = true;
    working = false;
    if (run->Error)
        std::rethrow_exception(run->Error);
    return run->Ran;
}
} // namespace

TProgressWindow::TProgressWindow()
{
    SetUpDialog(*this);
    Label1 = new QLabel(QStringLiteral("1"), this);
    Label1->setGeometry(kLabelLeft, 32, 237, 13);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Button1 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button1->setGeometry(kButtonLeft, 68, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Cancel(); });
}

void TProgressWindow::SetCaption(const QString& caption)
{
    TProgressForm::SetCaption(caption);
    setWindowTitle(caption);
    FitCaption(*this, caption, {{Label1, kLabelLeft}, {Button1, kButtonLeft}});
}

void TProgressWindow::SetLabel(const QString& text)
{
    TProgressForm::SetLabel(text);
    Label1->setText(text);
}

void TProgressWindow::SetModalResult(int result)
{
    TProgressForm::SetModalResult(result);
    // While the window runs its work, a result only waits: it closes when the work has returned.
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
    struct TEndRun {
        TProgressForm& window;
        ~TEndRun() { window.Report = nullptr; }
    } endRun{*this};
    const bool ran = RunWorkModally(
        *this, FWorking,
        [this] {
            if (OnWork)
                OnWork(this);
        },
        [this] { return FModalResult != 0 ? FModalResult : int(mrOk); });
    // A loop ended before its work began built or printed nothing: that is no success.
    if (!ran)
        FModalResult = mrCancel;
    return FModalResult;
}

TProgressFilterWindow::TProgressFilterWindow()
{
    SetUpDialog(*this);
    Label1 = new QLabel(this);
    Label1->move(kFilterLeft, 16);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(kFilterLeft, 32, 257, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    Button1 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button1->setGeometry(kButtonLeft, 68, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Cancel(); });
    SetCaption(QStringLiteral("Esportazione..."));
}

void TProgressFilterWindow::SetCaption(const QString& caption)
{
    TProgressFilterForm::SetCaption(caption);
    setWindowTitle(caption);
    FitCaption(*this, caption, {{Label1, kFilterLeft}, {ProgressBar1, kFilterLeft}, {Button1, kButtonLeft}});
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
