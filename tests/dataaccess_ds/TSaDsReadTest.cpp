#include "DsFixture.h"

#include "dataaccess/SaMessages.h"
#include "db/TDataLink.h"
#include "db/TDataSource.h"

namespace {

class TSaDsRead : public DsFixture {
protected:
    std::string Num(TSaDs& ds) { return ds.FieldByName("SCARNUM").AsString(); }
    int Id(TSaDs& ds) { return ds.FieldByName("IDREC").AsInteger(); }
};

} // namespace

TEST_F(TSaDsRead, EmptyResultOpensEmptyAndStaysEmptyAtBothEnds) {
    MakeCars(0);
    for (TSaCursorType type : {cDynScroll, cNoScroll, cInsensitive}) {
        TSaDs ds;
        KeyedCars(ds);
        ds.SetCursorType(type);
        ds.Open();
        EXPECT_TRUE(ds.IsEmpty());
        EXPECT_TRUE(ds.Eof());
        EXPECT_TRUE(ds.Bof());
        ds.Last();
        EXPECT_TRUE(ds.IsEmpty());
        ds.First();
        EXPECT_TRUE(ds.IsEmpty());
        EXPECT_EQ(ds.MoveBy(3), 0);
        EXPECT_TRUE(ds.FieldByName("SCARNUM").IsNull());
    }
}

TEST_F(TSaDsRead, OpeningWithoutConnectionFails) {
    TSaDs ds;
    ds.SetQuerySql("select 1");
    try {
        ds.Open();
        FAIL() << "opened";
    } catch (const SaException& e) {
        EXPECT_EQ(e.ErrorKind, SaException::ekCheck);
        EXPECT_STREQ(e.what(), "Нет соединения с БД");
    }
    EXPECT_FALSE(ds.Active());
}

TEST_F(TSaDsRead, LastOnKeyedTableReadsOneWindowAndMovesBackOnTheReversedCursor) {
    MakeCars(1000);
    TSaDs ds;
    KeyedCars(ds);
    ds.InitBufSize = 20;
    ds.Open();
    EXPECT_EQ(Num(ds), "A0001");
    EXPECT_LE(ds.FetchedRows(), 20);

    int64_t before = ds.FetchedRows();
    ds.Last();
    EXPECT_EQ(Num(ds), "A1000");
    EXPECT_TRUE(ds.Reversed());
    EXPECT_LE(ds.FetchedRows() - before, 20) << "Last read more than a window";

    before = ds.FetchedRows();
    for (int i = 999; i >= 900; --i) {
        ds.Prior();
        char want[8];
        std::snprintf(want, sizeof want, "A%04d", i);
        ASSERT_EQ(Num(ds), want);
    }
    EXPECT_TRUE(ds.Reversed());
    EXPECT_LE(ds.FetchedRows() - before, 100 + 20);

    // Forward again from there turns the cursor round next to the window's last record.
    ds.MoveBy(60);
    EXPECT_EQ(Num(ds), "A0960");
    before = ds.FetchedRows();
    ds.First();
    EXPECT_EQ(Num(ds), "A0001");
    EXPECT_FALSE(ds.Reversed());
    EXPECT_LE(ds.FetchedRows() - before, 20);
}

TEST_F(TSaDsRead, ForwardScanReadsEveryRowInOrderWithASmallWindow) {
    MakeCars(1000);
    for (int bufSize : {0, 7}) {
        TSaDs ds;
        KeyedCars(ds, "iRun desc");
        ds.InitBufSize = bufSize;
        ds.Open();
        int n = 0, last = 1 << 30;
        while (!ds.Eof()) {
            int run = ds.FieldByName("IRUN").AsInteger();
            ASSERT_LT(run, last);
            last = run;
            ++n;
            ds.Next();
        }
        EXPECT_EQ(n, 1000);
        EXPECT_LE(ds.WindowSize(), 8);
        // And back to the start.
        n = 0;
        ds.Last();
        while (!ds.Bof()) {
            ++n;
            ds.Prior();
        }
        EXPECT_EQ(n, 1000);
        EXPECT_EQ(ds.FieldByName("IRUN").AsInteger(), 10000);
    }
}

