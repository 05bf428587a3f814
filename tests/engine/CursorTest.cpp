// Cursor positioning, no-scroll cursors, and changing rows through a cursor.
#include "EngineFixture.h"

#include <cstring>

namespace {

// Checks cursors over one small table: how positions count from both ends, what a no-scroll cursor
// refuses, how rows are written through a cursor, and what it shows after another connection
// commits. The fixture stores five rows with id 1 to 5 and n 10 to 50, and commits them so that a
// second connection can see them. A test first calls OpenCursor for "c1", which supplies the
// descriptor da; Fetch then moves that cursor and reads the row into da. TearDown frees da, while
// a second descriptor belongs to the test that made it.
class CursorTest : public EngineTest {
protected:
    void SetUp() override {
        // The base class prepares the database, so it has to run before Connect.
        EngineTest::SetUp();
        Connect(c);
        Exec(c, "CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(20) DEFAULT 'по умолчанию', n INTEGER)");
        // The id is left out and generated, so the rows get 1 to 5 in this order.
        for (int i = 1; i <= 5; ++i) Exec(c, "INSERT INTO t (n) VALUES (" + std::to_string(i * 10) + ")");
        dbpp_commit(&c.ca, 0);
    }
    void TearDown() override {
        // da is still null if no cursor was opened; free_filled_sqlda accepts that.
        free_filled_sqlda(da);
        EngineTest::TearDown();
    }
    void Fetch(unsigned kind, int offset) { dbpp_fetch(&c.ca, "c1", kind, offset, da, 0, 0); }

    Client c;
    sqlda* da = nullptr;
};

} // namespace

TEST_F(CursorTest, AbsoluteAndRelativeMovesAtBothEnds) {
    OpenCursor(c, "c1", "SELECT n FROM t ORDER BY id", &da);
    struct Move {
        unsigned kind;
        int offset;
        int code;
        // Valid positions run from 0, before the first row, to N+1, here 6. A move beyond them
        // stops at the nearer end, and the count is the signed distance back to it: from row 5,
        // relative 3 aims at 8, so the count is -2 and the cursor rests on 6. Absolute -8 aims at
        // 5 + 1 - 8 = -2, which gives 2 and position 0.
        int count;
        int value; // the row's n when fetched
    } moves[] = {
        {CUR_RELATIVE, 0, 100, 0, 0},                               // before the first row: valid position, no row
        {CUR_RELATIVE, 1, 0, 1, 10},   {CUR_RELATIVE, 0, 0, 1, 10}, // relative 0 re-reads
        {CUR_ABSOLUTE, 3, 0, 1, 30},   {CUR_RELATIVE, -1, 0, 1, 20},  {CUR_ABSOLUTE, -1, 0, 1, 50},
        {CUR_ABSOLUTE, -5, 0, 1, 10},  {CUR_RELATIVE, 4, 0, 1, 50},   {CUR_RELATIVE, 1, 100, 0, 0}, // to N+1
        {CUR_RELATIVE, -1, 0, 1, 50},  {CUR_RELATIVE, 3, 100, -2, 0}, // 2 past N+1: back by 2
        {CUR_RELATIVE, -2, 0, 1, 40},  {CUR_ABSOLUTE, 9, 100, -3, 0}, {CUR_RELATIVE, 0, 100, 0, 0},
        {CUR_ABSOLUTE, 0, 100, 0, 0}, // before the first
        {CUR_RELATIVE, -2, 100, 2, 0}, {CUR_RELATIVE, 2, 0, 1, 20},   {CUR_RELATIVE, -4, 100, 2, 0},
        {CUR_ABSOLUTE, -6, 100, 0, 0}, // position 0
        {CUR_ABSOLUTE, -8, 100, 2, 0}, {CUR_ABSOLUTE, 1, 0, 1, 10},
    };
    int step = 0;
    // The moves share one cursor and each starts where the last one stopped, so their order
    // matters, and an early mistake shows up in later steps too.
    for (auto& m : moves) {
        Fetch(m.kind, m.offset);
        EXPECT_EQ(c.ca.sqlcode, m.code) << "move " << step << ": " << c.Error();
        EXPECT_EQ(SQLCOUNT(&c.ca), m.count) << "move " << step;
        // Without a fetched row the value column is only a filler.
        if (m.code == 0) {
            EXPECT_EQ(Int(da->sqlvar[0]), m.value) << "move " << step;
        }
        ++step;
    }
    Fetch(CUR_RELATIVE, 7);
    EXPECT_EQ(c.Error(), "100: Строка не найдена");
}

