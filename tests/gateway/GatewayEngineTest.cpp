// The gateway driving the engine's own client library, the way the program calls it: a fresh
// journal made by the init tool for every test (a file, or a server database: TestJournal.h), connections,
// transactions, statements and cursors with their descriptors, long values in pieces, server-side variables and
// cancelling from the wait callback.

#include "GatewayLib.h"
#include "TempDir.h"
#include "TestJournal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string BinFile(const char* name) { return std::string(GARAGIO_TEST_BIN_DIR) + "/" + name; }

// A descriptor slot released through the export that made it, as the program does.
struct Statement {
    // Zero means there is no statement; Release relies on this to recognise a slot that is already
    // empty.
    db_stmt_no StmtNo = 0;
    SQLDA* Params = nullptr;
    SQLDA* Results = nullptr;
    // The fill flags the descriptors were made with. They are passed again on release, so they
    // must say truthfully whether the buffers came from the gateway (-1) or belong to the caller
    // (0).
    int32_t FillParams = 0;
    int32_t FillResults = 0;
};

} // namespace

// Every test gets its own folder, journal, loaded library and connection "cn1", with one empty
// table. The fixture passes itself as the callback's user data, so what the engine reports during
// a request ends up in the fields below, and a test steers the callback by setting CancelOnWait or
// ThrowOn.
class GatewayEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is part of the build: without it these tests fail rather than pass unrun.
        for (const char* name : {"libdblib7.so", "garagio-dbinit"})
            ASSERT_TRUE(std::filesystem::exists(BinFile(name))) << name << " is not built in " << GARAGIO_TEST_BIN_DIR;
        // Both variables point into the temporary folder before the library is loaded, so settings
        // of the user or the machine running the tests play no part.
        setenv("XDG_CONFIG_HOME", (Tmp / "config").c_str(), 1);
        setenv("GARAGIO_MACHINE_REGISTRY", (Tmp / "machine.ini").c_str(), 1);
        Journal.emplace(Tmp, "gateway_");
        ASSERT_EQ(Gate.init_dll(1, GARAGIO_TEST_BIN_DIR), 0);
        // A fatal failure here skips the test's body but not TearDown, which is why TearDown
        // checks Ctx before it disconnects.
        ASSERT_EQ(Gate.connect(1, &Ctx, "cn1", Params("SQL").c_str(), this, &Callback), 0) << Gate.LastError(Ctx);
        Exec("CREATE TABLE tblCars (idRec INTEGER NOT NULL PRIMARY KEY, sCarNum CHAR(10) NULL, "
             "dDate TIMESTAMP NOT NULL, dWhen TIMESTAMP NULL, sNote LONG VARCHAR NULL, "
             "bData LONG BINARY NULL)");
        // Without this commit, a test that rolls back could take the table away along with its
        // rows.
        Commit();
    }
    // The order matters: statements are released while their connection lives, the connection is
    // closed while the library is loaded, and the library goes last. A context left by a failed
    // connect is freed here too, since such a connect still hands one out.
    void TearDown() override {
        for (Statement& s : Statements) Release(s);
        if (Ctx) {
            EXPECT_EQ(Gate.connect(0, &Ctx, nullptr, nullptr, nullptr, nullptr), 0);
        }
        Gate.init_dll(0, nullptr);
    }

    std::string Params(const std::string& password) const { return "uid=DBA;pwd=" + password + ";" + Journal->Where(); }

    // A failure ends this helper but not the test that called it, so the checks after it still
    // run.
    void Exec(const std::string& sql) {
        ASSERT_EQ(Gate.execimm(Ctx, sql.c_str()), 0) << sql << ": " << Gate.LastError(Ctx);
    }
    void Commit() { ASSERT_EQ(Gate.transact(Ctx, SA_COMMIT), 0) << Gate.LastError(Ctx); }

    // Prepares a statement with a cursor and its filled result descriptor; the fixture owns it
    // and releases it at the end unless the test does.
    Statement& PrepareCursor(const char* cursor, const std::string& sql, int32_t options = SA_CURSOR_INSENSITIVE,
                             int32_t fixedText = 0) {
        // The slot joins the list before anything is prepared, so TearDown also releases a
        // statement that was only half made.
        Statement& s = Statements.emplace_back();
        s.FillResults = -1;
        // The export is called with 1 to make a statement and with 0 to release one; the -1 asks
        // for buffers in the result descriptor. Failure throws because a function that returns a
        // reference cannot use ASSERT, and the quoted text is cut to 200 characters since some
        // tests pass 11000.
        if (Gate.prepare(Ctx, 1, 0, -1, fixedText, cursor, sql.c_str(), &s.StmtNo, nullptr, &s.Results, options) != 0 ||
            !s.StmtNo || !s.Results)
            throw std::runtime_error(sql.substr(0, 200) + ": " + Gate.LastError(Ctx));
        return s;
    }
    // Calling this twice does no harm: the gateway clears the descriptor pointers and the number
    // is zeroed here, so TearDown passes over what a test has already released.
    void Release(Statement& s) {
        if (s.StmtNo || s.Params || s.Results) {
            EXPECT_EQ(Gate.prepare(Ctx, 0, s.FillParams, s.FillResults, 0, nullptr, nullptr, &s.StmtNo, &s.Params,
                                   &s.Results, 0),
                      0)
                << Gate.LastError(Ctx);
            s.StmtNo = 0;
        }
    }

    // The count runs on the test's own connection and so includes rows not yet committed. It
    // opens, reads, closes and releases its cursor each time, which lets one test call it
    // repeatedly under the same name.
    int64_t CountCars() {
        Statement& s = PrepareCursor("cCount", "SELECT count(*) FROM tblCars", SA_CURSOR_NO_SCROLL);
        EXPECT_EQ(Gate.open(Ctx, 1, "cCount", nullptr), 0) << Gate.LastError(Ctx);
        EXPECT_EQ(Gate.fetch(Ctx, "cCount", s.Results, 0, 1), 0) << Gate.LastError(Ctx);
        int64_t n = IntOf(s.Results->sqlvar[0]);
        Gate.open(Ctx, 0, "cCount", nullptr);
        Release(s);
        return n;
    }

    // The mask drops the flag for nullable columns, so DT_INT with or without it is read alike.
    // The indicator is not looked at: a caller that may get NULL has to check it first.
    static int64_t IntOf(const sqlvar& v) {
        switch (v.sqltype & DT_TYPES) {
        case DT_INT: return *static_cast<int32_t*>(v.sqldata);
        case DT_SMALLINT: return *static_cast<int16_t*>(v.sqldata);
        case DT_BIGINT: return *static_cast<int64_t*>(v.sqldata);
        default: ADD_FAILURE() << "not an integer: type " << v.sqltype; return 0;
        }
    }

    static int32_t Callback(void* userData, int32_t type, void* data) {
        auto* self = static_cast<GatewayEngine*>(userData);
        self->Types.push_back(type);
        if (type == SA_CB_MESSAGE) {
            const auto* m = static_cast<const sa_message*>(data);
            // The text is taken by its length, as it need not end with a zero.
            self->Messages.push_back(std::to_string(m->type) + " " + std::to_string(m->code) + " " +
                                     std::string(m->text, static_cast<size_t>(m->length)));
        }
        // Thrown after the call has been recorded, so Types and Messages also hold the calls that
        // fail.
        if (self->ThrowOn == type) throw std::runtime_error("the program's callback failed");
        if (type == SA_CB_WAIT) {
            ++self->Waits;
            // The request is cancelled from inside its own wait callback. Once cancel_request has
            // returned anything but 1, later waits leave it alone.
            if (self->CancelOnWait && self->CancelResult == 1)
                self->CancelResult = self->Gate.cancel_request(self->Ctx);
        }
        return 0;
    }

    // Members are destroyed from the bottom up, so the gateway goes before the journal and the
    // temporary folder goes last. Keep this order when adding fields.
    TempDir Tmp;
    std::optional<TestJournal> Journal;
    GatewayLib Gate;
    sa_ctx* Ctx = nullptr;
    // A list and not a vector: PrepareCursor returns references into it, and they must stay valid
    // when more statements are added.
    std::list<Statement> Statements;
    int Waits = 0;
    std::vector<int32_t> Types;        // every callback, in order
    std::vector<std::string> Messages; // "type code text" of each engine message
    bool CancelOnWait = false;
    int32_t ThrowOn = -1;     // the callback type whose call throws
    int32_t CancelResult = 1; // 1: not tried yet
};

