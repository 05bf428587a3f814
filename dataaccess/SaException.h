#pragma once
// The one exception of the data access layer: the message for the user, who found the fault
// (ErrorKind), for engine errors the engine's code, and the statement it failed on (as the
// statement monitor shows it: passwords masked).
//   ErrorKind 0: the engine reported the error (SqlCode is its code);
//             1: a check of the data access layer failed;
//             2: the gateway reported a fault other than an engine error, or a type is not supported.

#include <cstdint>
#include <stdexcept>
#include <string>

class SaException : public std::runtime_error {
public:
    enum : uint8_t { ekEngine = 0, ekCheck = 1, ekGateway = 2 };

    SaException(uint8_t kind, const std::string& text, int32_t code)
        : std::runtime_error(text), ErrorKind(kind), SqlCode(code) {}

    uint8_t ErrorKind;
    int32_t SqlCode;
    // The statement text, passwords masked; empty when the fault belongs to no statement.
    std::string Statement;
    // Further text for the error window's details; the data access layer leaves it empty.
    std::string Details;
};

// Every raise of the layer goes through here (or through the gateway result check).
[[noreturn]] void RaiseSaError(uint8_t kind, int32_t code, const std::string& text);
// The same with the statement it failed on (masked here).
[[noreturn]] void RaiseSaError(uint8_t kind, int32_t code, const std::string& text, const std::string& statement);
