// The engine's client library libdblib7.so, loaded at run time (never linked) and reached only
// through the entry points found in it by name. One per process: not loaded -> Load -> Unload.
// An entry point the loaded library lacks stays empty; the exports that need it answer -3.
#pragma once

#include "dblib7.h"

#include <cstdint>
#include <string>
#include <vector>

struct TClientApi {
    decltype(&::db_version_check) db_version_check = nullptr;
    decltype(&::db_init) db_init = nullptr;
    decltype(&::db_fini) db_fini = nullptr;
    decltype(&::db_string_connect) db_string_connect = nullptr;
    decltype(&::db_register_a_callback) db_register_a_callback = nullptr;
    decltype(&::db_cancel_request) db_cancel_request = nullptr;
    decltype(&::sqlerror_message) sqlerror_message = nullptr;
    decltype(&::dbpp_setconnect) dbpp_setconnect = nullptr;
    decltype(&::dbpp_disconnect) dbpp_disconnect = nullptr;
    decltype(&::dbpp_commit) dbpp_commit = nullptr;
    decltype(&::dbpp_rollback) dbpp_rollback = nullptr;
    decltype(&::dbpp_prepare_describe) dbpp_prepare_describe = nullptr;
    decltype(&::dbpp_describe) dbpp_describe = nullptr;
    decltype(&::dbpp_dropstmt) dbpp_dropstmt = nullptr;
    decltype(&::dbpp_execute_into) dbpp_execute_into = nullptr;
    decltype(&::dbpp_execute_imm) dbpp_execute_imm = nullptr;
    decltype(&::dbpp_declare) dbpp_declare = nullptr;
    decltype(&::dbpp_open) dbpp_open = nullptr;
    decltype(&::dbpp_close) dbpp_close = nullptr;
    decltype(&::dbpp_fetch) dbpp_fetch = nullptr;
    decltype(&::dbpp_put_into) dbpp_put_into = nullptr;
    decltype(&::dbpp_update) dbpp_update = nullptr;
    decltype(&::dbpp_delete) dbpp_delete = nullptr;
    decltype(&::dbpp_get_data) dbpp_get_data = nullptr;
    decltype(&::alloc_sqlda) alloc_sqlda = nullptr;
    decltype(&::fill_sqlda) fill_sqlda = nullptr;
    decltype(&::free_sqlda) free_sqlda = nullptr;
    decltype(&::free_filled_sqlda) free_filled_sqlda = nullptr;
};

class TClientLib {
public:
    static constexpr const char* FileName = "libdblib7.so";
    static constexpr const char* RegistryKey = "Software\\Sybase\\Adaptive Server Anywhere\\7.0";
    static constexpr const char* RegistryValue = "Location";
    static constexpr const char* PlatformFolder = "lib/";
    static constexpr unsigned int Version = 7;

    // The process-wide instance.
    static TClientLib& Instance();

    // Paths tried, in order: the folder (none: skipped), the registered install location, the
    // bare file name for the system's search order.
    static std::vector<std::string> Candidates(const char* folder);

    // Loads the first candidate that passes the version check: 0, -5 when one loaded but
    // failed the check, else -4. A library already loaded is kept (0).
    int32_t Load(const char* folder);
    // 0, or -1 when nothing is loaded or unloading failed.
    int32_t Unload();

    bool Loaded() const { return Handle_ != nullptr; }
    const TClientApi& Api() const { return Api_; }

private:
    TClientLib() = default;
    TClientLib(const TClientLib&) = delete;
    TClientLib& operator=(const TClientLib&) = delete;

    void* Handle_ = nullptr;
    TClientApi Api_;
};
