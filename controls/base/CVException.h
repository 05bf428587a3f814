#pragma once
// The application's exception: a Russian message, optionally wrapping the exception that caused
// it. The exception window shows the inner message as the main text and the own one as details.

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

class CVException : public std::runtime_error {
public:
    explicit CVException(const std::string& message, std::exception_ptr inner = nullptr)
        : std::runtime_error(message), Inner(std::move(inner)) {}

    // The wrapped exception, or null.
    std::exception_ptr Inner;

    // The message of the wrapped exception, empty when there is none.
    std::string InnerMessage() const;
};
