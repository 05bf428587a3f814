// Loading the gateway and, through it, the client library: the export table, the order of
// the candidates, the version check, and connections against the recording fake library.

#include "FakeClient.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <set>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Being a set, it compares with the symbols found whatever order nm lists them in.
const std::set<std::string> kExports = {"sa_init_dll",   "sa_getlasterror", "sa_getsqlcount", "sa_connect",
                                        "sa_transact",   "sa_prepare",      "sa_open",        "sa_fetch",
                                        "sa_curschange", "sa_fillda",       "sa_exec",        "sa_execimm",
                                        "sa_descbind",   "sa_getdata",      "sa_set",         "sa_cancel_request"};

// Takes the third column of nm's output: a line like "0000000000001a40 T sa_open" yields sa_open.
// If the pipe can't be opened the set is empty, which makes the comparison with kExports fail
// instead of passing unnoticed.
std::set<std::string> DynamicSymbols(const std::string& library) {
    std::set<std::string> names;
    FILE* pipe = popen(("nm -D --defined-only " + library).c_str(), "r");
    if (!pipe) return names;
    std::array<char, 512> line{};
    while (fgets(line.data(), line.size(), pipe)) {
        std::istringstream fields(line.data());
        std::string address, type, name;
        if (fields >> address >> type >> name) names.insert(name);
    }
    pclose(pipe);
    return names;
}

} // namespace

// The constructor notices a missing export but not an additional one; comparing the sets catches
// both.
TEST(GatewayExports, ExactlyTheSixteenSaFunctions) {
    GatewayLib gate; // finds every one of the sixteen by name, or throws
    EXPECT_EQ(DynamicSymbols(GatewayLib::Path()), kExports);
}

using GatewayLoad = FakeClientTest;

// Both libraries are found and loaded, yet give the same code: the first log ends after the load
// because there is no check to call, the second shows the check called with 7 and refusing.
TEST_F(GatewayLoad, VersionCheckMissingOrRefusedGivesMinus5) {
    const std::string nocheck = PutFake("nocheck", FakeKind::NoCheck);
    EXPECT_EQ(Gate.init_dll(1, (Tmp / "nocheck").c_str()), -5);
    EXPECT_THAT(TakeLog(), ElementsAre("load " + nocheck));

    const std::string refused = PutFake("refused", FakeKind::BadCheck);
    EXPECT_EQ(Gate.init_dll(1, (Tmp / "refused").c_str()), -5);
    EXPECT_THAT(TakeLog(), ElementsAre("load " + refused, "check " + refused + " 7"));
    EXPECT_EQ(Gate.init_dll(0, nullptr), -1); // nothing stayed loaded
}

