/*
 * Converts between calendar dates, clock times, text and TDateTime, a double that counts days from
 * 30.12.1899 with the time of day as its fraction. Dates pass through day numbers from 1970-01-01,
 * shifted by DelphiEpoch, and texts follow the shared FormatSettings. For negative values the
 * fraction still counts as a plain time of day, a rule that decoding and parsing both keep. The
 * Try functions report bad input by returning false; EncodeDate and EncodeTime give 0 instead.
 */
#include "core/DateTime.h"

#include "core/Text.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day comes last and the month formula needs no leap
    // case.
    y -= m <= 2;
    // Division truncates toward zero; subtracting 399 first makes negative years round down, which
    // keeps yoe within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1899-12-30 era is 4, yoe 299, doy 304 and doe 109511: 584388 + 109511 - 719468 = -25569,
    // the value of DelphiEpoch.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil: finds the 400-year era of 146097 days, the year within it, then
// the month counted from March. January and February (mp 10 and 11) belong to the next calendar
// year, hence the 1 added at the end.
void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// 30.12.1899 as days since 1970-01-01.
const long long DelphiEpoch = DaysFromCivil(1899, 12, 30);

// Splits a text into runs of digits; false when anything but digits and the separator appears.
bool SplitNumbers(const std::string& text, char separator, std::vector<int>& numbers) {
    numbers.clear();
    std::string current;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            current += c;
            // The limit of four digits also keeps std::stoi from overflowing.
            if (current.size() > 4) return false;
        } else if (c == separator) {
            if (current.empty()) return false;
            numbers.push_back(std::stoi(current));
            current.clear();
        } else {
            return false;
        }
    }
    // Rejects an empty text and a trailing separator, as in "1.2.".
    if (current.empty()) return false;
    numbers.push_back(std::stoi(current));
    return true;
}

// Only widens: a number with more digits than the width is kept whole.
std::string Pad(int value, int width) {
    std::string s = std::to_string(value);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

} // namespace

// One shared instance, so a change made through the reference affects later formatting and
// parsing.
TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    // The month is tested before DaysInMonth is asked for its length; on failure the result is
    // left untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    result = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                 DelphiEpoch);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // 06:00 is 21600000 of the day's 86400000 milliseconds, so 0.25.
    result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

// An invalid date gives 0, which is also 30.12.1899; only TryEncodeDate tells the two apart.
TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r = 0;
    return TryEncodeDate(year, month, day, r) ? r : 0;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime r = 0;
    return TryEncodeTime(hour, minute, second, msec, r) ? r : 0;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    CivilFromDays(static_cast<long long>(std::trunc(value)) + DelphiEpoch, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
    // The absolute value makes -1.25 read as 06:00 on day -1, matching the truncation in
    // DecodeDate.
    double frac = std::fabs(value - std::trunc(value));
    long long ms = std::llround(frac * MSecsPerDay);
    // Rounding can reach a full day. It is held at 23:59:59.999, because hour 24 would be out of
    // range and the date is decoded separately.
    if (ms >= static_cast<long long>(MSecsPerDay)) ms = static_cast<long long>(MSecsPerDay) - 1;
    msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    second = static_cast<int>(ms % 60);
    ms /= 60;
    minute = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

int DayOfWeek(TDateTime value) {
    // 30.12.1899 was a Saturday (7).
    long long d = static_cast<long long>(std::trunc(value));
    // Adding 7 lifts a negative remainder, and 6 puts day 0 on Saturday: day 0 gives 6, returned
    // as 7, and day 1 gives 0, returned as 1 for Sunday.
    int r = static_cast<int>(((d % 7) + 7 + 6) % 7);
    return r + 1;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime Now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count() %
              1000;
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
}

TDateTime Date() { return DateOf(Now()); }

std::string FormatDateTime(const std::string& format, TDateTime value) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    std::string out;
    size_t i = 0;
    // Counts how often the letter repeats from position i, ignoring case; the count picks the
    // padding.
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < format.size() && std::tolower(static_cast<unsigned char>(format[i + n])) == c) ++n;
        return n;
    };
    while (i < format.size()) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        // The letter m is the month and n the minute, so "dd.mm.yy hh:nn" gives "05.03.24 07:09".
        // Other characters are copied as they stand.
        size_t n = (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's' || c == 'z') ? run(c) : 0;
        switch (n ? c : '\0') {
        case 'd': out += Pad(d, n >= 2 ? 2 : 1); break;
        case 'm': out += Pad(mo, n >= 2 ? 2 : 1); break;
        case 'y': out += n <= 2 ? Pad(y % 100, 2) : Pad(y, 4); break;
        case 'h': out += Pad(h, n >= 2 ? 2 : 1); break;
        case 'n': out += Pad(mi, n >= 2 ? 2 : 1); break;
        case 's': out += Pad(s, n >= 2 ? 2 : 1); break;
        case 'z': out += Pad(ms, n >= 3 ? 3 : 1); break;
        default:
            out += format[i];
            n = 1;
            break;
        }
        i += n;
    }
    return out;
}

