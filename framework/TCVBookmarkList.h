#pragma once
// The records a grid's user picked by hand (Ctrl+click, Ctrl+Space, Shift+arrows), kept as the
// dataset's bookmarks: a record stays picked wherever the window moves, and a bookmark that no
// longer finds its record is simply skipped when the rows are used.

#include "db/DbTypes.h"

#include <vector>

class TDataSet;

class TCVBookmarkList {
public:
    int Count() const { return int(Marks.size()); }
    bool Empty() const { return Marks.empty(); }
    void Clear() { Marks.clear(); }
    // Whether the bookmark's record is in the list.
    bool Contains(TDataSet& dataSet, const TBookmark& bookmark) const;
    // Adds or removes the record.
    void Set(TDataSet& dataSet, const TBookmark& bookmark, bool selected);
    // The bookmarks without those whose records are gone, in the dataset's order as far as the
    // dataset can compare them: records picked under one numbering (between two jumps to an end or
    // searches) in their order, earlier numberings first.
    std::vector<TBookmark> Sorted(TDataSet& dataSet) const;

private:
    int Find(TDataSet& dataSet, const TBookmark& bookmark) const;
    std::vector<TBookmark> Marks;
};
