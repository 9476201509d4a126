#pragma once

#include "platform/core/Application.h"

// The window library's units, started between the engine's in the documented order.
TUnit UnitNB_Find();
TUnit UnitNB_Prev();
// Starts the engine with real windows: NB_Expr, NB_Utils, NB_Prntr, NB_Find, NB_Prev, NB_Class.
// The barcode object's unit (UnitNB_CBar, of the barcode library, which this one does not link)
// is started apart by the programs that print barcodes.
void StartWindowedEngineUnits();
