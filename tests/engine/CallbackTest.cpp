// Request callbacks, engine messages and cancelling a running request.
#include "EngineFixture.h"

#include <vector>

namespace {

// The callbacks are plain functions and cannot capture anything, so they report through these
// globals. Each test resets the ones it uses before registering.
std::vector<int> gEvents;
int gWaits = 0;
bool gCancel = false;

int OnStart(sqlca*) {
    gEvents.push_back(0);
    return 0;
}
int OnFinish(sqlca*) {
    gEvents.push_back(2);
    return 0;
}
// Cancels from inside the callback on the third wait, while the request is still running.
int OnWait(sqlca* ca) {
    ++gWaits;
    if (gCancel && gWaits == 3) {
        EXPECT_EQ(db_cancel_request(ca), 1u);
    }
    return 0;
}

// Counting to 200 million keeps one request busy long enough for several wait callbacks.
const char* kLongQuery = "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 200000000) "
                         "SELECT count(*) FROM r";

} // namespace

TEST_F(EngineTest, CallbacksBracketEachRequest) {
    Client c;
    Connect(c);
    gEvents.clear();
    db_register_a_callback(&c.ca, DB_CALLBACK_START, OnStart);
    db_register_a_callback(&c.ca, DB_CALLBACK_FINISH, OnFinish);
    Exec(c, "CREATE TABLE t (a INTEGER)");
    dbpp_commit(&c.ca, 0);
    // The statement and the commit are separate requests, each giving a start (0) and a finish
    // (2).
    EXPECT_EQ(gEvents, (std::vector<int>{0, 2, 0, 2}));
    // A null pointer unregisters a callback, so the DROP below adds no events.
    db_register_a_callback(&c.ca, DB_CALLBACK_START, nullptr);
    db_register_a_callback(&c.ca, DB_CALLBACK_FINISH, nullptr);
    Exec(c, "DROP TABLE t");
    EXPECT_EQ(gEvents.size(), 4u);
}

TEST_F(EngineTest, WaitCallbackRunsDuringLongRequestAndCancelStopsIt) {
    Client c;
    Connect(c);
    gWaits = 0;
    gCancel = true;
    db_register_a_callback(&c.ca, DB_CALLBACK_WAIT, OnWait);
    dbpp_execute_imm(&c.ca, kLongQuery, 1);
    EXPECT_EQ(c.Error(), "-299: Выполнение оператора прервано");
    // Exactly three: no further wait is reported once the cancel is made.
    EXPECT_EQ(gWaits, 3);
    gCancel = false;
    // The connection stays usable and the next statement succeeds.
    EXPECT_EQ(Column(c, "SELECT count(*) FROM DUMMY"), std::vector<std::string>{"1"});
    db_register_a_callback(&c.ca, DB_CALLBACK_WAIT, nullptr);
}

namespace {
std::vector<std::string> gMessages;
int OnMessage(sqlca*, unsigned short type, int32_t code, unsigned short length, char* text) {
    // The text is taken by its length, with no reliance on a terminating zero.
    gMessages.push_back(std::to_string(type) + "/" + std::to_string(code) + "/" + std::string(text, length));
    return 0;
}
} // namespace

TEST_F(EngineTest, EngineMessagesReachTheMessageCallback) {
    Client c;
    Connect(c);
    gMessages.clear();
    // This callback has a longer parameter list than the registration type, hence the cast; the
    // engine calls it by the message kind.
    db_register_a_callback(&c.ca, DB_CALLBACK_MESSAGE,
                           reinterpret_cast<db_callback>(reinterpret_cast<void (*)()>(OnMessage)));
    Exec(c, "MESSAGE 'Проверка базы завершена' TO CLIENT");
    Exec(c, "message 'It''s late' type warning to client");
    // The type is 0 by default and 1 for a warning, and the doubled quote arrives as one.
    EXPECT_EQ(gMessages, (std::vector<std::string>{"0/0/Проверка базы завершена", "1/0/It's late"}));
}
