#pragma once

#include "platform/core/StringList.h"

// The descriptions of the built-in functions that the expression editor shows, grouped by
// category: one line per function (UTF-8), "NAME=category |syntax |description".
inline constexpr int FunctionCatalogueCount = 43;
extern const char* const FunctionCatalogue[FunctionCatalogueCount];

// Further lines of the same form; empty unless a host adds its own.
TStringList& ExtraFunctionDescriptions();