TEST_F(TSaDsRead, ChangingTheOrderOfAnOpenKeyedTableKeepsTheRecord) {
    MakeCars(300);
    TSaDs ds;
    KeyedCars(ds);
    ds.InitBufSize = 10;
    ds.Open();
    ds.MoveBy(120);
    int id = Id(ds);
    ASSERT_EQ(Num(ds), "A0121");
    ds.SetTblOrder("iRun");
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(Id(ds), id);
    ds.Next();
    EXPECT_EQ(Id(ds), id + 1); // iRun follows idRec
    ds.Prior();
    ds.Prior();
    EXPECT_EQ(Id(ds), id - 1);
    EXPECT_EQ(ds.OrderDirection("irun"), 1);
    EXPECT_EQ(ds.OrderDirection("idrec"), 1);
    EXPECT_EQ(ds.OrderDirection("scarnum"), 0);
}

TEST_F(TSaDsRead, BookmarksLeadBackAlsoAfterTheNumberingOriginChanges) {
    MakeCars(400);
    TSaDs ds;
    KeyedCars(ds);
    ds.InitBufSize = 10;
    ds.Open();
    ds.MoveBy(250);
    TBookmark mark = ds.GetBookmark();
    std::string num = Num(ds);
    ds.First();
    EXPECT_TRUE(ds.BookmarkValid(mark));
    ds.GotoBookmark(mark);
    EXPECT_EQ(Num(ds), num);
    ds.MoveBy(-3);
    EXPECT_LT(ds.CompareBookmarks(ds.GetBookmark(), mark), 0);

    // Last numbers the records from the end: a new generation, but the key still leads back.
    uint32_t generation = ds.Generation();
    ds.Last();
    EXPECT_NE(ds.Generation(), generation);
    EXPECT_TRUE(ds.BookmarkValid(mark));
    TBookmark fromEnd = ds.GetBookmark();
    ds.MoveBy(-100);
    ds.GotoBookmark(fromEnd);
    EXPECT_EQ(Num(ds), "A0400");
    ds.GotoBookmark(mark);
    EXPECT_EQ(Num(ds), num);
    EXPECT_EQ(ds.CompareBookmarks(mark, TBookmark()), 0);
    EXPECT_EQ(ds.CompareBookmarks(mark, mark), 0);
}

TEST_F(TSaDsRead, LocateByPrefixRunsAsSqlWithoutReadingEarlierRows) {
    MakeCars(1000);
    TSaDs ds;
    KeyedCars(ds);
    ds.InitBufSize = 10;
    ds.Open();
    ASSERT_TRUE(ds.CanExLocate());
    int64_t before = ds.FetchedRows();
    EXPECT_TRUE(ds.Locate("sCarNum", {TVariant("A07")}, loPartialKey));
    EXPECT_EQ(Num(ds), "A0700");
    EXPECT_LE(ds.FetchedRows() - before, 2 * 10 + 1);
    ds.Next();
    EXPECT_EQ(Num(ds), "A0701");
    ds.MoveBy(-2);
    EXPECT_EQ(Num(ds), "A0699");

    // Forward and backward from the current record.
    EXPECT_TRUE(ds.ExLocate(8 | 1, "sCarNum", nullptr, {TVariant("A08")}));
    EXPECT_EQ(Num(ds), "A0800");
    EXPECT_TRUE(ds.ExLocate(8 | 1, "sCarNum", nullptr, {TVariant("A08")}));
    EXPECT_EQ(Num(ds), "A0801");
    EXPECT_TRUE(ds.ExLocate(4 | 1, "sCarNum", nullptr, {TVariant("A07")}));
    EXPECT_EQ(Num(ds), "A0799");
    // Two fields, one value each; not found leaves the record.
    EXPECT_TRUE(ds.Locate("sCarNum;iRun", {TVariant("A0500"), TVariant(int32_t(5010))}, 0));
    EXPECT_EQ(Id(ds), 501);
    EXPECT_FALSE(ds.Locate("sCarNum", {TVariant("B")}, loPartialKey));
    EXPECT_EQ(Id(ds), 501);
}

