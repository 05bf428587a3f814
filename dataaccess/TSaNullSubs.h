#pragma once
// The null substitutes of a dataset (TblNullSubs): per column, a value that ordering and
// comparisons use in place of NULL. Kept as alternating names and values.

#include <string>
#include <vector>

class TSaNullSubs {
public:
    // "name value, name value": items split at ",", trimmed; parsing stops at the first empty item;
    // an item without a blank is skipped.
    void Parse(const std::string& text);
    void Clear() { FItems.clear(); }
    // The value for a name (case-insensitive); empty when absent.
    std::string Lookup(const std::string& name) const;
    int Count() const { return int(FItems.size()); }
    const std::string& Item(int index) const { return FItems[size_t(index)]; }

private:
    std::vector<std::string> FItems;
};