TEST_F(GatewayEngine, WrongPasswordFailsAndContextIsFreedByDisconnect) {
    sa_ctx* ctx = nullptr;
    // The gateway answers -2 when the engine reports an error. A context comes back all the same,
    // because the error's code and text are read from it; the caller must still disconnect to free
    // it.
    EXPECT_EQ(Gate.connect(1, &ctx, "cn2", Params("wrong").c_str(), nullptr, nullptr), -2);
    ASSERT_NE(ctx, nullptr);
    int32_t code = 0;
    EXPECT_EQ(Gate.LastError(ctx, &code), "Неверное имя пользователя или пароль");
    EXPECT_EQ(code, SQLE_INVALID_LOGON);
    // With no buffer to fill, the call returns the code alone.
    EXPECT_EQ(Gate.getlasterror(ctx, nullptr, 0), SQLE_INVALID_LOGON);
    EXPECT_EQ(Gate.connect(0, &ctx, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ctx, nullptr);
}

TEST_F(GatewayEngine, BeginThenRollbackUndoesInsertAndCommitKeepsIt) {
    ASSERT_EQ(Gate.transact(Ctx, SA_BEGIN), 0) << Gate.LastError(Ctx);
    Exec("INSERT INTO tblCars (idRec, dDate) VALUES (1, '2005-03-01 10:00:00')");
    EXPECT_EQ(CountCars(), 1);
    ASSERT_EQ(Gate.transact(Ctx, SA_ROLLBACK), 0) << Gate.LastError(Ctx);
    EXPECT_EQ(CountCars(), 0);

    ASSERT_EQ(Gate.transact(Ctx, SA_BEGIN), 0) << Gate.LastError(Ctx);
    Exec("INSERT INTO tblCars (idRec, dDate) VALUES (2, '2005-03-01 10:00:00')");
    ASSERT_EQ(Gate.transact(Ctx, SA_COMMIT), 0) << Gate.LastError(Ctx);
    // There is nothing left to undo after the commit, so the rollback succeeds and row 2 stays:
    // the count is 1, with row 1 gone since the first rollback.
    ASSERT_EQ(Gate.transact(Ctx, SA_ROLLBACK), 0) << Gate.LastError(Ctx);
    EXPECT_EQ(CountCars(), 1);

    // The gateway's answer to an argument it does not accept is -3, as distinct from -2 for an
    // engine error.
    EXPECT_EQ(Gate.transact(Ctx, 3), -3);
    EXPECT_EQ(Gate.transact(Ctx, -1), -3);
}

TEST_F(GatewayEngine, ResultDescriptorAdjustedAfterDescribe) {
    const char* sql = "SELECT idRec, sCarNum, dDate, dWhen, sNote, bData FROM tblCars";
    // With -1 a CHAR column is delivered as a zero-terminated DT_STRING, with 0 it stays
    // DT_FIXCHAR. The other columns come out the same both ways.
    for (int32_t fixedText : {0, -1}) {
        SCOPED_TRACE(fixedText);
        Statement& s = PrepareCursor("cDesc", sql, SA_CURSOR_INSENSITIVE, fixedText);
        ASSERT_EQ(s.Results->sqld, 6);
        const sqlvar* v = s.Results->sqlvar;
        EXPECT_EQ(v[0].sqltype, DT_INT);
        // After the adjustment, the length field of the column's name holds the type the engine
        // described. The date shows the difference: sqltype is DT_TIMESTAMP_STRUCT, while the
        // name's length still says DT_TIMESTAMP.
        EXPECT_EQ(v[0].sqlname.length, DT_INT);
        EXPECT_EQ(v[1].sqltype, (fixedText ? DT_STRING : DT_FIXCHAR) | DT_NULLS_ALLOWED);
        EXPECT_EQ(v[1].sqlname.length, DT_FIXCHAR | DT_NULLS_ALLOWED);
        EXPECT_EQ(v[2].sqltype, DT_TIMESTAMP_STRUCT);
        EXPECT_EQ(v[2].sqllen, 14);
        EXPECT_EQ(v[2].sqlname.length, DT_TIMESTAMP);
        EXPECT_EQ(v[3].sqltype, DT_TIMESTAMP_STRUCT | DT_NULLS_ALLOWED);
        EXPECT_EQ(v[3].sqllen, 14);
        EXPECT_NE(v[3].sqldata, nullptr);
        EXPECT_EQ(v[4].sqlname.length, DT_LONGVARCHAR | DT_NULLS_ALLOWED);
        // Long columns get no buffer and a length of 0, so a fetch brings no value for them; it is
        // read afterwards with getdata.
        EXPECT_EQ(v[4].sqllen, 0);
        EXPECT_EQ(v[4].sqldata, nullptr);
        EXPECT_EQ(v[5].sqlname.length, DT_LONGBINARY | DT_NULLS_ALLOWED);
        EXPECT_EQ(v[5].sqllen, 0);
        EXPECT_EQ(v[5].sqldata, nullptr);
        Release(s);
        EXPECT_EQ(s.Results, nullptr);
    }
}

TEST_F(GatewayEngine, DescribeOfTwelveColumnsReallocates) {
    Statement& s = PrepareCursor("c12", "SELECT 1 AS c1, 2 AS c2, 3 AS c3, 4 AS c4, 5 AS c5, 6 AS c6, 7 AS c7, "
                                        "8 AS c8, 9 AS c9, 10 AS c10, 11 AS c11, 12 AS c12");
    // sqln is the room in the descriptor and sqld the number of columns described. Reading the
    // twelfth value below shows that the last slot has a working buffer too.
    EXPECT_EQ(s.Results->sqln, 12);
    EXPECT_EQ(s.Results->sqld, 12);
    ASSERT_EQ(Gate.open(Ctx, 1, "c12", nullptr), 0) << Gate.LastError(Ctx);
    ASSERT_EQ(Gate.fetch(Ctx, "c12", s.Results, 0, 1), 0) << Gate.LastError(Ctx);
    EXPECT_EQ(IntOf(s.Results->sqlvar[11]), 12);
}

TEST_F(GatewayEngine, FetchRowsThenPastTheEnd) {
    // The day equals the id, so one number checks both columns of a row.
    for (int id : {1, 2, 3})
        Exec("INSERT INTO tblCars (idRec, dDate) VALUES (" + std::to_string(id) + ", '2005-03-0" + std::to_string(id) +
             " 10:00:00')");
    Commit();
    Statement& s = PrepareCursor("cRows", "SELECT idRec, dDate FROM tblCars ORDER BY idRec");
    ASSERT_EQ(Gate.open(Ctx, 1, "cRows", nullptr), 0) << Gate.LastError(Ctx);
    for (int id : {1, 2, 3}) {
        ASSERT_EQ(Gate.fetch(Ctx, "cRows", s.Results, 0, 1), 0) << Gate.LastError(Ctx);
        EXPECT_EQ(IntOf(s.Results->sqlvar[0]), id);
        const auto* when = static_cast<const sqldatetime*>(s.Results->sqlvar[1].sqldata);
        EXPECT_EQ(when->year, 2005);
        EXPECT_EQ(when->day, id);
    }
    // The fourth fetch runs off the three rows. The last two arguments are a mode and a count: 0
    // with 1 moves to the next row, -1 with 2 goes to row 2 counted from the start, which works
    // even from past the end.
    EXPECT_EQ(Gate.fetch(Ctx, "cRows", s.Results, 0, 1), -2);
    EXPECT_EQ(Gate.getlasterror(Ctx, nullptr, 0), SQLE_NOTFOUND);
    ASSERT_EQ(Gate.fetch(Ctx, "cRows", s.Results, -1, 2), 0) << Gate.LastError(Ctx);
    EXPECT_EQ(IntOf(s.Results->sqlvar[0]), 2);
    EXPECT_EQ(Gate.open(Ctx, 0, "cRows", nullptr), 0);
    EXPECT_EQ(Gate.fetch(Ctx, "cRows", s.Results, 0, 1), -2);
    EXPECT_EQ(Gate.getlasterror(Ctx, nullptr, 0), SQLE_CURSOR_NOT_OPEN);
}

TEST_F(GatewayEngine, CursorOptionsChooseTheDeclareOption) {
    Exec("INSERT INTO tblCars (idRec, sCarNum, dDate) VALUES (1, 'A', '2005-03-01 10:00:00')");
    Exec("INSERT INTO tblCars (idRec, sCarNum, dDate) VALUES (2, 'B', '2005-03-01 10:00:00')");
    Commit();
    // No scroll (declare option 4) refuses a move to the last row; a dynamic cursor (option 0)
    // reads a row again when it comes back to it and reports the change, an insensitive one
    // (option 1024) does not.
    struct Case {
        int32_t options;
        int32_t lastRowCode;    // engine code of an absolute fetch of the last row
        int32_t changedRowCode; // of fetching row 1 again after it was changed
    };
    const Case cases[] = {
        {SA_CURSOR_NO_SCROLL, SQLE_NO_SCROLL, 0},
        {SA_CURSOR_NO_SCROLL | SA_CURSOR_INSENSITIVE, SQLE_NO_SCROLL, 0},
        {SA_CURSOR_INSENSITIVE, 0, 0},
        {SA_CURSOR_DYNAMIC_SCROLL, 0, SQLE_ROW_UPDATED_WARNING},
        {0, 0, SQLE_ROW_UPDATED_WARNING},
    };
    // Makes the new value different in each pass, C1, C2 and C3, so the update really changes the
    // row every time.
    int change = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Statement& s = PrepareCursor("cOpt", "SELECT idRec, sCarNum FROM tblCars ORDER BY idRec", c.options);
        ASSERT_EQ(Gate.open(Ctx, 1, "cOpt", nullptr), 0) << Gate.LastError(Ctx);
        // Row 1 has to be read before it is changed, since the warning is about a row the cursor
        // has already seen.
        ASSERT_EQ(Gate.fetch(Ctx, "cOpt", s.Results, 0, 1), 0) << Gate.LastError(Ctx);
        // Absolute mode with a negative number counts from the end, so -1 is the last row. A
        // no-scroll cursor refuses it, also when combined with the insensitive option.
        EXPECT_EQ(Gate.fetch(Ctx, "cOpt", s.Results, -1, -1), c.lastRowCode ? -2 : 0);
        EXPECT_EQ(Gate.getlasterror(Ctx, nullptr, 0), c.lastRowCode);
        if (c.lastRowCode == 0) {
            Exec("UPDATE tblCars SET sCarNum = 'C" + std::to_string(++change) + "' WHERE idRec = 1");
            // A warning is reported like an error: the call returns -2 and the code tells that the
            // row had been updated.
            EXPECT_EQ(Gate.fetch(Ctx, "cOpt", s.Results, -1, 1), c.changedRowCode ? -2 : 0);
            EXPECT_EQ(Gate.getlasterror(Ctx, nullptr, 0), c.changedRowCode);
        }
        Gate.open(Ctx, 0, "cOpt", nullptr);
        Release(s);
    }
}

