/*
 * Talks to a PostgreSQL server through libpq, with a connection class and a statement class behind
 * the engine's driver interface. Prepare turns a text into a statement, and Step runs it whole or
 * through a server cursor. Both ways go through Run, which sends the commands, lets Collect gather
 * the results and has RaiseResult turn a failure into an engine exception. The flags writeTx_,
 * blockOpen_ and dirty_ decide when a server transaction starts, when a savepoint guards a command
 * and when the block ends. Ending a block raises generation_, which tells statements that their
 * cursors are gone.
 */
#include "TDbPg.h"

#include "TDbDate.h"
#include "TDbException.h"
#include "TDbPgNames.h"
#include "TDbSecret.h"
#include "core/Text.h"
#include "dblib7.h"
#include "sql/TDbSqlLexer.h"

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

namespace dblib {

namespace {

// Type oids of the server's built-in types.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// The length of one wait on the socket, in Open as in WaitReadable. The waiter is asked whether to
// stop only after such a wait passes without data, so this is also the pace at which a cancel is
// noticed.
constexpr auto kPollEvery = std::chrono::milliseconds(20);
constexpr auto kConnectTimeout = std::chrono::seconds(15);
// Fetch multiplies the batch by four up to the limit: 64, 256, 1024, 4096, 4096 and so on. A list
// of which only the top is read stays cheap, a long one needs few round trips.
constexpr int kFirstBatch = 64, kLastBatch = 4096;
// One name is enough: Run releases the savepoint, or rolls back to it and releases it, before the
// next command sets it again, so two never nest.
const char* kSavepoint = "dblib_statement";

// libpq gives null for a field the server did not send; here that becomes an empty text, so
// callers can compare and search without a check.
std::string Field(const PGresult* res, int code) {
    const char* f = PQresultErrorField(res, code);
    return f ? std::string(f) : std::string();
}

// The first line of a libpq message, without its severity.
std::string FirstLine(const char* text) {
    std::string s = text ? text : "";
    size_t nl = s.find('\n');
    if (nl != std::string::npos) s.erase(nl);
    return Trim(s);
}

// A SQLSTATE in a verbose libpq message ("FATAL:  28P01: password authentication failed...").
std::string StateOf(const std::string& message) {
    // In the example the separator is at 5, so k is 8, the five characters "28P01" fill 8 to 12
    // and the colon is at 13. A separator not followed by five digits or capitals and a colon is
    // passed over, and the search goes on behind it.
    for (size_t at = message.find(":  "); at != std::string::npos; at = message.find(":  ", at + 1)) {
        size_t k = at + 3;
        if (k + 6 <= message.size() && message[k + 5] == ':') {
            bool ok = true;
            for (size_t j = k; j < k + 5; ++j)
                if (!(std::isdigit((unsigned char)message[j]) || std::isupper((unsigned char)message[j]))) ok = false;
            if (ok) return message.substr(k, 5);
        }
    }
    return {};
}

// The text after a verbose message's SQLSTATE, up to the end of its line.
std::string TextAfterState(const std::string& message, const std::string& state) {
    // Without a state there is nothing to skip, and the first line of the whole message is used.
    // The 2 steps over the colon and the space behind the state.
    size_t at = state.empty() ? std::string::npos : message.find(state + ": ");
    if (at == std::string::npos) return FirstLine(message.c_str());
    return FirstLine(message.c_str() + at + state.size() + 2);
}

// The name between the first pair of double quotes of a message.
std::string Quoted(const std::string& message) {
    // With fewer than two quotes the whole message comes back, so the error still names something.
    // From 'relation "x" does not exist' the result is x.
    size_t a = message.find('"');
    size_t b = a == std::string::npos ? a : message.find('"', a + 1);
    return b == std::string::npos ? message : message.substr(a + 1, b - a - 1);
}

// libpq calls this while results are being read, with the TDbPg that Open registered as arg. That
// object must therefore stay at its address as long as the connection lives.
void NoticeReceiver(void* arg, const PGresult* res) {
    auto* db = static_cast<TDbPg*>(arg);
    try {
        // The non-localized severity is compared because the ordinary one is translated into the
        // server's language, where "WARNING" would not match.
        db->Notice(Field(res, PG_DIAG_SEVERITY_NONLOCALIZED) == "WARNING", Field(res, PG_DIAG_MESSAGE_PRIMARY));
    } catch (...) {
        // A notice that cannot be passed on is dropped; nothing may unwind into libpq.
    }
}

// Used by Bind to decide whether a whole real number has to be written without an exponent.
bool IsInteger(Oid t) { return t == kInt2 || t == kInt4 || t == kInt8 || t == kOid; }
bool IsTimestamp(Oid t) { return t == kTimestamp || t == kTimestampTz; }

// True when a statement changes nothing (and takes no row locks).
bool IsReadOnly(const std::vector<TDbToken>& tokens) {
    // The first word that is not space decides whether the statement can be read-only at all; an
    // empty statement counts as one that writes.
    const TDbToken* first = nullptr;
    for (auto& t : tokens)
        if (t.kind != TDbToken::Space) {
            first = &t;
            break;
        }
    if (!first || !(first->IsWord("SELECT") || first->IsWord("WITH") || first->IsWord("VALUES") ||
                    first->IsWord("TABLE") || first->IsWord("SHOW")))
        return false;
    // A writing word counts wherever it stands, since a WITH can hold an INSERT, SELECT INTO
    // creates a table and FOR UPDATE locks rows. SHARE, NO and KEY count only right after FOR, so
    // that a column of that name does not make a query a write. A wrong "writes" costs a
    // read-ahead block in Run; a wrong "reads" would leave a change without dirty_.
    const TDbToken* prev = nullptr;
    for (auto& t : tokens) {
        if (t.kind == TDbToken::Space) continue;
        if (t.IsWord("INSERT") || t.IsWord("UPDATE") || t.IsWord("DELETE") || t.IsWord("MERGE") ||
            t.IsWord("TRUNCATE") || t.IsWord("INTO"))
            return false;
        if (prev && prev->IsWord("FOR") && (t.IsWord("SHARE") || t.IsWord("NO") || t.IsWord("KEY"))) return false;
        prev = &t;
    }
    return true;
}

// The engine's parameter marks ("?", "?N", ":name") as the server's ("$N"); anonymous marks
// take the number after the highest so far, as SQLite numbers them, a name the number of its
// first use.
std::string ServerParams(std::vector<TDbToken>& tokens) {
    // For "?, ?3, ?, :a, :a" the marks become $1, $3, $4, $5, $5: the anonymous mark after ?3
    // takes 4, and the second :a finds its number in the map. Marks already written as "$N" keep
    // their text but raise the highest number, so later anonymous marks do not collide with them.
    int highest = 0;
    std::map<std::string, int> named;
    for (auto& t : tokens) {
        if (t.kind != TDbToken::Param) continue;
        int n = 0;
        if (t.text == "?") n = ++highest;
        else if (t.text[0] == '?') n = std::atoi(t.text.c_str() + 1);
        else if (t.text[0] == '$' && std::isdigit((unsigned char)t.text[1])) {
            highest = std::max(highest, std::atoi(t.text.c_str() + 1));
            continue;
        } else if (t.text[0] == ':' || t.text[0] == '@') {
            // emplace stores the next number only for a name not seen before; for a known name it
            // returns the old entry, and highest must then stay as it is.
            auto [it, fresh] = named.emplace(t.text, highest + 1);
            if (fresh) ++highest;
            n = it->second;
        } else {
            continue;
        }
        highest = std::max(highest, n);
        t.text = "$" + std::to_string(n);
    }
    return TDbSqlLexer::Join(tokens);
}

// "Infinity", "NaN" and numbers in the shortest form that reads back the same.
std::string RealText(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    char buf[40];
    // Seventeen significant digits bring back the same double: 0.1 goes as 0.10000000000000001.
    // The longest such text, with sign and exponent, fits the 40 bytes with room to spare.
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

// The value of one hexadecimal digit in either case, or -1 for another character; Value joins two
// of them into a byte.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// ---- Connection ---------------------------------------------------------------------------

TDbPg::TDbPg() = default;

TDbPg::~TDbPg() { Close(); }

void TDbPg::Notice(bool warning, const std::string& text) {
    if (notices_) notices_(warning, text);
}

// Connects without blocking, so that the waiter can cancel and the time limit holds while the
// server does not answer. On failure conn_ is null again and the reason is thrown as an engine
// error. An earlier connection is closed first, together with its caches and open block.
void TDbPg::Open(const TDbPgLogin& login) {
    Close();
    // Value and the date parsing rely on these settings: ISO date-times in year-month-day order
    // and floats in a form that reads back exactly. A lock wait that exceeds lock_timeout fails on
    // the server with 55P03, which RaiseResult reports as a busy database.
    std::string options = std::string("-c DateStyle=ISO,YMD -c IntervalStyle=postgres -c extra_float_digits=1 "
                                      "-c search_path=public -c lock_timeout=") +
                          kLockTimeout;
    std::vector<const char*> keys, values;
    auto add = [&](const char* key, const std::string& value) {
        // An empty setting is left out, so libpq applies its own default instead of receiving an
        // empty value.
        if (value.empty()) return;
        keys.push_back(key);
        values.push_back(value.c_str());
    };
    add("host", login.host);
    add("port", login.port);
    add("dbname", login.database);
    add("user", login.user);
    add("password", login.password);
    add("sslmode", login.sslmode);
    // Values that outlive the connect call (the lists hold pointers into them).
    const std::string application = "Garagio", encoding = "UTF8";
    add("application_name", application);
    add("client_encoding", encoding);
    add("options", options);
    // libpq finds the end of both lists by the null pointer; the two lists must stay equally long.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The last argument, 0, keeps libpq from reading the database name as a whole connection
    // string.
    conn_ = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!conn_) throw TDbException(SQLE_NO_MEMORY);
    // Verbose messages carry the server's SQLSTATE, which says why a login failed in any language.
    PQsetErrorVerbosity(conn_, PQERRORS_VERBOSE);
    // libpq wants the first wait to be for writing, as if PQconnectPoll had just asked for it.
    PostgresPollingStatusType state = PQstatus(conn_) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    auto until = std::chrono::steady_clock::now() + kConnectTimeout;
    bool timedOut = false, cancelled = false;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        // The socket is asked for in each round, because libpq may open another one while it tries
        // the next address of a host.
        pollfd p{PQsocket(conn_), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        int rc = p.fd < 0 ? -1 : poll(&p, 1, (int)kPollEvery.count());
        if (rc < 0) break;
        // Nothing happened within one interval. The time limit and the waiter are looked at only
        // here; as long as the socket reports events, the handshake goes on.
        if (rc == 0) {
            if (std::chrono::steady_clock::now() > until) {
                timedOut = true;
                break;
            }
            if (waiter_ && waiter_->Waiting()) {
                cancelled = true;
                break;
            }
            continue;
        }
        state = PQconnectPoll(conn_);
    }
    if (state != PGRES_POLLING_OK) {
        // The message belongs to the connection and must be copied before PQfinish frees it; the
        // same holds for the question whether a password was missing.
        std::string message = PQerrorMessage(conn_);
        bool needsPassword = PQconnectionNeedsPassword(conn_) != 0;
        PQfinish(conn_);
        conn_ = nullptr;
        const std::string sqlState = StateOf(message);
        const std::string text = TextAfterState(message, sqlState);
        TDbSecret::Wipe(message); // never shown as it is: it may name the user
        // The two ways the loop gave up come first, since the message then holds no server answer
        // that explains the end. After them the SQLSTATE chooses the error, and what remains is
        // reported as a server that does not run.
        if (cancelled) throw TDbException(SQLE_INTERRUPTED);
        if (timedOut) throw TDbException(SQLE_ENGINE_NOT_RUNNING, login.host);
        if (needsPassword || sqlState == "28P01" || sqlState == "28000" || sqlState == "42501")
            throw TDbException(SQLE_INVALID_LOGON);
        if (sqlState == "3D000") throw TDbException(SQLE_DATABASE_NOT_FOUND, login.database);
        if (sqlState == "53300") throw TDbException(SQLE_DATABASE_BUSY);
        throw TDbException(SQLE_ENGINE_NOT_RUNNING, text);
    }
    // Later errors are read field by field from their results, so the verbose form was needed for
    // the login only.
    PQsetErrorVerbosity(conn_, PQERRORS_DEFAULT);
    PQsetNoticeReceiver(conn_, NoticeReceiver, this);
    // The cancel handle is made once here, for WaitReadable to use while a command runs, and Close
    // frees it.
    cancel_ = PQgetCancel(conn_);
    user_ = login.user;
    database_ = login.database;
    // The server gives its version as one number, 120000 for 12.0. Close runs before the throw, so
    // that a refused server does not remain connected.
    if (PQserverVersion(conn_) < 120000) {
        Close();
        throw TDbException(SQLE_CANNOT_OPEN_DATABASE, "нужен сервер PostgreSQL 12 или новее");
    }
}

// May be called at any time, also without a connection. The caches go too, because oids and table
// descriptions belong to the database that was open; prepared names end with the session and need
// no DEALLOCATE. The raised generation_ keeps statements that still exist from using their old
// cursors.
void TDbPg::Close() {
    if (cancel_) PQfreeCancel(static_cast<PGcancel*>(cancel_));
    cancel_ = nullptr;
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    writeTx_ = blockOpen_ = dirty_ = false;
    ++generation_;
    openCursors_ = 0;
    tables_.clear();
    oids_.clear();
    unprepared_.clear();
}

// False without a connection: Run tells the two cases apart and reports "not connected" before it
// asks this.
bool TDbPg::Broken() const { return conn_ && PQstatus(conn_) == CONNECTION_BAD; }

// The major version only: 150004 gives 15. Without a connection the result is 0.
int TDbPg::ServerVersion() const { return conn_ ? PQserverVersion(conn_) / 10000 : 0; }

// The transaction on the server is gone with the connection, so its flags and cursors are
// forgotten before the throw. conn_ is kept, in its bad state, until Close or Open; until then Run
// raises this error again.
void TDbPg::RaiseConnection() {
    blockOpen_ = dirty_ = false;
    ++generation_;
    openCursors_ = 0;
    throw TDbException(SQLE_CONNECTION_TERMINATED);
}

// Takes over the result and never returns. The fields are copied and the result is cleared first,
// since every path from here leaves by an exception. The order of the tests matters: a lost
// connection comes before the rest, because it also resets the transaction state.
void TDbPg::RaiseResult(pg_result* res) {
    std::string state = Field(res, PG_DIAG_SQLSTATE), primary = Field(res, PG_DIAG_MESSAGE_PRIMARY);
    std::string table = Field(res, PG_DIAG_TABLE_NAME), column = Field(res, PG_DIAG_COLUMN_NAME);
    std::string constraint = Field(res, PG_DIAG_CONSTRAINT_NAME), detail = Field(res, PG_DIAG_MESSAGE_DETAIL);
    if (primary.empty()) primary = FirstLine(PQresultErrorMessage(res));
    PQclear(res);
    if (Broken() || state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03")
        RaiseConnection();
    // The engine's own failures, raised by its functions on the server: "GA" and the code.
    if (state.size() == 5 && state.rfind("GA", 0) == 0) throw TDbException(-std::atoi(state.c_str() + 2), primary);
    auto spelled = [&](const std::string& column) { return Spelled(table, column); };
    if (state == "23505") {
        // "Key (a, b)=(1, 2) already exists."
        std::string cols;
        // In the example the first parenthesis is at 4 and ")=(" at 9, so the list is "a, b". The
        // loop cuts it at ", " and puts each name through Spelled, which adds the table. If the
        // detail has no such list, the name of the constraint is reported instead.
        size_t open = detail.find('('), close = detail.find(")=(");
        if (open != std::string::npos && close != std::string::npos && close > open) {
            std::string list = detail.substr(open + 1, close - open - 1);
            size_t at = 0;
            while (at <= list.size()) {
                size_t comma = list.find(", ", at);
                std::string c = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                if (!cols.empty()) cols += ", ";
                cols += spelled(c);
                if (comma == std::string::npos) break;
                at = comma + 2;
            }
        }
        throw TDbException(SQLE_PRIMARY_KEY_NOT_UNIQUE, cols.empty() ? constraint : cols);
    }
    if (state == "23502") throw TDbException(SQLE_COLUMN_CANNOT_BE_NULL, spelled(column));
    if (state == "23503") throw TDbException(SQLE_NO_PRIMARY_KEY_VALUE, constraint);
    // A check whose name starts with "len_" stands for a length limit: a violated "len_abc" is
    // reported as a value too long, with "abc" as the argument. Such constraints must keep this
    // prefix to get that error.
    if (state == "23514" || state == "23P01") {
        const std::string prefix = "len_";
        if (constraint.rfind(prefix, 0) == 0) throw TDbException(SQLE_VALUE_TOO_LONG, constraint.substr(prefix.size()));
        throw TDbException(SQLE_CHECK_CONSTRAINT, constraint);
    }
    if (state == "22001") throw TDbException(SQLE_VALUE_TOO_LONG, column);
    // This is how a command ends that WaitReadable has cancelled.
    if (state == "57014") throw TDbException(SQLE_INTERRUPTED);
    // Lock timeout, deadlock, failed serialization and an object in use become one error: another
    // session stands in the way.
    if (state == "55P03" || state == "40P01" || state == "40001" || state == "55006")
        throw TDbException(SQLE_DATABASE_BUSY);
    if (state == "42P01") throw TDbException(SQLE_TABLE_NOT_FOUND, Quoted(primary));
    if (state == "42703") throw TDbException(SQLE_COLUMN_NOT_FOUND, Quoted(primary));
    if (state == "42601") throw TDbException(SQLE_SYNTAX_ERROR, primary);
    if (state == "42501") throw TDbException(SQLE_PERMISSION_DENIED, primary);
    if (state == "53200") throw TDbException(SQLE_NO_MEMORY);
    if (state == "22P02" || state == "22007" || state == "22008" || state == "22003" || state == "22018" ||
        state == "22021")
        throw TDbException(SQLE_CONVERSION_ERROR, primary);
    throw TDbException(SQLE_ERROR, primary);
}

// Waits for data for one interval at most and takes in what came. Collect calls it again and again
// while libpq is busy, so a call without data is normal. After a cancel the waiter is not asked
// again, but the reading goes on, because the server still answers the cancelled command.
void TDbPg::WaitReadable(std::exception_ptr& failure, bool& cancelled) {
    int fd = PQsocket(conn_);
    if (fd < 0) return;
    pollfd p{fd, POLLIN, 0};
    int rc = poll(&p, 1, (int)kPollEvery.count());
    if (rc == 0 && !cancelled) {
        bool stop = false;
        try {
            stop = waiter_ && waiter_->Waiting();
        } catch (...) {
            // The waiter's exception must not leave here, with results still on their way. It is
            // kept and the command cancelled; the caller throws it on once the connection has been
            // read out.
            failure = std::current_exception();
            stop = true;
        }
        if (stop) {
            char error[256];
            // PQcancel sends the request over a connection of its own. The running command then
            // ends with an error, or normally if it was finished before the request arrived.
            PQcancel(static_cast<PGcancel*>(cancel_), error, sizeof error);
            cancelled = true;
        }
    }
    PQconsumeInput(conn_);
}

// Reads until the connection is ready for the next command, and returns one slot for each command
// sent, null where no result came. The caller owns the results. With syncs 0 it reads the answer
// to a simple command, otherwise a pipeline up to its last sync point.
std::vector<pg_result*> TDbPg::Collect(int commands, int syncs, std::exception_ptr& failure) {
    std::vector<pg_result*> out((size_t)commands, nullptr);
    bool cancelled = false;
    int k = 0, seen = 0;
    for (;;) {
        while (PQisBusy(conn_) && PQstatus(conn_) != CONNECTION_BAD) WaitReadable(failure, cancelled);
        PGresult* r = PQgetResult(conn_);
        if (syncs == 0) {
            // One command sent outside a pipeline: its results end with none.
            if (!r) break;
            // A text of several statements gives several results, of which the last stays. The
            // server stops at the first error, so an error is also the last one.
            if (out[0]) PQclear(out[0]);
            out[0] = r;
            continue;
        }
        if (!r) {
            // The end of one command's results.
            if (PQstatus(conn_) == CONNECTION_BAD) break;
            // In a pipeline a null marks the end of one command's results, so k moves to the next
            // slot. With the connection lost, null would come for ever, hence the test before it.
            ++k;
            continue;
        }
        ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            // Only the last sync ends the reading. Stopping at an earlier one would leave results
            // behind for the next command.
            if (++seen == syncs) break;
            continue;
        }
        if (k < commands) {
            if (out[(size_t)k]) PQclear(out[(size_t)k]);
            out[(size_t)k] = r;
        } else {
            PQclear(r);
        }
        if (PQstatus(conn_) == CONNECTION_BAD && st == PGRES_FATAL_ERROR) {
            // Nothing more will come.
            while ((r = PQgetResult(conn_)) != nullptr) PQclear(r);
            break;
        }
    }
    return out;
}

namespace {

// No result counts as failed, and so does a command the server skipped because an earlier one in
// the pipeline failed. COPY_IN is a success, as the start of a copy.
bool Failed(const PGresult* r) {
    if (!r) return true;
    ExecStatusType st = PQresultStatus(r);
    return st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_COPY_IN && st != PGRES_EMPTY_QUERY;
}

// Owns the results until they are taken. Take leaves null in the slot, which PQclear ignores, so a
// result taken over is not freed twice, and an exception on the way frees the others.
struct Results {
    std::vector<pg_result*> list;
    ~Results() {
        for (auto* r : list) PQclear(r);
    }
    pg_result* Take(size_t k) { return std::exchange(list[k], nullptr); }
};

} // namespace

// Sends one command, as a simple text or as a pipeline of sends, and returns its own results,
// which the caller must free. It opens or ends the server's transaction as the command needs. On
// failure it first brings the transaction back to a usable state and then throws. The sends are
// called before Run returns, so they may refer to locals of the caller.
std::vector<pg_result*> TDbPg::Run(const Command& cmd) {
    if (!conn_) throw TDbException(SQLE_NOT_CONNECTED);
    if (Broken()) RaiseConnection();
    // BEGIN goes out only now, with the first command of an engine transaction. A change outside
    // such a transaction first commits the block held open for reading cursors; inside it, the
    // change would wait for the last cursor to close.
    if (cmd.needsBlock || writeTx_) EnsureBlock();
    else if (cmd.write && blockOpen_) EndBlock(true); // a change outside the engine's transaction: at once
    // A savepoint is worth its cost only when the block already holds changes that a failing
    // command would take with it. A block without changes is simply rolled back.
    bool protect = blockOpen_ && dirty_;
    std::exception_ptr failure;
    Results results;
    size_t first = 0; // index of the command's own first result
    if (!cmd.simple.empty()) {
        if (protect) SimpleCommand((std::string("SAVEPOINT ") + kSavepoint).c_str());
        if (!PQsendQuery(conn_, cmd.simple.c_str())) RaiseConnection();
        results.list = Collect(1, 0, failure);
    } else {
        // A pipeline sends savepoint, command and release in one round trip.
        if (!PQenterPipelineMode(conn_)) RaiseConnection();
        int sent = 0, syncs = 0;
        auto send = [&](const std::function<int(pg_conn*)>& f) {
            if (!f(conn_)) {
                PQexitPipelineMode(conn_);
                RaiseConnection();
            }
            ++sent;
        };
        // Statements that went are forgotten first, on their own, so that nothing of theirs
        // touches the command.
        if (!unprepared_.empty()) {
            for (const std::string& name : unprepared_)
                send([&](pg_conn* c) {
                    return PQsendQueryParams(c, ("DEALLOCATE " + name).c_str(), 0, nullptr, nullptr, nullptr, nullptr,
                                             0);
                });
            // With one statement to forget and a savepoint, four commands go out under two syncs:
            // DEALLOCATE in slot 0, SAVEPOINT in 1, the command in 2, RELEASE in 3, and first is
            // 2. The sync behind the DEALLOCATE keeps an error there from making the server skip
            // the rest.
            first = unprepared_.size();
            unprepared_.clear();
            PQpipelineSync(conn_);
            ++syncs;
        }
        std::string savepoint = std::string("SAVEPOINT ") + kSavepoint,
                    release = std::string("RELEASE SAVEPOINT ") + kSavepoint;
        if (protect) {
            send([&](pg_conn* c) {
                return PQsendQueryParams(c, savepoint.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            });
            ++first;
        }
        for (auto& f : cmd.sends) send(f);
        if (protect)
            send([&](pg_conn* c) {
                return PQsendQueryParams(c, release.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            });
        if (!PQpipelineSync(conn_)) {
            PQexitPipelineMode(conn_);
            RaiseConnection();
        }
        ++syncs;
        results.list = Collect(sent, syncs, failure);
        // Has to come before the rollback below, which is a simple command and cannot be sent in
        // pipeline mode.
        PQexitPipelineMode(conn_);
    }
    if (Broken()) RaiseConnection();
    // The command's own results, and the first of them that failed.
    size_t count = cmd.simple.empty() ? cmd.sends.size() : 1;
    if (!cmd.simple.empty()) first = 0;
    // The first failure holds the real reason; the results after it only say that the pipeline was
    // aborted.
    pg_result* bad = nullptr;
    for (size_t k = first; k < first + count && k < results.list.size(); ++k)
        if (Failed(results.list[k])) {
            bad = results.Take(k);
            break;
        }
    if (bad || failure) {
        // The rollback comes before the throw. RaiseResult may query the catalogue for the
        // spelling of a name, and a transaction in the failed state refuses every query.
        if (protect) {
            SimpleCommand(
                (std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint + "; RELEASE SAVEPOINT " + kSavepoint).c_str());
        } else if (blockOpen_) {
            EndBlock(false);
        }
        // An exception of the waiter takes precedence over the server's report of the cancel that
        // it caused.
        if (failure) {
            PQclear(bad);
            std::rethrow_exception(failure);
        }
        if (!bad) throw TDbException(SQLE_CONNECTION_TERMINATED);
        RaiseResult(bad);
    }
    if (!cmd.simple.empty() && protect) SimpleCommand((std::string("RELEASE SAVEPOINT ") + kSavepoint).c_str());
    // Set after success only: a change that failed has been rolled back and leaves nothing to
    // protect.
    if (blockOpen_ && cmd.write) dirty_ = true;
    std::vector<pg_result*> own;
    for (size_t k = first; k < first + count && k < results.list.size(); ++k) own.push_back(results.Take(k));
    return own;
}

// Sends a text without parameters and waits for its end, without looking at the transaction flags.
// Run and EndBlock build on it for BEGIN, COMMIT and savepoints, so it must not call Run itself.
void TDbPg::SimpleCommand(const char* sql) {
    if (!PQsendQuery(conn_, sql)) RaiseConnection();
    std::exception_ptr failure;
    Results results;
    results.list = Collect(1, 0, failure);
    if (Broken()) RaiseConnection();
    if (Failed(results.list[0])) RaiseResult(results.Take(0));
    if (failure) std::rethrow_exception(failure);
}

// Does nothing inside an open block, so a cursor and the commands after it share one transaction.
void TDbPg::EnsureBlock() {
    if (blockOpen_) return;
    SimpleCommand("BEGIN");
    blockOpen_ = true;
    dirty_ = false;
}

void TDbPg::EndBlock(bool commit) {
    if (!blockOpen_) return;
    // The state is reset before the command goes out: should COMMIT fail, the block is over all
    // the same, and no statement may go on using its cursors.
    blockOpen_ = dirty_ = false;
    ++generation_;
    openCursors_ = 0;
    SimpleCommand(commit ? "COMMIT" : "ROLLBACK");
}

// Sends nothing; the first Run afterwards opens the block. A transaction without commands so costs
// no round trip.
void TDbPg::BeginTransaction(const char*) { writeTx_ = true; }

// With changes the block has to end here, and open cursors are lost with it; Step then declares
// them again. Without changes it may stay for its cursors, and the last CloseCursor ends it.
void TDbPg::EndTransaction(bool commit) {
    writeTx_ = false;
    // A block that changed nothing keeps its cursors; one without cursors ends.
    if (dirty_ || openCursors_ == 0) EndBlock(commit);
}

// Runs a text as it is, also several statements at once. The count of changes is that of the last
// statement, as Collect keeps only its result.
void TDbPg::Exec(std::string_view sql) {
    Command cmd;
    cmd.simple = std::string(sql);
    cmd.write = true;
    Results r;
    r.list = Run(cmd);
    changes_ = r.list.empty() || !r.list[0] ? 0 : std::atoll(PQcmdTuples(r.list[0]));
    ForgetTablesAfter(cmd.simple);
}

// Looks for the words anywhere in the text, since a script may change the schema in its middle. A
// match too many only costs reading the catalogue again.
void TDbPg::ForgetTablesAfter(const std::string& sql) {
    for (const TDbToken& t : TDbSqlLexer::Tokens(sql))
        if (t.IsWord("CREATE") || t.IsWord("ALTER") || t.IsWord("DROP") || t.IsWord("COMMENT") || t.IsWord("RENAME")) {
            ForgetTables();
            return;
        }
}

// Gives "table.column" in the program's spelling for error messages. The lookup may itself query
// the server in the midst of an error, so its failures are swallowed; otherwise they would replace
// the error being reported.
std::string TDbPg::Spelled(const std::string& table, const std::string& column) const {
    if (table.empty()) return column;
    std::string t = table, c = column;
    try {
        if (const TableInfo* info = Table(table)) {
            t = info->spelling;
            for (auto& [num, col] : info->columns)
                if (col.name == column) c = col.spelling;
        }
    } catch (...) {
        // The names as the server gave them.
    }
    return c.empty() ? t : t + "." + c;
}

// Runs one statement with text parameters and copies the whole result; a missing optional stands
// for NULL in both directions. The caller says whether it writes, because the text is not examined
// here.
std::vector<TDbPg::Row> TDbPg::Query(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                                     bool write) {
    std::vector<const char*> values;
    for (auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    Command cmd;
    cmd.write = write;
    cmd.sends.push_back([&](pg_conn* c) {
        return PQsendQueryParams(c, sql.c_str(), (int)values.size(), nullptr, values.data(), nullptr, nullptr, 0);
    });
    Results r;
    r.list = Run(cmd);
    std::vector<Row> rows;
    PGresult* res = r.list[0];
    // For a statement without a row count libpq gives an empty text, which atoll reads as 0.
    changes_ = std::atoll(PQcmdTuples(res));
    for (int i = 0; i < PQntuples(res); ++i) {
        Row row;
        for (int j = 0; j < PQnfields(res); ++j)
            row.push_back(PQgetisnull(res, i, j) ? std::nullopt : std::optional<std::string>(PQgetvalue(res, i, j)));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The verifier is computed on this side, so the password itself need not stand in a statement.
// libpq's copy is overwritten and then freed with PQfreemem, as libpq allocated it.
std::string TDbPg::PasswordVerifier(const std::string& user, const std::string& password) {
    if (!conn_) throw TDbException(SQLE_NOT_CONNECTED);
    char* v = PQencryptPasswordConn(conn_, password.c_str(), user.c_str(), "scram-sha-256");
    if (!v) throw TDbException(SQLE_ERROR, FirstLine(PQerrorMessage(conn_)));
    std::string out = v;
    std::memset(v, 0, out.size());
    PQfreemem(v);
    return out;
}

// next fills the chunk and returns false at the end of the data. The copy runs in a block that
// stays open and dirty on success, so it takes effect with the commit. A failure rolls back the
// whole block, with the changes made in it before, as there is no savepoint here.
void TDbPg::CopyIn(const std::string& copyStatement, const std::function<bool(std::string&)>& next) {
    if (!conn_) throw TDbException(SQLE_NOT_CONNECTED);
    EnsureBlock();
    if (!PQsendQuery(conn_, copyStatement.c_str())) RaiseConnection();
    PGresult* r = PQgetResult(conn_);
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) {
        while (PGresult* more = PQgetResult(conn_)) PQclear(more);
        EndBlock(false);
        if (!r) RaiseConnection();
        RaiseResult(r);
    }
    PQclear(r);
    std::string chunk;
    const char* error = nullptr;
    std::exception_ptr failure;
    try {
        while (next(chunk)) {
            // When the data cannot be sent, the loop just ends; the reason comes with the result
            // that Collect reads.
            if (PQputCopyData(conn_, chunk.data(), (int)chunk.size()) != 1) break;
            chunk.clear();
        }
    } catch (...) {
        failure = std::current_exception();
        // A text given to PQputCopyEnd makes the server fail the copy, so that half of the data is
        // not taken for all of it. With null the copy ends normally.
        error = "прервано";
    }
    PQputCopyEnd(conn_, error);
    Results results;
    results.list = Collect(1, 0, failure);
    if (failure || Failed(results.list[0])) {
        EndBlock(false);
        if (failure) std::rethrow_exception(failure);
        RaiseResult(results.Take(0));
    }
    dirty_ = true;
}

// With tail only the first statement is prepared, and *tail tells where the next one starts.
// Without tail, several statements make a script. A text without any statement gives null. Nothing
// is sent to the server yet.
std::unique_ptr<TDbDriverStmt> TDbPg::Prepare(std::string_view sql, size_t* tail) {
    if (!conn_) throw TDbException(SQLE_NOT_CONNECTED);
    auto tokens = TDbSqlLexer::Tokens(sql);
    // The first statement; without tail a whole script (run at once with the simple protocol).
    size_t end = tokens.size(), at = 0, stop = sql.size();
    bool script = false;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].IsPunct(";")) {
            bool more = false;
            // Semicolons and spaces behind the first statement do not count: "select 1;" stays a
            // single statement and can have parameters.
            for (size_t j = k + 1; j < tokens.size(); ++j)
                if (tokens[j].kind != TDbToken::Space && !tokens[j].IsPunct(";")) more = true;
            if (more && !tail) {
                script = true;
                break;
            }
            end = k;
            // at adds up the token texts and so is the offset of the semicolon. In "select 1;
            // select 2" it is 8, and *tail becomes 9. This works because the tokens, spaces
            // included, cover the text without gaps.
            stop = at + 1;
            break;
        }
        at += tokens[k].text.size();
    }
    if (tail) *tail = end == tokens.size() ? sql.size() : stop;
    std::vector<TDbToken> first(tokens.begin(), script ? tokens.end() : tokens.begin() + (ptrdiff_t)end);
    bool code = false;
    for (auto& t : first)
        if (t.kind != TDbToken::Space && !t.IsPunct(";")) code = true;
    if (!code) return nullptr;
    bool readOnly = IsReadOnly(first);
    // A script goes out as written, its parameter marks unchanged, since the simple protocol takes
    // no parameters.
    std::string text = script ? std::string(sql) : ServerParams(first);
    return std::make_unique<TDbPgStmt>(*this, std::move(text), readOnly, script);
}

// ---- Tables ---------------------------------------------------------------------------------

void TDbPg::ForgetTables() const {
    tables_.clear();
    oids_.clear();
}

// Finds the table under the name as given or in its folded form; the exact name wins if both
// exist. The answer is kept under the given name, also 0 for a table not found, so a missing table
// is not searched again until ForgetTables.
uint32_t TDbPg::TableOid(const std::string& table) const {
    auto it = oids_.find(table);
    if (it != oids_.end()) return it->second;
    std::string folded = TDbPgNames::Folded(table);
    // The cast is needed because reading the catalogue uses the connection, while the lookups are
    // const for their callers.
    auto rows = const_cast<TDbPg*>(this)->Query(
        "SELECT c.oid FROM pg_catalog.pg_class c WHERE c.relname IN ($1, $2) AND pg_catalog.pg_table_is_visible(c.oid) "
        "ORDER BY c.relname = $1 DESC LIMIT 1",
        {table, folded});
    uint32_t oid = rows.empty() || !rows[0][0] ? 0 : (uint32_t)std::strtoul(rows[0][0]->c_str(), nullptr, 10);
    oids_[table] = oid;
    return oid;
}

// Returns the columns by their number in the table, the same number PQftablecol gives for a result
// column; dropped columns leave gaps. The pointer leads into the cache and is valid until
// ForgetTables or Close. Null means there is no such table or it has no columns.
const std::map<int, TDbPgColumn>* TDbPg::Columns(uint32_t oid, std::string* tableName) const {
    if (oid == 0) return nullptr;
    auto it = tables_.find(oid);
    if (it == tables_.end()) {
        TableInfo info;
        std::string id = std::to_string(oid);
        auto cols = const_cast<TDbPg*>(this)->Query(
            "SELECT a.attnum, a.attname, a.attnotnull, pg_catalog.format_type(a.atttypid, a.atttypmod), "
            "pg_catalog.col_description(a.attrelid, a.attnum), c.relname, pg_catalog.obj_description(c.oid, "
            "'pg_class') "
            "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
            {id});
        if (cols.empty()) return nullptr;
        info.name = *cols[0][5];
        info.spelling = TDbPgNames::TableSpelling(info.name, cols[0][6]);
        for (auto& r : cols) {
            TDbPgColumn c = TDbPgNames::Column(*r[1], *r[3], *r[2] == "t", r[4]);
            info.columns[std::atoi(r[0]->c_str())] = c;
        }
        // Only a primary key of a single integer column can play the part of a row id. The three
        // types are those of kInt8, kInt2 and kInt4. For another key rowid stays empty.
        auto key = const_cast<TDbPg*>(this)->Query(
            "SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a "
            "ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0] "
            "WHERE i.indrelid = $1 AND i.indisprimary AND i.indnatts = 1 AND a.atttypid IN (20, 21, 23)",
            {id});
        if (!key.empty() && key[0][0]) info.rowid = TDbSqlLexer::QuoteName(*key[0][0]);
        it = tables_.emplace(oid, std::move(info)).first;
    }
    if (tableName) *tableName = it->second.name;
    return &it->second.columns;
}

// Columns fills the cache, so the find behind it succeeds. For an unknown table the oid is 0 and
// the result null.
const TDbPg::TableInfo* TDbPg::Table(const std::string& table) const {
    uint32_t oid = TableOid(table);
    if (!Columns(oid)) return nullptr;
    return &tables_.find(oid)->second;
}

bool TDbPg::ColumnDecl(const std::string& table, const std::string& column, std::string& decl, bool* notNull) const {
    const TableInfo* info = Table(table);
    if (!info) return false;
    const TDbPgColumn* found = nullptr;
    std::string folded = TDbPgNames::Folded(column);
    // An exact name ends the search; a folded match is only remembered, because an exact one may
    // still follow.
    for (auto& [num, c] : info->columns) {
        if (c.name == column) {
            found = &c;
            break;
        }
        if (c.name == folded && !found) found = &c;
    }
    if (!found) return false;
    decl = found->decl;
    if (notNull) *notNull = found->notNull;
    return true;
}

std::string TDbPg::RowIdOf(const std::string& table) const {
    const TableInfo* info = Table(table);
    return info ? info->rowid : std::string();
}

std::string TDbPg::TableSpelling(const std::string& table) const {
    const TableInfo* info = Table(table);
    return info ? info->spelling : table;
}

// ---- Statements ---------------------------------------------------------------------------

TDbPgStmt::TDbPgStmt(TDbPg& db, std::string sql, bool readOnly, bool script)
    : db_(db), sql_(std::move(sql)), readOnly_(readOnly), script_(script) {}

// The DEALLOCATE is not sent from here: the name is queued, and the next pipeline in Run takes it
// along. With the connection closed or broken there is nothing left to forget.
TDbPgStmt::~TDbPgStmt() {
    try {
        Reset();
    } catch (...) {
        // Closing a cursor failed: the server forgets it with its block.
    }
    PQclear(result_);
    if (!name_.empty() && db_.IsOpen() && !db_.Broken()) db_.unprepared_.push_back(name_);
}

// Prepares the statement on the server and reads its parameter and column types, once, when
// somebody first asks. Prepare and describe share a pipeline, so slot 1 is the description. A
// script is not described and shows no columns and no parameters.
void TDbPgStmt::Describe() const {
    if (described_ || script_) return;
    std::string name = "dblib_s" + std::to_string(db_.nextName_++);
    std::vector<Oid> types;
    for (int attempt = 0;; ++attempt) {
        TDbPg::Command cmd;
        cmd.sends.push_back([&](pg_conn* c) {
            return PQsendPrepare(c, name.c_str(), sql_.c_str(), (int)types.size(),
                                 types.empty() ? nullptr : types.data());
        });
        cmd.sends.push_back([&](pg_conn* c) { return PQsendDescribePrepared(c, name.c_str()); });
        try {
            Results r;
            r.list = db_.Run(cmd);
            PGresult* d = r.list[1];
            paramCount_ = PQnparams(d);
            paramTypes_.assign((size_t)paramCount_, 0);
            for (int i = 0; i < paramCount_; ++i) paramTypes_[(size_t)i] = PQparamtype(d, i);
            fields_.clear();
            for (int i = 0; i < PQnfields(d); ++i)
                fields_.push_back({PQfname(d, i), PQftype(d, i), PQftable(d, i), PQftablecol(d, i)});
            break;
        } catch (const TDbException& e) {
            // A parameter the server cannot type from its place ("$2 IS NULL") is taken as text.
            const std::string marker = "parameter $";
            size_t at = std::string(e.Arg()).find(marker);
            if (attempt > 100 || at == std::string::npos ||
                e.Arg().find("could not determine data type") == std::string::npos)
                throw;
            // For "parameter $2" the list grows to two entries, 0 for the first, which leaves its
            // type to the server, and text for the second. Each further attempt settles one more
            // parameter. The name can be used again, because the failed prepare created nothing.
            int n = std::atoi(e.Arg().c_str() + at + marker.size());
            if (n <= 0 || n > 65535) throw;
            if ((int)types.size() < n) types.resize((size_t)n, 0);
            types[(size_t)n - 1] = kText;
        }
    }
    // Set only after success, so a failed description is tried again at the next call.
    name_ = name;
    names_ = TDbPgNames::ResultNames(sql_, (int)fields_.size());
    described_ = true;
}

int TDbPgStmt::ColumnCount() const {
    Describe();
    return (int)fields_.size();
}

int TDbPgStmt::ParamCount() const {
    Describe();
    return paramCount_;
}

// Null for an expression, where the server reports table 0, and for an index out of range. Callers
// test the result instead of the index.
const TDbPgColumn* TDbPgStmt::BaseColumn(int i) const {
    Describe();
    if (i < 0 || i >= (int)fields_.size() || fields_[(size_t)i].table == 0) return nullptr;
    auto* cols = db_.Columns(fields_[(size_t)i].table);
    if (!cols) return nullptr;
    auto it = cols->find(fields_[(size_t)i].column);
    return it == cols->end() ? nullptr : &it->second;
}

std::string TDbPgStmt::DeclType(int i) const {
    const TDbPgColumn* c = BaseColumn(i);
    return c ? c->decl : std::string();
}

std::string TDbPgStmt::Name(int i) const {
    Describe();
    if (i < 0 || i >= (int)fields_.size()) return {};
    // The name found in the statement text goes first, then the spelling of the table's column,
    // and last what the server calls the field.
    if ((size_t)i < names_.size() && !names_[(size_t)i].empty()) return names_[(size_t)i];
    const TDbPgColumn* c = BaseColumn(i);
    return c ? c->spelling : fields_[(size_t)i].name;
}

std::string TDbPgStmt::TableName(int i) const {
    Describe();
    if (!BaseColumn(i)) return {};
    std::string name;
    db_.Columns(fields_[(size_t)i].table, &name);
    return name;
}

std::string TDbPgStmt::OriginName(int i) const {
    const TDbPgColumn* c = BaseColumn(i);
    return c ? c->name : std::string();
}

// Keeps the value as the text or bytes to be sent. Parameters count from 1, and the list grows as
// needed, with NULL in the gaps. The type is known only if Describe has run; otherwise date-times
// and whole reals go in their general form.
void TDbPgStmt::Bind(int i, const TDbValue& v) {
    if (i < 1) throw TDbException(SQLE_INVALID_PARAMETER, "номер параметра");
    if ((int)params_.size() < i) {
        params_.resize((size_t)i);
        binary_.resize((size_t)i, false);
    }
    Oid type = described_ && i <= (int)paramTypes_.size() ? paramTypes_[(size_t)i - 1] : 0;
    auto& slot = params_[(size_t)i - 1];
    binary_[(size_t)i - 1] = false;
    switch (v.kind) {
    case TDbValue::Null: slot.reset(); break;
    case TDbValue::Int: slot = std::to_string(v.i); break;
    case TDbValue::Real: {
        double whole = 0;
        // 1e17 would be written as "1e+17" by RealText, which an integer parameter refuses; this
        // gives 100000000000000000. The limit of 9.2e18 lies just inside the 64-bit range, so the
        // cast is defined.
        if (IsInteger(type) && std::modf(v.d, &whole) == 0 && std::fabs(v.d) < 9.2e18)
            slot = std::to_string((int64_t)whole);
        else slot = RealText(v.d);
        break;
    }
    case TDbValue::Text: {
        std::string s(v.s);
        if (type == kBytea) {
            // Sent as raw bytes, so that a backslash in the text is not read as an escape.
            binary_[(size_t)i - 1] = true;
        } else if (type == kDate || type == kTime || IsTimestamp(type)) {
            // The engine's canonical date-times: a bare date at midnight, a bare time on the zero
            // date; the server's type takes each in its own form.
            TDbDateTime dt;
            // A text that does not parse, or a bare time for a date parameter, is sent unchanged,
            // and the server decides about it.
            if (TDbDate::Parse(s, dt) && (dt.hasDate || type != kDate)) {
                if (!dt.hasDate) {
                    dt.year = 1899;
                    dt.month = 12;
                    dt.day = 30;
                }
                s = type == kDate   ? TDbDate::DateText(dt)
                    : type == kTime ? TDbDate::TimeText(dt)
                                    : TDbDate::TimestampText(dt);
            }
        }
        slot = std::move(s);
        break;
    }
    case TDbValue::Blob:
        slot = std::string(v.s);
        // With the type unknown, a blob is sent as bytes too. For another known type it goes as
        // text.
        binary_[(size_t)i - 1] = type == 0 || type == kBytea;
        break;
    }
}

// The pointers lead into params_ and hold until the next Bind. Parameters never bound stay null,
// which the server takes as NULL. Lengths matter for binary values only; texts are read up to
// their terminating zero.
std::vector<const char*> TDbPgStmt::ParamValues(std::vector<int>& lengths, std::vector<int>& formats) const {
    size_t n = std::max(params_.size(), (size_t)(described_ ? paramCount_ : 0));
    std::vector<const char*> values(n, nullptr);
    lengths.assign(n, 0);
    formats.assign(n, 0);
    for (size_t k = 0; k < params_.size(); ++k) {
        if (!params_[k]) continue;
        values[k] = params_[k]->data();
        lengths[k] = (int)params_[k]->size();
        formats[k] = binary_[k] ? 1 : 0;
    }
    return values;
}

// Runs the statement and holds its whole result in memory. A described statement is run by its
// name, another one is sent with its text in one trip, so a statement run once need not be
// prepared. The old result is released only after the new one has arrived.
void TDbPgStmt::Execute() {
    if (script_) {
        db_.Exec(sql_);
        rows_ = 0;
        return;
    }
    std::vector<int> lengths, formats;
    std::vector<const char*> values = ParamValues(lengths, formats);
    TDbPg::Command cmd;
    cmd.write = !readOnly_;
    if (described_) {
        cmd.sends.push_back([&](pg_conn* c) {
            return PQsendQueryPrepared(c, name_.c_str(), (int)values.size(), values.data(), lengths.data(),
                                       formats.data(), 0);
        });
    } else {
        cmd.sends.push_back([&](pg_conn* c) {
            return PQsendQueryParams(c, sql_.c_str(), (int)values.size(), nullptr, values.data(), lengths.data(),
                                     formats.data(), 0);
        });
    }
    Results r;
    r.list = db_.Run(cmd);
    PQclear(result_);
    result_ = r.Take(0);
    rows_ = PQntuples(result_);
    db_.changes_ = std::atoll(PQcmdTuples(result_));
    if (!readOnly_) db_.ForgetTablesAfter(sql_);
}

// Opens a cursor under a new name. The statement is described first, because DECLARE needs the
// parameter types. A cursor lives only inside a transaction, hence needsBlock, and its generation
// is noted after Run, when the block is certain to be open.
void TDbPgStmt::Declare() {
    Describe();
    std::vector<int> lengths, formats;
    std::vector<const char*> values = ParamValues(lengths, formats);
    cursor_ = "dblib_c" + std::to_string(db_.nextName_++);
    std::string declare = "DECLARE " + cursor_ + " NO SCROLL CURSOR FOR " + sql_;
    std::string move = "MOVE FORWARD " + std::to_string(delivered_) + " IN " + cursor_;
    TDbPg::Command cmd;
    cmd.write = !readOnly_;
    cmd.needsBlock = true;
    cmd.sends.push_back([&](pg_conn* c) {
        return PQsendQueryParams(c, declare.c_str(), (int)values.size(),
                                 paramTypes_.empty() ? nullptr : paramTypes_.data(), values.data(), lengths.data(),
                                 formats.data(), 0);
    });
    // Back in a new block: past the rows already delivered.
    if (delivered_ > 0)
        cmd.sends.push_back(
            [&](pg_conn* c) { return PQsendQueryParams(c, move.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0); });
    Results r;
    r.list = db_.Run(cmd);
    cursorGeneration_ = db_.generation_;
    ++db_.openCursors_;
}

// Replaces the current batch by the next one, on a new cursor if there is none or its block has
// ended.
void TDbPgStmt::Fetch() {
    if (cursor_.empty() || cursorGeneration_ != db_.generation_) Declare();
    batch_ = batch_ == 0 ? kFirstBatch : std::min(batch_ * 4, kLastBatch);
    std::string fetch = "FETCH FORWARD " + std::to_string(batch_) + " FROM " + cursor_;
    TDbPg::Command cmd;
    cmd.needsBlock = true;
    cmd.write = !readOnly_;
    cmd.sends.push_back(
        [&](pg_conn* c) { return PQsendQueryParams(c, fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0); });
    Results r;
    r.list = db_.Run(cmd);
    PQclear(result_);
    result_ = r.Take(0);
    rows_ = PQntuples(result_);
    row_ = -1;
    // Fewer rows than asked for mean the end, which saves a last empty fetch. With exactly 64 rows
    // in all, the second fetch returns none and Step ends there.
    lastBatch_ = rows_ < batch_;
}

void TDbPgStmt::CloseCursor() {
    if (cursor_.empty()) return;
    // The name is taken out first, so that a failure below does not lead to a second attempt. A
    // cursor of an earlier generation went with its block and is not in the count any more.
    std::string cursor = std::exchange(cursor_, std::string());
    if (cursorGeneration_ != db_.generation_ || !db_.blockOpen_ || db_.Broken()) return;
    --db_.openCursors_;
    // The last cursor of a block that only reads takes the block with it.
    if (db_.openCursors_ <= 0 && !db_.writeTx_ && !db_.dirty_) {
        db_.EndBlock(true);
        return;
    }
    TDbPg::Command cmd;
    cmd.needsBlock = true;
    cmd.simple = "CLOSE " + cursor;
    Results r;
    r.list = db_.Run(cmd);
}

// Moves to the next row; false at the end, and then again until Reset. Unbatched statements and
// scripts run completely on the first call, batched ones fetch as they go.
bool TDbPgStmt::Step() {
    if (done_) return false;
    if (!batched_ || script_) {
        if (!executed_) {
            // Set before the run, so a failed statement is not run again by the next Step but only
            // after Reset.
            executed_ = true;
            Execute();
        }
        if (++row_ < rows_) return true;
        done_ = true;
        return false;
    }
    if (!executed_) {
        executed_ = true;
        delivered_ = 0;
        batch_ = 0;
        rows_ = 0;
        row_ = -1;
        lastBatch_ = false;
    }
    if (!cursor_.empty() && cursorGeneration_ != db_.generation_) {
        // The block that held the cursor has ended: the rows read ahead are of its snapshot, the
        // rest comes from a cursor on the latest committed data.
        rows_ = 0;
        lastBatch_ = false;
    }
    if (++row_ >= rows_) {
        if (rows_ > 0 && lastBatch_) {
            done_ = true;
            CloseCursor();
            return false;
        }
        Fetch();
        row_ = 0;
        if (rows_ == 0) {
            done_ = true;
            CloseCursor();
            return false;
        }
    }
    // Counts rows handed out, not rows fetched: a new cursor has to continue where the caller
    // stands.
    ++delivered_;
    return true;
}

// Makes the statement ready to run again and keeps its bound values. Closing the cursor comes
// last, since it may throw, and the state is then already reset.
void TDbPgStmt::Reset() {
    PQclear(result_);
    result_ = nullptr;
    row_ = -1;
    rows_ = 0;
    executed_ = done_ = lastBatch_ = false;
    delivered_ = 0;
    batch_ = 0;
    CloseCursor();
}

// Converts a field from the server's text form by its type. Outside a row or a column, as before
// the first Step, the answer is NULL.
TDbValue TDbPgStmt::Value(int col) const {
    if (!result_ || row_ < 0 || row_ >= rows_ || col < 0 || col >= PQnfields(result_)) return TDbValue::OfNull();
    if (PQgetisnull(result_, row_, col)) return TDbValue::OfNull();
    const char* p = PQgetvalue(result_, row_, col);
    size_t len = (size_t)PQgetlength(result_, row_, col);
    Oid type = PQftype(result_, col);
    // Each column has its own buffer, and all are made at once, so converting one column neither
    // overwrites nor moves the text of another.
    if (scratch_.size() < (size_t)PQnfields(result_)) scratch_.resize((size_t)PQnfields(result_));
    std::string& scratch = scratch_[(size_t)col];
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return TDbValue::OfInt(std::strtoll(p, nullptr, 10));
    case kFloat4:
    case kFloat8: return TDbValue::OfReal(std::strtod(p, nullptr));
    case kBool: return TDbValue::OfInt(p[0] == 't' ? 1 : 0);
    case kNumeric: {
        // Whole numbers as integers, as the embedded back end keeps them.
        if (std::strpbrk(p, ".eEN") == nullptr && len <= 18) return TDbValue::OfInt(std::strtoll(p, nullptr, 10));
        return TDbValue::OfReal(std::strtod(p, nullptr));
    }
    case kBytea: {
        scratch.clear();
        // The text \x4142 has length 6: the pairs "41" and "42" give the two bytes "AB".
        if (len >= 2 && p[0] == '\\' && p[1] == 'x') {
            scratch.reserve((len - 2) / 2);
            for (size_t k = 2; k + 1 < len; k += 2) scratch += (char)(Hex(p[k]) * 16 + Hex(p[k + 1]));
        } else {
            scratch.assign(p, len);
        }
        return TDbValue::OfBlob(scratch);
    }
    case kTimestamp:
    case kTimestampTz: {
        TDbDateTime dt;
        // Brought into the engine's canonical form, the one Bind accepts back. What does not parse
        // is passed on as the server wrote it.
        if (TDbDate::Parse(std::string_view(p, len), dt)) {
            scratch = TDbDate::Canonical(dt);
            return TDbValue::OfText(scratch);
        }
        return TDbValue::OfText(std::string_view(p, len));
    }
    default: return TDbValue::OfText(std::string_view(p, len));
    }
}

TDbValue TDbPgStmt::Column(int i) const { return Value(i); }

void TDbPgStmt::Row(int from, int n, TDbValue* out) const {
    for (int k = 0; k < n; ++k) out[k] = Value(from + k);
}

} // namespace dblib
