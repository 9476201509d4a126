/*
 * Defines the window library's two engine units and the call that starts the windowed engine. Each
 * TUnit pairs a name with a start and an end function. NB_Prev's start installs the widget user
 * interface, the Qt translations, the progress windows, the cursors and the preview factory. Its
 * end destroys the cursors, removes the translations and clears the factory and the progress
 * factories.
 */
#include "preview/PreviewUnits.h"

#include "engine/Globals.h"
#include "engine/output/Printing.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "preview/FindForm.h"
#include "preview/PreviewCursors.h"
#include "preview/ProgressWindow.h"
#include "preview/StandardPreview.h"
#include "preview/WidgetUserInterface.h"

#include <QApplication>

namespace {
TWidgetUserInterface gWidgetUi;
}

TUnit UnitNB_Find()
{
    return {QStringLiteral("NB_Find"), InitFindState, DoneFindState};
}

TUnit UnitNB_Prev()
{
    return {QStringLiteral("NB_Prev"),
            [] {
                // Widgets need a QApplication, so the check runs before anything is installed.
                if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
                    throw Exception(QStringLiteral("L'anteprima richiede una QApplication: il programma ha creato "
                                                   "una QCoreApplication o una QGuiApplication."));
                SetUserInterface(&gWidgetUi);
                InstallQtTranslations();
                RegisterProgressWindows();
                LoadPreviewCursors();
                // The factory decides on each call, by the calling thread, which kind of preview
                // to create.
                SetPreviewClass([](TComponent* owner) -> TnbPreviewWindow* {
                    // Widgets belong to the GUI thread: a print in another thread draws its
                    // pages as the preview draws them on a printer, with no window.
                    if (!Application::InMainThread())
                        return new TPreviewPageDrawer(owner);
                    return new TStandardPreview(owner);
                });
            },
            [] {
                DestroyPreviewCursors();
                RemoveQtTranslations();
                SetPreviewClass({});
                SetProgressFormFactories(nullptr, nullptr);
            }};
}

void StartWindowedEngineUnits()
{
    TUnits::Start({UnitNB_Expr(), UnitNB_Utils(), UnitNB_Prntr(), UnitNB_Find(), UnitNB_Prev(), UnitNB_Class()});
}
