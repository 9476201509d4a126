#pragma once

#include <QDateTime>

// Date-times are doubles counting days from 30 December 1899; the fraction is the time of day.
using TDateTime = double;

namespace DateTime {
constexpr double MSecsPerDay = 86400000.0;
TDateTime Now();
TDateTime Date(); // today, no time
TDateTime Time(); // time of day only
TDateTime FromQDateTime(const QDateTime& dt);
QDateTime ToQDateTime(TDateTime value);
TDateTime FromDate(const QDate& date);
QDate ToDate(TDateTime value);
// False when the date is not a valid calendar date.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
// Day of the week, 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);
// Last-write time of a file in local time, to the millisecond; 0 when the file does not exist.
TDateTime FileDateTime(const QString& fileName);
} // namespace DateTime
