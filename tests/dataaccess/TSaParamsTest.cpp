/*
 * Checks how named parameters are taken out of a statement's text and how one parameter holds its
 * value, without a database. ParseParams returns the text with positional markers and rebuilds the
 * list in marker order, carrying values over by name.
 */
#include "dataaccess/TSaParams.h"
#include "dataaccess/SaException.h"

#include <gtest/gtest.h>

// A marker becomes "? ", so a blank after the name gives two. Quoted text and a lone colon stay,
// outer blanks are trimmed, names turn to upper case, and the leading underscore makes _W1 hidden.
TEST(ParseParams, MarkersOutsideQuotesBecomePositional) {
    TSaParams params;
    EXPECT_EQ(params.ParseParams("  select * from t where a = :i1 and b = 'x:s1' and c = :_w1 and d=:  "),
              "select * from t where a = ?  and b = 'x:s1' and c = ?  and d=:");
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params[0].Name(), "I1");
    EXPECT_EQ(params[1].Name(), "_W1");
    EXPECT_TRUE(params[1].Hidden());
    ASSERT_EQ(params.VisibleCount(), 1);
    EXPECT_EQ(&params.Visible(0), &params[0]);
    EXPECT_EQ(params.ParseParams(":a,:b2_c)"), "? ,? )");
    EXPECT_EQ(params[1].Name(), "B2_C");
}

TEST(ParseParams, ReorderedNamesKeepTheirValuesAndUnusedOnesGo) {
    TSaParams params;
    params.ParseParams("insert into t values (:a, :b, :c)");
    params[0].SetValue(TVariant(int32_t(1)));
    params[1].SetValue(TVariant("два"));
    params[2].SetValue(TVariant(3.5));

    // Names match without regard to case, so :B finds b and its value. C is no longer mentioned
    // and is dropped.
    EXPECT_EQ(params.ParseParams("update t set x = :B where y = :a"), "update t set x = ?  where y = ? ");
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params[0].Name(), "B");
    EXPECT_EQ(params[0].Value().AsString(), "два");
    EXPECT_EQ(params[1].Name(), "A");
    EXPECT_EQ(params[1].Value().AsInteger(), 1);

    params.ParseParams("select :new, :a from t");
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params[0].Name(), "NEW");
    EXPECT_TRUE(params[0].Value().IsNull());
    EXPECT_EQ(params[1].Value().AsInteger(), 1);
}

TEST(ParseParams, RepeatedNameIsRefused) {
    TSaParams params;
    try {
        // :x and :X count as one name.
        params.ParseParams("select * from t where a = :x or b = :X");
        FAIL();
    } catch (const SaException& e) {
        EXPECT_STREQ(e.what(), "Повторное использование имени параметра");
        EXPECT_EQ(e.ErrorKind, 1);
        EXPECT_EQ(e.SqlCode, 0);
    }
}

TEST(TSaParam, ValueAndColumnBindingExcludeEachOther) {
    TSaParam p("P");
    uint8_t slot[5] = {};
    p.SetValue(TVariant(int32_t(7)));
    // Binding a slot discards the value 7, and setting a value later clears the slot again.
    p.BindColumn(nullptr, slot);
    EXPECT_TRUE(p.Value().IsNull());
    EXPECT_EQ(p.Data(), slot);
    p.SetValue(TVariant("x"));
    EXPECT_EQ(p.Data(), nullptr);
    EXPECT_EQ(p.Column(), nullptr);
}
