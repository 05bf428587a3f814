#pragma once
// A filter or search definition: a name (empty for the current one) and a root node of kind 1 (all
// children hold) whose children are the definition's items.
//
// Stored under a key as key\Name and the root under key\Root; loading always makes the root kind 1
// again, and an unnamed stored filter reads back as "Без имени".

#include "framework/TFilterItem.h"

#include <memory>
#include <string>

class TDataSet;
class TReg;

class TFilter {
public:
    TFilter() : Root(std::make_unique<TFilterItem>(fiAnd)) {}
    TFilter(const TFilter&) = delete;
    TFilter& operator=(const TFilter&) = delete;

    std::string Name;
    TFilterItem& RootItem() const { return *Root; }

    // Removes the root's children.
    void Clear() { Root->ClearChildren(); }
    // A node (kind 0 or 1) or a condition (kind above 1) appended to parent (none: the root); none
    // when the parent refuses it (a condition) or AddCond gets a node kind.
    TFilterItem* AddNode(uint8_t kind, TFilterItem* parent = nullptr);
    TFilterItem* AddCond(uint8_t kind, const std::string& value, TFilterItem* parent, const std::string& fieldName);
    // Over the root's children.
    int Count() const { return Root->ChildCount(); }
    TFilterItem* Item(int index) const { return Root->Child(index); }
    // Name and a deep copy of the tree.
    void Assign(const TFilter& other);
    std::string Describe(const TDataSet* dataSet) { return Root->Describe(dataSet); }

    void Save(TReg& store, const std::string& key) const;
    void Load(TReg& store, const std::string& key);

private:
    std::unique_ptr<TFilterItem> Root;
};
