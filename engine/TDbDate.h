// Dates and times as the engine stores them: ISO-8601 text. A date is 'YYYY-MM-DD', a time
// 'HH:MM:SS[.ffffff]', a timestamp 'YYYY-MM-DD HH:MM:SS[.ffffff]'; a timestamp whose time is
// midnight is stored and bound as the bare date, and one on the zero date 1899-12-30 with a
// time as the bare time, so that date, time and timestamp values compare and order correctly
// against each other as text.
#pragma once

#include <string>
#include <string_view>

struct sqldatetime;

namespace dblib {

struct TDbDateTime {
    int year = 0, month = 1, day = 1; // month 1-12
    int hour = 0, minute = 0, second = 0, micro = 0;
    bool hasDate = false, hasTime = false;
};

class TDbDate {
public:
    // Accepts 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM[:SS[.f...]]' (also with 'T'), 'HH:MM[:SS[.f]]'.
    static bool Parse(std::string_view text, TDbDateTime& out);
    // The stored form of a date-time value (midnight gives the bare date).
    static std::string Canonical(const TDbDateTime& v);
    static std::string DateText(const TDbDateTime& v);
    static std::string TimeText(const TDbDateTime& v);
    static std::string TimestampText(const TDbDateTime& v);
    static void ToStruct(const TDbDateTime& v, sqldatetime& out);
    static bool FromStruct(const sqldatetime& in, TDbDateTime& out);
};

} // namespace dblib
