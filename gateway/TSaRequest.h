// One export's work on a connection: the client library's entry points, the connection made
// current first, and every call's outcome checked in the communication area. A failure throws
// TGateFault (-2 for an engine error, -3 for an entry point the loaded library lacks), which
// the export's GateGuard turns into its result.
#pragma once

#include "TClientLib.h"
#include "TGateFault.h"
#include "TSaContext.h"

class TSaRequest {
public:
    // Makes the context's connection current.
    explicit TSaRequest(sa_ctx* ctx);

    const TClientApi& Api() const { return Api_; }
    struct sqlca* Ca() const {
        return &Ctx_->sqlca;
    }

    // The entry point, or -3 when the loaded library lacks it.
    template <typename Fn> static Fn Need(Fn fn) {
        if (!fn) throw TGateFault{-3};
        return fn;
    }
    // -2 when the last call left an error code below 0.
    void Check() const;

    // A descriptor of the client library's making (alloc_sqlda), -3 when out of memory.
    SQLDA* Alloc(unsigned int count) const;
    // Frees with the function that matches how it was made (filled or not).
    void Free(SQLDA* da, bool filled) const noexcept;

private:
    sa_ctx* Ctx_;
    const TClientApi& Api_;
};
