#pragma once
// The error of the DBF reader: a Russian message that names the file and, where it applies, the
// record and the field.

#include <stdexcept>
#include <string>

class EDbfError : public std::runtime_error {
public:
    explicit EDbfError(const std::string& message) : std::runtime_error(message) {}
};
