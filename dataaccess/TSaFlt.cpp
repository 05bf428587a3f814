/*
 * Builds a tree of conditions, renders it as WHERE text and later supplies the parameter values.
 * AddItem decides for each condition whether it gets a parameter name, and that name links the
 * later steps: rendering writes it as a marker, or a NULL test when it is empty, and BindParams
 * looks it up in the parameter list. The tree therefore has to stay unchanged between rendering
 * and binding. Seek conditions take their own path, since their operator depends on the cursor's
 * order and on where NULL sorts.
 */
#include "dataaccess/TSaFlt.h"

#include "core/Text.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaFieldDesc.h"
#include "dataaccess/TSaNullSubs.h"
#include "dataaccess/TSaOrder.h"
#include "dataaccess/TSaParams.h"

#include <atomic>

namespace {

// Shared by all filters and atomic, so that filters built in different threads draw different
// numbers.
std::atomic<int32_t> ParamCounter{0};

std::string NewParamName() {
    int32_t n = ++ParamCounter;
    // An atomic integer wraps to a negative value after its maximum; the count then restarts, and
    // this call returns "_0".
    if (n < 0) {
        ParamCounter = 0;
        n = 0;
    }
    return "_" + std::to_string(n);
}

// Indexed by the public ck numbers, so the order must follow that enum: ckLike is 6 and gives
// fkLike. Seek kinds are absent and can be created only through AddItem.
const uint8_t CondKinds[] = {TSaFltItem::fkEqual,   TSaFltItem::fkLess,         TSaFltItem::fkLessEqual,
                             TSaFltItem::fkGreater, TSaFltItem::fkGreaterEqual, TSaFltItem::fkNotEqual,
                             TSaFltItem::fkLike,    TSaFltItem::fkRawText};

const char* OperatorText(uint8_t kind) {
    switch (kind) {
    case TSaFltItem::fkEqual:
    case TSaFltItem::fkSeekEqual: return "=";
    case TSaFltItem::fkLess: return "<";
    case TSaFltItem::fkLessEqual: return "<=";
    case TSaFltItem::fkGreater: return ">";
    case TSaFltItem::fkGreaterEqual: return ">=";
    case TSaFltItem::fkNotEqual: return "<>";
    case TSaFltItem::fkLike: return " LIKE ";
    }
    return "";
}

// The comparison with NULL a kind stands for, after the left side.
std::string NullTest(uint8_t kind, const std::string& left) {
    // Equality with NULL would never be true in standard SQL, so a test replaces it. Strict
    // comparisons and <> keep the rows that have a value; <= and >= fall to the default, a
    // condition that is true for every row.
    switch (kind) {
    case TSaFltItem::fkEqual:
    case TSaFltItem::fkLike: return left + " " + " is null";
    case TSaFltItem::fkLess:
    case TSaFltItem::fkGreater:
    case TSaFltItem::fkNotEqual: return left + " " + " is not null";
    default: return "11=11";
    }
}

// The first n characters of a UTF-8 text.
std::string FirstChars(const std::string& text, size_t n) {
    size_t i = 0, chars = 0;
    while (i < text.size() && chars < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the character: 0xC3 starts one of two bytes, so the
        // first character of "éa" is cut after byte 2 and not in its middle. The text must be
        // valid UTF-8.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++chars;
    }
    return text.substr(0, std::min(i, text.size()));
}

} // namespace

std::vector<std::unique_ptr<TSaFltItem>>* TSaFlt::ListOf(TSaFltItem* parent) {
    // A null parent means the top level. A condition cannot have children, so it gives null, and
    // the Add methods then return null too.
    if (!parent) return &FTop;
    if (!parent->IsNode()) return nullptr;
    return &static_cast<TSaFltNode*>(parent)->Children;
}

TSaFltItem* TSaFlt::Insert(TSaFltItem* parent, std::unique_ptr<TSaFltItem> item) {
    auto* list = ListOf(parent);
    if (!list) return nullptr;
    // Delete finds the owning list through Parent. The tree owns the item; the returned pointer
    // stays valid while siblings are added, since the list moves only the owning pointers, and
    // ends with the item or a node above it.
    item->Parent = parent;
    list->insert(list->begin(), std::move(item));
    return list->front().get();
}

