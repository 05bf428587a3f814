/*
 * Conditions are added to a filter tree, rendered as SQL text against an order, and the text is
 * compared with what is expected. Values do not appear in that text: each leaves a numbered
 * parameter name, which Norm hides so that results do not depend on how many conditions were
 * created earlier. The order matters to the seek items, whose operator depends on the column's
 * direction, on the reverse flag and on how NULL is placed. The last test follows the whole path:
 * render, parse the parameters out of the text, then bind the values or record slots to them by
 * name.
 */
#include "dataaccess/TSaFlt.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaFieldDesc.h"
#include "dataaccess/TSaNullSubs.h"
#include "dataaccess/TSaOrder.h"
#include "dataaccess/TSaParams.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Parameter names are process-wide numbers; tests compare texts with them replaced by "_n".
std::string Norm(const std::string& text) {
    // The character is copied before the test, so the colon is already in the output and only "_n"
    // is added. The index then moves to the first digit, the inner loop runs to the last one, and
    // the outer increment steps past it: "a=:_12" becomes "a=:_n". A ":_" with no digit after it
    // is copied unchanged.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text.compare(i, 2, ":_") == 0 && i + 2 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += "_n";
            i += 2;
            while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) ++i;
        }
    }
    return out;
}

} // namespace

TEST(TSaFlt, EmptyTreeRendersNothing) {
    TSaFlt flt;
    TSaOrder order;
    EXPECT_TRUE(flt.IsEmpty());
    EXPECT_EQ(flt.Render(order, nullptr, false), "");
    // A condition whose text is only blanks is refused: the result is null and the tree stays
    // empty.
    EXPECT_EQ(flt.AddCond(nullptr, 0, TVariant(1), "  "), nullptr);
    EXPECT_TRUE(flt.IsEmpty());
}

TEST(TSaFlt, ListsRenderInReverseOrderOfCreation) {
    TSaFlt flt;
    TSaOrder order;
    flt.AddCond(nullptr, 0, TVariant("x"), "a");
    flt.AddCond(nullptr, 3, TVariant(5), "b");
    EXPECT_EQ(Norm(flt.Render(order, nullptr, false)), "(b>:_n) and (a=:_n)");
    // A node of kind 1 joins its children with "or", while the top level joins with "and". The
    // newest-first rule holds at both levels, so this node comes before the two older conditions
    // and its own children come out as e, d, c.
    TSaFltNode* any = flt.AddNode(nullptr, 1);
    flt.AddCond(any, 6, TVariant("m%"), "c");
    flt.AddCond(any, 7, TVariant(), "d is not null");
    flt.AddCond(any, 5, TVariant(1), "e");
    EXPECT_EQ(Norm(flt.Render(order, nullptr, false)),
              "((e<>:_n) or (d is not null) or (c LIKE :_n)) and (b>:_n) and (a=:_n)");
    // A condition refuses children; deleting a node takes its subtree.
    TSaFltCond* cond = flt.AddCond(nullptr, 0, TVariant(1), "z");
    EXPECT_EQ(flt.AddCond(cond, 0, TVariant(1), "y"), nullptr);
    // Removing the single condition and then the whole "or" group must leave the two oldest
    // conditions rendering exactly as before.
    flt.Delete(cond);
    flt.Delete(any);
    EXPECT_EQ(Norm(flt.Render(order, nullptr, false)), "(b>:_n) and (a=:_n)");
    flt.Clear();
    EXPECT_TRUE(flt.IsEmpty());
}

