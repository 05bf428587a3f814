/*
 * Wraps a tree of filter items whose root object lives as long as the filter. Additions go through
 * the parent's Adopt, and copying, saving and loading add the name and leave the tree to the root
 * item.
 */
#include "framework/TFilter.h"

#include "framework/RegKeys.h"

#include "controls/base/TReg.h"

TFilterItem* TFilter::AddNode(uint8_t kind, TFilterItem* parent) {
    return (parent ? parent : Root.get())->Adopt(std::make_unique<TFilterItem>(kind));
}

TFilterItem* TFilter::AddCond(uint8_t kind, const std::string& value, TFilterItem* parent,
                              const std::string& fieldName) {
    // Node kinds 0 and 1 are turned away before an item is made.
    if (kind < 2) return nullptr;
    auto item = std::make_unique<TFilterItem>(kind);
    item->Value = value;
    item->FieldName = fieldName;
    return (parent ? parent : Root.get())->Adopt(std::move(item));
}

void TFilter::Assign(const TFilter& other) {
    if (&other == this) return;
    Name = other.Name;
    Root->Assign(*other.Root);
}

void TFilter::Save(TReg& store, const std::string& key) const {
    store.WriteString(RegJoin(key, "Name"), Name);
    Root->Save(store, RegJoin(key, "Root"));
}

void TFilter::Load(TReg& store, const std::string& key) {
    Name = store.ReadString(RegJoin(key, "Name"), "Без имени");
    // LoadChildren does not read the kind stored under its own key, so the root's kind is set
    // here.
    Root->Kind = fiAnd;
    Root->LoadChildren(store, RegJoin(key, "Root"));
}
