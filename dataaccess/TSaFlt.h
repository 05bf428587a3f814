#pragma once
// A tree of AND/OR nodes and conditions that renders into the text of a WHERE clause with
// parameter markers and then gives the markers their values. Values never enter the text: each
// condition with a value gets its own internal parameter ("_" + a process-wide number); only the
// raw-text condition is inserted as written.
//
// New items go to the front of their list, and lists render from the front, so the items of a
// list appear in the reverse order of their creation. Top-level items join like an AND node.

#include "db/TVariant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSaNullSubs;
class TSaOrder;
class TSaParams;
struct TSaFieldDesc;

// A condition value that is a column slot of a record: the parameter is bound to the slot.
struct TSaFltSlotRef {
    const uint8_t* Slot = nullptr;
    const TSaFieldDesc* Column = nullptr;
};

class TSaFltItem {
public:
    // Internal kinds: 0 and-node, 1 or-node, 2 "=", 3 seek greater or equal, 4 seek greater,
    // 5 seek equal, 6 "<", 7 "<=", 8 ">", 9 ">=", 10 "<>", 11 raw SQL text, 12 LIKE.
    enum : uint8_t {
        fkAnd,
        fkOr,
        fkEqual,
        fkSeekGreaterEqual,
        fkSeekGreater,
        fkSeekEqual,
        fkLess,
        fkLessEqual,
        fkGreater,
        fkGreaterEqual,
        fkNotEqual,
        fkRawText,
        fkLike
    };
    virtual ~TSaFltItem() = default;
    uint8_t Kind = fkAnd;
    TSaFltItem* Parent = nullptr;
    bool IsNode() const { return Kind == fkAnd || Kind == fkOr; }
};

class TSaFltNode : public TSaFltItem {
public:
    // Front first.
    std::vector<std::unique_ptr<TSaFltItem>> Children;
};

class TSaFltCond : public TSaFltItem {
public:
    std::string FieldName;
    TVariant Value;
    TSaFltSlotRef Ref; // record-bound conditions
    std::string ParamName;
    // LIKE conditions: the character that makes the next one of the pattern literal ("\%" a
    // percent sign); 0 for none. Only "\" is written into the text.
    char LikeEscape = 0;
};

class TSaFlt {
public:
    // Public node kinds and condition kinds, as numbers the program's filters pass.
    enum : int { nkAnd = 0, nkOr = 1 };
    enum : int { ckEqual = 0, ckLess, ckLessEqual, ckGreater, ckGreaterEqual, ckNotEqual, ckLike, ckRawText };
    // None for a condition with an empty field name or a condition as parent.
    TSaFltNode* AddNode(TSaFltItem* parent, int nodeKind);
    TSaFltCond* AddCond(TSaFltItem* parent, int condKind, const TVariant& value, const std::string& fieldName);
    TSaFltCond* AddCond(TSaFltItem* parent, int condKind, const TSaFltSlotRef& value, const std::string& fieldName);
    // With an internal kind (the seek conditions).
    TSaFltCond* AddItem(TSaFltItem* parent, uint8_t kind, const TVariant& value, const TSaFltSlotRef* ref,
                        const std::string& fieldName);

    void Delete(TSaFltItem* item);
    void Clear() { FTop.clear(); }
    bool IsEmpty() const { return FTop.empty(); }
    const std::vector<std::unique_ptr<TSaFltItem>>& TopLevel() const { return FTop; }

    std::string Render(const TSaOrder& order, const TSaNullSubs* nullSubs, bool reverse) const;
    // Gives each condition's value (or slot) to the parameter of its name.
    void BindParams(TSaParams& params) const;

private:
    std::vector<std::unique_ptr<TSaFltItem>>* ListOf(TSaFltItem* parent);
    TSaFltItem* Insert(TSaFltItem* parent, std::unique_ptr<TSaFltItem> item);
    std::string RenderList(const std::vector<std::unique_ptr<TSaFltItem>>& list, const char* op, const TSaOrder& order,
                           const TSaNullSubs* nullSubs, bool reverse) const;
    std::string RenderCond(const TSaFltCond& cond, const TSaOrder& order, const TSaNullSubs* nullSubs,
                           bool reverse) const;
    std::string RenderSeek(const TSaFltCond& cond, const TSaOrder& order, const TSaNullSubs* nullSubs,
                           bool reverse) const;
    void BindList(const std::vector<std::unique_ptr<TSaFltItem>>& list, TSaParams& params) const;

    std::vector<std::unique_ptr<TSaFltItem>> FTop;
};
