// The C entry points of libdblib7.so. Each one checks its arguments, finds the library state
// of the communication area, runs the request inside the start/finish callbacks and turns
// every failure into the area's code and the text for sqlerror_message. Nothing is thrown
// across this interface.
#include "TDbClient.h"
#include "TDbDescriptor.h"
#include "TDbException.h"
#include "TDbSecret.h"
#include "dblib7.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

// C linkage keeps the names unmangled, so that callers can find them by their plain names, and
// default visibility keeps them exported even when the rest of the library is built hidden.
#define DBLIB_EXPORT extern "C" __attribute__((visibility("default")))

using namespace dblib;

namespace {

// Held only while the map is searched or changed, not while a request runs, so a slow statement on
// one area does not block calls on another.
std::mutex gClientsLock;
// Owns the clients. The key is the address of the area, so the caller has to keep its sqlca at the
// same place from db_init to db_fini; a copy of the structure is an unknown area.
std::unordered_map<sqlca*, std::unique_ptr<TDbClient>> gClients;
// Bumped whenever a client comes or goes, so that the per-thread last look-up stays valid.
std::atomic<uint64_t> gGeneration{1};

// Returns the client of the area or null, and remembers the answer, null included, per thread, so
// that repeated calls on one area skip the lock. The pointer is a plain one and holds nothing
// alive: db_fini must not run on an area while another call on it is still working.
TDbClient* Find(sqlca* ca) {
    thread_local struct {
        sqlca* ca = nullptr;
        TDbClient* client = nullptr;
        uint64_t generation = 0;
    } last;
    // Read before the map is searched. If db_fini raises the counter from 5 to 6 in between, the
    // answer is stored under 5 and the next call looks again. The counter starts at 1 and the
    // stored value at 0, so a thread's first call always goes to the map.
    uint64_t generation = gGeneration.load(std::memory_order_acquire);
    if (last.ca == ca && last.generation == generation) return last.client;
    std::lock_guard lock(gClientsLock);
    auto it = gClients.find(ca);
    TDbClient* client = it == gClients.end() ? nullptr : it->second.get();
    last = {ca, client, generation};
    return client;
}

// Puts the area into the state of a successful call. The six bytes of the state are its five
// characters and the terminating zero.
void Reset(sqlca* ca) {
    ca->sqlcode = 0;
    ca->sqlerrml = 0;
    ca->sqlerrmc[0] = 0;
    std::memset(ca->sqlerrd, 0, sizeof ca->sqlerrd);
    std::memset(ca->sqlwarn, 0, sizeof ca->sqlwarn);
    std::memcpy(ca->sqlstate, "00000", 6);
}

// Fills the area for any outcome other than plain success and leaves sqlerrd alone, so a row count
// set before it survives. The full text goes to the client, since the area has room only for the
// argument; without a client sqlerror_message builds a text from the code.
void SetCode(sqlca* ca, TDbClient* client, int code, const std::string& arg, const std::string& text) {
    ca->sqlcode = code;
    // An argument that fills sqlerrmc completely gets no terminating zero, so readers have to rely
    // on sqlerrml. A longer one is cut at the size of the field.
    size_t n = std::min(arg.size(), sizeof ca->sqlerrmc);
    std::memcpy(ca->sqlerrmc, arg.data(), n);
    if (n < sizeof ca->sqlerrmc) ca->sqlerrmc[n] = 0;
    ca->sqlerrml = (int16_t)n;
    std::memcpy(ca->sqlstate, code == SQLE_NOTFOUND ? "02000" : code < 0 ? "HY000" : "01000", 6);
    if (client) client->lastText = text;
}

// Turns whatever body throws into the area's code and text.
template <class F> void Guard(sqlca* ca, TDbClient* client, F&& body) noexcept {
    // The handlers build strings and can run out of memory themselves, which is why a second try
    // surrounds them: an exception leaving this noexcept function would end the process.
    try {
        try {
            body();
        } catch (const TDbException& e) {
            SetCode(ca, client, e.Code(), e.Arg(), e.what());
        } catch (const std::bad_alloc&) {
            // Has to stand before the handler of std::exception, which is the base of bad_alloc
            // and would take it first.
            SetCode(ca, client, SQLE_NO_MEMORY, {}, TDbException::Message(SQLE_NO_MEMORY));
        } catch (const std::exception& e) {
            SetCode(ca, client, SQLE_ERROR, e.what(), TDbException::Message(SQLE_ERROR, e.what()));
        } catch (...) {
            SetCode(ca, client, SQLE_ERROR, {}, TDbException::Message(SQLE_ERROR));
        }
    } catch (...) {
        // Even making the text failed (no memory): the code alone.
        ca->sqlcode = SQLE_NO_MEMORY;
    }
}

// Runs one call on the client of ca; request: bracketed by the start and finish callbacks.
// The caller's callbacks run here too (start, finish, and connection dropped after a failure of
// the file), each under the same guard: a failing callback makes the request fail, never
// unwinds into the caller.
template <class F> void Run(sqlca* ca, bool request, F&& body) noexcept {
    if (!ca) return;
    // Has to come before the look-up: the test of sqlcode after it would otherwise see the code of
    // the previous call and give up.
    Reset(ca);
    TDbClient* client = nullptr;
    Guard(ca, nullptr, [&] { client = Find(ca); });
    if (ca->sqlcode != 0) return;
    if (!client) {
        // There is no client to keep a text, so an empty one is passed.
        SetCode(ca, nullptr, SQLE_NOT_CONNECTED, {}, {});
        return;
    }
    // sqlerror_message prefers this text to the code, so a text left over from an earlier call
    // would be reported for the new outcome.
    client->lastText.clear();
    // Set only once BeginRequest has returned. If the start callback fails, the body is skipped
    // and EndRequest is not called for a request that did not begin.
    bool started = false;
    Guard(ca, client, [&] {
        if (request) {
            client->BeginRequest();
            started = true;
        }
        // The body reports failures by throwing and other outcomes by a nonzero return value,
        // which becomes the area's code here. Zero leaves the area as Reset made it, apart from
        // what the body stored itself.
        int code = body(*client);
        if (code != 0) SetCode(ca, client, code, {}, TDbException::Message(code));
    });
    // Warnings and the end of the rows are not failures and skip this step. It runs before
    // EndRequest, so the connection deals with the failure while the request is still open.
    if (ca->sqlcode < 0)
        Guard(ca, client, [&] {
            if (TDbConnection* conn = client->CurrentOrNone()) conn->AfterFailure();
        });
    if (started) {
        // The request's own outcome stays when only the finish callback fails.
        int code = ca->sqlcode;
        Guard(ca, client, [&] { client->EndRequest(); });
        if (code != 0) ca->sqlcode = code;
    }
}

// Building a std::string from a null pointer is undefined, so a null name becomes an empty one.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// For use inside a body given to Run: the exception becomes SQLE_INVALID_PARAMETER with `what` as
// its argument.
const char* Required(const char* s, const char* what) {
    if (!s) throw TDbException(SQLE_INVALID_PARAMETER, what);
    return s;
}

} // namespace

