/*
 * Column lists are parsed from text and then queried, and raw records are matched against search
 * values. An order is built in two passes, sort columns first and key columns second, and the
 * substitute for a NULL comes from the order item itself or, failing that, from a separate
 * substitute list. The locate tests lay out a record by hand, because matching reads slots at
 * given byte offsets with a given field type. The last test fixes the grouping of field types into
 * kinds.
 */
#include "dataaccess/TSaOrder.h"
#include "dataaccess/SaException.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaLocate.h"
#include "dataaccess/TSaNullSubs.h"
#include "db/TBcd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A plain copy of the checked properties, with a defaulted comparison so that whole lists can be
// compared in one expectation.
struct ItemView {
    std::string name, nullSub;
    bool desc, key;
    bool operator==(const ItemView&) const = default;
};

std::vector<ItemView> Items(const TSaOrder& order) {
    std::vector<ItemView> out;
    for (int i = 0; i < order.Count(); ++i) {
        const TSaOrderItem* it = order.Items(i);
        out.push_back({it->Name, it->NullSub, it->Descending(), it->IsKey()});
    }
    return out;
}

// The test library prints mismatched lists through this operator. It sits in the same namespace as
// the type so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const ItemView& v) {
    return os << "{" << v.name << "|" << v.nullSub << "|" << v.desc << "|" << v.key << "}";
}

} // namespace

// Names and substitutes are upper-cased, even inside quotes: 'a,b' becomes 'A,B'. Commas inside
// quotes or parentheses do not split items. The direction is recognised only before the
// substitute, so "name ' ' desc" stays ascending.
TEST(TSaOrder, ParsesNamesDirectionsAndQuotedSubstitutes) {
    struct Case {
        const char* order;
        const char* keys;
        std::vector<ItemView> expected;
    } cases[] = {
        {"name desc ' '", "", {{"NAME", "' '", true, false}}},
        {"name ' ' desc", "", {{"NAME", "' '", false, false}}},
        {"AC_CAR_NUM ' ', AC_DATE_DATE", "", {{"AC_CAR_NUM", "' '", false, false}, {"AC_DATE_DATE", "", false, false}}},
        {"A, B", "B, C", {{"A", "", false, false}, {"B", "", false, true}, {"C", "", false, true}}},
        {"a desc", "A", {{"A", "", true, true}}},
        {"x 'a,b', y (1, 2)", "", {{"X", "'A,B'", false, false}, {"Y", "(1, 2)", false, false}}},
        {"  ", "", {}},
    };
    for (const Case& c : cases) {
        TSaOrder order;
        order.Parse(c.order, false);
        // The second pass adds to the list instead of replacing it. With "A, B" and keys "B, C",
        // the existing B is marked as a key and C is appended, giving three items.
        order.Parse(c.keys, true);
        EXPECT_EQ(Items(order), c.expected) << c.order << " / " << c.keys;
    }
}

TEST(TSaOrder, LooksUpDirectionsIndexesAndSubstitutes) {
    TSaOrder order;
    order.Parse("sCarNum desc 'zz', dDate", false);
    order.Parse("idRec", true);
    TSaNullSubs subs;
    subs.Parse("DDATE 0, sNote ''");
    // Direction gives 2 for descending, 1 for ascending and 0 for a column not in the order; names
    // match in either case.
    EXPECT_EQ(order.Direction("scarnum"), 2);
    EXPECT_EQ(order.Direction("DDATE"), 1);
    EXPECT_EQ(order.Direction("other"), 0);
    // Positions count from zero, and the key was parsed after the two sort columns, so it is at 2.
    EXPECT_EQ(order.IndexOf("IDREC"), 2);
    EXPECT_TRUE(order.SetColumnIndex("idrec", 7));
    EXPECT_FALSE(order.SetColumnIndex("nothere", 1));
    EXPECT_EQ(order.Items(2)->ColumnIndex, 7);
    EXPECT_EQ(order.Items(3), nullptr);
    EXPECT_EQ(order.NullSubOf("SCARNUM", &subs), "'ZZ'"); // its own wins
    EXPECT_EQ(order.NullSubOf("DDATE", &subs), "0");      // from the list
    EXPECT_EQ(order.NullSubOf("SNOTE", &subs), "''");     // not in the order: the list's
    // The key has no substitute of its own and none in the list, and position 9 is past the end;
    // both give an empty string. Position 1 takes its "0" only from the list, so without a list it
    // is empty too.
    EXPECT_EQ(order.NullSubAt(2, &subs), "");
    EXPECT_EQ(order.NullSubAt(9, &subs), "");
    EXPECT_EQ(order.NullSubAt(1, nullptr), "");
}

