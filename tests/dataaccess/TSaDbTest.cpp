/*
 * Checks what the connection component tells the objects around it: attached datasets, wait and
 * request handlers, and the message event. RecordingDataSet writes each notice into a log shared
 * by the datasets of a test, together with the state of the connection at that moment, so both
 * order and timing can be compared as plain strings. Attaching writes to the log too, which is why
 * tests clear it between steps.
 */
#include "SaDbFixture.h"

#include "dataaccess/TSaDbDataSet.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A dataset that records what the component tells it, and whether the connection was still open
// at that moment.
class RecordingDataSet : public TSaDbDataSet {
public:
    // The log is kept by reference, so it must outlive the dataset; the tests declare it first.
    explicit RecordingDataSet(std::vector<std::string>& log, std::string name) : Log(log), Name(std::move(name)) {}
    // Db is null once the component has gone, and the check then keeps the destructor from calling
    // a destroyed object.
    ~RecordingDataSet() override {
        if (Db) Db->RemoveDataSet(this);
    }
    // Builds entries such as "a on (open)": the name, what was told, and whether Db was active at
    // that moment.
    void SetConnected(bool connected) override {
        Log.push_back(Name + (connected ? " on" : " off") + (Db && Db->Active() ? " (open)" : " (closed)"));
    }
    // Db is set before AddDataSet because attaching calls back into SetConnected, which reads Db
    // to log the state. With the order reversed, attaching to an open connection would log
    // "(closed)".
    void SetSaDb(TSaDb* db) override {
        if (Db) Db->RemoveDataSet(this);
        if (Db) SetConnected(false);
        Db = db;
        if (Db) Db->AddDataSet(this);
    }
    std::vector<std::string>& Log;
    std::string Name;
    TSaDb* Db = nullptr;
};

} // namespace

using TSaDbTest = SaDbFixture;

TEST_F(TSaDbTest, DataSetsAreToldAroundTheConnection) {
    std::vector<std::string> log;
    RecordingDataSet a(log, "a"), b(log, "b");
    a.SetSaDb(&Db);
    EXPECT_EQ(log, std::vector<std::string>({"a off (closed)"}));
    log.clear();

    Db.SetActive(true);
    Db.SetActive(true);
    // One entry after two calls: activating an active component notifies nobody again.
    EXPECT_EQ(log, std::vector<std::string>({"a on (open)"}));
    log.clear();

    b.SetSaDb(&Db); // attached while active: told at once
    EXPECT_EQ(log, std::vector<std::string>({"b on (open)"}));
    log.clear();

    Db.SetActive(false); // the datasets close while the connection still stands
    EXPECT_EQ(log, std::vector<std::string>({"a off (open)", "b off (open)"}));
    log.clear();

    b.SetSaDb(nullptr);
    EXPECT_EQ(Db.DataSets().size(), 1u);
}

TEST_F(TSaDbTest, FailedConnectLeavesDataSetsUntold) {
    std::vector<std::string> log;
    RecordingDataSet a(log, "a");
    a.SetSaDb(&Db);
    // Drops the "a off (closed)" entry that attaching wrote, so that an empty log means the failed
    // connect told nothing.
    log.clear();
    Db.ConnectParams().LoginPwd = "bad";
    EXPECT_THROW(Db.SetActive(true), SaException);
    EXPECT_FALSE(Db.Active());
    EXPECT_TRUE(log.empty());
    a.SetSaDb(nullptr);
}

TEST_F(TSaDbTest, DestructionLeavesDataSetsWithoutComponent) {
    std::vector<std::string> log;
    RecordingDataSet a(log, "a"), b(log, "b");
    {
        TSaDb db;
        Configure(db);
        a.SetSaDb(&db);
        b.SetSaDb(&db);
        db.SetActive(true);
    }
    // The component clears these pointers in its destructor. Otherwise the datasets, which live
    // longer here, would call RemoveDataSet on a dead object.
    EXPECT_EQ(a.Db, nullptr);
    EXPECT_EQ(b.Db, nullptr);
}

