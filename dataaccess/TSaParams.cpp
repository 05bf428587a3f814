/*
 * Rewrites ":name" markers to "?" and reorders the parameter list to match, in one pass over the
 * text. Parameters are heap objects moved by pointer, so a kept name keeps its value and its
 * address. FVisible holds indices into FItems and has to be rebuilt whenever that list changes.
 */
#include "dataaccess/TSaParams.h"

#include "core/Text.h"
#include "dataaccess/SaException.h"
#include "dataaccess/SaMessages.h"

namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

int TSaParams::IndexOf(const std::string& name) const {
    std::string upper = UpperCaseAscii(name);
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i]->Name() == upper) return int(i);
    }
    return -1;
}

TSaParam* TSaParams::Find(const std::string& name) {
    int i = IndexOf(name);
    return i < 0 ? nullptr : FItems[size_t(i)].get();
}

void TSaParams::Clear() {
    FItems.clear();
    FVisible.clear();
}

std::string TSaParams::ParseParams(const std::string& source) {
    std::string text = Trim(source);
    std::string out;
    out.reserve(text.size());
    bool inQuote = false;
    size_t k = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // A doubled quote inside a literal flips the state twice and so leaves it unchanged.
        if (c == '\'') inQuote = !inQuote;
        if (inQuote || c != ':' || i + 1 >= text.size() || !IsNameChar(text[i + 1])) {
            out += c;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        std::string name = UpperCaseAscii(text.substr(i + 1, end - i - 1));
        out += "? ";
        i = end;

        int j = IndexOf(name);
        if (j < 0) {
            auto param = std::make_unique<TSaParam>(name);
            if (k < FItems.size()) {
                // Inserting at k pushes the parameters not yet matched back, where later markers
                // can still find them.
                FItems.insert(FItems.begin() + long(k), std::move(param));
            } else {
                FItems.push_back(std::move(param));
            }
        } else if (size_t(j) < k) {
            // Positions below k are taken by earlier markers, so a hit there is a repeated name.
            // The list may already be reordered, hence the rebuild before raising.
            RebuildVisible();
            RaiseSaError(SaException::ekCheck, 0, SaMsg::DuplicateParam);
        } else {
            // With the list A, B and the markers :b, :a, the first swap gives B, A; the second
            // finds A already in place.
            std::swap(FItems[size_t(j)], FItems[k]);
        }
        ++k;
    }
    // What lies beyond k matched no marker and is destroyed here.
    if (FItems.size() > k) FItems.resize(k);
    RebuildVisible();
    return out;
}

void TSaParams::RebuildVisible() {
    FVisible.clear();
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (!FItems[i]->Hidden()) FVisible.push_back(int(i));
    }
}
