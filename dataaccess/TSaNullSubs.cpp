/*
 * Keeps the null substitutes as one flat vector with names at even indices and their values right
 * after them. Parse replaces the former content, and Lookup relies on that pairing.
 */
#include "dataaccess/TSaNullSubs.h"

#include "core/Text.h"

void TSaNullSubs::Parse(const std::string& text) {
    Clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (item.empty()) break;
        size_t blank = item.find(' ');
        if (blank != std::string::npos) {
            std::string name = Trim(item.substr(0, blank));
            std::string value = Trim(item.substr(blank + 1));
            // Both halves are pushed together or not at all, which keeps the pairing intact: "A 0,
            // B, C x y" gives A, 0, C, "x y".
            if (!name.empty() && !value.empty()) {
                FItems.push_back(name);
                FItems.push_back(value);
            }
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

std::string TSaNullSubs::Lookup(const std::string& name) const {
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (!SameTextAscii(FItems[i], name)) continue;
        if (i % 2 == 0 && i + 1 < FItems.size()) return FItems[i + 1];
        return std::string();
    }
    return std::string();
}
