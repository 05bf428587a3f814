#pragma once
// One of the import's three text-to-key maps: the days by their date text, the cars by the old
// version's WORKING link value, the works' DETAILS link value to the car of the work. Texts are
// compared exactly (case-sensitive). A text may be added twice (two days with one date); a look-up
// then finds the key added last.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

class TElImportKeyMap {
public:
    // Empties the map and makes room for the records of the file that fills it.
    void Clear(size_t expected);
    void Add(const std::string& text, int32_t key);
    std::optional<int32_t> Find(const std::string& text) const;
    size_t Size() const { return FKeys.size(); }

private:
    std::unordered_map<std::string, int32_t> FKeys;
};
