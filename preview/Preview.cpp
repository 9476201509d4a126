#include "preview/Preview.h"

#include "engine/output/EMFPages.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "platform/core/Streams.h"

#include <QEventLoop>
#include <QHideEvent>
#include <QPointer>

#include <algorithm>

TnbPreview::TnbPreview(TComponent* owner)
    : QWidget(nullptr)
    , TnbPreviewWindow(owner)
{
    setWindowTitle(QStringLiteral("Anteprima"));
}

TnbPreview::~TnbPreview()
{
    // A window freed while still listed must not stay behind in the engine's list.
    auto& list = Globals().PreviewList;
    list.erase(std::remove(list.begin(), list.end(), static_cast<TComponent*>(this)), list.end());
    if (FModalLoop)
        FModalLoop->quit();
}

void TnbPreview::DrawPage(QPainter*, int, const QRect&)
{
}

void TnbPreview::ShowReport(TnbReport* report)
{
    if (isVisible()) {
        // Closing releases the window: it is not shown again.
        close();
        return;
    }
    ModalMode = report->ModalPreview;
    if (ModalMode) {
        Report = report;
        FreeNotification(report);
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        setWindowModality(Qt::ApplicationModal);
        showMaximized();
        // The window may be freed by its deferred release before the loop returns.
        const QPointer<TnbPreview> alive(this);
        QEventLoop loop;
        FModalLoop = &loop;
        if (isVisible())
            loop.exec();
        if (alive)
            FModalLoop = nullptr;
        return;
    }
    PageStream = std::make_unique<TMemoryStream>();
    report->EMFPages->SaveToStream(*PageStream);
    // The copy is owned by this window alone, whoever owns the window.
    auto copy = std::make_unique<TnbReport>(nullptr);
    PageStream->SetPosition(0);
    copy->EMFPages->LoadFromStream(*PageStream);
    PageStream.reset();
    // A job printed from this window carries the report's title.
    copy->Title = report->Title;
    FPrivateReport = std::move(copy);
    Report = FPrivateReport.get();
    setWindowModality(Qt::NonModal);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    showMaximized();
}

void TnbPreview::Notification(TComponent* component, TOperation operation)
{
    TnbPreviewWindow::Notification(component, operation);
    if (operation != opRemove || component != Report || !ModalMode)
        return;
    Report = nullptr;
    if (isVisible())
        close();
}

void TnbPreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The window system hides a minimised window on its own; that is no closing.
    if (!event->spontaneous())
        DoHide();
}

void TnbPreview::DoHide()
{
    if (!ModalMode) {
        Report = nullptr;
        FPrivateReport.reset();
    }
    auto& list = Globals().PreviewList;
    const auto it = std::find(list.begin(), list.end(), static_cast<TComponent*>(this));
    if (it != list.end())
        list.erase(it);
    deleteLater();
    if (FModalLoop)
        FModalLoop->quit();
}