TEST_F(GatewayEngine, PutThroughCursorInsertsRow) {
    Statement& s = PrepareCursor("cPut", "SELECT idRec, sCarNum, dDate FROM tblCars", SA_CURSOR_DYNAMIC_SCROLL);
    ASSERT_EQ(Gate.open(Ctx, 1, "cPut", nullptr), 0) << Gate.LastError(Ctx);
    sqlvar* v = s.Results->sqlvar;
    *static_cast<int32_t*>(v[0].sqldata) = 7;
    // The column is fixed text of 10 bytes without a closing zero, so the 8 characters are filled
    // up with two blanks and copied by count.
    std::memcpy(v[1].sqldata, "A123BC77  ", 10);
    *v[1].sqlind = 0;
    auto* when = static_cast<sqldatetime*>(v[2].sqldata);
    *when = sqldatetime{2005, 2, 0, 0, 14, 9, 30, 0, 0};
    // The cursor's result descriptor serves as input here: its buffers hold the new row, and no
    // row has to be fetched first.
    ASSERT_EQ(Gate.curschange(Ctx, "cPut", SA_CURS_PUT, s.Results, nullptr), 0) << Gate.LastError(Ctx);
    Commit();
    EXPECT_EQ(CountCars(), 1);
    EXPECT_EQ(Gate.curschange(Ctx, "cPut", 4, s.Results, nullptr), -3);
}

