// A text that may hold a password (a connection string, a GRANT statement): its bytes are
// overwritten when it goes, so that no copy outlives the request that needed it.
#pragma once

#include <string>

namespace dblib {

class TDbSecret {
public:
    explicit TDbSecret(const char* s) : value_(s ? s : "") {}
    explicit TDbSecret(std::string s) : value_(std::move(s)) {}
    ~TDbSecret() { Wipe(value_); }
    TDbSecret(const TDbSecret&) = delete;
    TDbSecret& operator=(const TDbSecret&) = delete;

    const std::string& Value() const { return value_; }
    // Overwrites the whole buffer of s (short strings keep their bytes inside the object).
    static void Wipe(std::string& s);

private:
    std::string value_;
};

} // namespace dblib
