#pragma once
// The loaded gateway library and its sixteen exports, found by name. The library is unloaded
// when the object goes.

#include <esqlgate.h>

#include <string>

class TSaGateway {
public:
    // Loads `name` through the system's search order, else from `folder` (which ends with "/" or
    // is empty); finds every export. Returns 0, or -3 when the library cannot be loaded or lacks
    // an export.
    int Load(const std::string& name, const std::string& folder);
    ~TSaGateway();

    SA_INIT_DLL_FN sa_init_dll = nullptr;
    SA_GETSQLCOUNT_FN sa_getsqlcount = nullptr;
    SA_FETCH_FN sa_fetch = nullptr;
    SA_GETLASTERROR_FN sa_getlasterror = nullptr;
    SA_CONNECT_FN sa_connect = nullptr;
    SA_TRANSACT_FN sa_transact = nullptr;
    SA_PREPARE_FN sa_prepare = nullptr;
    SA_OPEN_FN sa_open = nullptr;
    SA_CURSCHANGE_FN sa_curschange = nullptr;
    SA_FILLDA_FN sa_fillda = nullptr;
    SA_EXEC_FN sa_exec = nullptr;
    SA_EXECIMM_FN sa_execimm = nullptr;
    SA_DESCBIND_FN sa_descbind = nullptr;
    SA_GETDATA_FN sa_getdata = nullptr;
    SA_SET_FN sa_set = nullptr;
    SA_CANCEL_REQUEST_FN sa_cancel_request = nullptr;

private:
    void* Module = nullptr;
};