TEST_F(TSaDsRead, LocateWithARecordFilterSearchesTheWindow) {
    MakeCars(300);
    TSaDs ds;
    KeyedCars(ds);
    ds.InitBufSize = 10;
    int filtered = 0;
    ds.OnFilterRecord = [&](TDataSet& d, bool& accept) {
        ++filtered;
        accept = d.FieldByName("IRUN").AsInteger() % 20 == 0; // even ids
    };
    ds.Open();
    EXPECT_FALSE(ds.CanExLocate());
    EXPECT_EQ(Id(ds), 300);
    int64_t before = ds.FetchedRows();
    EXPECT_TRUE(ds.Locate("scarnum", {TVariant("A025")}, loPartialKey));
    // A0250 is id 51, which the filter hides.
    EXPECT_EQ(Num(ds), "A0251");
    EXPECT_GE(ds.FetchedRows() - before, 240); // read its way there
    ds.Next();
    EXPECT_EQ(Num(ds), "A0253");
    TSaFlt flt;
    try {
        ds.ExLocate(0, "scarnum", &flt, {TVariant("x")});
        FAIL() << "no exception";
    } catch (const SaException& e) {
        EXPECT_STREQ(e.what(), "Вызов TSaDs.ExLocate недопустим при текущих условиях");
    }
    EXPECT_GT(filtered, 0);
}

TEST_F(TSaDsRead, WhereParametersAndTheFilterTreeNarrowTheTable) {
    MakeCars(200);
    TSaDs ds;
    KeyedCars(ds);
    ds.SetTblWhere("iRun >= :i1 and iRun < :i2");
    ds.SetParam(0, TVariant(int32_t(500)));
    ds.SetParam(1, TVariant(int32_t(1500)));
    TVariant v;
    ds.GetParam(1, v);
    EXPECT_EQ(v.AsInteger(), 1500);
    EXPECT_EQ(ds.ParamObject(2), nullptr);
    ds.Filter().AddCond(nullptr, 6, TVariant("A01%"), "sCarNum");
    ds.Open();
    std::vector<int> ids;
    for (; !ds.Eof(); ds.Next()) ids.push_back(Id(ds));
    // ids 50..149 by run; numbers A0052..A0151; prefix A01 keeps A0100..A0151 = ids 50..101.
    ASSERT_EQ(ids.size(), 52u);
    EXPECT_EQ(ids.front(), 101);
    EXPECT_EQ(ids.back(), 50);
    // The filter's hidden parameters are not counted.
    ds.Last();
    EXPECT_EQ(Id(ds), 50);
}

// A list that follows typing reopens with a new value of the same condition: the statement is
// prepared once and opened again with the new value; a new text (another kind of condition,
// another order) is prepared anew; a change of the schema in between changes nothing of the rows.
// Every prepare takes the next of the process's cursor numbers, so a statement prepared now and
// then tells how many were prepared in between.
TEST_F(TSaDsRead, ReopeningTheSameTextKeepsThePreparedStatementAndBindsTheNewValues) {
    MakeCars(200); // numbers A0001..A0200, id 201 - number
    TSaDs ds;
    KeyedCars(ds);
    auto preparedSoFar = [&] {
        TSaDsBase probe(&Db.DbBase());
        probe.Prepare("SELECT 1", TSaDsBase::cfNoScroll, nullptr);
        return std::stoi(probe.CursorName().substr(2));
    };
    auto rows = [&] {
        std::vector<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(Id(ds));
        return ids;
    };
    auto search = [&](int kind, const std::string& value) {
        ds.Filter().Clear();
        ds.Filter().AddCond(nullptr, kind, TVariant(value), "sCarNum");
        if (ds.Active()) ds.Reopen();
        else ds.Open();
        return rows();
    };
    auto ids = [](int fromNum, int toNum) { // the ids of the numbers fromNum..toNum, in number order
        std::vector<int> out;
        for (int n = fromNum; n <= toNum; ++n) out.push_back(201 - n);
        return out;
    };
    EXPECT_EQ(search(TSaFlt::ckLike, "A01%"), ids(100, 199));
    int before = preparedSoFar();
    EXPECT_EQ(search(TSaFlt::ckLike, "A002%"), ids(20, 29));
    EXPECT_EQ(search(TSaFlt::ckLike, "A0199%"), ids(199, 199));
    EXPECT_EQ(search(TSaFlt::ckLike, "B%"), ids(1, 0));
    EXPECT_EQ(search(TSaFlt::ckLike, "A01%"), ids(100, 199));
    EXPECT_EQ(preparedSoFar(), before + 1) << "only the probe itself was prepared";

    // Another kind of condition is another text, prepared once for the searches that follow.
    before = preparedSoFar();
    EXPECT_EQ(search(TSaFlt::ckEqual, "A0150"), ids(150, 150));
    EXPECT_EQ(search(TSaFlt::ckEqual, "A0007"), ids(7, 7));
    EXPECT_EQ(preparedSoFar(), before + 2);

    // A schema change and new rows between two openings of the prepared text.
    Exec("CREATE INDEX ixCarsRun ON tblCars (iRun)");
    Exec("INSERT INTO tblCars (idRec, sCarNum, iRun) VALUES (1000, 'A0007', 5)");
    before = preparedSoFar();
    EXPECT_EQ(search(TSaFlt::ckEqual, "A0007"), (std::vector<int>{194, 1000}));
    EXPECT_EQ(search(TSaFlt::ckEqual, "A0008"), ids(8, 8));
    EXPECT_EQ(preparedSoFar(), before + 1);

    // Another order is another text too; the rows follow it.
    ds.SetTblOrder("iRun");
    before = preparedSoFar();
    EXPECT_EQ(search(TSaFlt::ckEqual, "A0007"), (std::vector<int>{1000, 194}));
    EXPECT_EQ(preparedSoFar(), before + 2);
}

