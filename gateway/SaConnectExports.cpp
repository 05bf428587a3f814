// The exports for the library's start and stop, connections, transactions, error text, row
// counts and cancelling.
#include "TClientLib.h"
#include "TGateFault.h"
#include "TSaCallbacks.h"
#include "TSaContext.h"
#include "TSaLimits.h"
#include "TSaRequest.h"
#include "esqlgate.h"

#include <string>

namespace {

const TClientApi& Api() { return TClientLib::Instance().Api(); }

// Runs "BEGIN TRANSACTION" as a prepared statement, which is dropped again afterwards.
void BeginTransaction(const TSaRequest& request) {
    const TClientApi& api = request.Api();
    db_stmt_no stmt = 0;
    TSaRequest::Need(api.dbpp_prepare_describe)(request.Ca(), nullptr, "esqlgate", &stmt, "BEGIN TRANSACTION", nullptr,
                                                nullptr, 2, 0);
    request.Check();
    // Looked up before the execute, so that a library without this entry point is noticed before
    // the transaction starts.
    const auto drop = TSaRequest::Need(api.dbpp_dropstmt);
    TSaRequest::Need(api.dbpp_execute_into)(request.Ca(), nullptr, "esqlgate", &stmt, nullptr, nullptr);
    // The drop reports through the same sqlca and would overwrite the outcome of the execute. The
    // saved code is put back whatever the drop returned, so Check judges the execute alone.
    const int32_t code = request.Ca()->sqlcode;
    drop(request.Ca(), nullptr, "esqlgate", &stmt);
    request.Ca()->sqlcode = code;
    request.Check();
}

int32_t Connect(sa_ctx** slot, const char* name, const char* params, void* userData, sa_callback callback) {
    // The -3 answers come before anything is allocated and leave *slot untouched. After that a
    // failure leaves a context in *slot, from which the error can be read and which still has to
    // go through Disconnect.
    if (!slot) return -3;
    const std::string parameters = params ? params : "";
    if (parameters.size() > TSaLimits::MaxConnectParams) return -3;
    const TClientApi& api = Api();
    if (!TClientLib::Instance().Loaded()) return -3;

    sa_ctx* ctx = new sa_ctx{};
    *slot = ctx; // the caller holds it from now on, also when a later step fails

    if (TSaRequest::Need(api.db_init)(&ctx->sqlca) == 0) return -2;
    // The initialized and connected flags record how far the connection got, so that Disconnect
    // undoes just those steps.
    ctx->initialized = 1;
    TSaContext::StoreSelf(ctx);

    const std::string conName = std::string(name ? name : "").substr(0, TSaContext::MaxName);
    // Parameters "uid=a" with the name "main" give "uid=a;con=main". Disconnect later names the
    // connection by ctx->name, so the text sent here and the one stored below must be the same
    // shortened name.
    const std::string connectString = parameters + ";con=" + conName;
    TSaRequest::Need(api.db_string_connect)(&ctx->sqlca, connectString.c_str());
    if (ctx->sqlca.sqlcode < 0) return -2;

    ctx->connected = 1;
    ctx->user_data = userData;
    // Copies no terminator; the zero bytes after the name come from the value-initialised context.
    std::memcpy(ctx->name, conName.data(), conName.size());
    if (callback) {
        ctx->callback = callback;
        TSaCallbacks::Register(api, ctx);
    }
    return 0;
}

// Releases a context whatever state it reached; always 0.
int32_t Disconnect(sa_ctx** slot) {
    if (!slot || !*slot) return 0;
    sa_ctx* ctx = *slot;
    *slot = nullptr;
    const TClientApi& api = Api();
    // Done while the connection and its sqlca still exist.
    if (ctx->callback) TSaCallbacks::Unregister(api, ctx);
    // Unload empties the entry points, so a context released after it skips this call and db_fini
    // but is still freed.
    if (ctx->connected && api.dbpp_disconnect) {
        api.dbpp_disconnect(&ctx->sqlca, ctx->name);
        if (ctx->sqlca.sqlcode >= 0) ctx->connected = 0;
    }
    if (ctx->initialized && api.db_fini) api.db_fini(&ctx->sqlca);
    delete ctx;
    return 0;
}

} // namespace

extern "C" {

int32_t sa_init_dll(int32_t load, const char* folder) {
    return GateGuard([&] { return load ? TClientLib::Instance().Load(folder) : TClientLib::Instance().Unload(); });
}

// Reads what the last call left in the context's sqlca, so it has to be called before another
// request on that context overwrites the code. A null context answers 0, the same as no error.
int32_t sa_getlasterror(sa_ctx* ctx, char* buffer, int32_t size) {
    if (!ctx) return 0;
    if (buffer && size > 0) {
        if (Api().sqlerror_message) Api().sqlerror_message(&ctx->sqlca, buffer, size);
        else buffer[0] = '\0';
    }
    return ctx->sqlca.sqlcode;
}

int32_t sa_getsqlcount(sa_ctx* ctx) { return ctx ? SQLCOUNT(&ctx->sqlca) : 0; }

int32_t sa_connect(int32_t connect, sa_ctx** ctx, const char* name, const char* params, void* user_data,
                   sa_callback callback) {
    return GateGuard([&] { return connect ? Connect(ctx, name, params, user_data, callback) : Disconnect(ctx); });
}

int32_t sa_transact(sa_ctx* ctx, int32_t kind) {
    return GateGuard([&] {
        TSaRequest request(ctx);
        const TClientApi& api = request.Api();
        switch (kind) {
        case SA_ROLLBACK: TSaRequest::Need(api.dbpp_rollback)(request.Ca(), 0); break;
        case SA_COMMIT: TSaRequest::Need(api.dbpp_commit)(request.Ca(), 0); break;
        case SA_BEGIN: BeginTransaction(request); break;
        default: return -3;
        }
        request.Check();
        return 0;
    });
}

int32_t sa_cancel_request(sa_ctx* ctx) {
    // Makes no TSaRequest and runs no Check: the result comes from the engine's return value
    // alone, where 1 counts as success.
    if (!ctx || !Api().db_cancel_request) return -3;
    return Api().db_cancel_request(&ctx->sqlca) == 1 ? 0 : -3;
}

} // extern "C"
