#include "preview/PreviewUnits.h"

#include "engine/Globals.h"
#include "preview/ProgressWindow.h"
#include "preview/WidgetUserInterface.h"

namespace {
TWidgetUserInterface gWidgetUi;
}

TUnit UnitNB_Find()
{
    return {QStringLiteral("NB_Find"), nullptr, nullptr};
}

TUnit UnitNB_Prev()
{
    return {QStringLiteral("NB_Prev"),
            [] {
                SetUserInterface(&gWidgetUi);
                RegisterProgressWindows();
            },
            [] { SetProgressFormFactories(nullptr, nullptr); }};
}

void StartWindowedEngineUnits()
{
    TUnits::Start({UnitNB_Expr(), UnitNB_Utils(), UnitNB_Prntr(), UnitNB_Find(), UnitNB_Prev(), UnitNB_Class()});
}
