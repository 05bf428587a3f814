/*
 * Holds one node or condition of a filter tree and works on the subtree below it by recursion.
 * Children enter through Adopt, which sets their owner and refuses them when this item is a
 * condition. Saving writes the item's own kind, then its children under numbered keys; loading
 * works from the parent, which reads each child's kind, creates it and lets it load its own
 * children. Describing the tree can also change it.
 */
#include "framework/TFilterItem.h"

#include "framework/RegKeys.h"

#include "controls/base/TReg.h"
#include "core/Text.h"
#include "db/TDataSet.h"

std::string TFilterItem::KindText(uint8_t kind) {
    static const char* const Texts[] = {"или", "и", "=", "<>", "<", "<=", ">", ">=", "маска", "выражение"};
    // The kind is the index into the texts; a kind past the table gives an empty text.
    return kind < std::size(Texts) ? Texts[kind] : std::string();
}

bool TFilterItem::AddChild(std::unique_ptr<TFilterItem> item) { return Adopt(std::move(item)) != nullptr; }

// A refused item is freed on return, since the call has taken it over. The returned pointer stays
// valid while the list grows, because the list moves only the owning pointers.
TFilterItem* TFilterItem::Adopt(std::unique_ptr<TFilterItem> item) {
    if (!IsNode() || !item) return nullptr;
    item->Owner = this;
    Children.push_back(std::move(item));
    return Children.back().get();
}

// Frees the item with its subtree. Only direct children are searched; another pointer changes
// nothing.
void TFilterItem::RemoveChild(TFilterItem* item) {
    for (size_t i = 0; i < Children.size(); ++i) {
        if (Children[i].get() == item) {
            Children.erase(Children.begin() + long(i));
            return;
        }
    }
}

TFilterItem* TFilterItem::Child(int index) const {
    return index >= 0 && index < ChildCount() ? Children[size_t(index)].get() : nullptr;
}

void TFilterItem::Assign(const TFilterItem& other) {
    if (&other == this) return;
    // The kind is taken over before any child, because Adopt asks whether this item is a node. The
    // owner stays as it is.
    Kind = other.Kind;
    FieldName = other.FieldName;
    Value = other.Value;
    Children.clear();
    for (const auto& child : other.Children) {
        auto copy = std::make_unique<TFilterItem>(child->Kind);
        copy->Assign(*child);
        Adopt(std::move(copy));
    }
}

std::string TFilterItem::Describe(const TDataSet* dataSet) {
    const std::string op = KindText(Kind);
    if (!IsNode()) {
        if (dataSet && dataSet->Active()) {
            const TField* field = FieldName.empty() ? nullptr : dataSet->FindField(FieldName);
            // With an open dataset, a condition on a field it lacks gives an empty text, and the
            // parent then removes that condition.
            return field ? field->DisplayName() + " " + op + " '" + Value + "'" : std::string();
        }
        return Trim(FieldName).empty() ? std::string() : FieldName + " " + op + " '" + Value + "'";
    }
    std::string text;
    int described = 0;
    for (size_t i = 0; i < Children.size();) {
        const std::string part = Children[i]->Describe(dataSet);
        if (Trim(part).empty()) {
            // Children without a text are deleted from the tree for good, including nodes whose
            // own children all went this way. The index stays put because the next child moves
            // into the gap.
            Children.erase(Children.begin() + long(i));
            continue;
        }
        ++i;
        // A single part stands without brackets; the second puts them around the first as well.
        // Parts a, b and c under "и" grow from "a" to "( a ) и ( b )" and then "( a ) и ( b ) и (
        // c )".
        if (++described == 1) text = part;
        else if (described == 2) text = "( " + text + " ) " + op + " ( " + part + " )";
        else text += " " + op + " ( " + part + " )";
    }
    return text;
}

void TFilterItem::Save(TReg& store, const std::string& key) const {
    store.WriteInteger(RegJoin(key, "Kind"), Kind);
    if (!IsNode()) {
        store.WriteString(RegJoin(key, "FieldName"), FieldName);
        store.WriteString(RegJoin(key, "Value"), Value);
    }
    const std::string nodes = RegJoin(key, "Nodes");
    for (int j = 0; j < ChildCount(); ++j) Children[size_t(j)]->Save(store, RegJoin(nodes, RegIndexName(j)));
}

void TFilterItem::LoadChildren(TReg& store, const std::string& key) {
    ClearChildren();
    const std::string nodes = RegJoin(key, "Nodes");
    for (const std::string& child : RegChildNames(store, nodes)) {
        const std::string childKey = RegJoin(nodes, child);
        // A missing kind reads as fiAnd; a value below 2 other than fiAnd becomes fiOr.
        const int kind = store.ReadInteger(RegJoin(childKey, "Kind"), fiAnd);
        std::unique_ptr<TFilterItem> item;
        if (kind > 1) {
            item = std::make_unique<TFilterItem>(uint8_t(kind));
            item->FieldName = store.ReadString(RegJoin(childKey, "FieldName"), std::string());
            item->Value = store.ReadString(RegJoin(childKey, "Value"), std::string());
        } else {
            item = std::make_unique<TFilterItem>(kind == fiAnd ? fiAnd : fiOr);
        }
        // The child is adopted before its own children load. If this item is a condition, Adopt
        // refuses the child and everything stored below it is skipped.
        if (TFilterItem* accepted = Adopt(std::move(item))) accepted->LoadChildren(store, childKey);
    }
}