DBLIB_EXPORT unsigned int db_version_check(unsigned int api_version) { return api_version == 7 ? 1 : 0; }

DBLIB_EXPORT unsigned int db_init(struct sqlca* ca) {
    if (!ca) return 0;
    try {
        // Made before the area is touched, so that a failure here leaves the caller's structure as
        // it was.
        auto client = std::make_unique<TDbClient>(ca);
        std::memset(ca, 0, sizeof *ca);
        std::memcpy(ca->sqlcaid, "SQLCA   ", 8);
        ca->sqlcabc = SQLCA_SIZE;
        // Needed although the area was just zeroed: the success state is the text "00000", not
        // zero bytes.
        Reset(ca);
        std::lock_guard lock(gClientsLock);
        gClients[ca] = std::move(client);
        // Also makes threads that looked this area up earlier and remembered null search the map
        // again.
        gGeneration.fetch_add(1, std::memory_order_release);
        return 1;
    } catch (...) {
        return 0;
    }
}

DBLIB_EXPORT unsigned int db_fini(struct sqlca* ca) {
    if (!ca) return 0;
    try {
        std::unique_ptr<TDbClient> client;
        {
            std::lock_guard lock(gClientsLock);
            auto it = gClients.find(ca);
            if (it == gClients.end()) return 0;
            // Only taken out of the map under the lock; the client is destroyed after the lock is
            // released, so that closing it does not hold up other areas. From here on calls on the
            // area find no client, and a second db_fini returns 0.
            client = std::move(it->second);
            gClients.erase(it);
            gGeneration.fetch_add(1, std::memory_order_release);
        }
        client.reset();
        return 1;
    } catch (...) {
        return 0;
    }
}