TEST_F(GatewayEngine, ExecuteWithParametersAndRowCount) {
    db_stmt_no stmt = 0;
    SQLDA* params = nullptr;
    const char* sql = "INSERT INTO tblCars (idRec, sCarNum, dDate) VALUES (?, ?, ?)";
    ASSERT_EQ(Gate.prepare(Ctx, 1, 0, 0, 0, nullptr, sql, &stmt, nullptr, nullptr, 0), 0) << Gate.LastError(Ctx);
    ASSERT_EQ(Gate.descbind(Ctx, stmt, 0, 0, &params), 0) << Gate.LastError(Ctx);
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->sqld, 3);
    // Typed by the caller, then buffers from the client library.
    sqlvar* v = params->sqlvar;
    // Types and lengths have to be set before fillda, which makes the buffers from them. The text
    // gets 11 bytes, 10 for CHAR(10) and one for the closing zero.
    v[0].sqltype = DT_INT;
    v[0].sqllen = 4;
    v[1].sqltype = DT_STRING | DT_NULLS_ALLOWED;
    v[1].sqllen = 11;
    v[2].sqltype = DT_TIMESTAMP_STRUCT;
    v[2].sqllen = 14;
    EXPECT_EQ(Gate.fillda(Ctx, nullptr), -3);
    ASSERT_EQ(Gate.fillda(Ctx, params), 0);
    ASSERT_NE(v[0].sqldata, nullptr);
    ASSERT_NE(v[1].sqldata, nullptr);
    ASSERT_NE(v[2].sqldata, nullptr);
    *static_cast<int32_t*>(v[0].sqldata) = 5;
    std::strcpy(static_cast<char*>(v[1].sqldata), "X001XX");
    *v[1].sqlind = 0;
    *static_cast<sqldatetime*>(v[2].sqldata) = sqldatetime{2006, 0, 0, 0, 2, 8, 0, 0, 0};
    ASSERT_EQ(Gate.exec(Ctx, stmt, params, nullptr), 0) << Gate.LastError(Ctx);
    EXPECT_EQ(Gate.getsqlcount(Ctx), 1);
    // Executing again breaks the primary key: the engine's error comes back.
    EXPECT_EQ(Gate.exec(Ctx, stmt, params, nullptr), -2);
    EXPECT_EQ(Gate.getlasterror(Ctx, nullptr, 0), SQLE_PRIMARY_KEY_NOT_UNIQUE);
    Commit();
    // The refused second insert leaves the first one in place, so the commit keeps one row.
    EXPECT_EQ(CountCars(), 1);

    ASSERT_EQ(Gate.descbind(Ctx, stmt, -1, 0, &params), 0); // a held descriptor is released
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(Gate.descbind(Ctx, stmt, 0, 0, nullptr), -3);
    // This statement was prepared outside the fixture's list, so the test releases it itself. Its
    // descriptor has already gone through descbind.
    EXPECT_EQ(Gate.prepare(Ctx, 0, 0, 0, 0, nullptr, nullptr, &stmt, nullptr, nullptr, 0), 0);
}

