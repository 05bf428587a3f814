#pragma once
// The field definitions of a dataset, in column order. A concrete dataset fills them when it opens
// (InternalOpen or InternalInitFieldDefs); the dataset base makes one field per definition.

#include "db/TFieldDef.h"

#include <memory>
#include <string>
#include <vector>

class TFieldDefs {
public:
    // Appends a definition; its field number is its position + 1.
    TFieldDef& Add(const std::string& name, TFieldType dataType, int size = 0, bool required = false);
    void Clear() { Items.clear(); }
    int Count() const { return static_cast<int>(Items.size()); }
    TFieldDef& operator[](int index) const { return *Items.at(index); }
    // Case-insensitive (ASCII); -1 / nullptr when absent.
    int IndexOf(const std::string& name) const;
    TFieldDef* Find(const std::string& name) const;

private:
    std::vector<std::unique_ptr<TFieldDef>> Items;
};
