#include "dataaccess/SaException.h"

void RaiseSaError(uint8_t kind, int32_t code, const std::string& text) { throw SaException(kind, text, code); }
