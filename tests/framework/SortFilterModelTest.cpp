// The sort and filter models: storage in a real settings file, describing against a real dataset.
#include "JournalFixture.h"

#include "framework/TFilters.h"
#include "framework/TSortItems.h"

#include "TempDir.h"
#include "controls/base/TRegEx.h"

#include <gtest/gtest.h>

namespace {

// Saves the store to a file and reads it back into a new store.
std::unique_ptr<TRegEx> RoundTrip(TRegEx& store, const TempDir& dir) {
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    const std::string file = dir / "Garagio.r";
    EXPECT_TRUE(store.SaveToFile(file));
    auto loaded = std::make_unique<TRegEx>();
    EXPECT_TRUE(loaded->LoadFromFile(file));
    return loaded;
}

// The fields of a sort item as "name:a|name:d", skipping the empty name its Name entry reads as.
std::string Fields(const TSortItem& item) {
    // Two fields come out as "sCarNum:a|dDate:d". The separator depends on the text so far and not
    // on the index, so a skipped first entry leaves no leading bar.
    std::string out;
    for (int i = 0; i < item.Count(); ++i)
        if (!item.FieldAt(i).empty())
            out += (out.empty() ? "" : "|") + item.FieldAt(i) + (item.IsDesc(i) ? ":d" : ":a");
    return out;
}

// A tree as text: nodes as and(...) / or(...), conditions as field op 'value'.
std::string Tree(const TFilterItem& item) {
    // A condition ends the recursion, and a node puts its children in brackets with commas between
    // them. An empty node gives "and()", so it stays visible in the comparison.
    if (!item.IsNode()) return item.FieldName + TFilterItem::KindText(item.Kind) + item.Value;
    std::string out = item.Kind == fiAnd ? "and(" : "or(";
    for (int i = 0; i < item.ChildCount(); ++i) out += (i ? "," : "") + Tree(*item.Child(i));
    return out + ")";
}

// Only tests that need a dataset use this fixture. The others run as plain tests under
// SortFilterModel.
class SortFilterModelTest : public JournalFixture {};

} // namespace

TEST(SortFilterModel, SortFavouritesRoundTripThroughTheSettingsFileUnderHexIndexes) {
    TempDir dir;
    TSortItems favourites;
    // Eleven items are the fewest that reach index 10, which is stored as 0000000A. Odd indexes
    // are descending, and the last item gets a second field.
    for (int i = 0; i < 11; ++i) {
        auto item = std::make_unique<TSortItem>();
        item->Name = "Порядок " + std::to_string(i + 1);
        item->AddField("sCarNum", i % 2 == 1);
        if (i == 10) item->AddField("dDate", true);
        favourites.Add(std::move(item));
    }
    TRegEx store;
    // Hex 20 is 32, beyond the eleven entries written below. Only clearing the key first can
    // remove it, since no new entry overwrites it.
    store.WriteString("CarsCenter\\Sorts\\00000020\\Name", "старое");
    favourites.Save(store, "CarsCenter\\Sorts");
    auto loaded = RoundTrip(store, dir);

    EXPECT_EQ(loaded->ReadString("CarsCenter\\Sorts\\0000000A\\Name", ""), "Порядок 11");
    EXPECT_EQ(loaded->ReadString("CarsCenter\\Sorts\\0000000A\\00000001\\Name", ""), "dDate");
    EXPECT_TRUE(loaded->ReadBool("CarsCenter\\Sorts\\0000000A\\00000001\\Desc", false));
    EXPECT_EQ(loaded->FindKey("CarsCenter\\Sorts\\00000020"), 0) << "the previous contents are cleared";

    TSortItems back;
    back.Load(*loaded, "CarsCenter\\Sorts");
    ASSERT_EQ(back.Count(), 11);
    EXPECT_EQ(back.Item(0)->Name, "Порядок 1");
    EXPECT_EQ(Fields(*back.Item(0)), "sCarNum:a");
    EXPECT_EQ(Fields(*back.Item(1)), "sCarNum:d");
    EXPECT_EQ(Fields(*back.Item(10)), "sCarNum:a|dDate:d");
    // The favourite's own Name entry reads as a field with an empty name.
    EXPECT_EQ(back.Item(10)->Count(), 3);
    // The count of 3 is this empty entry plus sCarNum and dDate. Callers that walk a loaded
    // favourite have to expect it.
    EXPECT_EQ(back.Item(10)->FieldAt(0), "");

    TSortItem missing;
    missing.AddField("x", false);
    // Loading from a key that does not exist empties the item and does not keep its earlier field.
    missing.Load(*loaded, "NoSuchKey");
    EXPECT_EQ(missing.Count(), 0);
}