TSaFltNode* TSaFlt::AddNode(TSaFltItem* parent, int nodeKind) {
    auto node = std::make_unique<TSaFltNode>();
    // Every number other than 1 makes an AND node.
    node->Kind = nodeKind == 1 ? TSaFltItem::fkOr : TSaFltItem::fkAnd;
    return static_cast<TSaFltNode*>(Insert(parent, std::move(node)));
}

TSaFltCond* TSaFlt::AddCond(TSaFltItem* parent, int condKind, const TVariant& value, const std::string& fieldName) {
    if (condKind < 0 || condKind > 7) return nullptr;
    return AddItem(parent, CondKinds[condKind], value, nullptr, fieldName);
}

TSaFltCond* TSaFlt::AddCond(TSaFltItem* parent, int condKind, const TSaFltSlotRef& value,
                            const std::string& fieldName) {
    // The slot is referenced, not copied, so its record must live until the parameters have been
    // bound.
    if (condKind < 0 || condKind > 7) return nullptr;
    return AddItem(parent, CondKinds[condKind], TVariant(), &value, fieldName);
}

TSaFltCond* TSaFlt::AddItem(TSaFltItem* parent, uint8_t kind, const TVariant& value, const TSaFltSlotRef* ref,
                            const std::string& fieldName) {
    if (Trim(fieldName).empty()) return nullptr;
    if (!ListOf(parent)) return nullptr;
    auto cond = std::make_unique<TSaFltCond>();
    cond->Kind = kind;
    cond->FieldName = fieldName;
    if (ref) {
        cond->Ref = *ref;
        // A NULL slot gets no parameter name, which makes the renderer write a NULL test instead
        // of a marker.
        if (!TSaColumnSlot::IsNull(ref->Slot)) cond->ParamName = NewParamName();
    } else {
        cond->Value = value;
        // The pattern is limited by characters, not bytes, so the cut cannot split a multi-byte
        // character.
        if (kind == TSaFltItem::fkLike && value.VarType() == varString)
            cond->Value = TVariant(FirstChars(value.AsString(), 126));
        if (kind == TSaFltItem::fkRawText || !value.IsNull()) cond->ParamName = NewParamName();
    }
    return static_cast<TSaFltCond*>(Insert(parent, std::move(cond)));
}

void TSaFlt::Delete(TSaFltItem* item) {
    if (!item) return;
    auto* list = ListOf(item->Parent);
    if (!list) return;
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->get() == item) {
            // Erasing a node destroys its whole subtree, so pointers to items below it end here as
            // well.
            list->erase(it);
            return;
        }
    }
}

std::string TSaFlt::Render(const TSaOrder& order, const TSaNullSubs* nullSubs, bool reverse) const {
    return RenderList(FTop, "and", order, nullSubs, reverse);
}

std::string TSaFlt::RenderList(const std::vector<std::unique_ptr<TSaFltItem>>& list, const char* op,
                               const TSaOrder& order, const TSaNullSubs* nullSubs, bool reverse) const {
    std::string result;
    int count = 0;
    for (const auto& item : list) {
        std::string text;
        if (item->IsNode()) {
            const auto& node = static_cast<const TSaFltNode&>(*item);
            text = RenderList(node.Children, node.Kind == TSaFltItem::fkOr ? "or" : "and", order, nullSubs, reverse);
        } else {
            text = RenderCond(static_cast<const TSaFltCond&>(*item), order, nullSubs, reverse);
        }
        // A node without conditions renders as empty text and is skipped, which avoids stray
        // operators and empty parentheses.
        if (text.empty()) continue;
        ++count;
        // A single part stays bare; from the second on each is put in parentheses, so nested AND
        // and OR keep their grouping. Parts a, b, c become "(a) and (b)", then "(a) and (b) and
        // (c)".
        if (count == 1) result = text;
        else if (count == 2) result = "(" + result + ") " + op + " (" + text + ")";
        else result += std::string(" ") + op + " (" + text + ")";
    }
    return result;
}