TEST_F(GatewayEngine, TextsUpTo11000CharactersAccepted) {
    std::string longest = "SELECT 1";
    // Blanks at the end pad the text to the exact limit without changing its meaning; one more
    // makes 11001, which is refused.
    longest.resize(11000, ' ');
    const std::string tooLong = longest + " ";
    // The table is empty, so this also shows that an update that finds no rows is not an error.
    EXPECT_EQ(Gate.execimm(Ctx, "UPDATE tblCars SET sCarNum = 'x'"), 0) << Gate.LastError(Ctx);
    std::string update = "UPDATE tblCars SET sCarNum = 'x'";
    update.resize(11000, ' ');
    EXPECT_EQ(Gate.execimm(Ctx, update.c_str()), 0) << Gate.LastError(Ctx);
    EXPECT_EQ(Gate.execimm(Ctx, (update + " ").c_str()), -3);
    EXPECT_EQ(Gate.execimm(Ctx, nullptr), -3);

    PrepareCursor("cLong", longest);
    SQLDA* results = nullptr;
    db_stmt_no stmt = 0;
    EXPECT_EQ(Gate.prepare(Ctx, 1, 0, -1, 0, "cLong2", tooLong.c_str(), &stmt, nullptr, &results, 0), -3);
    // A refused text leaves the number and the pointer as they were, so there is nothing to
    // release.
    EXPECT_EQ(stmt, 0);
    EXPECT_EQ(results, nullptr);
}

