#pragma once

#include "engine/output/Printing.h"

#include <QWidget>

#include <memory>

class QEventLoop;
class TMemoryStream;

// The base form of every preview window. The engine shows a report through ShowReport and
// prints through DrawPage; in modal mode the window works on the caller's report, otherwise on
// a private report holding a copy of the pages, which it frees when it is hidden. A shown
// window leaves the engine's preview list and frees itself once it is hidden.
class TnbPreview : public QWidget, public TnbPreviewWindow {
    Q_OBJECT
public:
    explicit TnbPreview(TComponent* owner = nullptr);
    ~TnbPreview() override;

    QString ClassName() const override { return QStringLiteral("TnbPreview"); }

    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    void ShowReport(TnbReport* report) override;
    // The base form has no drawing of its own.
    void DrawPage(QPainter* dc, int pageIndex, const QRect& rect) override;

    // Carries the pages into the private report while a non-modal window is being shown.
    std::unique_ptr<TMemoryStream> PageStream;
    bool ModalMode = false;

protected:
    // Runs whenever the window is hidden (closing hides it first), not when it is minimised.
    virtual void DoHide();
    // The caller's report freed while its modal window shows it (a host's timer or shutdown):
    // the window lets it go and closes, as Qt's own dialogs do when their parent goes.
    void Notification(TComponent* component, TOperation operation) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<TnbReport> FPrivateReport;
    QEventLoop* FModalLoop = nullptr;
};
