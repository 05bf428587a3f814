#pragma once
// The ordering of a dataset: the items of TblOrder followed by the key fields of TblKeys, each with
// its direction and an optional null substitute. The dataset turns it into its ORDER BY, into the
// key condition of its update statements and into the seek conditions with which it reopens its
// cursor next to a record.

#include <memory>
#include <string>
#include <vector>

class TSaNullSubs;

struct TSaOrderItem {
    enum : int { ofKey = 1, ofDesc = 2 };
    int Flags = 0;
    std::string Name;     // upper-cased
    std::string NullSub;  // upper-cased; may be empty
    int ColumnIndex = -1; // result column, set when the dataset opens

    bool IsKey() const { return (Flags & ofKey) != 0; }
    bool Descending() const { return (Flags & ofDesc) != 0; }
};

class TSaOrder {
public:
    void Clear() { FItems.clear(); }
    // "NAME [DESC] [substitute], ..." (quotes and brackets keep their commas and blanks). A name
    // already in the list keeps its direction and substitute; asKeys marks the items as keys.
    void Parse(const std::string& text, bool asKeys);
    int Count() const { return int(FItems.size()); }
    TSaOrderItem* Items(int index) const;
    int IndexOf(const std::string& name) const;
    bool SetColumnIndex(const std::string& name, int index);
    // 0 not in the list, 1 ascending, 2 descending.
    int Direction(const std::string& name) const;
    // The item's own substitute, else the list's, else empty.
    std::string NullSubOf(const std::string& name, const TSaNullSubs* nullSubs) const;
    std::string NullSubAt(int index, const TSaNullSubs* nullSubs) const;

    // Splits at `separator` outside quotes and brackets; each piece trimmed. Also gives where each
    // piece ends in the text.
    static std::vector<std::string> SplitQuoted(const std::string& text, char separator,
                                                std::vector<size_t>* ends = nullptr);

private:
    std::vector<std::unique_ptr<TSaOrderItem>> FItems;
};
