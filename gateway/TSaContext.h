// The connection context (sa_ctx): one per connection, allocated zero-filled by sa_connect and
// freed by its disconnect mode. It begins with the client library's communication area, so
// its address is passed wherever the library expects one; after db_init the area's
// eye-catcher holds the context's own address, from which the callbacks recover it.
#pragma once

#include "dblib7.h"
#include "esqlgate.h"

#include <cstdint>
#include <cstring>

struct sa_ctx {
    struct sqlca sqlca;
    char name[32];
    sa_callback callback;
    void* user_data;
    int32_t initialized;
    int32_t connected;
};

static_assert(offsetof(sa_ctx, sqlca) == 0);
static_assert(sizeof(((struct sqlca*)nullptr)->sqlcaid) >= sizeof(void*));

namespace TSaContext {

inline constexpr size_t MaxName = sizeof(sa_ctx::name) - 1;

inline void StoreSelf(sa_ctx* ctx) { std::memcpy(ctx->sqlca.sqlcaid, &ctx, sizeof ctx); }

inline sa_ctx* FromCa(const struct sqlca* ca) {
    sa_ctx* ctx = nullptr;
    if (ca) std::memcpy(&ctx, ca->sqlcaid, sizeof ctx);
    return ctx;
}

} // namespace TSaContext
