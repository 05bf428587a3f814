/*
 * Builds one-variable descriptors inside their own storage and hands out three shared ones, each
 * created on first use.
 */
#include "TStaticDa.h"

#include "TSaLimits.h"

#include <cstring>
#include <new>

TStaticDa::TStaticDa(int type, int length) {
    static_assert(offsetof(SQLDA, sqlvar) == SQLDA_HEADER_SIZE);
    std::memset(Storage_, 0, sizeof Storage_);
    Da_ = new (Storage_) SQLDA;
    // The storage holds the header and exactly one variable; the assertion above guarantees that
    // Var() finds it at this offset.
    new (Storage_ + SQLDA_HEADER_SIZE) sqlvar{};
    std::memcpy(Da_->sqldaid, "SQLDA   ", 8);
    Da_->sqldabc = SQLDA_SIZE(1);
    Da_->sqln = 1;
    Da_->sqld = 1;
    Var().sqltype = static_cast<int16_t>(type);
    Var().sqllen = static_cast<int16_t>(length);
}

TStaticDa& TStaticDa::PieceReader() {
    static TStaticDa da(DT_BINARY | DT_NULLS_ALLOWED, TSaLimits::MaxPiece);
    return da;
}

TStaticDa& TStaticDa::BinaryWriter() {
    static TStaticDa da(DT_BINARY, TSaLimits::MaxPiece);
    return da;
}

TStaticDa& TStaticDa::TextWriter() {
    static TStaticDa da(DT_STRING, TSaLimits::MaxText);
    return da;
}
