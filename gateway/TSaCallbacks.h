// The gateway's handlers for the client library's callbacks. Each recovers its context from
// the communication area and calls the program's callback with (user data, index, data); the
// message handler first packs its arguments into an sa_message record. The program's result
// goes back to the library.
#pragma once

#include "TClientLib.h"
#include "TSaContext.h"

class TSaCallbacks {
public:
    // Registers the handlers for the indexes 1, 0, 2, 7 and 8, in that order.
    static void Register(const TClientApi& api, sa_ctx* ctx);
    // Removes them again (registers none for the same indexes).
    static void Unregister(const TClientApi& api, sa_ctx* ctx);

private:
    static int Wait(struct sqlca* ca);
    static int Start(struct sqlca* ca);
    static int Finish(struct sqlca* ca);
    static int Message(struct sqlca* ca, unsigned short type, int32_t code, unsigned short length, char* text);
    static int Dropped(struct sqlca* ca);
    static int Call(struct sqlca* ca, int32_t type, void* data);
};