namespace {

struct Piece {
    int32_t length;
    int32_t offset;
    int32_t total;
};

// Collects what getdata delivers, both the joined value and the layout of its pieces. It expects
// its own address as user data and as the parameter, so a call that reaches it must pass the
// reader in both places.
struct Reader {
    std::vector<Piece> pieces;
    std::string value;
    static int32_t Read(void* userData, const void* data, int32_t length, int32_t offset, int32_t total,
                        void* parameter) {
        auto* self = static_cast<Reader*>(userData);
        EXPECT_EQ(parameter, self);
        self->pieces.push_back({length, offset, total});
        self->value.append(static_cast<const char*>(data), static_cast<size_t>(length));
        return 0;
    }
};

struct Writer {
    std::string value;
    std::vector<int32_t> maxLengths;
    static int32_t Write(void* userData, int32_t offset, void* buffer, int32_t maxLength, int32_t, void*) {
        auto* self = static_cast<Writer*>(userData);
        self->maxLengths.push_back(maxLength);
        // The position comes from the offset and not from any state kept here, so the gateway
        // decides the pieces. For 7000 bytes at offset 6000, 1000 remain and 1000 are returned.
        const int32_t n = std::min<int32_t>(maxLength, static_cast<int32_t>(self->value.size()) - offset);
        std::memcpy(buffer, self->value.data() + offset, static_cast<size_t>(n));
        return n;
    }
    static int32_t Empty(void*, int32_t, void*, int32_t, int32_t, void*) { return 0; }
};

} // namespace

TEST_F(GatewayEngine, LongValueReadInPiecesAndNullOnce) {
    // Rows: 1 with a 7000-byte note, 2 with none.
    std::string note;
    // The alphabet repeats every 26 characters and 3002 is not a multiple of 26, so a piece put in
    // the wrong place would change the text.
    for (int i = 0; i < 7000; ++i) note += static_cast<char>('a' + i % 26);
    db_stmt_no stmt = 0;
    SQLDA* params = nullptr;
    ASSERT_EQ(Gate.prepare(Ctx, 1, 0, 0, 0, nullptr,
                           "INSERT INTO tblCars (idRec, dDate, sNote) VALUES (?, '2005-01-01', ?)", &stmt, &params,
                           nullptr, 0),
              0)
        << Gate.LastError(Ctx);
    int32_t id = 1;
    int16_t indicators[2] = {};
    sqlvar* v = params->sqlvar;
    // The descriptor is pointed at variables of this test instead of buffers from the gateway, so
    // they must outlive both executions, and the release below passes 0 for its fill flag. The
    // name is kept as described.
    v[0] = sqlvar{DT_INT, 4, &id, &indicators[0], v[0].sqlname};
    // The length of 7001 takes in the zero that follows the text.
    v[1] = sqlvar{DT_STRING | DT_NULLS_ALLOWED, 7001, note.data(), &indicators[1], v[1].sqlname};
    ASSERT_EQ(Gate.exec(Ctx, stmt, params, nullptr), 0) << Gate.LastError(Ctx);
    // The descriptor holds addresses, so changing the variables is enough to run the statement for
    // row 2. The indicator of -1 makes the note NULL, whatever its buffer holds.
    id = 2;
    indicators[1] = -1;
    ASSERT_EQ(Gate.exec(Ctx, stmt, params, nullptr), 0) << Gate.LastError(Ctx);
    Commit();
    EXPECT_EQ(Gate.prepare(Ctx, 0, 0, 0, 0, nullptr, nullptr, &stmt, &params, nullptr, 0), 0);

    Statement& s = PrepareCursor("cNote", "SELECT sNote FROM tblCars ORDER BY idRec");
    ASSERT_EQ(Gate.open(Ctx, 1, "cNote", nullptr), 0) << Gate.LastError(Ctx);
    ASSERT_EQ(Gate.fetch(Ctx, "cNote", s.Results, 0, 1), 0) << Gate.LastError(Ctx);
    Reader reader;
    ASSERT_EQ(Gate.getdata(Ctx, "cNote", 1, &reader, &Reader::Read, &reader), 0) << Gate.LastError(Ctx);
    ASSERT_EQ(reader.pieces.size(), 3u);
    // Each offset is the sum of the lengths before it: 3002 + 3002 = 6004, and 996 more make 7000.
    // The total is repeated with every piece.
    const Piece expected[] = {{3002, 0, 7000}, {3002, 3002, 7000}, {996, 6004, 7000}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reader.pieces[i].length, expected[i].length);
        EXPECT_EQ(reader.pieces[i].offset, expected[i].offset);
        EXPECT_EQ(reader.pieces[i].total, expected[i].total);
    }
    EXPECT_EQ(reader.value, note);

    ASSERT_EQ(Gate.fetch(Ctx, "cNote", s.Results, 0, 1), 0) << Gate.LastError(Ctx);
    Reader nullReader;
    ASSERT_EQ(Gate.getdata(Ctx, "cNote", 1, &nullReader, &Reader::Read, &nullReader), 0);
    ASSERT_EQ(nullReader.pieces.size(), 1u);
    // NULL is told apart from an empty value by its total of -1, given in a single call.
    EXPECT_EQ(nullReader.pieces[0].total, -1);

    // Refused before anything is read: no user data, no reader function, and a cursor name of 32
    // characters.
    EXPECT_EQ(Gate.getdata(Ctx, "cNote", 1, nullptr, &Reader::Read, nullptr), -3);
    EXPECT_EQ(Gate.getdata(Ctx, "cNote", 1, &reader, nullptr, nullptr), -3);
    EXPECT_EQ(Gate.getdata(Ctx, std::string(32, 'c').c_str(), 1, &reader, &Reader::Read, nullptr), -3);
}

