#include "dataaccess/SaMessages.h"

namespace {

// Replaces %s and %d in order by the given texts; a text is never itself scanned for placeholders.
std::string Fill(const char* format, const std::string* args, size_t count) {
    std::string out;
    size_t next = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && next < count) {
            out += args[next++];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

std::string SaFormat(const char* format, const std::string& text) { return Fill(format, &text, 1); }

std::string SaFormat(const char* format, const std::string& text, long long number) {
    const std::string args[2] = {text, std::to_string(number)};
    return Fill(format, args, 2);
}