TEST_F(TSaDsRead, QueryModeScrollsRefreshesAndFetchesAll) {
    MakeCars(100);
    for (TSaCursorType type : {cDynScroll, cInsensitive, cNoScroll}) {
        TSaDs ds;
        ds.SetSaDb(&Db);
        ds.SetCursorType(type);
        ds.SetQuerySql("select idRec, sCarNum from tblCars where idRec > :i1 order by idRec");
        ds.SetParam(0, TVariant(int32_t(10)));
        ds.Open();
        EXPECT_EQ(Id(ds), 11);
        ds.Last();
        EXPECT_EQ(Id(ds), 100);
        ds.MoveBy(-5);
        EXPECT_EQ(Id(ds), 95);
        ds.Refresh();
        EXPECT_EQ(Id(ds), 95);
        ds.First();
        EXPECT_EQ(Id(ds), 11);
        ds.MoveBy(40);
        ds.FetchAll();
        EXPECT_EQ(Id(ds), 51);
        EXPECT_GE(ds.WindowSize(), 90);
        ds.Reopen();
        EXPECT_EQ(Id(ds), 11);
        EXPECT_FALSE(ds.CanModify());
    }
}

TEST_F(TSaDsRead, ExecSqlRunsStatementsWithParameters) {
    MakeCars(10);
    TSaDs ds;
    ds.SetSaDb(&Db);
    ds.SetQuerySql("update tblCars set sNote = :s1 where idRec <= :i1");
    ds.SetParam(0, TVariant("note"));
    ds.SetParam(1, TVariant(int32_t(4)));
    ds.ExecSql();
    EXPECT_EQ(ds.RowsAffected(), 4);
    EXPECT_EQ(Int("select count(*) from tblCars where sNote = 'note'"), 4);
    ds.SetQuerySql("delete from tblCars where idRec = 1");
    ds.ExecImmediate();
    EXPECT_EQ(Int("select count(*) from tblCars"), 9);
    Db.SetActive(false);
    EXPECT_FALSE(ds.Connected());
    ds.ExecSql(); // not connected: nothing
}

TEST_F(TSaDsRead, NullSubstitutesOrderAndSeekAcrossNulls) {
    MakeCars(60);
    Exec("update tblCars set sNote = 'b' where idRec % 3 = 0");
    Exec("update tblCars set sNote = 'a' where idRec % 5 = 0");
    TSaDs ds;
    KeyedCars(ds, "sNote ' ', iRun desc");
    ds.InitBufSize = 4;
    ds.Open();
    // NULL notes come first as blanks, then 'a', then 'b'; each group by run, descending.
    std::vector<int> forward, backward;
    for (; !ds.Eof(); ds.Next()) forward.push_back(Id(ds));
    for (ds.Last(); !ds.Bof(); ds.Prior()) backward.push_back(Id(ds));
    ASSERT_EQ(forward.size(), 60u);
    EXPECT_EQ(std::vector<int>(backward.rbegin(), backward.rend()), forward);
    EXPECT_EQ(forward.front(), 59);
    EXPECT_EQ(forward.back(), 3);
    // A search for a NULL note with the empty-text option, and for a note by SQL.
    ds.Last();
    EXPECT_TRUE(ds.Locate("sNote", {TVariant("")}, 0));
    EXPECT_EQ(Id(ds), 59);
    EXPECT_TRUE(ds.Locate("sNote", {TVariant("a")}, 0));
    EXPECT_EQ(Id(ds), 60);
    ds.Next();
    EXPECT_EQ(Id(ds), 55);
}