TEST_F(GatewayEngine, ServerVariableAssembledFromPieces) {
    Writer writer;
    // The values run from 0 to 250 and so include zero bytes, which a value handled as text would
    // be cut at. The -1 in the call below selects binary.
    for (int i = 0; i < 7000; ++i) writer.value += static_cast<char>(i % 251);
    ASSERT_EQ(Gate.set(Ctx, SA_SET_CREATE, "vData", -1, &writer, 7000, &Writer::Write, nullptr), 0)
        << Gate.LastError(Ctx);
    // The pieces asked for add up to the announced length: 3000 + 3000 + 1000 = 7000.
    EXPECT_EQ(writer.maxLengths, (std::vector<int32_t>{3000, 3000, 1000}));
    Exec("INSERT INTO tblCars (idRec, dDate, bData) VALUES (1, '2005-01-01', vData)");
    Commit();
    ASSERT_EQ(Gate.set(Ctx, SA_SET_DROP, "vData", 0, nullptr, 0, nullptr, nullptr), 0) << Gate.LastError(Ctx);

    Statement& s = PrepareCursor("cData", "SELECT bData FROM tblCars");
    ASSERT_EQ(Gate.open(Ctx, 1, "cData", nullptr), 0) << Gate.LastError(Ctx);
    ASSERT_EQ(Gate.fetch(Ctx, "cData", s.Results, 0, 1), 0) << Gate.LastError(Ctx);
    Reader reader;
    ASSERT_EQ(Gate.getdata(Ctx, "cData", 1, &reader, &Reader::Read, &reader), 0);
    EXPECT_EQ(reader.value, writer.value);
}

TEST_F(GatewayEngine, ServerVariableAssembledFromTextPieces) {
    Writer writer;
    for (int i = 0; i < 12000; ++i) writer.value += static_cast<char>('A' + i % 26);
    ASSERT_EQ(Gate.set(Ctx, SA_SET_CREATE, "vText", 0, &writer, 12000, &Writer::Write, nullptr), 0)
        << Gate.LastError(Ctx);
    // Text goes in larger pieces than binary data: 10999 + 1001 = 12000.
    EXPECT_EQ(writer.maxLengths, (std::vector<int32_t>{10999, 1001}));
    Exec("INSERT INTO tblCars (idRec, dDate, sNote) VALUES (1, '2005-01-01', vText)");
    Commit();

    Statement& s = PrepareCursor("cText", "SELECT sNote FROM tblCars");
    ASSERT_EQ(Gate.open(Ctx, 1, "cText", nullptr), 0) << Gate.LastError(Ctx);
    ASSERT_EQ(Gate.fetch(Ctx, "cText", s.Results, 0, 1), 0) << Gate.LastError(Ctx);
    Reader reader;
    ASSERT_EQ(Gate.getdata(Ctx, "cText", 1, &reader, &Reader::Read, &reader), 0);
    EXPECT_EQ(reader.value, writer.value);
}

