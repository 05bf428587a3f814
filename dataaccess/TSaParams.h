#pragma once
// The ordered parameter list of a statement, owned by its dataset: the i-th parameter binds the
// i-th "?" of the prepared text. ParseParams turns a text with ":name" markers into one with "?"
// markers and brings the list into the markers' order, keeping the values of names it already
// had. Positional access by callers counts only the visible (not hidden) parameters.

#include "dataaccess/TSaParam.h"

#include <memory>
#include <string>
#include <vector>

class TSaParams {
public:
    int Count() const { return int(FItems.size()); }
    TSaParam& operator[](int index) { return *FItems[size_t(index)]; }
    const TSaParam& operator[](int index) const { return *FItems[size_t(index)]; }
    // Position of a name (upper-cased), or -1.
    int IndexOf(const std::string& name) const;
    // The parameter of that name, or none.
    TSaParam* Find(const std::string& name);

    int VisibleCount() const { return int(FVisible.size()); }
    TSaParam& Visible(int index) { return *FItems[size_t(FVisible[size_t(index)])]; }

    // The text trimmed, each ":name" outside single quotes replaced by "? "; raises SaException
    // "Повторное использование имени параметра" when a name occurs twice.
    std::string ParseParams(const std::string& text);

    void Clear();

private:
    void RebuildVisible();

    std::vector<std::unique_ptr<TSaParam>> FItems;
    std::vector<int> FVisible;
};
