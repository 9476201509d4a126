#pragma once

#include <QString>

#include <array>

// The engine's constant Italian texts that several parts show.

// Display names of the 22 band types, by type code; the misspelling of type 2 is the stored text.
extern const std::array<const char*, 22> kBandTypeNames;

// Display names of the special variables, by index; index 1 marks an expression variable.
extern const std::array<const char*, 9> kSpecialVarNames;
// Tokens of the special variables in expressions, by the same index; index 1 has none.
extern const std::array<const char*, 9> kSpecialVars;

inline QString BandTypeName(int type)
{
    return type >= 0 && type < int(kBandTypeNames.size()) ? QString::fromUtf8(kBandTypeNames[size_t(type)]) : QString();
}
