#include "platform/locale/DateTime.h"

#include <QFileInfo>

#include <cmath>
#include <cstdint>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr int64_t kEpochToUnixDays = 25569; // 30 December 1899 to 1 January 1970
constexpr int64_t kMSecsPerDay = 86400000;

// The day and the milliseconds into it of a date-time, as QDateTime would hold them: the day
// truncated toward zero, the fraction counted forward from midnight even before the epoch, and
// a time that rounds up to midnight moved to the next day.
struct TDayTime {
    int64_t Day;
    int64_t MSecs;
};

TDayTime SplitDayTime(TDateTime value)
{
    const double day = std::trunc(value);
    int64_t ms = int64_t(std::nearbyint(std::fabs(value - day) * DateTime::MSecsPerDay));
    int64_t whole = int64_t(day);
    if (ms >= kMSecsPerDay) {
        ms -= kMSecsPerDay;
        ++whole;
    }
    return {whole, ms};
}

// The proleptic Gregorian date of a day count from 1 January 1970, by calendar arithmetic in
// 400-year eras; a date-time is a day count, so decoding it needs no time zone. The year
// before 1 is -1, as QDate numbers it.
void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;                                  // [0, 146096]
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // [0, 399]
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);           // [0, 365]
    const int64_t mp = (5 * doy + 2) / 153;                                // [0, 11], from March
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    int64_t y = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (y <= 0)
        --y;
    year = int(y);
}
} // namespace

TDateTime DateTime::FromDate(const QDate& date)
{
    return double(kEpoch.daysTo(date));
}

QDate DateTime::ToDate(TDateTime value)
{
    return kEpoch.addDays(qint64(std::trunc(value)));
}

TDateTime DateTime::FromQDateTime(const QDateTime& dt)
{
    const double days = FromDate(dt.date());
    const double frac = double(dt.time().msecsSinceStartOfDay()) / MSecsPerDay;
    // Before the epoch the fraction still counts forward from midnight, with a negative day.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime DateTime::ToQDateTime(TDateTime value)
{
    const TDayTime t = SplitDayTime(value);
    return QDateTime(kEpoch.addDays(t.Day), QTime::fromMSecsSinceStartOfDay(int(t.MSecs)));
}

TDateTime DateTime::Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime DateTime::Date()
{
    return FromDate(QDate::currentDate());
}

TDateTime DateTime::Time()
{
    return double(QTime::currentTime().msecsSinceStartOfDay()) / MSecsPerDay;
}

bool DateTime::TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    result = FromDate(QDate(year, month, day));
    return true;
}

bool DateTime::TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

void DateTime::DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    CivilFromDays(SplitDayTime(value).Day - kEpochToUnixDays, year, month, day);
}

void DateTime::DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    const int64_t ms = SplitDayTime(value).MSecs;
    hour = int(ms / 3600000);
    minute = int(ms / 60000 % 60);
    second = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

int DateTime::DayOfWeek(TDateTime value)
{
    // Day 0, 30 December 1899, was a Saturday (7).
    const int64_t weekday = SplitDayTime(value).Day % 7;
    return int((weekday + 7 + 6) % 7) + 1;
}

TDateTime DateTime::FileDateTime(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return 0;
    return FromQDateTime(info.lastModified());
}