// An item needs both a name and a value: "lonely" is dropped and parsing goes on. An empty item
// ends parsing instead, so "b 2" after the double comma is not read.
TEST(TSaNullSubs, ParsesPairsAndStopsAtAnEmptyItem) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"a ' ', b 0", {"a", "' '", "b", "0"}},
        {"a 1,, b 2", {"a", "1"}},
        {"lonely, b 2", {"b", "2"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TSaNullSubs subs;
        subs.Parse(c.text);
        std::vector<std::string> items;
        for (int i = 0; i < subs.Count(); ++i) items.push_back(subs.Item(i));
        EXPECT_EQ(items, c.items) << c.text;
    }
    TSaNullSubs subs;
    // Names and values sit in one flat list, here a, b, b, c, and the lookup walks it from the
    // start ignoring case.
    subs.Parse("a b, b c");
    EXPECT_EQ(subs.Lookup("A"), "b");
    EXPECT_EQ(subs.Lookup("b"), ""); // first found as a value
    EXPECT_EQ(subs.Lookup("zz"), "");
}

namespace {

// A record of three slots: short text (room 20), 32-bit integer, BCD.
struct Rec {
    // The offsets must agree with the slot sizes: the text takes bytes 0 to 21, the integer takes
    // five (marker and four value bytes) from 22, and the BCD slot has the remaining 35 from 27.
    enum { TextOff = 0, IntOff = 22, BcdOff = 27, Size = 62 };
    std::vector<uint8_t> data = std::vector<uint8_t>(Size, 0);
    // A null text pointer or an empty optional writes only the NULL marker into the slot's first
    // byte. The BCD slot has no such choice and is always given a value.
    Rec(const char* text, std::optional<int32_t> n, const char* bcd) {
        if (text) TSaColumnSlot::SetShort(data.data() + TextOff, 20, text);
        else data[TextOff] = TSaColumnSlot::ssNull;
        if (n) TSaColumnSlot::Put<int32_t>(data.data() + IntOff, *n);
        else data[IntOff] = TSaColumnSlot::ssNull;
        TBcd b;
        TryStrToBcd(bcd, b);
        TSaColumnSlot::Put<TBcd>(data.data() + BcdOff, b);
    }
};

} // namespace

// Option 0 compares the whole text, 1 accepts a prefix and 2 a substring anywhere.
TEST(TSaLocate, MatchesTextByOptionsAndCase) {
    Rec rec("Ёлка Tree", 5, "12.50");
    struct Case {
        std::string value;
        unsigned options;
        bool caseSensitive;
        bool match;
    } cases[] = {
        {"Ёлка Tree", 0, true, true},  {"ёлка tree", 0, false, false}, // ASCII case only: Cyrillic case differs
        {"Ёлка tree", 0, false, true}, {"Ёлка TREE", 0, true, false},
        {"Ёлка", 1, true, true},       {"Ёлка T", 1, false, true},
        {"ёлк", 1, false, false},      {"ЛКА TR", 2, false, true}, // the substring match upper-cases Cyrillic too
        {"ЛКА TR", 2, true, false},    {"ка Tr", 2, true, true},
    };
    for (const Case& c : cases) {
        TSaLocate loc;
        loc.Add(Rec::TextOff, ftString, TVariant(c.value));
        EXPECT_EQ(loc.Match(rec.data.data(), c.caseSensitive, c.options), c.match) << c.value << " " << c.options;
    }
}

