#pragma once

#include "platform/locale/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/locale/FormatSettings.h"
#include "platform/locale/Numbers.h"

#include <QString>

#include <cstdint>

// The kinds of value the expression language meets. Int64 comes only from data fields and
// behaves like Integer; Boolean exists only at the edges (handler results, fields), since inside
// an expression truth values are the Integers 1 and 0.
enum class TVarType : uint8_t { Empty, Null, Integer, Int64, Float, Currency, DateTime, Text, Boolean };

// An arithmetic failure: a division by zero, or a result that is not a finite number.
class EMathError : public Exception {
public:
    using Exception::Exception;
};

// A division, DIV or MOD by zero, which the evaluator names as such.
class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError(QStringLiteral("Divisione per zero")) {}
};

// The tagged value of every expression, variable, aggregate and event argument. Default
// constructed it is Empty. Conversions read and write text with the locale settings passed in
// (the process's settings unless told otherwise) and throw EConvertError when they fail; a Null
// converts to nothing.
class Variant {
public:
    Variant() noexcept = default;
    explicit Variant(int32_t value) noexcept : FType(TVarType::Integer), FInt(value) {}
    explicit Variant(int64_t value) noexcept : FType(TVarType::Int64), FInt(value) {}
    explicit Variant(double value) noexcept : FType(TVarType::Float), FFloat(value) {}
    explicit Variant(TCurrency value) noexcept : FType(TVarType::Currency), FInt(value.Value) {}
    explicit Variant(QString text) noexcept : FType(TVarType::Text), FText(std::move(text)) {}
    explicit Variant(const char* utf8) : FType(TVarType::Text), FText(QString::fromUtf8(utf8)) {}
    static Variant Null();
    static Variant FromDateTime(TDateTime value);
    static Variant FromBoolean(bool value);

    TVarType Type() const { return FType; }
    bool IsEmpty() const { return FType == TVarType::Empty; }
    bool IsNull() const { return FType == TVarType::Null; }
    bool IsText() const { return FType == TVarType::Text; }
    // Empty or Null: no value to show.
    bool IsUnassigned() const { return FType == TVarType::Empty || FType == TVarType::Null; }
    void Clear() { *this = Variant(); }

    // The stored content of the matching kind, unconverted.
    int64_t RawInteger() const { return FInt; } // Integer, Int64, Boolean (1/0), Currency ticks
    double RawFloat() const { return FFloat; }  // Float, DateTime
    const QString& RawText() const { return FText; }
    TCurrency RawCurrency() const { return TCurrency{FInt}; }

    // Empty is 0; a Text is read as a number with the locale's decimal separator; a Date-time is
    // its day count; Boolean true is -1.
    double ToFloat(const TFormatSettings& fs = DefaultFormatSettings()) const;
    // Rounded to the nearest integer, an exact half to the even one; range-checked.
    int32_t ToInteger(const TFormatSettings& fs = DefaultFormatSettings()) const;
    int64_t ToInt64(const TFormatSettings& fs = DefaultFormatSettings()) const;
    // Rounded to ten-thousandths, half to even; range-checked. A Text is read exactly.
    TCurrency ToCurrency(const TFormatSettings& fs = DefaultFormatSettings()) const;
    // A number is a day count; a Text is read with the locale's date and time formats.
    TDateTime ToDateTime(const TFormatSettings& fs = DefaultFormatSettings()) const;
    // Empty is the empty text; numbers in the locale's form (Float: 15 significant digits);
    // Booleans are "True" and "False".
    QString ToText(const TFormatSettings& fs = DefaultFormatSettings()) const;
    // The truth test of the language: false is a number that rounds to 0, Empty, Boolean false,
    // and a Text that reads as such a number or as "False" (any case); a Text reading as "True"
    // or as another number is true; any other Text fails. Null must be handled by the caller: it
    // is neither (this throws for it).
    bool IsFalse(const TFormatSettings& fs = DefaultFormatSettings()) const;

    // Same kind and same content (NaN equals NaN); the language's own comparison is VarCompare.
    friend bool operator==(const Variant& a, const Variant& b);
    // "Integer 5", "Text 'ab'": for messages of tests and logs.
    QString DebugText() const;

private:
    TVarType FType = TVarType::Empty;
    union {
        int64_t FInt = 0;
        double FFloat;
    };
    QString FText;
};

// The plain text of a value for showing it: Empty and Null give the empty text, anything else
// its ToText.
QString VarToPlainText(const Variant& value, const TFormatSettings& fs = DefaultFormatSettings());

enum class TVarOp : uint8_t { Add, Subtract, Multiply, Divide, IntDivide, Modulus, And, Or };

// The operators of the language on two values, by the kinds of both; see Variant.cpp for the
// table. Throws EConvertError when an operand cannot be converted and EMathError for a division
// by zero or a non-finite result.
Variant VarArith(TVarOp op, const Variant& a, const Variant& b, const TFormatSettings& fs = DefaultFormatSettings());

// -1, 0 or 1. Null equals Null and orders below everything else. Throws like VarArith when a
// needed conversion fails.
int VarCompare(const Variant& a, const Variant& b, const TFormatSettings& fs = DefaultFormatSettings());
