/*
 * Routes the client library's events to the program's callback. Register ties the handlers to the
 * context's own communication area; when the library calls one with that area, Call reads the
 * context back from the eye-catcher, so TSaContext::StoreSelf must have run before events arrive.
 */
#include "TSaCallbacks.h"

namespace {

struct THandler {
    int Index;
    db_callback Fn;
};

} // namespace

void TSaCallbacks::Register(const TClientApi& api, sa_ctx* ctx) {
    // The entry point is optional: without it the connection gets no callbacks, where
    // TSaRequest::Need would throw.
    if (!api.db_register_a_callback) return;
    const THandler handlers[] = {
        {DB_CALLBACK_WAIT, &Wait},
        {DB_CALLBACK_START, &Start},
        {DB_CALLBACK_FINISH, &Finish},
        // The library calls the message handler with its own argument list.
        {DB_CALLBACK_MESSAGE, reinterpret_cast<db_callback>(reinterpret_cast<void (*)()>(&Message))},
        {DB_CALLBACK_CONN_DROPPED, &Dropped},
    };
    for (const THandler& h : handlers) api.db_register_a_callback(&ctx->sqlca, h.Index, h.Fn);
}

void TSaCallbacks::Unregister(const TClientApi& api, sa_ctx* ctx) {
    if (!api.db_register_a_callback) return;
    for (int index :
         {DB_CALLBACK_WAIT, DB_CALLBACK_START, DB_CALLBACK_FINISH, DB_CALLBACK_MESSAGE, DB_CALLBACK_CONN_DROPPED})
        api.db_register_a_callback(&ctx->sqlca, index, nullptr);
}

int TSaCallbacks::Call(struct sqlca* ca, int32_t type, void* data) {
    sa_ctx* ctx = TSaContext::FromCa(ca);
    // With no callback set the library gets 0, the same answer as after an exception.
    if (!ctx || !ctx->callback) return 0;
    try {
        return ctx->callback(ctx->user_data, type, data);
    } catch (...) {
        return 0; // nothing may unwind through the client library
    }
}

int TSaCallbacks::Wait(struct sqlca* ca) { return Call(ca, SA_CB_WAIT, nullptr); }
int TSaCallbacks::Start(struct sqlca* ca) { return Call(ca, SA_CB_START, nullptr); }
int TSaCallbacks::Finish(struct sqlca* ca) { return Call(ca, SA_CB_FINISH, nullptr); }
int TSaCallbacks::Dropped(struct sqlca* ca) { return Call(ca, SA_CB_DROPPED, nullptr); }

int TSaCallbacks::Message(struct sqlca* ca, unsigned short type, int32_t code, unsigned short length, char* text) {
    // The record lives on the stack and only points at the library's text, so the program must
    // copy what it wants to keep after its callback returns.
    sa_message message{type, code, length, text};
    return Call(ca, SA_CB_MESSAGE, &message);
}
