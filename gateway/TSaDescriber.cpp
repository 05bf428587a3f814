/*
 * Turns the engine's description of a statement into a descriptor adjusted for the program. Types
 * and lengths are changed before fill_sqlda, which allocates buffers from them; the long values'
 * data pointers are cleared afterwards. Until the descriptor is stored in the slot a unique_ptr
 * owns it, so a throw on the way frees it.
 */
#include "TSaDescriber.h"

#include <algorithm>
#include <memory>

namespace {

// sqld can exceed the sqln variables allocated, so loops run to the smaller of the two, and never
// below 0.
int Variables(const SQLDA* da) { return std::max<int>(0, std::min(da->sqln, da->sqld)); }

bool IsLong(int type) { return type == DT_LONGVARCHAR || type == DT_LONGBINARY; }

} // namespace

void TSaDescriber::Describe(unsigned int kind, bool fill, bool fixedText, SQLDA** slot) const {
    const TClientApi& api = Request_.Api();
    auto free = [this](SQLDA* da) { Request_.Free(da, false); };
    std::unique_ptr<SQLDA, decltype(free)> da(Request_.Alloc(FirstAlloc), free);
    const auto describe = TSaRequest::Need(api.dbpp_describe);
    describe(Request_.Ca(), nullptr, "esqlgate", StmtNo_, da.get(), kind);
    Request_.Check();
    // The first area has room for 10 variables. With 25 columns sqld is 25, so an area of 25
    // replaces it and the statement is described again.
    if (da->sqld > da->sqln) {
        const unsigned int described = static_cast<unsigned int>(da->sqld);
        da.reset(Request_.Alloc(described));
        describe(Request_.Ca(), nullptr, "esqlgate", StmtNo_, da.get(), kind);
        Request_.Check();
    }
    AdjustDescribed(da.get(), fixedText);
    if (fill) {
        // Need runs before the release, so a missing entry point still frees the descriptor; after
        // a failed fill the caller owns it through the slot.
        SQLDA* filled = TSaRequest::Need(api.fill_sqlda)(da.get());
        *slot = da.release();
        if (!filled) throw TGateFault{-3};
        AdjustFilled(*slot);
        return;
    }
    *slot = da.release();
}

void TSaDescriber::AdjustDescribed(SQLDA* da, bool fixedText) {
    for (int i = 0; i < Variables(da); ++i) {
        sqlvar& var = da->sqlvar[i];
        // Must come before the switch changes sqltype: AdjustFilled reads the original type from
        // here.
        var.sqlname.length = var.sqltype;
        const int nullable = var.sqltype & DT_NULLS_ALLOWED;
        switch (var.sqltype & DT_TYPES) {
        case DT_DATE:
        case DT_TIME:
        case DT_TIMESTAMP:
            var.sqltype = static_cast<int16_t>(DT_TIMESTAMP_STRUCT | nullable);
            var.sqllen = sizeof(struct sqldatetime);
            break;
        case DT_FIXCHAR:
            if (fixedText) var.sqltype = static_cast<int16_t>(DT_STRING | nullable);
            break;
        case DT_LONGVARCHAR:
        case DT_LONGBINARY: var.sqllen = 0; break;
        default: break;
        }
    }
}

void TSaDescriber::AdjustFilled(SQLDA* da) {
    for (int i = 0; i < Variables(da); ++i) {
        sqlvar& var = da->sqlvar[i];
        if (IsLong(var.sqlname.length & DT_TYPES)) {
            var.sqllen = 0;
            var.sqldata = nullptr;
        }
    }
}
