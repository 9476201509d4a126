#pragma once

#include <QString>

#include <compare>
#include <cstdint>

// A currency amount: a signed 64-bit count of ten-thousandths, from -922337203685477.5808 to
// 922337203685477.5807. Kept exact, so money never picks up binary fractions.
struct TCurrency {
    static constexpr int64_t Scale = 10000;
    int64_t Value = 0; // ten-thousandths

    static constexpr TCurrency FromRaw(int64_t tenThousandths) { return TCurrency{tenThousandths}; }
    friend constexpr bool operator==(TCurrency, TCurrency) = default;
    friend constexpr auto operator<=>(TCurrency, TCurrency) = default;
};

// Conversions between numbers. Rounding to integers is half to even; every conversion to a
// narrower type is range-checked and a non-finite value is an error (EConvertError), never
// undefined behaviour.
namespace Numbers {
// The nearest integer, an exact half to the even neighbour.
int32_t RoundToInt32(double value);
int64_t RoundToInt64(double value);
bool TryRoundToInt32(double value, int32_t& result);
// Toward zero.
int32_t TruncToInt32(double value);
// Rounded to ten-thousandths, half to even.
TCurrency DoubleToCurrency(double value);
bool TryDoubleToCurrency(long double value, TCurrency& result);
double CurrencyToDouble(TCurrency value);
// The whole amount, rounded half to even.
int64_t CurrencyToInt64(TCurrency value);
// Throws EConvertError unless the value is finite.
double CheckFinite(double value);
} // namespace Numbers
