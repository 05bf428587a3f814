/*
 * Builds and throws the layer's exception; the overload with a statement masks it through
 * SaMonitorText before storing it.
 */
#include "dataaccess/SaException.h"

#include "dataaccess/SaMonitorText.h"

void RaiseSaError(uint8_t kind, int32_t code, const std::string& text) { throw SaException(kind, text, code); }

void RaiseSaError(uint8_t kind, int32_t code, const std::string& text, const std::string& statement) {
    SaException e(kind, text, code);
    e.Statement = SaMonitorText(statement);
    throw e;
}
