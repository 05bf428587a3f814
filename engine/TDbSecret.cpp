/*
 * Zeroes a string's full buffer, spare capacity included, then empties it.
 */
#include "TDbSecret.h"

#include <sodium.h>

namespace dblib {

void TDbSecret::Wipe(std::string& s) {
    s.resize(s.capacity());
    sodium_memzero(s.data(), s.size());
    s.clear();
}

} // namespace dblib
