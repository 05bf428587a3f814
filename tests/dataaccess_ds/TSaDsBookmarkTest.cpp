#include "DsFixture.h"

#include "db/DbConsts.h"

namespace {

// tblCars by run (the key order) unless a test says otherwise.
class TSaDsBookmark : public DsFixture {
protected:
    int Id(TSaDs& ds) { return ds.FieldByName("IDREC").AsInteger(); }

    // GotoBookmark's failure message, "" when it went.
    std::string Goto(TSaDs& ds, const TBookmark& mark) {
        try {
            ds.GotoBookmark(mark);
        } catch (const EDatabaseError& e) {
            return e.what();
        }
        return "";
    }
};

} // namespace

TEST_F(TSaDsBookmark, ABookmarkLeadsToItsRecordAfterASearchRenumberedTheWindow) {
    MakeCars(30);
    for (int bufSize : {0, 7, 40}) {
        for (bool fromEnd : {false, true}) {
            SCOPED_TRACE("InitBufSize " + std::to_string(bufSize) + (fromEnd ? ", after Last" : ""));
            TSaDs ds;
            KeyedCars(ds, "iRun");
            ds.InitBufSize = bufSize;
            ds.Open();
            if (fromEnd) ds.Last();
            ASSERT_TRUE(ds.Locate("idRec", {TVariant(int32_t(6))}, 0));
            TBookmark mark = ds.GetBookmark();
            ASSERT_TRUE(ds.Locate("idRec", {TVariant(int32_t(20))}, 0));
            EXPECT_TRUE(ds.BookmarkValid(mark));
            EXPECT_EQ(Goto(ds, mark), "");
            EXPECT_EQ(Id(ds), 6);
            ds.Next();
            EXPECT_EQ(Id(ds), 7);
        }
    }
}

TEST_F(TSaDsBookmark, ABookmarkOfAnInsertedRecordLeadsToIt) {
    MakeCars(1);
    TSaDs ds;
    KeyedCars(ds, "iRun");
    ds.Open();
    ds.Insert();
    ds.FieldByName("IDREC").SetAsInteger(86);
    ds.FieldByName("IRUN").SetAsInteger(860);
    ds.Post();
    ASSERT_EQ(Id(ds), 86);
    TBookmark mark = ds.GetBookmark();
    ds.First();
    EXPECT_EQ(Id(ds), 1);
    EXPECT_EQ(Goto(ds, mark), "");
    EXPECT_EQ(Id(ds), 86);
}

// What a keyed table's bookmark promises: its own record for as long as the record is in the
// dataset's result, else an honest refusal that leaves the current record.
TEST_F(TSaDsBookmark, AKeyedBookmarkFollowsItsRecordOrReportsItselfInvalid) {
    MakeCars(30);
    TSaDb other;
    Configure(other);
    other.SetActive(true);
    TSaDs ds;
    KeyedCars(ds, "iRun");
    ds.InitBufSize = 4;
    ds.Open();
    ds.MoveBy(11);
    ASSERT_EQ(Id(ds), 12);
    TBookmark mark = ds.GetBookmark();

    // Its own post moves it in the order; another record's post and a delete renumber the rest.
    ds.Edit();
    ds.FieldByName("IRUN").SetAsInteger(1000);
    ds.Post();
    ds.First();
    ds.Edit();
    ds.FieldByName("IRUN").SetAsInteger(155);
    ds.Post();
    ds.Last();
    ds.Prior();
    ds.Delete();
    ds.First();
    EXPECT_EQ(Goto(ds, mark), "");
    EXPECT_EQ(Id(ds), 12);

    // Filtered out: invalid, and the current record stays.
    ds.First();
    ds.Filter().AddCond(nullptr, 1, TVariant(int32_t(500)), "iRun");
    ds.Refresh();
    int current = Id(ds);
    EXPECT_FALSE(ds.BookmarkValid(mark));
    EXPECT_EQ(Goto(ds, mark), DbConsts::SRecordNotFound);
    EXPECT_EQ(Id(ds), current);
    ds.Next();
    EXPECT_GT(Id(ds), current);
    ds.Filter().Clear();
    ds.Refresh();
    EXPECT_TRUE(ds.BookmarkValid(mark));

    // Another user's change moves it; another user's delete makes it invalid.
    TSaDsBase(&other.DbBase()).ExecImmediate("UPDATE tblCars SET iRun = 5 WHERE idRec = 12");
    ds.Refresh();
    EXPECT_EQ(Goto(ds, mark), "");
    EXPECT_EQ(Id(ds), 12);
    EXPECT_EQ(ds.FieldByName("IRUN").AsInteger(), 5);
    ds.Next();
    TSaDsBase(&other.DbBase()).ExecImmediate("DELETE FROM tblCars WHERE idRec = 12");
    ds.Refresh();
    current = Id(ds);
    EXPECT_FALSE(ds.BookmarkValid(mark));
    EXPECT_EQ(Goto(ds, mark), DbConsts::SRecordNotFound);
    EXPECT_EQ(Id(ds), current);
}

