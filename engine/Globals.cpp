/*
 * Keeps the engine's process-wide objects in one function-local instance, creating and freeing
 * them through the NB_Class unit. StartEngineUnits hands the units to TUnits::Start in that order.
 * The Started flag turns a second start or end into a no-op.
 */
#include "engine/Globals.h"

#include "engine/Constants.h"
#include "engine/EngineState.h"
#include "engine/expr/FunctionLibrary.h"
#include "engine/output/PrinterSettings.h"
#include "engine/output/ProgressForm.h"
#include "platform/core/Component.h"

TnbGlobals& Globals()
{
    static TnbGlobals globals;
    return globals;
}

void InitEngineGlobals()
{
    TnbGlobals& g = Globals();
    if (g.Started)
        return;
    g.Started = true;
    TnbEngineState& e = Engine();
    e.IsPrinting = false;
    g.ActiveDesigner = nullptr;
    g.PreviewList.clear();
    g.ProgressForm = CreateProgressForm();
    e.ScreenPixelsPerInch = Application::ScreenPixelsPerInch();
    g.ValueWordUpper = QStringLiteral("Valore").toUpper();
    g.ScratchLines.Clear();
    // An 8x8 check pattern whose colour follows the parity of x + y: (0,0) is white and (1,0) is
    // light grey.
    g.CheckerBitmap = QImage(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            g.CheckerBitmap.setPixel(x, y, (x + y) % 2 == 0 ? 0xFFFFFFu : 0xC0C0C0u);
    e.OutputCharset = 1;
    e.SetLastMemoValue(Variant());
    g.BandNames.clear();
    for (const char* name : kBandTypeNames)
        g.BandNames.append(QString::fromUtf8(name));
    g.SpecialVarNames.clear();
    for (const char* name : kSpecialVarNames)
        g.SpecialVarNames.append(QString::fromUtf8(name));
    e.TemplateSnapshot = nullptr;
    e.CrossRowActive = false;
}

void DoneEngineGlobals()
{
    TnbGlobals& g = Globals();
    if (!g.Started)
        return;
    g.CheckerBitmap = QImage();
    g.ScratchLines.Clear();
    g.ProgressForm.reset();
    FreeFunctionLibraries();
    // The list is copied and emptied before any preview is deleted, so the loop walks a copy that
    // freeing a preview cannot change.
    const auto previews = g.PreviewList;
    g.PreviewList.clear();
    for (TComponent* preview : previews)
        delete preview;
    g.BandNames.clear();
    g.SpecialVarNames.clear();
    g.Started = false;
}

TUnit UnitNB_Expr()
{
    // This unit has no start or end routine; it only takes its place in the order.
    return {QStringLiteral("NB_Expr"), nullptr, nullptr};
}

TUnit UnitNB_Utils()
{
    return {QStringLiteral("NB_Utils"), nullptr, nullptr};
}

TUnit UnitNB_Prntr()
{
    return {QStringLiteral("NB_Prntr"), InitPrinterSettings, DonePrinterSettings};
}

TUnit UnitNB_Class()
{
    return {QStringLiteral("NB_Class"), InitEngineGlobals, DoneEngineGlobals};
}

void StartEngineUnits()
{
    TUnits::Start({UnitNB_Expr(), UnitNB_Utils(), UnitNB_Prntr(), UnitNB_Class()});
}
