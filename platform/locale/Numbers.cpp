/*
 * Converts doubles to 32- and 64-bit integers and to a fixed-point currency counted in
 * ten-thousandths, and converts currency back. Each throwing converter first calls CheckFinite,
 * then rounds with nearbyint and range-checks the rounded value. A non-finite input therefore gets
 * its own message, and an out-of-range input reports the value it was given. The Try forms return
 * false where the others throw.
 */
#include "platform/locale/Numbers.h"

#include "platform/core/Exception.h"

#include <cmath>
#include <limits>

namespace {
[[noreturn]] void ThrowIntegerRange(double value)
{
    // Seventeen significant digits are enough to round-trip any double, so the message shows the
    // exact value that failed.
    throw EConvertError(QStringLiteral("Il valore %1 è fuori dall'intervallo dei numeri interi").arg(value, 0, 'g', 17));
}

[[noreturn]] void ThrowNotFinite()
{
    throw EConvertError(QStringLiteral("Operazione in virgola mobile non valida"));
}
} // namespace

double Numbers::CheckFinite(double value)
{
    if (!std::isfinite(value))
        ThrowNotFinite();
    return value;
}

bool Numbers::TryRoundToInt32(double value, int32_t& result)
{
    if (!std::isfinite(value))
        return false;
    const double r = std::nearbyint(value);
    // The range is checked after rounding. Under the default rounding mode, 2147483647.4 becomes
    // 2147483647 and passes, while 2147483647.5 rounds to the even 2147483648 and is rejected.
    if (r < -2147483648.0 || r > 2147483647.0)
        return false;
    result = int32_t(r);
    return true;
}

int32_t Numbers::RoundToInt32(double value)
{
    CheckFinite(value);
    int32_t result;
    if (!TryRoundToInt32(value, result))
        ThrowIntegerRange(value);
    return result;
}

int64_t Numbers::RoundToInt64(double value)
{
    CheckFinite(value);
    const double r = std::nearbyint(value);
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        ThrowIntegerRange(value);
    return int64_t(r);
}

int32_t Numbers::TruncToInt32(double value)
{
    CheckFinite(value);
    const double t = std::trunc(value);
    if (t < -2147483648.0 || t > 2147483647.0)
        ThrowIntegerRange(value);
    return int32_t(t);
}

bool Numbers::TryDoubleToCurrency(long double value, TCurrency& result)
{
    if (!std::isfinite(value))
        return false;
    // The long double product keeps the ten-thousandths of every double that fits the range.
    const long double ticks = std::nearbyint(value * 10000.0L);
    // For example, 1.23456 gives 12345.6 ticks, which rounds to 12346.
    if (ticks < -9223372036854775808.0L || ticks > 9223372036854775807.0L)
        return false;
    result.Value = int64_t(ticks);
    return true;
}

TCurrency Numbers::DoubleToCurrency(double value)
{
    CheckFinite(value);
    TCurrency result;
    if (!TryDoubleToCurrency(value, result))
        throw EConvertError(QStringLiteral("Il valore %1 è fuori dall'intervallo della valuta").arg(value, 0, 'g', 17));
    return result;
}

double Numbers::CurrencyToDouble(TCurrency value)
{
    return double(value.Value) / 10000.0;
}

int64_t Numbers::CurrencyToInt64(TCurrency value)
{
    // Rounds half to even by hand. 25000 gives q 2, r 5000 and twice 10000, and q is even, so the
    // result stays 2. 35000 gives 4. -15000 gives q -1 and r -5000, and q is odd, so the result is
    // -2.
    int64_t q = value.Value / TCurrency::Scale;
    const int64_t r = value.Value % TCurrency::Scale; // sign of the dividend
    const int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > TCurrency::Scale || (twice == TCurrency::Scale && (q % 2) != 0))
        q += r < 0 ? -1 : 1;
    return q;
}
