/*
 * Keeps the process-wide table of host function libraries and dispatches a function name to one
 * library.
 */
#include "engine/expr/FunctionLibrary.h"

std::array<std::unique_ptr<TnbFunctionLibrary>, MaxFunctionLibraries> FunctionLibraries;
int FunctionLibraryCount = 0;

void FreeFunctionLibraries()
{
    // Every slot is reset, not just the first FunctionLibraryCount.
    for (std::unique_ptr<TnbFunctionLibrary>& library : FunctionLibraries)
        library.reset();
    FunctionLibraryCount = 0;
}

bool CallFunctionLibrary(TnbFunctionLibrary& library, const QString& name, const Variant& p1, const Variant& p2,
                         const Variant& p3, Variant& value)
{
    int index = 0;
    // The index Find gives on the sorted list is the one ComputeFunction receives.
    if (!library.List.Find(name, index))
        return false;
    library.ComputeFunction(index, p1, p2, p3, value);
    return true;
}
