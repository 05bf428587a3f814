// A single-variable descriptor area kept by the gateway itself (not made by the client
// library): eye-catcher, size, one variable allocated and described, a fixed type and length.
// The user points its data and indicator at its own buffers before each use. The gateway has
// three, shared by all connections, so their users are not re-entrant.
#pragma once

#include "dblib7.h"

#include <cstddef>

class TStaticDa {
public:
    TStaticDa(int type, int length);
    TStaticDa(const TStaticDa&) = delete;
    TStaticDa& operator=(const TStaticDa&) = delete;

    SQLDA* Da() { return Da_; }
    sqlvar& Var() { return Da_->sqlvar[0]; }

    // Reading a piece of a long value (sa_getdata): nullable binary, 3002 bytes.
    static TStaticDa& PieceReader();
    // Writing a binary piece (sa_set): binary, 3002 bytes.
    static TStaticDa& BinaryWriter();
    // Writing a text piece (sa_set): zero-terminated text, 11000 bytes.
    static TStaticDa& TextWriter();

private:
    alignas(SQLDA) alignas(sqlvar) unsigned char Storage_[SQLDA_HEADER_SIZE + sizeof(sqlvar)];
    SQLDA* Da_;
};
