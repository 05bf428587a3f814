/*
 * Quotes a connection string value only when it needs it: an empty value stays empty, while a;b"c
 * becomes "a;b""c".
 */
#include "core/ConnectValue.h"

#include <cctype>

std::string ConnectValue(std::string_view value) {
    bool plain =
        value.find_first_of(";\"") == std::string_view::npos &&
        (value.empty() || (!std::isspace((unsigned char)value.front()) && !std::isspace((unsigned char)value.back())));
    if (plain) return std::string(value);
    std::string out;
    out.reserve(value.size() + 2);
    out += '"';
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}
