/*
 * Finds the engine's client library, loads it and holds its entry points for the gateway. Load
 * walks through Candidates, opens each path, fills a table by name and keeps the first library
 * that passes the version check. Handle and table are set and cleared together, so Loaded tells
 * whether the table is filled.
 */
#include "TClientLib.h"

#include "TRegistryIni.h"

#include <dlfcn.h>

namespace {

// A name the library lacks gives null, which leaves that entry empty instead of failing the load.
template <typename Fn> void Find(void* handle, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
}

TClientApi FindEntryPoints(void* handle) {
    TClientApi api;
// One word serves as both symbol and member, so the members of TClientApi must be spelled exactly
// like the exported functions.
#define GARAGIO_FIND(name) Find(handle, #name, api.name)
    GARAGIO_FIND(db_version_check);
    GARAGIO_FIND(db_init);
    GARAGIO_FIND(db_fini);
    GARAGIO_FIND(db_string_connect);
    GARAGIO_FIND(db_register_a_callback);
    GARAGIO_FIND(db_cancel_request);
    GARAGIO_FIND(sqlerror_message);
    GARAGIO_FIND(dbpp_setconnect);
    GARAGIO_FIND(dbpp_disconnect);
    GARAGIO_FIND(dbpp_commit);
    GARAGIO_FIND(dbpp_rollback);
    GARAGIO_FIND(dbpp_prepare_describe);
    GARAGIO_FIND(dbpp_describe);
    GARAGIO_FIND(dbpp_dropstmt);
    GARAGIO_FIND(dbpp_execute_into);
    GARAGIO_FIND(dbpp_execute_imm);
    GARAGIO_FIND(dbpp_declare);
    GARAGIO_FIND(dbpp_open);
    GARAGIO_FIND(dbpp_close);
    GARAGIO_FIND(dbpp_fetch);
    GARAGIO_FIND(dbpp_put_into);
    GARAGIO_FIND(dbpp_update);
    GARAGIO_FIND(dbpp_delete);
    GARAGIO_FIND(dbpp_get_data);
    GARAGIO_FIND(alloc_sqlda);
    GARAGIO_FIND(fill_sqlda);
    GARAGIO_FIND(free_sqlda);
    GARAGIO_FIND(free_filled_sqlda);
#undef GARAGIO_FIND
    return api;
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

TClientLib& TClientLib::Instance() {
    static TClientLib lib;
    return lib;
}

std::vector<std::string> TClientLib::Candidates(const char* folder) {
    std::vector<std::string> paths;
    if (folder) {
        // "/opt/asa" gives "/opt/asa/libdblib7.so"; an empty folder gives the bare file name.
        std::string path = folder;
        if (!path.empty() && path.back() != '/') path += '/';
        paths.push_back(path + FileName);
    }
    if (auto location = TRegistryIni::Read(RegistryKey, RegistryValue))
        paths.push_back(WithSlash(*location) + PlatformFolder + FileName);
    paths.push_back(FileName);
    return paths;
}

int32_t TClientLib::Load(const char* folder) {
    if (Handle_) return 0;
    bool mismatch = false;
    for (const std::string& path : Candidates(folder)) {
        // RTLD_NOW makes a library with unresolvable functions fail here, where the next path can
        // still be tried, and not at a later call.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) continue;
        TClientApi api = FindEntryPoints(handle);
        if (!api.db_version_check || api.db_version_check(Version) == 0) {
            dlclose(handle);
            mismatch = true;
            continue;
        }
        Handle_ = handle;
        Api_ = api;
        return 0;
    }
    return mismatch ? -5 : -4;
}

int32_t TClientLib::Unload() {
    if (!Handle_) return -1;
    void* handle = Handle_;
    // Cleared before closing, so even a failed dlclose leaves the state as not loaded, and
    // references from Api() see empty entries.
    Handle_ = nullptr;
    Api_ = TClientApi{};
    return dlclose(handle) == 0 ? 0 : -1;
}
