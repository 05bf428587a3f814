/*
 * Selects the context's connection by name on construction, so the library calls that follow work
 * on that connection.
 */
#include "TSaRequest.h"

TSaRequest::TSaRequest(sa_ctx* ctx) : Ctx_(ctx), Api_(TClientLib::Instance().Api()) {
    if (!Ctx_) throw TGateFault{-3};
    char name[TSaContext::MaxName + 1] = {};
    // Copies 31 of the 32 bytes, so the zeroed last byte ends the name even when the field is
    // full.
    std::memcpy(name, Ctx_->name, TSaContext::MaxName);
    Need(Api_.dbpp_setconnect)(Ca(), name);
    Check();
}

void TSaRequest::Check() const {
    // Only negative codes are errors; warnings above 0 pass.
    if (Ctx_->sqlca.sqlcode < 0) throw TGateFault{-2};
}

SQLDA* TSaRequest::Alloc(unsigned int count) const {
    SQLDA* da = Need(Api_.alloc_sqlda)(count);
    if (!da) throw TGateFault{-3};
    return da;
}

void TSaRequest::Free(SQLDA* da, bool filled) const noexcept {
    const auto free = filled ? Api_.free_filled_sqlda : Api_.free_sqlda;
    if (da && free) free(da);
}
