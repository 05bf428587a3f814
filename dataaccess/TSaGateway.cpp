/*
 * Loads the gateway library and fills the function pointers through which it is called. Load must
 * have returned 0 before any pointer is used.
 */
#include "dataaccess/TSaGateway.h"

#include <dlfcn.h>

namespace {

template <typename F> bool Find(void* module, const char* name, F& target) {
    target = reinterpret_cast<F>(dlsym(module, name));
    return target != nullptr;
}

} // namespace

TSaGateway::~TSaGateway() {
    if (Module) dlclose(Module);
}

int TSaGateway::Load(const std::string& name, const std::string& folder) {
    // RTLD_NOW resolves the library's own references at once, so a missing dependency fails here
    // and not in a later call.
    Module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Module) Module = dlopen((folder + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Module) return -3;
    // The chain stops at the first missing name, leaving later pointers null.
    bool all = Find(Module, "sa_init_dll", sa_init_dll) && Find(Module, "sa_getsqlcount", sa_getsqlcount) &&
               Find(Module, "sa_fetch", sa_fetch) && Find(Module, "sa_getlasterror", sa_getlasterror) &&
               Find(Module, "sa_connect", sa_connect) && Find(Module, "sa_transact", sa_transact) &&
               Find(Module, "sa_prepare", sa_prepare) && Find(Module, "sa_open", sa_open) &&
               Find(Module, "sa_curschange", sa_curschange) && Find(Module, "sa_fillda", sa_fillda) &&
               Find(Module, "sa_exec", sa_exec) && Find(Module, "sa_execimm", sa_execimm) &&
               Find(Module, "sa_descbind", sa_descbind) && Find(Module, "sa_getdata", sa_getdata) &&
               Find(Module, "sa_set", sa_set) && Find(Module, "sa_cancel_request", sa_cancel_request);
    if (!all) {
        // Pointers found so far refer to the library being closed and must not be called. Clearing
        // Module keeps the destructor from closing it twice.
        dlclose(Module);
        Module = nullptr;
        return -3;
    }
    return 0;
}