TEST_F(GatewayEngine, ServerVariableWithEmptyWriter) {
    int user = 0;
    // A length of 100 is announced but the writer delivers nothing. The variable must still exist
    // and be empty. The user data is not used by this writer, yet it has to be there, as the
    // refusals at the end show.
    ASSERT_EQ(Gate.set(Ctx, SA_SET_CREATE, "vEmpty", -1, &user, 100, &Writer::Empty, nullptr), 0)
        << Gate.LastError(Ctx);
    Exec("INSERT INTO tblCars (idRec, dDate, bData) VALUES (1, '2005-01-01', vEmpty)");
    Statement& s = PrepareCursor("cEmpty", "SELECT length(bData) FROM tblCars");
    ASSERT_EQ(Gate.open(Ctx, 1, "cEmpty", nullptr), 0) << Gate.LastError(Ctx);
    ASSERT_EQ(Gate.fetch(Ctx, "cEmpty", s.Results, 0, 1), 0) << Gate.LastError(Ctx);
    const sqlvar& length = s.Results->sqlvar[0];
    // Checked before the number is read, because the length of NULL is itself NULL and IntOf would
    // not notice.
    ASSERT_TRUE(length.sqlind == nullptr || *length.sqlind >= 0); // empty, not NULL
    EXPECT_EQ(IntOf(length), 0);
    Gate.open(Ctx, 0, "cEmpty", nullptr);
    ASSERT_EQ(Gate.set(Ctx, SA_SET_DROP, "vEmpty", 0, nullptr, 0, nullptr, nullptr), 0) << Gate.LastError(Ctx);
    // The variable is already gone, so this is the engine's error and gives -2. The calls after it
    // fail on their arguments and give -3: no user data, no writer, no name, and a name of 32
    // characters.
    EXPECT_EQ(Gate.set(Ctx, SA_SET_DROP, "vEmpty", 0, nullptr, 0, nullptr, nullptr), -2);
    EXPECT_EQ(Gate.set(Ctx, SA_SET_CREATE, "vNone", 0, nullptr, 0, &Writer::Empty, nullptr), -3);
    EXPECT_EQ(Gate.set(Ctx, SA_SET_CREATE, "vNone", 0, &user, 0, nullptr, nullptr), -3);
    EXPECT_EQ(Gate.set(Ctx, SA_SET_DROP, nullptr, 0, nullptr, 0, nullptr, nullptr), -3);
    EXPECT_EQ(Gate.set(Ctx, SA_SET_DROP, std::string(32, 'v').c_str(), 0, nullptr, 0, nullptr, nullptr), -3);
}

TEST_F(GatewayEngine, CancelFromWaitCallbackStopsLongStatement) {
    CancelOnWait = true;
    Statement& s = PrepareCursor("cSlow",
                                 "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 200000000) "
                                 "SELECT count(*) FROM c",
                                 SA_CURSOR_NO_SCROLL);
    int32_t result = Gate.open(Ctx, 1, "cSlow", nullptr);
    // The engine may do the counting while opening the cursor or at the first fetch, so the
    // interruption is accepted from either.
    if (result == 0) result = Gate.fetch(Ctx, "cSlow", s.Results, 0, 1);
    EXPECT_EQ(result, -2);
    EXPECT_GT(Waits, 0);
    EXPECT_EQ(CancelResult, 0);
    int32_t code = 0;
    const std::string text = Gate.LastError(Ctx, &code);
    EXPECT_EQ(code, SQLE_INTERRUPTED) << text;
    Gate.open(Ctx, 0, "cSlow", nullptr);

    // The connection goes on serving requests.
    CancelOnWait = false;
    Exec("INSERT INTO tblCars (idRec, dDate) VALUES (1, '2005-01-01')");
    EXPECT_EQ(CountCars(), 1);
}

TEST_F(GatewayEngine, EngineMessageReachesCallbackInsideRequest) {
    // The requests made in SetUp have left their own callbacks here, and the first and last
    // entries are to be those of the statement below.
    Types.clear();
    Exec("MESSAGE 'Проверка связи' TYPE WARNING TO CLIENT");
    // The recorded line is the type, the code and the text, here 1 for a warning and 0 for the
    // code.
    EXPECT_EQ(Messages, std::vector<std::string>{"1 0 Проверка связи"});
    ASSERT_GE(Types.size(), 3u);
    EXPECT_EQ(Types.front(), SA_CB_START);
    EXPECT_EQ(Types.back(), SA_CB_FINISH);
    EXPECT_NE(std::find(Types.begin(), Types.end(), SA_CB_MESSAGE), Types.end());
}

TEST_F(GatewayEngine, ProgramCallbackThatThrowsNeverUnwindsIntoTheEngine) {
    for (int32_t type : {SA_CB_START, SA_CB_FINISH, SA_CB_MESSAGE}) {
        ThrowOn = type;
        // The start value is no answer used by these tests, so a 0 afterwards shows that the call
        // returned normally.
        int32_t code = -99;
        EXPECT_NO_THROW(code = Gate.execimm(Ctx, "MESSAGE 'hello' TO CLIENT")) << type;
        EXPECT_EQ(code, 0) << type << ": " << Gate.LastError(Ctx);
    }
    // Switched off before the count, whose own requests would otherwise run into the throwing
    // callback. The count then shows that the connection still works.
    ThrowOn = -1;
    EXPECT_EQ(CountCars(), 0);
}
