/*
 * Stores definitions in column order and searches them linearly, so the first of two equal names
 * wins.
 */
#include "db/TFieldDefs.h"

#include "core/Text.h"

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType dataType, int size, bool required) {
    // Count() is read before the append, giving the first definition number 1.
    Items.push_back(std::make_unique<TFieldDef>(name, dataType, size, required, Count() + 1));
    return *Items.back();
}

int TFieldDefs::IndexOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(Items[i]->Name, name)) return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const std::string& name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : Items[i].get();
}