// An empty string equals a NULL text only when option 0x10 is given, while a null value matches a
// NULL slot without it.
TEST(TSaLocate, MatchesNullsNumbersAndRefusesOtherTypes) {
    Rec nulls(nullptr, std::nullopt, "0");
    Rec full("x", 42, "12.50");
    auto match = [](const Rec& r, int off, TFieldType t, const TVariant& v, unsigned opt = 0) {
        TSaLocate loc;
        loc.Add(off, t, v);
        return loc.Match(r.data.data(), true, opt);
    };
    EXPECT_TRUE(match(nulls, Rec::TextOff, ftString, TVariant(""), 0x10));
    EXPECT_FALSE(match(nulls, Rec::TextOff, ftString, TVariant(""), 0));
    EXPECT_TRUE(match(nulls, Rec::TextOff, ftString, TVariant::Null(), 0));
    EXPECT_TRUE(match(nulls, Rec::IntOff, ftInteger, TVariant::Null()));
    EXPECT_FALSE(match(full, Rec::IntOff, ftInteger, TVariant::Null()));
    EXPECT_TRUE(match(full, Rec::IntOff, ftInteger, TVariant(int32_t(42))));
    EXPECT_FALSE(match(full, Rec::IntOff, ftInteger, TVariant(int32_t(43))));
    TBcd b;
    TryStrToBcd("12.5", b);
    // BCD values are compared as numbers, so the stored 12.50 equals 12.5 given either as BCD or
    // as a double.
    EXPECT_TRUE(match(full, Rec::BcdOff, ftBCD, TVariant(b)));
    EXPECT_TRUE(match(full, Rec::BcdOff, ftBCD, TVariant(12.5)));
    EXPECT_FALSE(match(full, Rec::BcdOff, ftBCD, TVariant(12.51)));

    // Several conditions must all hold: the text matches here, but 41 against the stored 42 fails
    // the record.
    TSaLocate both;
    both.Add(Rec::TextOff, ftString, TVariant("x"));
    both.Add(Rec::IntOff, ftInteger, TVariant(int32_t(41)));
    EXPECT_FALSE(both.Match(full.data.data(), true, 0));

    try {
        // The value equals the stored one, so the exception can only come from the field type.
        match(full, Rec::IntOff, ftAutoInc, TVariant(int32_t(42)));
        FAIL() << "no exception";
    } catch (const SaException& e) {
        EXPECT_EQ(e.ErrorKind, SaException::ekGateway);
        EXPECT_STREQ(e.what(), "Тип поля не поддерживается: AutoInc");
    }
}

TEST(TSaLocate, FieldKindCoversEveryType) {
    // The array is indexed by the type's number, so its entries must keep the enum's order. A type
    // added at the end without an entry would be expected to give 0.
    const int kinds[FieldTypeCount] = {/*ftUnknown*/ 0,  /*ftString*/ 1,   /*ftSmallint*/ 3,
                                       /*ftInteger*/ 3,  /*ftWord*/ 3,     /*ftBoolean*/ 6,
                                       /*ftFloat*/ 4,    /*ftCurrency*/ 0, /*ftBCD*/ 5,
                                       /*ftDate*/ 7,     /*ftTime*/ 7,     /*ftDateTime*/ 7,
                                       /*ftVarBytes*/ 2, /*ftAutoInc*/ 0,  /*ftBlob*/ 2,
                                       /*ftMemo*/ 1,     /*ftLargeint*/ 3, /*ftFMTBcd*/ 5};
    for (int t = 0; t < FieldTypeCount; ++t)
        EXPECT_EQ(FieldKind(TFieldType(t)), kinds[t]) << FieldTypeName(TFieldType(t));
    // The cast names the overload that takes a field; a null field gives kind 0.
    EXPECT_EQ(FieldKind(static_cast<const TField*>(nullptr)), 0);
}
