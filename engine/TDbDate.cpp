/*
 * Turns ISO date and time text into a TDbDateTime and back, and converts between that and
 * sqldatetime. Parse and FromStruct check the ranges as they fill the value; the text functions
 * and ToStruct format what they are given without checking it. The month counts from 1 in
 * TDbDateTime and from 0 in sqldatetime, so both struct conversions shift it. hasDate decides
 * whether Canonical writes a bare time and whether ToStruct puts in the zero date.
 */
#include "TDbDate.h"

#include "dblib7.h"

#include <cstdio>
#include <cstring>

namespace dblib {

namespace {

// Needs exactly n digits, so a sign or a blank fails; out changes only on success.
bool Digits(std::string_view t, size_t at, size_t n, int& out) {
    if (at + n > t.size()) return false;
    int v = 0;
    for (size_t k = 0; k < n; ++k) {
        char c = t[at + k];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must already be 1 to 12, because it indexes the table; both callers test the month first.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a civil date.
long DaysFromCivil(int y, int m, int d) {
    // January and February count as the end of the year before, which puts the leap day last in
    // its year.
    y -= m <= 2;
    // Division rounds towards zero, so negative years are shifted to get the floor: -1 gives era
    // -1, not 0.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long)doe - 719468;
}

// Parses 'HH:MM[:SS[.f...]]' at t[at...], up to the end.
bool ParseTime(std::string_view t, size_t at, TDbDateTime& v) {
    if (!Digits(t, at, 2, v.hour) || at + 2 >= t.size() || t[at + 2] != ':' || !Digits(t, at + 3, 2, v.minute))
        return false;
    at += 5;
    v.second = 0;
    v.micro = 0;
    if (at < t.size()) {
        if (t[at] != ':' || !Digits(t, at + 1, 2, v.second)) return false;
        at += 3;
        if (at < t.size()) {
            if (t[at] != '.') return false;
            ++at;
            // '.5' gives 500000. After six digits scale is 0, so further digits are accepted but
            // dropped without rounding.
            int scale = 100000, micro = 0;
            size_t start = at;
            while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
                micro += (t[at] - '0') * scale;
                scale /= 10;
                ++at;
            }
            if (at == start || at != t.size()) return false;
            v.micro = micro;
        }
    }
    v.hasTime = true;
    return v.hour < 24 && v.minute < 60 && v.second < 60;
}

} // namespace

bool TDbDate::Parse(std::string_view t, TDbDateTime& v) {
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    v = TDbDateTime();
    // The two dashes tell a date from a bare time, which goes to ParseTime from its first
    // character.
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
        if (!Digits(t, 0, 4, v.year) || !Digits(t, 5, 2, v.month) || !Digits(t, 8, 2, v.day)) return false;
        if (v.month < 1 || v.month > 12 || v.day < 1 || v.day > DaysInMonth(v.year, v.month)) return false;
        v.hasDate = true;
        if (t.size() == 10) return true;
        if (t[10] != ' ' && t[10] != 'T') return false;
        return ParseTime(t, 11, v);
    }
    return ParseTime(t, 0, v);
}

std::string TDbDate::DateText(const TDbDateTime& v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", v.year, v.month, v.day);
    return buf;
}

std::string TDbDate::TimeText(const TDbDateTime& v) {
    char buf[32];
    if (v.micro) std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%06d", v.hour, v.minute, v.second, v.micro);
    else std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", v.hour, v.minute, v.second);
    return buf;
}

std::string TDbDate::TimestampText(const TDbDateTime& v) { return DateText(v) + " " + TimeText(v); }

std::string TDbDate::Canonical(const TDbDateTime& v) {
    if (!v.hasDate) return TimeText(v);
    // The program's time values carry the zero date 1899-12-30: they are times of day.
    bool zeroDate = v.year == 1899 && v.month == 12 && v.day == 30;
    bool midnight = v.hour == 0 && v.minute == 0 && v.second == 0 && v.micro == 0;
    // 1899-12-30 09:30 becomes '09:30:00', but midnight on that date stays a date.
    if (zeroDate && !midnight) return TimeText(v);
    if (v.hour == 0 && v.minute == 0 && v.second == 0 && v.micro == 0) return DateText(v);
    return TimestampText(v);
}

void TDbDate::ToStruct(const TDbDateTime& v, sqldatetime& out) {
    std::memset(&out, 0, sizeof out);
    int y = v.hasDate ? v.year : 1899, m = v.hasDate ? v.month : 12, d = v.hasDate ? v.day : 30;
    out.year = (int16_t)y;
    out.month = (uint8_t)(m - 1);
    out.day = (uint8_t)d;
    long days = DaysFromCivil(y, m, d);
    // The remainder is negative before 1970, hence the extra 7. Sunday is 0: 1969-12-31 is day -1
    // and gives 3, a Wednesday.
    out.day_of_week = (uint8_t)(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    // Counts from 0, so January 1 gives 0.
    out.day_of_year = (int16_t)(days - DaysFromCivil(y, 1, 1));
    out.hour = (uint8_t)v.hour;
    out.minute = (uint8_t)v.minute;
    out.second = (uint8_t)v.second;
    out.microsecond = v.micro;
}

bool TDbDate::FromStruct(const sqldatetime& in, TDbDateTime& v) {
    v = TDbDateTime();
    v.year = in.year;
    v.month = in.month + 1;
    v.day = in.day;
    v.hour = in.hour;
    v.minute = in.minute;
    v.second = in.second;
    v.micro = in.microsecond;
    // The struct has no way to say that a part is absent, so both are marked present and Canonical
    // picks the form by value.
    v.hasDate = v.hasTime = true;
    return v.month >= 1 && v.month <= 12 && v.day >= 1 && v.day <= DaysInMonth(v.year, v.month) && v.hour < 24 &&
           v.minute < 60 && v.second < 60 && v.micro >= 0 && v.micro < 1000000;
}

} // namespace dblib
