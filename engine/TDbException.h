// The one error type inside the engine: an engine code (SQLE_*) and the Russian text the
// caller shows. It never leaves the library: the entry points turn it into the
// communication area's code and the text for sqlerror_message.
#pragma once

#include <stdexcept>
#include <string>

namespace dblib {

class TDbException : public std::runtime_error {
public:
    // The text is the catalogue message of code, with arg put in place of "%s".
    TDbException(int code, const std::string& arg = std::string());
    int Code() const { return code_; }
    const std::string& Arg() const { return arg_; }

    // The catalogue text of a code, with arg in place of "%s".
    static std::string Message(int code, const std::string& arg = std::string());

private:
    int code_;
    std::string arg_;
};

} // namespace dblib
