#pragma once

#include "engine/expr/Variant.h"
#include "platform/locale/FormatSettings.h"
#include "platform/locale/Numbers.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The built-in functions of report expressions (STR, IF, ROUND, COPY, NUMBERTOLETTER, the money
// and euro functions, ...). The resolver reaches them after the statistic functions.

enum class TnbBuiltInCall : uint8_t {
    NotBuiltIn,         // no built-in function has this name
    Done,               // the value holds the result
    WrongArgumentCount, // the name matched, the count did not; nothing was evaluated
};

// Calls the built-in function `upperName` (the name in upper case) with its argument texts, each
// evaluated with EvaluateExpression in the function's own order and converted as it needs. An
// exception while evaluating, converting or computing passes to the caller, which records it.
// In scan mode (the aggregate registration pass) IF evaluates all three arguments and gives 1.
TnbBuiltInCall CallBuiltInFunction(const QString& upperName, const QStringList& arguments, Variant& value,
                                   bool scanMode = false);

// The rate of the lira to the euro, as a currency amount: 1936.27 lire per euro.
inline constexpr TCurrency EuroRate = TCurrency::FromRaw(19362700);

// The text repeated `count` times; the empty text for a count of 0 or less. A result beyond
// MaxFillLength characters fails (EConvertError) instead of exhausting memory.
inline constexpr qsizetype MaxFillLength = qsizetype(1) << 20;
QString FillString(int32_t count, const QString& text);
// The integer part toward zero, plus one when the rest is above zero (CeilToInt) or minus one
// when it is below (FloorToInt). Range-checked.
int32_t CeilToInt(double value);
int32_t FloorToInt(double value);
// Every letter lower case, then upper case for each ASCII letter that starts the text or follows
// a character that is no ASCII letter: "l'arte" is "L'Arte".
QString PhraseCase(const QString& text);
// The first character upper case, the rest lower case (ASCII letters only).
QString NameCase(const QString& text);
