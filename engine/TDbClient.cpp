/*
 * Keeps the connections of one communication area by name, at most one of them current, and passes
 * the events of a request to the registered callbacks. A request runs between BeginRequest and
 * EndRequest; meanwhile OnWait reports progress and returns the flag that Cancel sets, which is
 * how a cancellation gets through.
 */
#include "TDbClient.h"

#include "TDbConnectString.h"
#include "TDbException.h"

#include <algorithm>

namespace dblib {

namespace {
constexpr auto kWaitEvery = std::chrono::milliseconds(50);
}

TDbClient::~TDbClient() {
    // Cleared first, so that CurrentOrNone gives null while the connections are being destroyed.
    current_ = nullptr;
    connections_.clear();
}

void TDbClient::SetCallback(int index, db_callback handler) {
    if (index >= 0 && index < (int)(sizeof callbacks_ / sizeof callbacks_[0])) callbacks_[index] = handler;
}

void TDbClient::Call(int index) {
    if (callbacks_[index]) callbacks_[index](ca_);
}

void TDbClient::Connect(const std::string& text) {
    TDbConnectString cs(text);
    std::string name = cs.Get("con");
    if (connections_.count(name)) throw TDbException(SQLE_DUPLICATE_CONNECTION, name);
    auto conn = std::make_unique<TDbConnection>(*this, name);
    // When Open throws, conn frees the connection, and neither the map nor current_ has changed.
    conn->Open(cs);
    current_ = conn.get();
    connections_[name] = std::move(conn);
}

void TDbClient::SetCurrent(const std::string& name) {
    auto it = connections_.find(name);
    if (it == connections_.end()) throw TDbException(SQLE_CONNECTION_NOT_FOUND, name);
    current_ = it->second.get();
}

void TDbClient::Disconnect(const std::string& name) {
    auto it = connections_.find(name);
    // An empty name means the unnamed connection if there is one, else the current one.
    if (it == connections_.end() && name.empty() && current_) it = connections_.find(current_->Name());
    if (it == connections_.end()) throw TDbException(SQLE_CONNECTION_NOT_FOUND, name);
    if (current_ == it->second.get()) current_ = nullptr;
    connections_.erase(it);
}

TDbConnection& TDbClient::Current() {
    if (!current_) throw TDbException(SQLE_NOT_CONNECTED);
    return *current_;
}

void TDbClient::BeginRequest() {
    // The start callback runs before the request counts as running, so Cancel called from it
    // returns false.
    Call(DB_CALLBACK_START);
    running_ = true;
    cancelled_ = false;
    if (callbacks_[DB_CALLBACK_WAIT]) lastWait_ = std::chrono::steady_clock::now();
}

void TDbClient::EndRequest() {
    running_ = false;
    cancelled_ = false;
    Call(DB_CALLBACK_FINISH);
}

bool TDbClient::OnWait() {
    if (callbacks_[DB_CALLBACK_WAIT]) {
        auto now = std::chrono::steady_clock::now();
        if (now - lastWait_ >= kWaitEvery) {
            lastWait_ = now;
            Call(DB_CALLBACK_WAIT);
        }
    }
    // Read after the callback, so a Cancel made inside it takes effect in this same call.
    return cancelled_;
}

bool TDbClient::Cancel() {
    if (!running_) return false;
    cancelled_ = true;
    return true;
}

void TDbClient::Dropped() { Call(DB_CALLBACK_CONN_DROPPED); }

void TDbClient::Message(unsigned short type, int32_t code, const std::string& text) {
    auto handler = reinterpret_cast<db_message_callback>(reinterpret_cast<void (*)()>(callbacks_[DB_CALLBACK_MESSAGE]));
    if (!handler) return;
    // The handler takes a writable pointer, hence the copy. A text of 70000 bytes is passed whole,
    // but its length is given as 65535.
    std::string copy = text;
    handler(ca_, type, code, (unsigned short)std::min<size_t>(copy.size(), 65535), copy.data());
}

} // namespace dblib