// -4 means that no candidate could be loaded, as opposed to -5 for one that loaded but failed the
// version check. The log stays empty because no fake was opened.
TEST_F(GatewayLoad, NoLibraryAnywhereGivesMinus4) {
    std::filesystem::create_directories(Tmp / "empty");
    EXPECT_EQ(Gate.init_dll(1, (Tmp / "empty").c_str()), -4);
    EXPECT_EQ(Gate.init_dll(1, nullptr), -4);
    EXPECT_EQ(Gate.init_dll(1, ""), -4);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(GatewayLoad, FolderArgumentWithOrWithoutSlash) {
    const std::string path = PutFake("sybase", FakeKind::Good);
    // Both spellings must lead to the identical path in the log, without a doubled slash. The
    // unload at the end of a round matters: a library still loaded would be kept, and the second
    // round would log nothing.
    for (const std::string& folder : {Tmp / "sybase", Tmp / "sybase" + "/"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(Gate.init_dll(1, folder.c_str()), 0);
        EXPECT_THAT(TakeLog(), ElementsAre("load " + path, "check " + path + " 7"));
        EXPECT_EQ(Gate.init_dll(0, nullptr), 0);
        EXPECT_EQ(Gate.init_dll(0, nullptr), -1);
    }
}

TEST_F(GatewayLoad, AlreadyLoadedLibraryIsKept) {
    PutFake("sybase", FakeKind::Good);
    ASSERT_EQ(Gate.init_dll(1, (Tmp / "sybase").c_str()), 0);
    TakeLog();
    // The folder "other" is never created, so the 0 can't come from a new search. The empty log
    // shows that neither a load nor a version check was repeated.
    EXPECT_EQ(Gate.init_dll(1, (Tmp / "other").c_str()), 0);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(GatewayLoad, RegistryLocationFromUserFileThenMachineFile) {
    const std::string user = PutFake("user/lib", FakeKind::Good);
    const std::string machine = PutFake("machine/lib", FakeKind::Good);
    // One search with a null folder, so that the two registry files alone decide. An empty ini
    // text means that the file is not written.
    struct Case {
        const char* name;
        std::string userIni;
        std::string machineIni;
        std::string loaded; // empty: nothing accepted
    };
    // The machine file is the fallback when the user file, its key or its value is absent. Once
    // the user file does yield a location, that location is final, even if no library is there, as
    // the last case shows.
    const Case cases[] = {
        {"user file wins", RegistryText(Tmp / "user"), RegistryText(Tmp / "machine"), user},
        {"location with a slash", RegistryText(Tmp / "user/"), "", user},
        {"no user file", "", RegistryText(Tmp / "machine"), machine},
        {"user file without the key", "[Software\\Other]\nLocation=" + Tmp / "user" + "\n",
         RegistryText(Tmp / "machine"), machine},
        {"user key without the value", "[Software\\Sybase\\Adaptive Server Anywhere\\7.0]\nPath=" + Tmp / "user" + "\n",
         RegistryText(Tmp / "machine"), machine},
        {"key and value compared without case",
         "[software\\sybase\\adaptive server anywhere\\7.0]\nlocation = " + Tmp / "user" + "\n", "", user},
        {"user location without a library: machine file not consulted", RegistryText(Tmp / "nowhere"),
         RegistryText(Tmp / "machine"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files go before each case, otherwise a case without a user file would still read
        // the one left by the case before.
        std::filesystem::remove(Tmp / "config/Garagio/registry.ini");
        std::filesystem::remove(Tmp / "machine.ini");
        if (!c.userIni.empty()) WriteUserRegistry(c.userIni);
        if (!c.machineIni.empty()) WriteMachineRegistry(c.machineIni);
        EXPECT_EQ(Gate.init_dll(1, nullptr), c.loaded.empty() ? -4 : 0);
        if (c.loaded.empty()) EXPECT_THAT(TakeLog(), IsEmpty());
        else EXPECT_THAT(TakeLog(), ElementsAre("load " + c.loaded, "check " + c.loaded + " 7"));
        // The result is ignored because the case that expects -4 has nothing to unload. For the
        // others this is needed, or the next case would get the kept library.
        Gate.init_dll(0, nullptr);
    }
}

// A refused version check does not end the search: the folder's library is loaded and checked
// first, then the registry's. The result is that of the accepted one, so -5 remains for when no
// later candidate is accepted.
TEST_F(GatewayLoad, FolderBeforeRegistryAndMismatchGoesOn) {
    const std::string refused = PutFake("folder", FakeKind::BadCheck);
    const std::string good = PutFake("installed/lib", FakeKind::Good);
    WriteUserRegistry(RegistryText(Tmp / "installed"));
    EXPECT_EQ(Gate.init_dll(1, (Tmp / "folder").c_str()), 0);
    EXPECT_THAT(TakeLog(),
                ElementsAre("load " + refused, "check " + refused + " 7", "load " + good, "check " + good + " 7"));
}

// Connections against the recording fake.
class GatewayFakeConnect : public FakeClientTest {
protected:
    // The log is emptied after loading, so tests see just the calls their own connections cause. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override {
        FakeClientTest::SetUp();
        PutFake("sybase", FakeKind::Good);
        ASSERT_EQ(Gate.init_dll(1, (Tmp / "sybase").c_str()), 0);
        TakeLog();
    }
    void TearDown() override {
        // A successful disconnect sets Ctx to null, so a test that has disconnected by itself is
        // not disconnected twice. A context left by a failed connect is released here too.
        if (Ctx) Gate.connect(0, &Ctx, nullptr, nullptr, nullptr, nullptr);
        FakeClientTest::TearDown();
    }

    struct Call {
        void* userData;
        int32_t type;
        bool hasData;
        sa_message message;
        std::string text;
    };
    // Matches the gateway's callback signature. The message record is copied during the call, and
    // its text is taken by the stated length, without relying on a terminating NUL.
    static int32_t Record(void* userData, int32_t type, void* data) {
        Call call{userData, type, data != nullptr, {}, {}};
        if (type == SA_CB_MESSAGE && data) {
            call.message = *static_cast<sa_message*>(data);
            call.text.assign(call.message.text, static_cast<size_t>(call.message.length));
        }
        Calls.push_back(call);
        return 0;
    }

    // Static because Record is a plain function with no access to the fixture. The contents
    // outlast a test, so a test that counts calls must clear them first.
    static inline std::vector<Call> Calls;
    sa_ctx* Ctx = nullptr;
};

TEST_F(GatewayFakeConnect, CallbacksRegisteredInOrderAndRemovedOnDisconnect) {
    int user = 0;
    // The connection name reaches the client library as a con= parameter appended to the caller's
    // string. Callbacks are registered after the connection is made, and on disconnect they are
    // removed in the same order before the connection itself is closed.
    ASSERT_EQ(Gate.connect(1, &Ctx, "cn1", "uid=DBA", &user, &Record), 0);
    ASSERT_NE(Ctx, nullptr);
    // On a 64-bit system the context's own address fills the eye-catcher.
    sa_ctx* self = nullptr;
    // Copies the leading pointer-sized bytes, so the test needs no knowledge of the context's
    // layout.
    std::memcpy(&self, Ctx, sizeof self);
    EXPECT_EQ(self, Ctx);
    EXPECT_THAT(TakeLog(), ElementsAre("db_init", "db_string_connect uid=DBA;con=cn1", "db_register_a_callback 1 set",
                                       "db_register_a_callback 0 set", "db_register_a_callback 2 set",
                                       "db_register_a_callback 7 set", "db_register_a_callback 8 set"));

    EXPECT_EQ(Gate.connect(0, &Ctx, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Ctx, nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre("db_register_a_callback 1 none", "db_register_a_callback 0 none",
                                       "db_register_a_callback 2 none", "db_register_a_callback 7 none",
                                       "db_register_a_callback 8 none", "dbpp_disconnect cn1", "db_fini"));
}

TEST_F(GatewayFakeConnect, HandlersPassUserDataTypeAndMessageRecord) {
    int user = 0;
    ASSERT_EQ(Gate.connect(1, &Ctx, "cn2", "", &user, &Record), 0);
    Calls.clear();
    // The fake answers this statement by firing its registered callbacks, which makes execimm the
    // trigger for the five calls checked below.
    ASSERT_EQ(Gate.execimm(Ctx, "callbacks"), 0);
    ASSERT_EQ(Calls.size(), 5u);
    const int32_t types[] = {SA_CB_START, SA_CB_WAIT, SA_CB_FINISH, SA_CB_DROPPED, SA_CB_MESSAGE};
    for (size_t i = 0; i < Calls.size(); ++i) {
        // The address is compared, not a value: the caller's pointer must come back unchanged for
        // every type.
        EXPECT_EQ(Calls[i].userData, &user);
        EXPECT_EQ(Calls[i].type, types[i]);
        EXPECT_EQ(Calls[i].hasData, types[i] == SA_CB_MESSAGE);
    }
    EXPECT_EQ(Calls[4].message.type, MESSAGE_TYPE_ACTION);
    EXPECT_EQ(Calls[4].message.code, 42);
    EXPECT_EQ(Calls[4].message.length, 5);
    EXPECT_EQ(Calls[4].text, "hello");
}

// A null callback also changes the disconnect: with nothing registered, there are no removals in
// its log.
TEST_F(GatewayFakeConnect, WithoutCallbackNothingIsRegistered) {
    ASSERT_EQ(Gate.connect(1, &Ctx, "cn3", "uid=DBA", nullptr, nullptr), 0);
    EXPECT_THAT(TakeLog(), ElementsAre("db_init", "db_string_connect uid=DBA;con=cn3"));
    EXPECT_EQ(Gate.connect(0, &Ctx, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_THAT(TakeLog(), ElementsAre("dbpp_disconnect cn3", "db_fini"));
}

TEST_F(GatewayFakeConnect, ParameterLengthLimitAndNameCut) {
    // The longest string accepted. With ";con=" (5) and a name cut to 31 it makes 10963 + 5 + 31 =
    // 10999 characters, or 11000 with a terminating NUL.
    const std::string longest(10963, 'x');
    const std::string name40(40, 'n');
    ASSERT_EQ(Gate.connect(1, &Ctx, name40.c_str(), longest.c_str(), nullptr, nullptr), 0);
    const auto log = TakeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "db_string_connect " + longest + ";con=" + name40.substr(0, 31));
    EXPECT_EQ(Gate.transact(Ctx, 7), -3); // the name made current is the cut one
    EXPECT_THAT(TakeLog(), ElementsAre("dbpp_setconnect " + name40.substr(0, 31)));
    Gate.connect(0, &Ctx, nullptr, nullptr, nullptr, nullptr);
    TakeLog();

    // One more character is refused even with the short name "cn", so the limit is on the
    // parameter string itself and not on the joined length. The refusal comes before db_init,
    // hence the empty log.
    const std::string tooLong(10964, 'x');
    EXPECT_EQ(Gate.connect(1, &Ctx, "cn", tooLong.c_str(), nullptr, nullptr), -3);
    EXPECT_EQ(Ctx, nullptr);
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(GatewayFakeConnect, FailedConnectKeepsContextUntilDisconnect) {
    // The context survives a failed connect so that the error can still be read from it. The
    // caller therefore has to disconnect even after -2.
    ASSERT_EQ(Gate.connect(1, &Ctx, "cn4", "uid=DBA;pwd=bad", nullptr, &Record), -2);
    ASSERT_NE(Ctx, nullptr);
    char buffer[16] = "untouched";
    EXPECT_EQ(Gate.getlasterror(Ctx, nullptr, 0), SQLE_INVALID_LOGON);
    // With a length of 0 the code is returned and the buffer left alone, as it is with a null
    // buffer.
    EXPECT_EQ(Gate.getlasterror(Ctx, buffer, 0), SQLE_INVALID_LOGON);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(Gate.connect(0, &Ctx, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Ctx, nullptr);
    // The disconnect calls db_fini to match db_init, but not dbpp_disconnect, as no connection was
    // made. No callback lines appear either, although Record was passed.
    EXPECT_THAT(TakeLog(), ElementsAre("db_init", "db_string_connect uid=DBA;pwd=bad;con=cn4", "db_fini"));
}

TEST_F(GatewayFakeConnect, EntryPointMissingInLibraryGivesMinus3) {
    // SetUp loaded this same library successfully, so an absent entry point does not fail the
    // load; it shows up when a function that needs it is called.
    ASSERT_EQ(Gate.connect(1, &Ctx, "cn5", "", nullptr, nullptr), 0);
    EXPECT_EQ(Gate.transact(Ctx, SA_COMMIT), -3); // the fake has no dbpp_commit
    EXPECT_EQ(Gate.cancel_request(Ctx), -3);      // nor db_cancel_request
}

// Uses the fixture that loads no client library, which the last connect depends on. Disconnecting
// without a context counts as success, while connecting with nowhere to store one gives -3.
TEST_F(GatewayLoad, ArgumentsWithoutContext) {
    char buffer[8] = "keep";
    EXPECT_EQ(Gate.getlasterror(nullptr, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(Gate.getsqlcount(nullptr), 0);
    EXPECT_EQ(Gate.cancel_request(nullptr), -3);
    sa_ctx* none = nullptr;
    EXPECT_EQ(Gate.connect(0, &none, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Gate.connect(0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Gate.connect(1, nullptr, "cn", "", nullptr, nullptr), -3);
    // No client library loaded yet: nothing to connect with.
    EXPECT_EQ(Gate.connect(1, &none, "cn", "", nullptr, nullptr), -3);
    EXPECT_EQ(none, nullptr);
}

namespace {

// Gives the text of the user data in pieces as large as allowed.
int32_t WriteText(void* userData, int32_t offset, void* buffer, int32_t maxLength, int32_t, void*) {
    const std::string& text = *static_cast<const std::string*>(userData);
    // For a 3002-byte text and a limit of 3000, offset 0 gives 3000 bytes, offset 3000 gives 2,
    // and offset 3002 would give 0. The offset must not exceed the text size, or n turns negative.
    const int32_t n = std::min<int32_t>(maxLength, static_cast<int32_t>(text.size()) - offset);
    std::memcpy(buffer, text.data() + offset, static_cast<size_t>(n));
    return n;
}

// The two ways to end early differ: after 0 the gateway still appends an empty piece, after a
// negative result it appends none.
int32_t WriteNothing(void*, int32_t, void*, int32_t, int32_t, void*) { return 0; }
int32_t WriteStop(void*, int32_t, void*, int32_t, int32_t, void*) { return -1; }

// The statements one piece costs: the piece buffer variable made and set from the static
// descriptor (statements first and first + 1), appended, and dropped (first + 2).
std::vector<std::string> PieceSteps(int first, const std::string& var, bool binary, const std::string& executed) {
    // The append goes through dbpp_execute_imm and takes no statement number, so a piece uses
    // three and the next one starts at first + 3.
    const std::string n0 = std::to_string(first), n1 = std::to_string(first + 1), n2 = std::to_string(first + 2);
    return {"prepare " + n0 + " esqlgate 2 0 CREATE VARIABLE sUniBuf " + (binary ? "LONG BINARY" : "LONG VARCHAR"),
            "execute " + n0,
            "drop " + n0,
            "prepare " + n1 + " esqlgate 2 0 SET sUniBuf = " + (binary ? ":rcPiece" : ":sBuf"),
            "execute " + n1 + executed,
            "drop " + n1,
            "dbpp_execute_imm SET " + var + " = " + var + " || sUniBuf",
            "prepare " + n2 + " esqlgate 2 0 DROP VARIABLE sUniBuf",
            "execute " + n2,
            "drop " + n2};
}

// Joins the groups into one list, so that a whole log is compared in order, with no extra calls
// tolerated.
std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST_F(GatewayFakeConnect, ServerVariableBinaryPieces) {
    ASSERT_EQ(Gate.connect(1, &Ctx, "cn6", "", nullptr, nullptr), 0);
    TakeLog();
    std::string value = std::string(3000, 'a') + "bc";
    // The -1 selects LONG BINARY, where 0 in the next test selects LONG VARCHAR. The 3002 bytes go
    // out as 3000 and 2; the total is then reached, so no empty piece follows. The logged len 3002
    // is not this total: it is the same for vNone below, whose total is 100.
    ASSERT_EQ(Gate.set(Ctx, SA_SET_CREATE, "vBlob", -1, &value, 3002, &WriteText, nullptr), 0);
    EXPECT_EQ(TakeLog(), Concat({{"dbpp_setconnect cn6", "dbpp_execute_imm CREATE VARIABLE vBlob LONG BINARY",
                                  "dbpp_execute_imm SET vBlob = ''"},
                                 PieceSteps(1, "vBlob", true, " type 524 len 3002 3000:" + std::string(3000, 'a')),
                                 PieceSteps(4, "vBlob", true, " type 524 len 3002 2:bc")}));
}

TEST_F(GatewayFakeConnect, ServerVariableTextPiecesAndEarlyEnds) {
    ASSERT_EQ(Gate.connect(1, &Ctx, "cn7", "", nullptr, nullptr), 0);
    TakeLog();
    // The total says more is coming than the writer has: its 0 ends with an empty piece.
    std::string text = "Привет";
    // The writer hands over its 12 UTF-8 bytes at once, and is asked again at offset 12 because
    // 1000 is not reached.
    ASSERT_EQ(Gate.set(Ctx, SA_SET_CREATE, "vText", 0, &text, 1000, &WriteText, nullptr), 0);
    EXPECT_EQ(TakeLog(), Concat({{"dbpp_setconnect cn7", "dbpp_execute_imm CREATE VARIABLE vText LONG VARCHAR",
                                  "dbpp_execute_imm SET vText = ''"},
                                 PieceSteps(1, "vText", false, " type 460 len 11000 " + text),
                                 PieceSteps(4, "vText", false, " type 460 len 11000 ")}));

    // Statement numbers run on from the previous call, whose two pieces used 1 to 6.
    ASSERT_EQ(Gate.set(Ctx, SA_SET_CREATE, "vNone", -1, &text, 100, &WriteNothing, nullptr), 0);
    EXPECT_EQ(TakeLog(), Concat({{"dbpp_setconnect cn7", "dbpp_execute_imm CREATE VARIABLE vNone LONG BINARY",
                                  "dbpp_execute_imm SET vNone = ''"},
                                 PieceSteps(7, "vNone", true, " type 524 len 3002 0:")}));

    // A writer that stops at once still gives 0, and the variable remains on the server, created
    // and empty.
    ASSERT_EQ(Gate.set(Ctx, SA_SET_CREATE, "vStop", -1, &text, 100, &WriteStop, nullptr), 0);
    EXPECT_THAT(TakeLog(), ElementsAre("dbpp_setconnect cn7", "dbpp_execute_imm CREATE VARIABLE vStop LONG BINARY",
                                       "dbpp_execute_imm SET vStop = ''"));
    ASSERT_EQ(Gate.set(Ctx, SA_SET_DROP, "vStop", 0, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_THAT(TakeLog(), ElementsAre("dbpp_setconnect cn7", "dbpp_execute_imm DROP VARIABLE vStop"));
    // An operation that is neither create nor drop also gives 0, having done no more than make the
    // connection current.
    ASSERT_EQ(Gate.set(Ctx, 5, "vStop", 0, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_THAT(TakeLog(), ElementsAre("dbpp_setconnect cn7"));
}

TEST_F(GatewayFakeConnect, BeginTransactionRunsPreparedStatementAndDropsIt) {
    ASSERT_EQ(Gate.connect(1, &Ctx, "cn8", "", nullptr, nullptr), 0);
    TakeLog();
    // Starting a transaction needs no entry point of its own, so it works on the same fake where
    // SA_COMMIT gives -3.
    ASSERT_EQ(Gate.transact(Ctx, SA_BEGIN), 0);
    EXPECT_THAT(TakeLog(),
                ElementsAre("dbpp_setconnect cn8", "prepare 1 esqlgate 2 0 BEGIN TRANSACTION", "execute 1", "drop 1"));
}
