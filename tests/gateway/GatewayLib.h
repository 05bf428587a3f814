/*
 * Gives tests typed function pointers into the gateway's shared object, so calls go through its
 * exported C interface. Construction opens the file and fills the pointers one by one, throwing at
 * the first failure, so a finished object has them all set. They are valid only while the object
 * lives, since its destructor closes the library they point into.
 */
#pragma once
// The built gateway, loaded by path with dlopen and its sixteen exports found by name, the way
// the program binds it. Unloaded when the object goes.

#include "esqlgate.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

class GatewayLib {
public:
    static std::string Path() { return std::string(GARAGIO_TEST_BIN_DIR) + "/libesqlgate70.so"; }

    GatewayLib() {
        // RTLD_NOW resolves undefined symbols here, so an unresolved function fails the load and
        // not a later call.
        Handle = dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!Handle) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        Find(init_dll, "sa_init_dll");
        Find(getlasterror, "sa_getlasterror");
        Find(getsqlcount, "sa_getsqlcount");
        Find(connect, "sa_connect");
        Find(transact, "sa_transact");
        Find(prepare, "sa_prepare");
        Find(open, "sa_open");
        Find(fetch, "sa_fetch");
        Find(curschange, "sa_curschange");
        Find(fillda, "sa_fillda");
        Find(exec, "sa_exec");
        Find(execimm, "sa_execimm");
        Find(descbind, "sa_descbind");
        Find(getdata, "sa_getdata");
        Find(set, "sa_set");
        Find(cancel_request, "sa_cancel_request");
    }
    ~GatewayLib() { dlclose(Handle); }
    GatewayLib(const GatewayLib&) = delete;
    GatewayLib& operator=(const GatewayLib&) = delete;

    // The engine's text of the last error on a context.
    std::string LastError(sa_ctx* ctx, int32_t* code = nullptr) const {
        // The buffer is sized up front because the export writes into caller memory; returning
        // through c_str() cuts the result at the first NUL, dropping the padding.
        std::string text(11000, ' ');
        const int32_t c = getlasterror(ctx, text.data(), static_cast<int32_t>(text.size()));
        if (code) *code = c;
        return text.c_str();
    }

    void* Handle = nullptr;
    SA_INIT_DLL_FN init_dll = nullptr;
    SA_GETLASTERROR_FN getlasterror = nullptr;
    SA_GETSQLCOUNT_FN getsqlcount = nullptr;
    SA_CONNECT_FN connect = nullptr;
    SA_TRANSACT_FN transact = nullptr;
    SA_PREPARE_FN prepare = nullptr;
    SA_OPEN_FN open = nullptr;
    SA_FETCH_FN fetch = nullptr;
    SA_CURSCHANGE_FN curschange = nullptr;
    SA_FILLDA_FN fillda = nullptr;
    SA_EXEC_FN exec = nullptr;
    SA_EXECIMM_FN execimm = nullptr;
    SA_DESCBIND_FN descbind = nullptr;
    SA_GETDATA_FN getdata = nullptr;
    SA_SET_FN set = nullptr;
    SA_CANCEL_REQUEST_FN cancel_request = nullptr;

private:
    // Fn is deduced from the member passed in. dlsym matches the name alone, so a wrong signature
    // in the typedef would go unnoticed here.
    template <typename Fn> void Find(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(dlsym(Handle, name));
        if (!fn) throw std::runtime_error(std::string("missing export ") + name);
    }
};