TEST(SortFilterModel, FiltersRoundTripWithTheRootRestoredAsAllHoldAndDefaults) {
    TempDir dir;
    TFilters filters;
    auto filter = std::make_unique<TFilter>();
    filter->Name = "Лады без пробега";
    filter->AddCond(fiEqual, "Лада", nullptr, "sCarFirm");
    // The returned node is the parent for the two conditions below. A null parent puts a condition
    // directly under the root.
    TFilterItem* any = filter->AddNode(fiOr);
    filter->AddCond(fiLess, "1000", any, "iCarRun");
    filter->AddCond(fiMask, "%ов", any, "sCarOwner");
    EXPECT_EQ(filter->AddCond(fiEqual, "x", filter->Item(0), "sCarNum"), nullptr) << "a condition takes no children";
    EXPECT_EQ(filter->AddCond(fiAnd, "x", nullptr, "sCarNum"), nullptr) << "AddCond makes no nodes";
    filter->RootItem().Kind = fiOr; // changed in memory: comes back as kind 1
    filters.Add(std::move(filter));
    filters.Add(std::make_unique<TFilter>());

    TRegEx store;
    filters.Save(store, "CarsCenter\\Filters");
    // The second filter loses its stored name and must come back as "Без имени".
    store.DeleteKey("CarsCenter\\Filters\\00000001\\Name", false);
    // A node stored without its kind reads as kind 1, any other node kind as 0.
    store.WriteInteger("CarsCenter\\Filters\\00000001\\Root\\Nodes\\00000000\\Nodes\\00000000\\Kind", 2);
    store.WriteString("CarsCenter\\Filters\\00000001\\Root\\Nodes\\00000000\\Nodes\\00000000\\FieldName", "a");
    store.WriteInteger("CarsCenter\\Filters\\00000001\\Root\\Nodes\\00000001\\Kind", 7);
    store.WriteString("CarsCenter\\Filters\\00000001\\Root\\Nodes\\00000001\\FieldName", "b");
    store.WriteInteger("CarsCenter\\Filters\\00000001\\Root\\Nodes\\00000002\\Kind", 5);
    // Writing the value and deleting it again leaves a key without a kind, which is the case to be
    // read as kind 1.
    store.DeleteKey("CarsCenter\\Filters\\00000001\\Root\\Nodes\\00000002\\Kind", false);
    store.WriteInteger("CarsCenter\\Filters\\00000001\\Root\\Nodes\\00000003\\Kind", -4);
    auto loaded = RoundTrip(store, dir);

    // The file does hold the changed root kind, 0 for fiOr. That the root comes back as fiAnd is
    // therefore decided on loading.
    EXPECT_EQ(loaded->ReadInteger("CarsCenter\\Filters\\00000000\\Root\\Kind", -1), 0);
    EXPECT_EQ(loaded->ReadInteger("CarsCenter\\Filters\\00000000\\Root\\Nodes\\00000001\\Kind", -1), 0);
    EXPECT_EQ(loaded->ReadString("CarsCenter\\Filters\\00000000\\Root\\Nodes\\00000001\\Nodes\\00000001\\Value", ""),
              "%ов");

    TFilters back;
    back.Load(*loaded, "CarsCenter\\Filters");
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Item(0)->Name, "Лады без пробега");
    EXPECT_EQ(back.Item(0)->RootItem().Kind, fiAnd);
    EXPECT_EQ(Tree(back.Item(0)->RootItem()), "and(sCarFirm=Лада,or(iCarRun<1000,sCarOwnerмаска%ов))");
    EXPECT_EQ(back.Item(1)->Name, "Без имени");
    // The four stored nodes in turn: no kind with a child of kind 2 gives and(a=), kind 7 gives
    // b>=, an empty key gives and(), and -4 gives or().
    EXPECT_EQ(Tree(back.Item(1)->RootItem()), "and(and(a=),b>=,and(),or())");
}

