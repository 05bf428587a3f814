#pragma once
// Date and time values as the program keeps them: a double counting days since 30.12.1899, its
// fraction being the time of day. Texts follow the process-wide formats (FormatSettings), which the
// program sets once at start: dates "dd.mm.yyyy", times "hh:nn", decimal separator ".".

#include <string>

using TDateTime = double;

struct TFormatSettings {
    char DecimalSeparator = '.';
    char DateSeparator = '.';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd.mm.yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    int TwoDigitYearCenturyWindow = 50;
};

// The process-wide formats.
TFormatSettings& FormatSettings();

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
// As the Try forms; an invalid date or time gives 0.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
// 1 for Sunday up to 7 for Saturday.
int DayOfWeek(TDateTime value);
// The date part alone (time of day cut off).
TDateTime DateOf(TDateTime value);

TDateTime Date();
TDateTime Now();

// Format letters: d dd m mm yy yyyy h hh n nn s ss z zzz; any other character is copied.
std::string FormatDateTime(const std::string& format, TDateTime value);
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);

// Reads day, month and year in the order of the short date format; the year may be left out (the
// current one) or given with two digits (the century window decides).
bool TryStrToDate(const std::string& text, TDateTime& result);
// Hours and minutes, optionally seconds.
bool TryStrToTime(const std::string& text, TDateTime& result);
// A date, optionally followed by a blank and a time.
bool TryStrToDateTime(const std::string& text, TDateTime& result);
