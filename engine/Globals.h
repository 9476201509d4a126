#pragma once

#include "platform/core/Application.h"
#include "platform/core/StringList.h"

#include <QImage>
#include <QStringList>

#include <memory>
#include <vector>

class TComponent;
class TnbDesigner;
class TProgressForm;

// What the engine creates once when it starts and frees when it ends.
struct TnbGlobals {
    std::vector<TComponent*> PreviewList; // preview windows still open
    std::unique_ptr<TProgressForm> ProgressForm;
    QString ValueWordUpper;               // "VALORE"
    TStringList ScratchLines;             // work list of the stream readers and writers
    QImage CheckerBitmap;                 // design-mode pattern of band objects
    QStringList BandNames;
    QStringList SpecialVarNames;
    TnbDesigner* ActiveDesigner = nullptr; // no report designer in this system
    bool Started = false;
};

TnbGlobals& Globals();

void InitEngineGlobals();
void DoneEngineGlobals();

// The engine's units with their start and end, in the documented order; the windowing library
// and the barcode object put theirs between and after them.
TUnit UnitNB_Expr();
TUnit UnitNB_Utils();
TUnit UnitNB_Prntr();
TUnit UnitNB_Class();
// Starts the engine's own units, for programs without windows (and tests).
void StartEngineUnits();
