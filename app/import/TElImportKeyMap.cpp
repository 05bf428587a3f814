/*
 * Links texts to record keys through a hash map, where a repeated text replaces its key and an
 * unknown one gives nullopt.
 */
#include "import/TElImportKeyMap.h"

void TElImportKeyMap::Clear(size_t expected) {
    FKeys.clear();
    FKeys.reserve(expected);
}

void TElImportKeyMap::Add(const std::string& text, int32_t key) { FKeys.insert_or_assign(text, key); }

std::optional<int32_t> TElImportKeyMap::Find(const std::string& text) const {
    auto it = FKeys.find(text);
    if (it == FKeys.end()) return std::nullopt;
    return it->second;
}