TEST(SortFilterModel, ListsMoveAndDeleteTheirItems) {
    TSortItems list;
    for (const char* name : {"a", "b", "c"}) {
        auto item = std::make_unique<TSortItem>();
        item->Name = name;
        list.Add(std::move(item));
    }
    auto names = [&] {
        std::string out;
        for (int i = 0; i < list.Count(); ++i) out += list.Item(i)->Name;
        return out;
    };
    // The target is the index after the item has been taken out: a leaves "bc" and goes in at 2,
    // which gives "bca".
    list.Move(list.Item(0), 2);
    EXPECT_EQ(names(), "bca");
    list.Move(list.Item(2), 0);
    EXPECT_EQ(names(), "abc");
    // A target past the end counts as the end, so 99 has the same effect as 2 here.
    list.Move(list.Item(0), 99);
    EXPECT_EQ(names(), "bca");
    list.Delete(1);
    EXPECT_EQ(names(), "ba");
    // An index out of range gives null, so callers have to check the result.
    EXPECT_EQ(list.Item(5), nullptr);

    TSortItem item;
    EXPECT_TRUE(item.AddField("sCarNum", false));
    EXPECT_FALSE(item.AddField("SCARNUM", true)) << "names compare case-insensitively";
    // Field indexes out of range are harmless too: an empty name here, and false for the direction
    // at -1.
    EXPECT_EQ(item.FieldAt(3), "");
    EXPECT_FALSE(item.IsDesc(-1));
}

TEST_F(SortFilterModelTest, DescriptionsDropFieldsTheDatasetDoesNotHave) {
    MakeCars();
    TSortItem item;
    item.AddField("sCarNum", false);
    item.AddField("iCarRun", true);
    // Without a dataset a sort order has no description. Its fields stay, as the later calls on
    // the same item show.
    EXPECT_EQ(item.Describe(nullptr), "");

    TFilter filter;
    filter.AddCond(fiEqual, "Лада", nullptr, "sCarFirm");
    filter.AddCond(fiGreater, "100", nullptr, "iCarRun");
    TFilterItem* any = filter.AddNode(fiOr);
    filter.AddCond(fiMask, "%ов", any, "sCarOwner");
    filter.AddCond(fiEqual, "", any, "sCarOwner");
    // A filter, unlike a sort order, is described without a dataset too, under its plain field
    // names. An empty value is still written, as ''.
    EXPECT_EQ(filter.Describe(nullptr),
              "( sCarFirm = 'Лада' ) и ( iCarRun > '100' ) и ( ( sCarOwner маска '%ов' ) или ( sCarOwner = '' ) )");

    OpenCars();
    Cars.FieldByName("sCarNum").SetDisplayLabel("Номер");
    // The label replaces the field name where one is set. iCarRun has none and keeps its name,
    // with "(убыв)" for descending.
    EXPECT_EQ(item.Describe(&Cars), "Номер, iCarRun (убыв)");
    Cars.Close();
    // Reopens the dataset without iCarRun, so the sort order and the filter both refer to a field
    // that is now missing.
    Cars.SetTblFields("idRec, sCarNum, sCarFirm, sCarOwner");
    Cars.Open();
    EXPECT_EQ(item.Describe(&Cars), "sCarNum");
    // Describing against an open dataset changes the item itself: two fields went in and one is
    // left.
    EXPECT_EQ(item.Count(), 1) << "the favourite no longer holds the missing field";

    EXPECT_EQ(filter.Describe(&Cars), "( sCarFirm = 'Лада' ) и ( ( sCarOwner маска '%ов' ) или ( sCarOwner = '' ) )");
    // Of the three entries under the root, the sCarFirm condition and the "или" node remain. The
    // node counts as one, whatever it holds.
    EXPECT_EQ(filter.Count(), 2) << "the condition on the missing field left the tree";
}
