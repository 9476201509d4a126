/*
 * Converts between TDateTime, a double counting days from 1899-12-30 with the time of day as its
 * fraction, and Qt's date and time types. Before the epoch, the whole part is the negative day and
 * the fraction's magnitude is the time since midnight, in both directions.
 */
#include "platform/DateTime.h"

#include <QFileInfo>

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
}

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
    // Example: -1.25 splits into day -1 (1899-12-29) and fraction 0.25, giving 06:00, the inverse
    // of FromQDateTime's negative branch.
    const double day = std::trunc(value);
    const double frac = std::fabs(value - day);
    qint64 ms = qint64(std::nearbyint(frac * MSecsPerDay));
    QDate date = kEpoch.addDays(qint64(day));
    // A fraction just under 1 can round to a whole day of milliseconds, which QTime cannot hold,
    // so it becomes midnight of the next calendar day.
    if (ms >= qint64(MSecsPerDay)) {
        ms -= qint64(MSecsPerDay);
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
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
    // Years are held to 1..9999 although QDate accepts a wider range.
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
    ToQDateTime(value).date().getDate(&year, &month, &day);
}

void DateTime::DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    const QTime t = ToQDateTime(value).time();
    hour = t.hour();
    minute = t.minute();
    second = t.second();
    msec = t.msec();
}

int DateTime::DayOfWeek(TDateTime value)
{
    // Qt numbers Monday 1 to Sunday 7; this makes Sunday 1 and Saturday 7, e.g. 7 % 7 + 1 = 1 and
    // Monday 1 % 7 + 1 = 2.
    return ToQDateTime(value).date().dayOfWeek() % 7 + 1;
}

TDateTime DateTime::FileDateTime(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A missing file gives 0, the epoch itself, not an error.
    if (!info.exists())
        return 0;
    return FromQDateTime(info.lastModified());
}
