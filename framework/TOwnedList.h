#pragma once
// An ordered list of owned items that store themselves under numbered keys of the settings store:
// the base of the favourites lists (TSortItems, TFilters). Item i lives under key + "\" + the index
// written as 8 upper-case hexadecimal digits (the first 00000000).

#include "framework/RegKeys.h"

#include "controls/base/TReg.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

template <typename T> class TOwnedList {
public:
    void Clear() { Items.clear(); }
    int Count() const { return int(Items.size()); }
    // None outside the range.
    T* Item(int index) const { return index >= 0 && index < Count() ? Items[size_t(index)].get() : nullptr; }
    int IndexOf(const T* item) const {
        for (int i = 0; i < Count(); ++i)
            if (Items[size_t(i)].get() == item) return i;
        return -1;
    }
    T* Add(std::unique_ptr<T> item) {
        Items.push_back(std::move(item));
        return Items.back().get();
    }
    // Frees the item.
    void Delete(int index) {
        if (index >= 0 && index < Count()) Items.erase(Items.begin() + index);
    }
    // Moves the item to newIndex; an index outside the list moves it to the end.
    void Move(const T* item, int newIndex) {
        const int from = IndexOf(item);
        if (from < 0) return;
        std::unique_ptr<T> moving = std::move(Items[size_t(from)]);
        Items.erase(Items.begin() + from);
        if (newIndex < 0 || newIndex > Count()) newIndex = Count();
        Items.insert(Items.begin() + newIndex, std::move(moving));
    }

    // Clears the key's previous contents, then saves item i under key\index.
    void Save(TReg& store, const std::string& key) const {
        store.DeleteKey(key, true);
        for (int i = 0; i < Count(); ++i) Items[size_t(i)]->Save(store, RegJoin(key, RegIndexName(i)));
    }
    // Clears, then one new item per child key, loaded from key\child.
    void Load(TReg& store, const std::string& key) {
        Clear();
        for (const std::string& child : RegChildNames(store, key)) {
            auto item = std::make_unique<T>();
            item->Load(store, RegJoin(key, child));
            Items.push_back(std::move(item));
        }
    }

private:
    std::vector<std::unique_ptr<T>> Items;
};
