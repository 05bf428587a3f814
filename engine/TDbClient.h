// The library's state behind one communication area: its connections by name and the
// current one, the registered callbacks, and the request that is running (for the start,
// wait and finish callbacks and for cancelling).
#pragma once

#include "TDbConnection.h"
#include "dblib7.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace dblib {

class TDbClient {
public:
    explicit TDbClient(sqlca* ca) : ca_(ca) {}
    ~TDbClient();

    sqlca* Ca() const { return ca_; }
    void SetCallback(int index, db_callback handler);

    void Connect(const std::string& text);
    void SetCurrent(const std::string& name);
    void Disconnect(const std::string& name);
    TDbConnection& Current();
    TDbConnection* CurrentOrNone() { return current_; }

    // Brackets one request: start before, finish after; cancel only while it runs.
    void BeginRequest();
    void EndRequest();
    // From SQLite's progress and busy handlers: calls the wait callback at most every 50 ms;
    // true when the request was cancelled.
    bool OnWait();
    bool Cancel();
    void Dropped();
    void Message(unsigned short type, int32_t code, const std::string& text);

    // Text of the last error, for sqlerror_message.
    std::string lastText;

private:
    void Call(int index);

    sqlca* ca_;
    db_callback callbacks_[9] = {};
    std::map<std::string, std::unique_ptr<TDbConnection>> connections_;
    TDbConnection* current_ = nullptr;
    bool running_ = false, cancelled_ = false;
    std::chrono::steady_clock::time_point lastWait_;
};

} // namespace dblib
