#include "framework/TCVBookmarkList.h"

#include "dataaccess/TSaBookmark.h"
#include "dataaccess/TSaDs.h"
#include "db/TDataSet.h"

#include <algorithm>

namespace {

// Whether two bookmarks name one record. The program's dataset numbers its records anew after
// Last, First or a search, so bookmarks taken before and after such a move differ in number and
// generation: its records are the same when their identities (key values) are.
bool SameRecord(TDataSet& dataSet, const TBookmark& a, const TBookmark& b) {
    if (a == b) return true;
    if (dynamic_cast<TSaDs*>(&dataSet)) {
        TSaBookmark x, y;
        if (TSaBookmark::Decode(a, x) && TSaBookmark::Decode(b, y)) return !x.Ident.empty() && x.Ident == y.Ident;
    }
    return dataSet.CompareBookmarks(a, b) == 0;
}

} // namespace

int TCVBookmarkList::Find(TDataSet& dataSet, const TBookmark& bookmark) const {
    if (bookmark.empty()) return -1;
    for (size_t i = 0; i < Marks.size(); ++i)
        if (SameRecord(dataSet, Marks[i], bookmark)) return int(i);
    return -1;
}

bool TCVBookmarkList::Contains(TDataSet& dataSet, const TBookmark& bookmark) const {
    return Find(dataSet, bookmark) >= 0;
}

void TCVBookmarkList::Set(TDataSet& dataSet, const TBookmark& bookmark, bool selected) {
    const int at = Find(dataSet, bookmark);
    if (selected && at < 0 && !bookmark.empty()) Marks.push_back(bookmark);
    else if (!selected && at >= 0) Marks.erase(Marks.begin() + at);
}

std::vector<TBookmark> TCVBookmarkList::Sorted(TDataSet& dataSet) const {
    std::vector<TBookmark> sorted;
    for (const TBookmark& mark : Marks)
        if (dataSet.BookmarkValid(mark)) sorted.push_back(mark);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const TBookmark& a, const TBookmark& b) { return dataSet.CompareBookmarks(a, b) < 0; });
    return sorted;
}