std::string DateToStr(TDateTime value) { return FormatDateTime(FormatSettings().ShortDateFormat, value); }
std::string TimeToStr(TDateTime value) { return FormatDateTime(FormatSettings().LongTimeFormat, value); }

std::string DateTimeToStr(TDateTime value) {
    std::string s = DateToStr(value);
    // Midnight has no fraction, so a value at exactly 00:00 is written as a date alone.
    if (value != std::trunc(value)) s += " " + TimeToStr(value);
    return s;
}

bool TryStrToDate(const std::string& text, TDateTime& result) {
    const TFormatSettings& fs = FormatSettings();
    std::vector<int> n;
    if (!SplitNumbers(Trim(text), fs.DateSeparator, n) || n.size() < 2 || n.size() > 3) return false;
    // Order of day, month and year as the short date format gives them.
    std::string order;
    // The first appearance of each letter counts: "yyyy-mm-dd" gives "ymd". A format lacking one
    // of the three falls back to day, month, year.
    for (char c : fs.ShortDateFormat) {
        char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
    }
    if (order.size() != 3) order = "dmy";
    int day = 0, month = 0, year = 0;
    int now_year, now_month, now_day;
    DecodeDate(Date(), now_year, now_month, now_day);
    bool year_given = n.size() == 3;
    size_t k = 0;
    for (char part : order) {
        if (part == 'y' && !year_given) continue;
        // With two numbers the year is skipped above, so k stays within n in both cases.
        int v = n[k++];
        if (part == 'd') day = v;
        else if (part == 'm') month = v;
        else year = v;
    }
    if (!year_given) {
        year = now_year;
    } else if (year < 100) {
        // In 2024 with a window of 50 the threshold is 1974: 80 becomes 1980, while 30 becomes
        // 1930, falls below it and moves on to 2030. A window of 0 takes the current century.
        int threshold = now_year - fs.TwoDigitYearCenturyWindow;
        year += threshold / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < threshold) year += 100;
    }
    return TryEncodeDate(year, month, day, result);
}

bool TryStrToTime(const std::string& text, TDateTime& result) {
    std::vector<int> n;
    // Seconds may be left out and count as 0; a fourth number is refused.
    if (!SplitNumbers(Trim(text), FormatSettings().TimeSeparator, n) || n.size() < 2 || n.size() > 3) return false;
    return TryEncodeTime(n[0], n[1], n.size() == 3 ? n[2] : 0, 0, result);
}

bool TryStrToDateTime(const std::string& text, TDateTime& result) {
    std::string t = Trim(text);
    // The first blank parts date from time. Without one the whole text must be a date, and the
    // time stays 0.
    size_t blank = t.find(' ');
    TDateTime date = 0, time = 0;
    if (blank == std::string::npos) {
        if (!TryStrToDate(t, date)) return false;
    } else if (!TryStrToDate(t.substr(0, blank), date) || !TryStrToTime(t.substr(blank + 1), time)) {
        return false;
    }
    // Before 30.12.1899 the date is negative, so the time is subtracted: 29.12.1899 06:00 is -1 -
    // 0.25 = -1.25. Adding it would give -0.75, which decodes as 18:00 on day 0.
    result = date + (date < 0 ? -time : time);
    return true;
}
