#pragma once
// One item of a filter or search definition: a node whose children must all hold (kind 1, "и") or
// any of which must hold (kind 0, "или"), or a condition on a field (kinds 2-9: "=", "<>", "<",
// "<=", ">", ">=", "маска" (an SQL LIKE pattern), "выражение"). Values are kept as the user typed
// them; the record controller converts them when it builds the dataset's filter tree.
//
// Stored under a key as key\Kind (integer), for conditions key\FieldName and key\Value (texts),
// and child j under key\Nodes\<j as 8 hex digits>.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDataSet;
class TReg;

enum TFilterKind : uint8_t {
    fiOr = 0,
    fiAnd = 1,
    fiEqual = 2,
    fiNotEqual = 3,
    fiLess = 4,
    fiLessEqual = 5,
    fiGreater = 6,
    fiGreaterEqual = 7,
    fiMask = 8,
    fiExpression = 9,
};

class TFilterItem {
public:
    explicit TFilterItem(uint8_t kind = fiAnd) : Kind(kind) {}
    TFilterItem(const TFilterItem&) = delete;
    TFilterItem& operator=(const TFilterItem&) = delete;

    uint8_t Kind;
    std::string FieldName;
    std::string Value;

    TFilterItem* Parent() const { return Owner; }
    bool IsNode() const { return Kind < 2; }
    // The display text of a kind: "или", "и", "=", ... "выражение"; empty for unknown kinds.
    static std::string KindText(uint8_t kind);

    // Appends the item (taking it); false, and the item is freed, when this is a condition.
    bool AddChild(std::unique_ptr<TFilterItem> item);
    // The same, returning the accepted item or none.
    TFilterItem* Adopt(std::unique_ptr<TFilterItem> item);
    // Removes and frees the child.
    void RemoveChild(TFilterItem* item);
    int ChildCount() const { return int(Children.size()); }
    TFilterItem* Child(int index) const;
    void ClearChildren() { Children.clear(); }
    // Deep copy of kind, field, value and children.
    void Assign(const TFilterItem& other);

    // Nodes: the children's descriptions wrapped in brackets and joined by the node's text ("( a ) и
    // ( b )"); children that describe as nothing are removed from the tree. Conditions: display
    // name, operator and the value in quotes; with an active dataset that lacks the field, nothing.
    std::string Describe(const TDataSet* dataSet);

    void Save(TReg& store, const std::string& key) const;
    // Loads the children from key\Nodes (kind, field and value of this item stay as they are).
    void LoadChildren(TReg& store, const std::string& key);

private:
    TFilterItem* Owner = nullptr;
    std::vector<std::unique_ptr<TFilterItem>> Children;
};