TEST_F(CursorTest, NoScrollCursorRefusesBackwardMoves) {
    OpenCursor(c, "c1", "SELECT n FROM t ORDER BY id", &da, CUR_NOSCROLL);
    Fetch(CUR_RELATIVE, 1);
    Fetch(CUR_RELATIVE, 1);
    EXPECT_EQ(Int(da->sqlvar[0]), 20);
    // Staying on the current row is not a backward move, so it is allowed.
    Fetch(CUR_RELATIVE, 0);
    EXPECT_EQ(c.ca.sqlcode, 0);
    EXPECT_EQ(Int(da->sqlvar[0]), 20);
    // From row 2, absolute 1 lies behind. Absolute -1 is refused as well, although the last row
    // lies ahead.
    for (auto [kind, offset] : {std::pair{CUR_RELATIVE, -1}, {CUR_ABSOLUTE, 1}, {CUR_ABSOLUTE, -1}}) {
        Fetch(kind, offset);
        EXPECT_EQ(c.Error(), "-189: Курсор без прокрутки не перемещается назад");
    }
    // The refusals left the cursor on row 2, so the next row is 30.
    Fetch(CUR_RELATIVE, 1);
    EXPECT_EQ(c.ca.sqlcode, 0);
    EXPECT_EQ(Int(da->sqlvar[0]), 30);
}

TEST_F(CursorTest, PutWritesTheStoredRowWithItsGeneratedKey) {
    // No row has n above 100. The empty result is enough, since the cursor only has to supply the
    // table and the columns for the new row.
    OpenCursor(c, "c1", "SELECT id, s, n FROM t WHERE n > 100", &da);
    // This descriptor is not filled by a describe call, so its column count, types and lengths are
    // set by hand.
    Descriptor into(3);
    into.da->sqld = 3;
    for (int i = 0; i < 3; ++i) {
        into[i].sqltype = da->sqlvar[i].sqltype;
        into[i].sqllen = da->sqlvar[i].sqllen;
    }
    // Buffers are sized from type and length, so this must come after the loop.
    fill_sqlda(into.da);
    // New row: id and s NULL (generated key, default), n = 777.
    *da->sqlvar[0].sqlind = -1;
    *da->sqlvar[1].sqlind = -1;
    *da->sqlvar[2].sqlind = 0;
    *static_cast<int32_t*>(da->sqlvar[2].sqldata) = 777;
    // Takes the new row from da and returns the stored one in into. The id follows 1 to 5, hence
    // 6, and the NULL given for s turns into the column's default.
    dbpp_put_into(&c.ca, "c1", da, into.da);
    ASSERT_OK(c);
    EXPECT_EQ(SQLCOUNT(&c.ca), 1);
    EXPECT_EQ(Int(into[0]), 6);
    EXPECT_EQ(Str(into[1]), "по умолчанию");
    EXPECT_EQ(Int(into[2]), 777);
    dbpp_commit(&c.ca, 0);
    EXPECT_EQ(Column(c, "SELECT id FROM t WHERE n = 777"), std::vector<std::string>{"6"});

    // A cursor over an expression cannot take rows.
    free_filled_sqlda(da);
    // The old descriptor has just been freed. Clearing the pointer keeps TearDown from freeing it
    // again should OpenCursor stop early.
    da = nullptr;
    OpenCursor(c, "c2", "SELECT count(*) FROM t", &da);
    dbpp_put_into(&c.ca, "c2", da, nullptr);
    EXPECT_EQ(c.Error(), "-192: Через этот курсор нельзя изменять строки: c2");
}

