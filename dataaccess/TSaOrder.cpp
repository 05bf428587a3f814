/*
 * Builds the ordered column list of a dataset and answers questions about it by name or index.
 * Parse cuts its text twice with SplitQuoted, first at commas into items, then at blanks into
 * words. It adds to the list without clearing it, so the text parsed first sets the order,
 * direction and substitute of a name that comes again. The lookups by name go through IndexOf.
 */
#include "dataaccess/TSaOrder.h"

#include "core/Text.h"
#include "dataaccess/TSaNullSubs.h"

std::vector<std::string> TSaOrder::SplitQuoted(const std::string& text, char separator, std::vector<size_t>* ends) {
    std::vector<std::string> pieces;
    std::string stack;
    size_t start = 0;
    auto cut = [&](size_t end) {
        // The piece is trimmed but the recorded end is the untrimmed offset of the separator, so a
        // caller can cut the rest of the text from there.
        pieces.push_back(Trim(std::string_view(text).substr(start, end - start)));
        if (ends) ends->push_back(end);
        start = end + 1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        char top = stack.empty() ? '\0' : stack.back();
        // Closing is tested before opening because a quote character does both; the top of the
        // stack decides which it is.
        if ((c == '"' && top == '"') || (c == '\'' && top == '\'') || (c == ')' && top == '(')) {
            stack.pop_back();
        } else if (c == '"' || c == '\'' || c == '(') {
            stack += c;
        } else if (c == separator && stack.empty()) {
            cut(i);
        }
    }
    // The last piece has no separator behind it. An empty text therefore gives one empty piece,
    // not none.
    cut(text.size());
    return pieces;
}

void TSaOrder::Parse(const std::string& source, bool asKeys) {
    std::string text = Trim(UpperCaseAscii(source));
    if (text.empty()) return;
    for (const std::string& item : SplitQuoted(text, ',')) {
        std::vector<size_t> ends;
        std::vector<std::string> words = SplitQuoted(item, ' ', &ends);
        // Runs of blanks give empty words; drop them but remember where each real word ends.
        std::vector<std::string> real;
        std::vector<size_t> realEnds;
        for (size_t w = 0; w < words.size(); ++w) {
            if (words[w].empty()) continue;
            real.push_back(words[w]);
            realEnds.push_back(ends[w]);
        }
        if (real.empty()) continue;
        std::string name = real[0];
        std::string nullSub;
        bool desc = false;
        if (real.size() > 1) {
            if (real[1] == "DESC") {
                desc = true;
                // After DESC the whole rest of the item is the substitute, blanks included. In
                // "NAME DESC X" the word DESC ends at 9, and the text from there trims to "X".
                nullSub = Trim(std::string_view(item).substr(std::min(realEnds[1], item.size())));
            } else {
                nullSub = real[1];
            }
        }
        int at = IndexOf(name);
        TSaOrderItem* target;
        if (at < 0) {
            auto added = std::make_unique<TSaOrderItem>();
            added->Name = name;
            added->NullSub = nullSub;
            if (desc) added->Flags |= TSaOrderItem::ofDesc;
            target = added.get();
            FItems.push_back(std::move(added));
        } else {
            target = FItems[size_t(at)].get();
        }
        // Set for new and known names alike: after "A DESC", the keys "A, B" leave A descending
        // and now a key (flags 3), and add B as an ascending key (flags 1).
        if (asKeys) target->Flags |= TSaOrderItem::ofKey;
    }
}

TSaOrderItem* TSaOrder::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return FItems[size_t(index)].get();
}

int TSaOrder::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameTextAscii(FItems[i]->Name, name)) return int(i);
    return -1;
}

bool TSaOrder::SetColumnIndex(const std::string& name, int index) {
    int at = IndexOf(name);
    if (at < 0) return false;
    FItems[size_t(at)]->ColumnIndex = index;
    return true;
}

int TSaOrder::Direction(const std::string& name) const {
    int at = IndexOf(name);
    if (at < 0) return 0;
    return FItems[size_t(at)]->Descending() ? 2 : 1;
}

std::string TSaOrder::NullSubOf(const std::string& name, const TSaNullSubs* nullSubs) const {
    int at = IndexOf(name);
    if (at >= 0) return NullSubAt(at, nullSubs);
    // A column outside the ordering can still have a substitute in the dataset's list.
    return nullSubs ? nullSubs->Lookup(name) : std::string();
}

std::string TSaOrder::NullSubAt(int index, const TSaNullSubs* nullSubs) const {
    const TSaOrderItem* item = Items(index);
    if (!item) return std::string();
    if (!item->NullSub.empty()) return item->NullSub;
    return nullSubs ? nullSubs->Lookup(item->Name) : std::string();
}
