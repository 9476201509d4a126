#pragma once

#include "platform/locale/DateTime.h"
#include "platform/locale/FormatSettings.h"
#include "platform/locale/Numbers.h"

#include <QString>

#include <cstdint>

// The locale's conversions between numbers, dates and text. Every function works on the settings
// passed in; none reads or changes a process-wide value, so "for one call" means "on a copy".
//
// Numbers are taken to 15 significant digits (what a double holds) before any further rounding
// to the digits a format asks for; that second rounding is half away from zero on the decimal
// digits, so 1.005 shown with two decimals is 1,01, as the user reads the number.

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The shortest general form with up to 15 significant digits: fixed notation when the number has
// at most 15 integer digits and is at least 0.00001, else scientific as "1,5E20" or "1E-10"
// (no plus sign, no padding of the exponent). Infinities and NaN give "INF", "-INF", "NAN".
QString FloatToStr(double value, const TFormatSettings& fs);

// ffGeneral: as FloatToStr with `precision` digits and at least `digits` exponent digits.
// ffExponent: "-d,ddddE+ddd": `precision` mantissa digits, at least `digits` exponent digits.
// ffFixed: `digits` decimals (0 to 18) after rounding to `precision` significant digits;
// ffNumber: the same with thousands separators; ffCurrency: ffNumber placed by the currency
// format. When the number has more integer digits than `precision`, ffFixed, ffNumber and
// ffCurrency fall back to the scientific form of ffGeneral. A value that rounds to zero is
// written without a minus sign.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs);

// Number patterns: "0" a digit always shown, "#" a digit shown when significant, the first "."
// the decimal separator, "," anywhere in the integer part turns on thousands separators,
// "E+"/"E-"/"e+"/"e-" followed by "0"s an exponent (E+ always signed, E- signed only when
// negative), text between single or double quotes and any other character literal. Up to three
// sections separated by ";": positive, negative (written without a minus sign), zero (used when
// the value rounds to zero); an empty or missing section falls back to the first. The digits in
// excess of the integer placeholders go to the first one; leading zeros start at the leftmost
// "0". A section without placeholders shows only its literals. An empty pattern is FloatToStr.
QString FormatFloat(const QString& pattern, double value, const TFormatSettings& fs);

// Date-time patterns, letters in any case: c (short date, then the long time unless it is
// midnight), d dd (day), ddd dddd (short and long day name), ddddd dddddd (short and long date
// format), m mm (month, or minutes right after an hour), mmm mmmm (short and long month name),
// y yy (two-digit year), yyy yyyy (four-digit year), h hh (hour; 12-hour when the pattern holds
// an am/pm marker), n nn (minutes), s ss (seconds), z zzz (milliseconds), t tt (short and long
// time format), am/pm a/p (written in the case of the pattern), ampm (the locale's AM and PM
// texts), "/" the date separator, ":" the time separator, text between quotes literal. An
// empty pattern is "c".
QString FormatDateTime(const QString& pattern, TDateTime value, const TFormatSettings& fs);

// The locale's usual text of a date-time: the short date when the day part is not zero, the long
// time when the time part is not zero, both separated by a blank; midnight of day zero gives the
// long time "00:00:00".
QString DateTimeToStr(TDateTime value, const TFormatSettings& fs);

// Blanks around the number are allowed; then an optional sign, digits with the locale's decimal
// separator (digits may be missing on one side of it), and an optional exponent "E"/"e" with an
// optional sign. No thousands separators, no "INF" or "NAN". A number too large for a double is
// not a number; one too small to represent is 0.
bool TryStrToFloat(const QString& text, double& result, const TFormatSettings& fs);
// EConvertError "'%s' non è un valore numerico con virgola valido".
double StrToFloat(const QString& text, const TFormatSettings& fs);

// Decimal digits with an optional sign and blanks around them, within the signed 32-bit range.
bool TryStrToInt(const QString& text, int32_t& result);
// EConvertError "'%s' non è un valore numerico valido".
int32_t StrToInt(const QString& text);

// A number as TryStrToFloat reads it, kept exact to ten-thousandths (further decimals rounded
// half to even) when it has no exponent.
bool TryStrToCurr(const QString& text, TCurrency& result, const TFormatSettings& fs);
TCurrency StrToCurr(const QString& text, const TFormatSettings& fs);

// The amount with the locale's decimal separator, no thousands separators, a leading "-" when
// negative and only the decimals that are not trailing zeros.
QString CurrToStr(TCurrency value, const TFormatSettings& fs);
// ffFixed and ffNumber as FloatToStrF; ffCurrency: thousands separators, `digits` decimals and
// the locale's symbol placed by CurrencyFormat and NegCurrFormat. Rounding to fewer than four
// decimals is half away from zero.
QString CurrToStrF(TCurrency value, TFloatFormat format, int digits, const TFormatSettings& fs);
// The number text of an amount placed with the currency symbol as the formats 0-3 (positive) and
// 0-15 (negative) of the locale settings say.
QString PlaceCurrencySymbol(const QString& digits, bool negative, int positiveFormat, int negativeFormat,
                            const TFormatSettings& fs);

// Dates in the order of the short date format (day, month and year as they first appear in it),
// separated by the date separator; a missing year is the current year; a year of one or two
// digits falls within the 100 years that start 50 years before the current year.
bool TryStrToDate(const QString& text, TDateTime& result, const TFormatSettings& fs);
// EConvertError "'%s' non è una data valida".
TDateTime StrToDate(const QString& text, const TFormatSettings& fs);
// Hours and minutes, optionally seconds and milliseconds after a ".", separated by the time
// separator, optionally followed by the locale's AM/PM texts or "AM"/"PM" in any case.
bool TryStrToTime(const QString& text, TDateTime& result, const TFormatSettings& fs);
// EConvertError "'%s' non è un orario valido".
TDateTime StrToTime(const QString& text, const TFormatSettings& fs);
// A date optionally followed by blanks and a time, or a time alone (day zero).
bool TryStrToDateTime(const QString& text, TDateTime& result, const TFormatSettings& fs);
// EConvertError "'%s' non è una data e ora valida".
TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs);
