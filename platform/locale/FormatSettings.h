#pragma once

#include <QString>

#include <array>

// The locale's number, date, time and currency conventions, as one value. Conversions take it as
// a parameter; an operation that changes settings "for one call" works on a modified copy.
struct TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;
    QString CurrencyString = QStringLiteral("$");
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int CurrencyFormat = 0;
    // 0 "($1)" ... 15 "(1 $)", the platform's sixteen negative currency forms
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;

    // Italian conventions: "," "." "/" ":" and the euro with two decimals.
    static TFormatSettings Italian();
    // Read once from the system locale at start-up.
    static TFormatSettings FromSystemLocale();
};

// The process's settings, read from the system locale on first use; tests set them explicitly.
TFormatSettings& DefaultFormatSettings();