// Without keys a record is told by its values: a bookmark finds it in the window after a delete
// renumbered it, and refuses once its record's values changed.
TEST_F(TSaDsBookmark, ABookmarkWithoutKeysNeverLeadsToAnotherRecord) {
    Exec("CREATE TABLE tblNoKey (a INTEGER, b VARCHAR(10))");
    for (int i = 1; i <= 12; ++i)
        Exec("INSERT INTO tblNoKey VALUES (" + std::to_string(i) + ", 'v" + std::to_string(i) + "')");
    TSaDs ds;
    ds.SetSaDb(&Db);
    ds.SetDsType(dsTable);
    ds.SetTblNames("tblNoKey");
    ds.SetTblOrder("a");
    ds.InitBufSize = 30;
    ds.Open();
    ds.MoveBy(5);
    ASSERT_EQ(ds.FieldByName("A").AsInteger(), 6);
    TBookmark mark = ds.GetBookmark();
    ds.First();
    ds.Next();
    ds.Delete();
    ds.Last();
    EXPECT_TRUE(ds.BookmarkValid(mark));
    EXPECT_EQ(Goto(ds, mark), "");
    EXPECT_EQ(ds.FieldByName("A").AsInteger(), 6);

    ds.Edit();
    ds.FieldByName("B").SetAsString("changed");
    ds.Post();
    ds.First();
    EXPECT_FALSE(ds.BookmarkValid(mark));
    EXPECT_EQ(Goto(ds, mark), DbConsts::SRecordNotFound);
    EXPECT_EQ(ds.FieldByName("A").AsInteger(), 1);

    // A query's bookmark across a refresh, and across Last, which numbers the records anew.
    TSaDs query;
    query.SetSaDb(&Db);
    query.SetQuerySql("select a, b from tblNoKey order by a desc");
    query.Open();
    query.MoveBy(3);
    TBookmark q = query.GetBookmark();
    int a = query.FieldByName("A").AsInteger();
    query.Refresh();
    query.First();
    EXPECT_EQ(Goto(query, q), "");
    EXPECT_EQ(query.FieldByName("A").AsInteger(), a);
    for (int bufSize : {0, 30}) {
        query.Close();
        query.InitBufSize = bufSize;
        query.Open();
        query.MoveBy(3);
        q = query.GetBookmark();
        query.Last();
        bool valid = query.BookmarkValid(q);
        EXPECT_EQ(valid, bufSize > 0) << "in the window or not";
        EXPECT_EQ(Goto(query, q), valid ? "" : DbConsts::SRecordNotFound);
        EXPECT_EQ(query.FieldByName("A").AsInteger(), valid ? a : 1);
    }
}

TEST_F(TSaDsBookmark, BookmarksCompareByPositionWithinAGeneration) {
    MakeCars(50);
    TSaDs ds;
    KeyedCars(ds, "iRun");
    ds.InitBufSize = 6;
    ds.Open();
    ds.MoveBy(3);
    TBookmark a = ds.GetBookmark();
    ds.MoveBy(20);
    TBookmark b = ds.GetBookmark();
    EXPECT_LT(ds.CompareBookmarks(a, b), 0);
    EXPECT_GT(ds.CompareBookmarks(b, a), 0);
    EXPECT_EQ(ds.CompareBookmarks(a, a), 0);
    // After a search the window is numbered from the found record: another generation, never
    // equal to an older bookmark.
    ASSERT_TRUE(ds.Locate("idRec", {TVariant(int32_t(4))}, 0));
    TBookmark c = ds.GetBookmark();
    EXPECT_NE(ds.CompareBookmarks(a, c), 0);
    EXPECT_EQ(ds.CompareBookmarks(c, ds.GetBookmark()), 0);
    ds.Next();
    EXPECT_LT(ds.CompareBookmarks(c, ds.GetBookmark()), 0);
}
