// Sizes the gateway's callers rely on.
#pragma once

#include <cstddef>

namespace TSaLimits {

inline constexpr size_t MaxText = 11000;          // SQL texts, and the program's error buffer
inline constexpr size_t MaxConnectParams = 10963; // leaves room for ";con=" and a 31-char name
inline constexpr size_t MaxName = 31;             // cursor, connection and variable names
inline constexpr int MaxPiece = 3002;             // a piece of a long value read or written
inline constexpr int MaxBinaryAppend = 3000;      // a binary piece appended by sa_set
inline constexpr int MaxTextAppend = 10999;       // a text piece appended by sa_set

} // namespace TSaLimits
