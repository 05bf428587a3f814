#pragma once
// A silent stop: an event handler raises it to cancel the operation in progress (an insert, a post)
// without an error message. Whoever shows errors to the user passes it by.

#include <stdexcept>

class EAbort : public std::runtime_error {
public:
    EAbort() : std::runtime_error("Operation aborted") {}
};
