/*
 * Recovers the wrapped exception's text by rethrowing it and catching it here.
 */
#include "controls/base/CVException.h"

std::string CVException::InnerMessage() const {
    if (!Inner) return {};
    try {
        std::rethrow_exception(Inner);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}