DBLIB_EXPORT unsigned int db_string_connect(struct sqlca* ca, const char* connect_string) {
    Run(ca, true, [&](TDbClient& c) {
        // A connect string can carry a password, so it is held in a TDbSecret and not in a plain
        // string.
        TDbSecret text(connect_string);
        c.Connect(text.Value());
        return 0;
    });
    // Run does nothing for a null area, so that case is tested again here. A warning, with its
    // positive code, still counts as connected.
    return ca && ca->sqlcode >= 0 ? 1 : 0;
}

DBLIB_EXPORT void db_register_a_callback(struct sqlca* ca, int index, db_callback handler) {
    if (!ca) return;
    try {
        if (TDbClient* c = Find(ca)) c->SetCallback(index, handler);
    } catch (...) {
        // Only the look-up's lock can fail; the callback stays as it was.
    }
}

// Does not go through Run: a cancel may come from another thread while a request is working, and
// Reset would wipe the code and the text of that very request.
DBLIB_EXPORT unsigned int db_cancel_request(struct sqlca* ca) {
    if (!ca) return 0;
    try {
        TDbClient* c = Find(ca);
        return c && c->Cancel() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Leaves the area unchanged, so it can be called repeatedly after a failure. The client's own text
// comes first; the general message of the code serves when there is none, as after a call on an
// area without a client.
DBLIB_EXPORT char* sqlerror_message(struct sqlca* ca, char* buffer, int max) {
    if (!buffer || max <= 0) return buffer;
    buffer[0] = 0;
    try {
        std::string text;
        if (ca) {
            TDbClient* c = Find(ca);
            if (c) text = c->lastText;
            if (text.empty() && ca->sqlcode != 0) text = TDbException::Message(ca->sqlcode);
        }
        // One byte is kept for the terminating zero. With "да" (D0 B4 D0 B0) and max 4, n starts
        // at 3; byte 3 is a continuation byte, so n drops to 2, where a new character starts, and
        // "д" is returned whole.
        size_t n = std::min(text.size(), (size_t)max - 1);
        // Never cut a UTF-8 character in two.
        if (n < text.size())
            while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    } catch (...) {
        // No memory for the text: an empty one.
    }
    return buffer;
}

DBLIB_EXPORT void dbpp_setconnect(struct sqlca* ca, const char* name) {
    Run(ca, false, [&](TDbClient& c) {
        // Without a name nothing is switched. The result of Current() is dropped, so the call can
        // matter only by what it throws.
        if (name) c.SetCurrent(name);
        else c.Current();
        return 0;
    });
}

DBLIB_EXPORT void dbpp_disconnect(struct sqlca* ca, const char* name) {
    Run(ca, false, [&](TDbClient& c) {
        c.Disconnect(Text(name));
        return 0;
    });
}

DBLIB_EXPORT void dbpp_commit(struct sqlca* ca, unsigned int) {
    Run(ca, true, [&](TDbClient& c) {
        // Comes before the work, so that an exception from the check skips the commit.
        c.Current().CheckAlive();
        c.Current().Commit();
        return 0;
    });
}

DBLIB_EXPORT void dbpp_rollback(struct sqlca* ca, unsigned int) {
    Run(ca, true, [&](TDbClient& c) {
        c.Current().CheckAlive();
        c.Current().Rollback();
        return 0;
    });
}

DBLIB_EXPORT void dbpp_prepare_describe(struct sqlca* ca, const char*, const char*, db_stmt_no* stmt_no,
                                        const char* sql, struct sqlda* result_descriptor,
                                        struct sqlda* parameter_descriptor, unsigned int, unsigned int) {
    Run(ca, true, [&](TDbClient& c) {
        // The number is how the later calls find the statement, so there is nowhere to put the
        // result without it. Checks made inside the body are reported through the area like any
        // other failure.
        if (!stmt_no) throw TDbException(SQLE_INVALID_PARAMETER, "номер оператора");
        Required(sql, "текст оператора");
        TDbConnection& conn = c.Current();
        conn.CheckAlive();
        TDbSecret text(sql);
        conn.Prepare(stmt_no, text.Value());
        // Both descriptors are optional. The statement is already prepared at this point, and
        // nothing here drops it when a describe fails.
        if (result_descriptor) conn.Statement(stmt_no).Describe(result_descriptor, SQL_DESCRIBE_OUTPUT);
        if (parameter_descriptor) conn.Statement(stmt_no).Describe(parameter_descriptor, SQL_DESCRIBE_INPUT);
        return 0;
    });
}

DBLIB_EXPORT void dbpp_describe(struct sqlca* ca, const char*, const char*, db_stmt_no* stmt_no,
                                struct sqlda* descriptor, unsigned int kind) {
    Run(ca, true, [&](TDbClient& c) {
        // One call describes one side. The input bit decides: with both bits set the parameters
        // are described, and with neither the result columns.
        c.Current().Statement(stmt_no).Describe(descriptor,
                                                (kind & SQL_DESCRIBE_INPUT) ? SQL_DESCRIBE_INPUT : SQL_DESCRIBE_OUTPUT);
        return 0;
    });
}

DBLIB_EXPORT void dbpp_dropstmt(struct sqlca* ca, const char*, const char*, db_stmt_no* stmt_no) {
    Run(ca, true, [&](TDbClient& c) {
        c.Current().DropStatement(stmt_no);
        return 0;
    });
}

DBLIB_EXPORT void dbpp_execute_into(struct sqlca* ca, const char*, const char*, db_stmt_no* stmt_no,
                                    struct sqlda* parameters, struct sqlda* results) {
    Run(ca, true, [&](TDbClient& c) {
        TDbConnection& conn = c.Current();
        conn.CheckAlive();
        int32_t rows = 0;
        int code = conn.Execute(conn.Statement(stmt_no), parameters, results, rows);
        // Stored even when the code is nonzero, since SetCode does not touch it; an exception from
        // Execute skips the line.
        SQLCOUNT(ca) = rows;
        return code;
    });
}

DBLIB_EXPORT void dbpp_execute_imm(struct sqlca* ca, const char* sql, unsigned int) {
    Run(ca, true, [&](TDbClient& c) {
        TDbConnection& conn = c.Current();
        conn.CheckAlive();
        int32_t rows = 0;
        // The null check has to come first, before the text is wrapped. Statement text can carry a
        // password too, as in a GRANT CONNECT.
        TDbSecret text(Required(sql, "текст оператора"));
        conn.ExecuteImmediate(text.Value(), rows);
        SQLCOUNT(ca) = rows;
        return 0;
    });
}

DBLIB_EXPORT void dbpp_declare(struct sqlca* ca, const char* cursor, const char*, const char*, db_stmt_no* stmt_no,
                               unsigned int options) {
    Run(ca, true, [&](TDbClient& c) {
        // Ties the cursor's name to the statement number. The calls that follow find the cursor by
        // this name alone.
        c.Current().Declare(Required(cursor, "имя курсора"), stmt_no, options);
        return 0;
    });
}

DBLIB_EXPORT void dbpp_open(struct sqlca* ca, const char* cursor, const char*, const char*, db_stmt_no*,
                            struct sqlda* parameters, unsigned int, unsigned int, unsigned int) {
    Run(ca, true, [&](TDbClient& c) {
        TDbConnection& conn = c.Current();
        conn.CheckAlive();
        // The statement number passed to this entry point is ignored; the cursor uses the
        // statement it was declared with.
        conn.Cursor(Required(cursor, "имя курсора")).Open(parameters);
        return 0;
    });
}

DBLIB_EXPORT void dbpp_close(struct sqlca* ca, const char* cursor) {
    Run(ca, true, [&](TDbClient& c) {
        c.Current().Cursor(Required(cursor, "имя курсора")).Close();
        return 0;
    });
}

DBLIB_EXPORT void dbpp_fetch(struct sqlca* ca, const char* cursor, unsigned int kind, int32_t offset,
                             struct sqlda* descriptor, int16_t, unsigned int) {
    Run(ca, true, [&](TDbClient& c) {
        int32_t rows = 0;
        // A fetch that finds no row is not an exception: SQLE_NOTFOUND comes back as the code, and
        // Run turns it into state 02000.
        int code = c.Current().Cursor(Required(cursor, "имя курсора")).Fetch(kind, offset, descriptor, rows);
        SQLCOUNT(ca) = rows;
        return code;
    });
}

DBLIB_EXPORT void dbpp_put_into(struct sqlca* ca, const char* cursor, struct sqlda* values,
                                struct sqlda* into_descriptor) {
    Run(ca, true, [&](TDbClient& c) {
        TDbConnection& conn = c.Current();
        conn.CheckAlive();
        int32_t rows = 0;
        conn.Cursor(Required(cursor, "имя курсора")).Put(values, into_descriptor, rows);
        SQLCOUNT(ca) = rows;
        return 0;
    });
}

DBLIB_EXPORT void dbpp_update(struct sqlca* ca, const char* cursor, struct sqlda* values) {
    Run(ca, true, [&](TDbClient& c) {
        TDbConnection& conn = c.Current();
        conn.CheckAlive();
        int32_t rows = 0;
        conn.Cursor(Required(cursor, "имя курсора")).Update(values, rows);
        SQLCOUNT(ca) = rows;
        return 0;
    });
}

DBLIB_EXPORT void dbpp_delete(struct sqlca* ca, const char* cursor, const char*, const char*) {
    Run(ca, true, [&](TDbClient& c) {
        TDbConnection& conn = c.Current();
        conn.CheckAlive();
        int32_t rows = 0;
        // The name parameters after the cursor are ignored, so the cursor alone determines the row
        // to delete.
        conn.Cursor(Required(cursor, "имя курсора")).Delete(rows);
        SQLCOUNT(ca) = rows;
        return 0;
    });
}

DBLIB_EXPORT void dbpp_get_data(struct sqlca* ca, const char* cursor, unsigned int column, uint32_t offset,
                                struct sqlda* descriptor, unsigned int) {
    Run(ca, true, [&](TDbClient& c) {
        int32_t rows = 0;
        // A long value is read in pieces: the caller repeats the call with a growing offset.
        c.Current().Cursor(Required(cursor, "имя курсора")).GetData(column, offset, descriptor, rows);
        SQLCOUNT(ca) = rows;
        return 0;
    });
}

// The descriptor functions take no area and run outside Guard, so a failure can show only in the
// returned pointer.
DBLIB_EXPORT struct sqlda* alloc_sqlda(unsigned int numvar) { return TDbDescriptor::Alloc(numvar); }

DBLIB_EXPORT struct sqlda* fill_sqlda(struct sqlda* descriptor) {
    // The mark at the start tells a descriptor from other memory before its fields are used. Only
    // its five letters are compared, not the padding after them.
    if (!descriptor || std::memcmp(descriptor->sqldaid, "SQLDA", 5) != 0) return nullptr;
    return TDbDescriptor::Fill(descriptor) ? descriptor : nullptr;
}

DBLIB_EXPORT void free_sqlda(struct sqlda* descriptor) { TDbDescriptor::Free(descriptor); }

// The counterpart of fill_sqlda, while free_sqlda is that of alloc_sqlda.
DBLIB_EXPORT void free_filled_sqlda(struct sqlda* descriptor) { TDbDescriptor::FreeFilled(descriptor); }