// A null value leaves nothing to bind, so no parameter name is made and the text is a plain null
// test or the always true "11=11". A lone condition is also rendered without the parentheses that
// joined ones get.
TEST(TSaFlt, ComparisonsWithNullBecomeNullTests) {
    struct Case {
        int kind;
        const char* text;
    } cases[] = {
        {0, "f  is null"}, {1, "f  is not null"}, {2, "11=11"},      {3, "f  is not null"},
        {4, "11=11"},      {5, "f  is not null"}, {6, "f  is null"},
    };
    TSaOrder order;
    for (const Case& c : cases) {
        TSaFlt flt;
        TSaFltCond* cond = flt.AddCond(nullptr, c.kind, TVariant::Null(), "f");
        EXPECT_TRUE(cond->ParamName.empty());
        EXPECT_EQ(flt.Render(order, nullptr, false), c.text) << c.kind;
    }
    TSaNullSubs subs;
    // With a substitute for the column the comparison is made on isnull(...), so a row holding
    // NULL compares as if it held the blank.
    subs.Parse("f ' '");
    TSaFlt flt;
    flt.AddCond(nullptr, 0, TVariant("k"), "f");
    EXPECT_EQ(Norm(flt.Render(order, &subs, false)), "isnull( f, ' ' ) =:_n");
}

// Descending order and the reverse flag each flip the comparison, and together they cancel out:
// "down" reversed gives ">" again. An equality seek ignores both. A column with a substitute needs
// no "is null" branch, because isnull leaves no NULL to miss.
TEST(TSaFlt, SeekKindsFollowDirectionAndReverse) {
    TSaOrder order;
    order.Parse("up, down desc, sub ' '", false);
    struct Case {
        uint8_t kind;
        const char* field;
        bool reverse;
        const char* text;
    } cases[] = {
        {TSaFltItem::fkSeekGreater, "up", false, "up>:_n"},
        {TSaFltItem::fkSeekGreater, "up", true, "(up<:_n or up is null)"},
        {TSaFltItem::fkSeekGreater, "down", false, "(down<:_n or down is null)"},
        {TSaFltItem::fkSeekGreater, "down", true, "down>:_n"},
        {TSaFltItem::fkSeekGreaterEqual, "down", false, "(down<=:_n or down is null)"},
        {TSaFltItem::fkSeekGreaterEqual, "up", false, "up>=:_n"},
        {TSaFltItem::fkSeekEqual, "down", true, "down=:_n"},
        {TSaFltItem::fkSeekGreater, "sub", false, "isnull( sub, ' ' ) >:_n"},
        {TSaFltItem::fkSeekGreater, "sub", true, "isnull( sub, ' ' ) <:_n"},
    };
    for (const Case& c : cases) {
        TSaFlt flt;
        // No slot is passed, so nothing says whether the column can hold NULL, and the "is null"
        // branch is kept whenever the cursor runs down.
        flt.AddItem(nullptr, c.kind, TVariant(1), nullptr, c.field);
        EXPECT_EQ(Norm(flt.Render(order, nullptr, c.reverse)), c.text) << c.field << " " << c.reverse;
    }
}