TEST_F(CursorTest, UpdateAndDeleteTheCurrentRow) {
    OpenCursor(c, "c1", "SELECT id, n FROM t ORDER BY id", &da);
    Fetch(CUR_ABSOLUTE, 2);
    *static_cast<int32_t*>(da->sqlvar[1].sqldata) = 222;
    // Writes the row from da back to where the cursor stands; id still holds the 2 that was
    // fetched.
    dbpp_update(&c.ca, "c1", da);
    ASSERT_OK(c);
    EXPECT_EQ(SQLCOUNT(&c.ca), 1);
    Fetch(CUR_RELATIVE, 1);
    dbpp_delete(&c.ca, "c1", nullptr, nullptr);
    ASSERT_OK(c);
    EXPECT_EQ(SQLCOUNT(&c.ca), 1);
    Fetch(CUR_ABSOLUTE, 2); // the cursor's own change is no change "since read"
    EXPECT_EQ(c.ca.sqlcode, 0);
    EXPECT_EQ(Int(da->sqlvar[1]), 222);
    // A deleted row keeps its place: position 3 reports a missing row, and the row with n = 40
    // does not move up into it.
    Fetch(CUR_ABSOLUTE, 3); // deleted row
    EXPECT_EQ(c.ca.sqlcode, SQLE_NO_CURRENT_ROW);
    dbpp_commit(&c.ca, 0);
    EXPECT_EQ(Column(c, "SELECT n FROM t ORDER BY id"), (std::vector<std::string>{"10", "222", "40", "50"}));
    // Position 0 is before the first row, so there is nothing to delete.
    Fetch(CUR_ABSOLUTE, 0);
    dbpp_delete(&c.ca, "c1", nullptr, nullptr);
    EXPECT_EQ(c.Error(), "-197: Нет текущей строки курсора");
}

TEST_F(CursorTest, DynamicCursorSeesChangesOfOthersInsensitiveDoesNot) {
    Client other;
    Connect(other, "other");
    sqlda* ins = nullptr;
    OpenCursor(c, "c1", "SELECT n FROM t ORDER BY id", &da);
    OpenCursor(c, "c2", "SELECT n FROM t ORDER BY id", &ins, CUR_INSENSITIVE);
    // Both cursors read to their end (a cursor that is still reading sees the data as of its
    // first row), then visit rows they read before.
    for (const char* cursor : {"c1", "c2"}) {
        // Absolute -1 reaches the last row and so makes the cursor read all of its result. The
        // digit in the cursor's name picks the descriptor to read into.
        for (int k : {-1, 1, 2, 3}) dbpp_fetch(&c.ca, cursor, CUR_ABSOLUTE, k, cursor[1] == '1' ? da : ins, 0, 0);
    }
    Exec(other, "UPDATE t SET n = 21 WHERE id = 2");
    Exec(other, "DELETE FROM t WHERE id = 1");
    dbpp_commit(&other.ca, 0);
    // The new value arrives together with the warning. The next fetch of the same row gives code
    // 0, as the comparison is with the latest read and not the first.
    Fetch(CUR_ABSOLUTE, 2);
    EXPECT_EQ(c.ca.sqlcode, SQLE_ROW_UPDATED_WARNING);
    EXPECT_EQ(Int(da->sqlvar[0]), 21);
    Fetch(CUR_ABSOLUTE, 2);
    EXPECT_EQ(c.ca.sqlcode, 0);
    Fetch(CUR_ABSOLUTE, 1);
    EXPECT_EQ(c.ca.sqlcode, SQLE_NO_CURRENT_ROW);
    // The insensitive cursor keeps the 20 it read, without a warning.
    dbpp_fetch(&c.ca, "c2", CUR_ABSOLUTE, 2, ins, 0, 0);
    EXPECT_EQ(c.ca.sqlcode, 0);
    EXPECT_EQ(Int(ins->sqlvar[0]), 20);
    dbpp_close(&c.ca, "c2");
    free_filled_sqlda(ins);
}

