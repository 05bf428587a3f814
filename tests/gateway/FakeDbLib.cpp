// A stand-in for the engine's client library, built three ways (FAKE_KIND): without a version
// check, with a check that refuses every version, and a working one that records the calls the
// gateway makes. Each line of the record goes to the file named by GARAGIO_FAKE_DBLIB_LOG.
//   load <path>            the library was loaded
//   check <path> <n>       db_version_check(n)
//   <entry point> <args>   the working kind's calls
// The working kind answers db_string_connect with error -103 when the string holds
// "pwd=bad", dbpp_execute_imm("callbacks") calls the registered handlers once each, and its
// statements record their numbers and the first parameter they were run with.
#include "dblib7.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

std::string OwnPath() {
    Dl_info info{};
    static int anchor;
    if (dladdr(&anchor, &info) && info.dli_fname) return info.dli_fname;
    return "?";
}

// Not std::to_string: its tables are unique symbols, which would keep the fake from unloading.
[[maybe_unused]] std::string Num(long n) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", n);
    return text;
}

void Log(const std::string& line) {
    const char* path = std::getenv("GARAGIO_FAKE_DBLIB_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

__attribute__((constructor)) void Loaded() { Log("load " + OwnPath()); }

} // namespace

extern "C" {

#if FAKE_KIND == 1
__attribute__((visibility("default"))) unsigned int db_version_check(unsigned int api_version) {
    Log("check " + OwnPath() + " " + Num(api_version));
    return 0;
}
#endif

#if FAKE_KIND == 2
namespace {
db_callback handlers[16];
}

__attribute__((visibility("default"))) unsigned int db_version_check(unsigned int api_version) {
    Log("check " + OwnPath() + " " + Num(api_version));
    return api_version == 7 ? 1 : 0;
}

__attribute__((visibility("default"))) unsigned int db_init(struct sqlca* ca) {
    std::memset(ca, 0, sizeof *ca);
    std::memcpy(ca->sqlcaid, "SQLCA   ", 8);
    ca->sqlcabc = SQLCA_SIZE;
    Log("db_init");
    return 1;
}

__attribute__((visibility("default"))) unsigned int db_fini(struct sqlca*) {
    Log("db_fini");
    return 1;
}

__attribute__((visibility("default"))) unsigned int db_string_connect(struct sqlca* ca, const char* text) {
    Log(std::string("db_string_connect ") + text);
    if (std::strstr(text, "pwd=bad")) {
        ca->sqlcode = SQLE_INVALID_LOGON;
        return 0;
    }
    ca->sqlcode = 0;
    return 1;
}

__attribute__((visibility("default"))) void db_register_a_callback(struct sqlca*, int index, db_callback handler) {
    Log("db_register_a_callback " + Num(index) + (handler ? " set" : " none"));
    if (index >= 0 && index < 16) handlers[index] = handler;
}

__attribute__((visibility("default"))) void dbpp_setconnect(struct sqlca* ca, const char* name) {
    Log(std::string("dbpp_setconnect ") + name);
    ca->sqlcode = 0;
}

__attribute__((visibility("default"))) void dbpp_disconnect(struct sqlca* ca, const char* name) {
    Log(std::string("dbpp_disconnect ") + name);
    ca->sqlcode = 0;
}

__attribute__((visibility("default"))) void dbpp_execute_imm(struct sqlca* ca, const char* sql, unsigned int) {
    Log(std::string("dbpp_execute_imm ") + sql);
    ca->sqlcode = 0;
    if (std::strcmp(sql, "callbacks") != 0) return;
    for (int index : {DB_CALLBACK_START, DB_CALLBACK_WAIT, DB_CALLBACK_FINISH, DB_CALLBACK_CONN_DROPPED})
        if (handlers[index]) handlers[index](ca);
    if (handlers[DB_CALLBACK_MESSAGE]) {
        char text[] = "hello!"; // not zero-terminated for the handler: length 5
        reinterpret_cast<db_message_callback>(reinterpret_cast<void (*)()>(handlers[DB_CALLBACK_MESSAGE]))(
            ca, MESSAGE_TYPE_ACTION, 42, 5, text);
    }
}

__attribute__((visibility("default"))) void dbpp_prepare_describe(struct sqlca* ca, const char*, const char* module,
                                                                  db_stmt_no* stmt_no, const char* sql, struct sqlda*,
                                                                  struct sqlda*, unsigned int kind,
                                                                  unsigned int flags) {
    static db_stmt_no last = 0;
    *stmt_no = ++last;
    Log("prepare " + Num(*stmt_no) + " " + module + " " + Num(kind) + " " + Num(flags) + " " + sql);
    ca->sqlcode = 0;
}

__attribute__((visibility("default"))) void dbpp_execute_into(struct sqlca* ca, const char*, const char*,
                                                              db_stmt_no* stmt_no, struct sqlda* params,
                                                              struct sqlda*) {
    std::string line = "execute " + Num(*stmt_no);
    if (params) {
        const sqlvar& v = params->sqlvar[0];
        line += " type " + Num(v.sqltype) + " len " + Num(v.sqllen) + " ";
        if ((v.sqltype & DT_TYPES) == DT_BINARY) {
            int16_t n = 0;
            std::memcpy(&n, v.sqldata, sizeof n);
            line += Num(n) + ":" + std::string(static_cast<const char*>(v.sqldata) + 2, n);
        } else {
            line += static_cast<const char*>(v.sqldata);
        }
    }
    Log(line);
    ca->sqlcode = 0;
}

__attribute__((visibility("default"))) void dbpp_dropstmt(struct sqlca* ca, const char*, const char*,
                                                          db_stmt_no* stmt_no) {
    Log("drop " + Num(*stmt_no));
    ca->sqlcode = 0;
}
#endif

} // extern "C"
