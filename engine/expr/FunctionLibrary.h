#pragma once

#include "engine/expr/Variant.h"
#include "platform/core/StringList.h"

#include <QString>

#include <array>
#include <memory>

// A library of further functions that a host registers for report expressions. The resolver
// asks the registered libraries, in table order, for every name that nothing built in answers;
// the expression editor lists their names.
class TnbFunctionLibrary {
public:
    TnbFunctionLibrary() { List.SetSorted(true); }
    virtual ~TnbFunctionLibrary() = default;
    TnbFunctionLibrary(const TnbFunctionLibrary&) = delete;
    TnbFunctionLibrary& operator=(const TnbFunctionLibrary&) = delete;

    // Stores in `value` the result of the function at `index` of List, for up to three evaluated
    // arguments (Empty when absent).
    virtual void ComputeFunction(int index, const Variant& p1, const Variant& p2, const Variant& p3, Variant& value) = 0;

    // The function names, sorted without regard to case.
    TStringList List;
};

inline constexpr int MaxFunctionLibraries = 32;
// The registered libraries; the first FunctionLibraryCount are in use. The engine frees them
// when it shuts down (FreeFunctionLibraries).
extern std::array<std::unique_ptr<TnbFunctionLibrary>, MaxFunctionLibraries> FunctionLibraries;
extern int FunctionLibraryCount;
void FreeFunctionLibraries();

// Looks `name` up in the library's sorted list; when found, computes the function into `value`
// and returns true; otherwise returns false and leaves `value` as it was.
bool CallFunctionLibrary(TnbFunctionLibrary& library, const QString& name, const Variant& p1, const Variant& p2,
                         const Variant& p3, Variant& value);
