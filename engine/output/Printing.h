#pragma once

#include "platform/core/Component.h"

#include <QRect>
#include <QString>

#include <functional>

class QPainter;
class TnbReport;

// What the engine knows of a preview window. The engine never names a window class: the preview
// library registers one (SetPreviewClass), and the engine makes windows of it both to show
// prepared pages and, never shown, to draw each page on the printer, so a page prints exactly
// as the registered preview draws it.
class TnbPreviewWindow : public TComponent {
public:
    using TComponent::TComponent;

    // The report whose prepared pages the window shows and draws.
    TnbReport* Report = nullptr;

    virtual void SetCaption(const QString& caption) = 0;
    // Shows the report's pages: modally (returns when the window has closed) or, when the
    // report's ModalPreview is off, on a private copy of the pages (returns at once).
    virtual void ShowReport(TnbReport* report) = 0;
    // Draws page pageIndex (0-based) of Report's prepared pages into rect of the device dc;
    // rect's right and bottom edges are excluded, as QRect(left, top, right - left, bottom - top).
    virtual void DrawPage(QPainter* dc, int pageIndex, const QRect& rect) = 0;
};

// The registered class's virtual constructor: a new window with the given owner (none for a
// shown window, which frees itself when it is hidden).
using TnbPreviewClass = std::function<TnbPreviewWindow*(TComponent* owner)>;
void SetPreviewClass(TnbPreviewClass previewClass);
const TnbPreviewClass& PreviewClass();
// Refuses, with the reason, work that measures or draws text (preparing, printing) in a program
// whose application object is not a QGuiApplication: Qt would end the program at the first
// font it measures.
void RequireGuiApplication();

// The error of showing pages where no preview class is registered (a program that started the
// engine without the preview's unit).
QString NoPreviewMessage();