// Without a substitute NULL is ordered as the engine orders it: before every value while the
// cursor runs up a column, after every value while it runs down.
TEST(TSaFlt, SeeksOrderNullFirstUpAndLastDown) {
    TSaOrder order;
    order.Parse("up, down desc, sub ' '", false);
    // The first byte of a slot marks NULL; the zero in the other buffer marks a present value.
    uint8_t null[8] = {TSaColumnSlot::ssNull};
    uint8_t value[8] = {0};
    TSaFieldDesc nullable, notNull;
    nullable.Nullable = true;
    // "11=11" keeps every row and "11=12" keeps none. The latter is the strict seek from a NULL
    // while running down: NULLs are last there, so nothing can follow.
    struct Case {
        uint8_t kind;
        const char* field;
        bool reverse;
        bool nullValue;
        const TSaFieldDesc* column;
        const char* text;
    } cases[] = {
        // A value: running down a nullable column the NULLs follow it.
        {TSaFltItem::fkSeekGreater, "up", false, false, &nullable, "up>:_n"},
        {TSaFltItem::fkSeekGreater, "up", true, false, &nullable, "(up<:_n or up is null)"},
        {TSaFltItem::fkSeekGreaterEqual, "down", false, false, &nullable, "(down<=:_n or down is null)"},
        {TSaFltItem::fkSeekGreaterEqual, "down", true, false, &nullable, "down>=:_n"},
        {TSaFltItem::fkSeekGreater, "up", true, false, &notNull, "up<:_n"},
        {TSaFltItem::fkSeekEqual, "down", false, false, &nullable, "down=:_n"},
        // A NULL: running up every value follows it, running down only NULLs (the inclusive form).
        {TSaFltItem::fkSeekGreater, "up", false, true, &nullable, "up is not null"},
        {TSaFltItem::fkSeekGreaterEqual, "up", false, true, &nullable, "11=11"},
        {TSaFltItem::fkSeekGreater, "up", true, true, &nullable, "11=12"},
        {TSaFltItem::fkSeekGreaterEqual, "up", true, true, &nullable, "up is null"},
        {TSaFltItem::fkSeekGreater, "down", false, true, &nullable, "11=12"},
        {TSaFltItem::fkSeekGreater, "down", true, true, &nullable, "down is not null"},
        {TSaFltItem::fkSeekEqual, "up", true, true, &nullable, "up is null"},
        // The substitute stands in for a NULL on both sides.
        {TSaFltItem::fkSeekGreater, "sub", false, true, &nullable, "isnull( sub, ' ' ) >' '"},
        {TSaFltItem::fkSeekGreaterEqual, "sub", true, true, &nullable, "isnull( sub, ' ' ) <=' '"},
    };
    for (const Case& c : cases) {
        // The variant passed below is the same empty one in each case, so only the slot's marker
        // decides whether the item seeks from a value or from a NULL.
        TSaFltSlotRef ref{c.nullValue ? null : value, c.column};
        TSaFlt flt;
        flt.AddItem(nullptr, c.kind, TVariant(), &ref, c.field);
        EXPECT_EQ(Norm(flt.Render(order, nullptr, c.reverse)), c.text)
            << c.field << " kind " << int(c.kind) << (c.reverse ? " reversed" : "") << (c.nullValue ? " NULL" : "");
    }
}

TEST(TSaFlt, BindsValuesAndSlotsAndCutsLikeValues) {
    TSaFlt flt;
    TSaOrder order;
    std::string longText(200, 'x');
    TSaFltCond* like = flt.AddCond(nullptr, 6, TVariant(longText), "a");
    // A LIKE value is cut when the condition is added, not when it is bound: 200 characters become
    // 126.
    EXPECT_EQ(like->Value.AsString(), std::string(126, 'x'));
    // Five bytes are the marker byte and the four bytes of the integer.
    uint8_t slot[5] = {0};
    TSaColumnSlot::Put<int32_t>(slot, 77);
    TSaFieldDesc col;
    TSaFltCond* bound = flt.AddCond(nullptr, 0, TSaFltSlotRef{slot, &col}, "b");
    TSaFltCond* raw = flt.AddCond(nullptr, 7, TVariant(), "c = 1");
    // Raw text gets a parameter name too, but the name never reaches the SQL, so parsing below
    // finds two parameters for three conditions. Neither counts as visible.
    EXPECT_FALSE(raw->ParamName.empty());

    TSaParams params;
    std::string text = params.ParseParams("select * from t where " + flt.Render(order, nullptr, false));
    EXPECT_EQ(params.Count(), 2);
    EXPECT_EQ(params.VisibleCount(), 0);
    // Binding comes after parsing, which is what creates the parameters it looks up. A slot is
    // bound by address and not copied, as the pointer check shows, so the buffer must outlive the
    // parameters' use.
    flt.BindParams(params);
    EXPECT_EQ(params.Find(like->ParamName)->Value().AsString(), std::string(126, 'x'));
    EXPECT_TRUE(params.Find(bound->ParamName)->FromColumn());
    EXPECT_EQ(params.Find(bound->ParamName)->Data(), slot);
    EXPECT_EQ(text, "select * from t where (c = 1) and (b=? ) and (a LIKE ? )");
}