// Between BeginLoading and Loaded a request to connect is only remembered, and Loaded then carries
// it out.
TEST_F(TSaDbTest, LoadingRemembersActiveUntilLoaded) {
    Db.BeginLoading();
    Db.SetActive(true);
    EXPECT_FALSE(Db.Active());
    Db.Loaded();
    EXPECT_TRUE(Db.Active());
}

TEST_F(TSaDbTest, OfferWaitCancelsOnlyWhenAllowedAndAsked) {
    struct {
        bool canCancel;
        TSaOnWaitAction set; // what the handler sets; waCanCancel here leaves it as it came
        bool cancelled;
    } cases[] = {
        {true, waCanCancel, false},
        {true, waCancel, true},
        {false, waCancel, false},
        {false, waNoCancel, false},
    };
    EXPECT_FALSE(Db.OfferWait(true)); // no handler
    for (const auto& c : cases) {
        // Starts at a value that is not expected in any case, so a handler that was not called is
        // noticed.
        TSaOnWaitAction seen = waCancel;
        Db.OnWait = [&](TSaDb* sender, TSaOnWaitAction& action) {
            EXPECT_EQ(sender, &Db);
            seen = action;
            if (c.set != waCanCancel) action = c.set;
        };
        EXPECT_EQ(Db.OfferWait(c.canCancel), c.cancelled);
        // The handler is offered waCanCancel or waNoCancel depending on the argument, and its
        // waCancel counts only in the first case.
        EXPECT_EQ(seen, c.canCancel ? waCanCancel : waNoCancel);
    }
}

TEST_F(TSaDbTest, WaitHandlerCancelsALongStatement) {
    Db.SetActive(true);
    Exec("create table n (i integer)");
    for (int i = 0; i < 10; ++i) Exec("insert into n values (" + std::to_string(i) + ")");
    int waits = 0;
    // Lets the first wait pass and cancels at the second, which shows that waiting goes on after a
    // handler leaves the action alone.
    Db.OnWait = [&](TSaDb*, TSaOnWaitAction& action) {
        if (++waits >= 2) action = waCancel;
    };
    int starts = 0, finishes = 0;
    Db.OnStartRequest = [&](TSaDb*) { ++starts; };
    Db.OnFinishRequest = [&](TSaDb*) { ++finishes; };
    TSaDsBase ds(&Db.DbBase());
    try {
        // Nine copies of a ten-row table joined without a condition give 10^9 combinations, long
        // enough for the handler to be asked twice.
        ds.OpenCursor("select count(*) from n a, n b, n c, n d, n e, n f, n g, n h, n i", TSaDsBase::cfNoScroll,
                      nullptr);
        ds.Fetch(true, false, 1);
        FAIL() << "not cancelled";
    } catch (const SaException& e) {
        EXPECT_EQ(e.SqlCode, -299);
        EXPECT_STREQ(e.what(), "Ошибка SyBase: Выполнение оператора прервано");
    }
    EXPECT_GE(waits, 2);
    EXPECT_GT(starts, 0);
    // Starts and finishes must pair up even though one request ended in an error.
    EXPECT_EQ(starts, finishes);
}

TEST_F(TSaDbTest, EngineMessagesReachTheMessageEvent) {
    Db.SetActive(true);
    std::vector<std::string> got;
    Db.OnMessage = [&](TSaDb* sender, TSaMsgType type, int code, const std::string& text) {
        EXPECT_EQ(sender, &Db);
        got.push_back(std::to_string(int(type)) + "/" + std::to_string(code) + "/" + text);
    };
    Exec("MESSAGE 'Проверка связи' TYPE WARNING TO CLIENT");
    Exec("MESSAGE 'готово' TYPE STATUS TO CLIENT");
    // Entries read type/code/text: WARNING arrives as type 1 and STATUS as type 3, both with code
    // 0.
    EXPECT_EQ(got, std::vector<std::string>({"1/0/Проверка связи", "3/0/готово"}));
}