TEST_F(CursorTest, ParametersAndReopening) {
    Descriptor params(1);
    db_stmt_no no = 0;
    dbpp_prepare_describe(&c.ca, nullptr, "esqlgate", &no, "SELECT n FROM t WHERE n >= ? ORDER BY n", nullptr, nullptr,
                          3, 0);
    dbpp_describe(&c.ca, nullptr, "esqlgate", &no, params.da, SQL_DESCRIBE_INPUT);
    ASSERT_EQ(params.da->sqld, 1);
    // The parameter comes back with length 0, so the caller must set type and length before
    // fill_sqlda can allocate its buffer.
    EXPECT_EQ(params[0].sqllen, 0);
    EXPECT_EQ(*params[0].sqlind & DT_DESCRIBE_INPUT, DT_DESCRIBE_INPUT);
    params[0].sqltype = DT_INT | DT_NULLS_ALLOWED;
    params[0].sqllen = 4;
    fill_sqlda(params.da);
    *params[0].sqlind = 0;
    *static_cast<int32_t*>(params[0].sqldata) = 30;
    // The statement was needed only to describe the parameter; OpenCursor is given the text again.
    dbpp_dropstmt(&c.ca, nullptr, "esqlgate", &no);
    OpenCursor(c, "c1", "SELECT n FROM t WHERE n >= ? ORDER BY n", &da, CUR_DYNAMIC_SCROLL, params.da);
    // With the parameter at 30 the rows are 30, 40 and 50, so -1 is 50, -3 is 30 and -4 falls on
    // position 0, with no row.
    Fetch(CUR_ABSOLUTE, -1);
    EXPECT_EQ(Int(da->sqlvar[0]), 50);
    EXPECT_EQ(SQLCOUNT(&c.ca), 1);
    Fetch(CUR_ABSOLUTE, -3);
    EXPECT_EQ(Int(da->sqlvar[0]), 30);
    Fetch(CUR_ABSOLUTE, -4);
    EXPECT_EQ(c.ca.sqlcode, 100);
    dbpp_open(&c.ca, "c1", nullptr, nullptr, nullptr, params.da, 0, 0, 0);
    EXPECT_EQ(c.Error(), "-172: Курсор уже открыт: c1");
    dbpp_close(&c.ca, "c1");
    *static_cast<int32_t*>(params[0].sqldata) = 45;
    // The cursor opens again without a new declaration and takes the parameter afresh: with 45
    // only the row 50 is left.
    dbpp_open(&c.ca, "c1", nullptr, nullptr, nullptr, params.da, 0, 0, 0);
    Fetch(CUR_RELATIVE, 1);
    EXPECT_EQ(Int(da->sqlvar[0]), 50);
    dbpp_close(&c.ca, "c1");
    dbpp_close(&c.ca, "c1");
    EXPECT_EQ(c.Error(), "-180: Курсор не открыт: c1");
}

TEST_F(CursorTest, OpenCursorDoesNotBlockWritingAfterAnotherConnectionCommitted) {
    // Two copies of the program: one browses with open cursors, the other commits a change;
    // the first then changes data itself and browses on.
    Client other;
    Connect(other, "other");
    sqlda* ns = nullptr;
    OpenCursor(c, "c1", "SELECT n FROM t ORDER BY id", &da);
    OpenCursor(c, "c2", "SELECT n FROM t ORDER BY id", &ns, CUR_NOSCROLL);
    Fetch(CUR_RELATIVE, 1);
    Fetch(CUR_RELATIVE, 1);
    dbpp_fetch(&c.ca, "c2", CUR_RELATIVE, 1, ns, 0, 0);
    // Both cursors of c are still partway through their rows here. In SQLite an unfinished read of
    // an older state can keep its connection from writing, yet the update on c below has to
    // succeed.
    Exec(other, "UPDATE t SET n = 41 WHERE id = 4");
    dbpp_commit(&other.ca, 0);
    ASSERT_OK(other);
    Exec(c, "UPDATE t SET n = 11 WHERE id = 1");
    dbpp_commit(&c.ca, 0);
    ASSERT_OK(c);
    Fetch(CUR_RELATIVE, 1);
    EXPECT_EQ(Int(da->sqlvar[0]), 30);
    // Row 4 had not been visited before the other connection changed it, so the cursor shows 41.
    Fetch(CUR_RELATIVE, 1);
    EXPECT_EQ(Int(da->sqlvar[0]), 41);
    // Row 1 was changed by a plain UPDATE on the same connection, not through this cursor, so it
    // counts as changed since it was read.
    dbpp_fetch(&c.ca, "c2", CUR_RELATIVE, 0, ns, 0, 0);
    EXPECT_EQ(c.ca.sqlcode, SQLE_ROW_UPDATED_WARNING);
    EXPECT_EQ(Int(ns->sqlvar[0]), 11);
    dbpp_fetch(&c.ca, "c2", CUR_RELATIVE, 1, ns, 0, 0);
    EXPECT_EQ(Int(ns->sqlvar[0]), 20);
    Fetch(CUR_ABSOLUTE, 1);
    EXPECT_EQ(c.ca.sqlcode, SQLE_ROW_UPDATED_WARNING);
    EXPECT_EQ(Int(da->sqlvar[0]), 11);
    free_filled_sqlda(ns);
}