std::string TSaFlt::RenderCond(const TSaFltCond& cond, const TSaOrder& order, const TSaNullSubs* nullSubs,
                               bool reverse) const {
    const std::string& name = cond.FieldName;
    switch (cond.Kind) {
    case TSaFltItem::fkRawText: return name;
    case TSaFltItem::fkSeekGreaterEqual:
    case TSaFltItem::fkSeekGreater:
    case TSaFltItem::fkSeekEqual: return RenderSeek(cond, order, nullSubs, reverse);
    default: {
        std::string sub = nullSubs ? nullSubs->Lookup(name) : std::string();
        // With a substitute, NULL rows take part in the comparison as that value: for qty and 0
        // the text is like "isnull( qty, 0 ) =:_5".
        std::string left = sub.empty() ? name : "isnull( " + name + ", " + sub + " ) ";
        if (!cond.ParamName.empty()) {
            std::string text = left + OperatorText(cond.Kind) + ":" + cond.ParamName;
            if (cond.Kind == TSaFltItem::fkLike && cond.LikeEscape == '\\') text += " ESCAPE '\\'";
            return text;
        }
        return NullTest(cond.Kind, left);
    }
    }
}

// A seek condition: the rows after (or at) a record's value in the cursor's order. A substitute
// stands in for NULL on both sides. Without one, NULL is ordered as the engine orders it: before
// every value while the cursor runs up the column, after every value while it runs down; so
// running down a nullable column, the NULL rows follow every value.
std::string TSaFlt::RenderSeek(const TSaFltCond& cond, const TSaOrder& order, const TSaNullSubs* nullSubs,
                               bool reverse) const {
    const std::string& name = cond.FieldName;
    // Direction 2 is the descending order. A reversed cursor turns either order round, so
    // descending and reversed runs up again and seeks with ">".
    bool up = (order.Direction(name) == 2) == reverse;
    bool inclusive = cond.Kind == TSaFltItem::fkSeekGreaterEqual;
    std::string op = "=";
    if (cond.Kind != TSaFltItem::fkSeekEqual) op = std::string(up ? ">" : "<") + (inclusive ? "=" : "");
    std::string sub = order.NullSubOf(name, nullSubs);
    if (!sub.empty()) {
        // A record whose own value is NULL has no parameter, so the substitute itself stands on
        // the right, as in "isnull( qty, 0 ) >0".
        std::string wrapped = "isnull( " + name + ", " + sub + " ) ";
        return wrapped + op + (cond.ParamName.empty() ? sub : ":" + cond.ParamName);
    }
    // Without a known column NULL has to be expected.
    bool nullable = !cond.Ref.Column || cond.Ref.Column->Nullable;
    if (!cond.ParamName.empty()) {
        std::string compare = name + op + ":" + cond.ParamName;
        if (cond.Kind == TSaFltItem::fkSeekEqual || up || !nullable) return compare;
        // Running down, NULL rows are still to come after every value, but "<" is not true for
        // them; without the second test the seek would lose them.
        return "(" + compare + " or " + name + " is null)";
    }
    // The record's value is NULL.
    if (cond.Kind == TSaFltItem::fkSeekEqual) return name + " is null";
    // Running up, NULL comes first: at or after it lies every row, strictly after it only rows
    // with a value. Running down, it comes last: at it are the NULL rows, and after it nothing,
    // hence the false "11=12".
    if (up) return inclusive ? "11=11" : name + " is not null";
    return inclusive ? name + " is null" : "11=12";
}

void TSaFlt::BindParams(TSaParams& params) const { BindList(FTop, params); }

void TSaFlt::BindList(const std::vector<std::unique_ptr<TSaFltItem>>& list, TSaParams& params) const {
    for (const auto& item : list) {
        if (item->IsNode()) {
            BindList(static_cast<const TSaFltNode&>(*item).Children, params);
            continue;
        }
        const auto& cond = static_cast<const TSaFltCond&>(*item);
        if (cond.ParamName.empty()) continue;
        TSaParam* param = params.Find(cond.ParamName);
        // A name that the parameter list lacks is passed over without an error.
        if (!param) continue;
        // A condition made from a slot leaves Value unset, so it needs both Slot and Column to be
        // bound properly.
        if (cond.Ref.Slot && cond.Ref.Column) param->BindColumn(cond.Ref.Column, cond.Ref.Slot);
        else param->SetValue(cond.Value);
    }
}