TEST_F(TSaDsRead, ShrinkingOneLinkLeavesTheOtherItsRows) {
    MakeCars(40);
    TSaDs ds;
    KeyedCars(ds, "iRun");
    TDataSource source(&ds);
    TDataLink big, small;
    big.SetBufferCount(25);
    small.SetBufferCount(10);
    big.SetDataSource(&source);
    small.SetDataSource(&source);
    ds.Open();
    ds.Last();
    ds.MoveBy(-8);
    ASSERT_EQ(Id(ds), 32);
    big.SetBufferCount(1);
    EXPECT_EQ(small.RecordCount(), 10);
    EXPECT_EQ(small.ActiveRecord(), 1);
    EXPECT_EQ(Id(ds), 32);
    ds.Last();
    EXPECT_EQ(small.RecordCount(), 10);
}

// NULL in an order without a substitute comes first ascending and last descending, as the engine
// orders it; the conditions with which the dataset reopens next to a record keep those rows.
TEST_F(TSaDsRead, NullsInAnOrderWithoutSubstituteStayInTheWindow) {
    MakeCars(0);
    TSaDb other;
    Configure(other);
    other.SetActive(true);
    TSaDs ds;
    KeyedCars(ds, "sCarNum");
    TDataSource source(&ds);
    TDataLink grid;
    grid.SetBufferCount(10);
    grid.SetDataSource(&source);
    ds.Open();
    TSaDsBase(&other.DbBase()).ExecImmediate("INSERT INTO tblCars (idRec, sCarNum) VALUES (10, NULL)");
    ds.Refresh();
    EXPECT_EQ(Id(ds), 10);
    ds.Insert();
    ds.FieldByName("IDREC").SetAsInteger(11);
    ds.FieldByName("SCARNUM").SetAsString("Ab");
    ds.Post();
    EXPECT_EQ(Id(ds), 11);
    EXPECT_EQ(grid.RecordCount(), 2);
    ds.Prior();
    EXPECT_EQ(Id(ds), 10);
    ds.Next();
    ds.First();
    EXPECT_EQ(Id(ds), 10);

    // Both directions over a longer table with NULLs among the values, and searches from a NULL.
    Exec("DELETE FROM tblCars");
    Exec("INSERT INTO tblCars (idRec, sCarNum) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
         "WHERE i < 90) SELECT i, CASE WHEN i % 4 = 0 THEN NULL ELSE 'N' || (i % 7) END FROM c");
    for (const char* order : {"sCarNum", "sCarNum desc"}) {
        SCOPED_TRACE(order);
        ds.SetTblOrder(order);
        ds.InitBufSize = 4;
        ds.Close();
        ds.Open();
        std::vector<int> forward, backward;
        for (ds.First(); !ds.Eof(); ds.Next()) forward.push_back(Id(ds));
        for (ds.Last(); !ds.Bof(); ds.Prior()) backward.push_back(Id(ds));
        ASSERT_EQ(forward.size(), 90u);
        EXPECT_EQ(std::vector<int>(backward.rbegin(), backward.rend()), forward);
        bool descending = std::string(order) != "sCarNum";
        // NULLs first ascending, last descending; among them by key.
        EXPECT_EQ(descending ? forward.back() : forward.front(), descending ? 88 : 4);
        // From a NULL the values lie after it ascending and before it descending.
        unsigned toValues = descending ? 4 : 8, toNulls = descending ? 8 : 4;
        ASSERT_TRUE(ds.Locate("idRec", {TVariant(int32_t(44))}, 0));
        ASSERT_TRUE(ds.FieldByName("SCARNUM").IsNull());
        EXPECT_FALSE(ds.ExLocate(toNulls, "idRec", nullptr, {TVariant(int32_t(1))}));
        EXPECT_EQ(Id(ds), 44);
        EXPECT_TRUE(ds.ExLocate(toNulls, "idRec", nullptr, {TVariant(int32_t(descending ? 88 : 4))}));
        EXPECT_TRUE(ds.ExLocate(toValues, "idRec", nullptr, {TVariant(int32_t(1))}));
        EXPECT_EQ(Id(ds), 1);
        EXPECT_FALSE(ds.ExLocate(toValues, "idRec", nullptr, {TVariant(int32_t(44))}));
    }
}
