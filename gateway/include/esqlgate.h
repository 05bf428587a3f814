/*
 * esqlgate.h - the C interface of the gateway library libesqlgate70.so.
 *
 * The program loads the gateway with dlopen and finds these sixteen functions by name; the
 * typedefs of their pointers (SA_*_FN) are given for that. Every function returns a signed
 * 32-bit code (except sa_getlasterror and sa_getsqlcount, which return engine values):
 *    0 success
 *   -1 the client library could not be unloaded
 *   -2 the engine or the client library reported an error; sa_getlasterror gives code and text
 *   -3 invalid argument, text too long, allocation failed, unknown operation, cancel refused
 *   -4 the client library was not found
 *   -5 a client library was found but its version check failed
 * Booleans are 32-bit integers, any non-zero value is true. Nothing here ever throws.
 */
#ifndef ESQLGATE_H
#define ESQLGATE_H

#include <stdint.h>

#include "dblib7.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SA_OK = 0,
    SA_ERR_UNLOAD = -1,
    SA_ERR_ENGINE = -2,
    SA_ERR_ARGUMENT = -3,
    SA_ERR_NOT_FOUND = -4,
    SA_ERR_VERSION = -5
};

/* Types passed to the connection callback (the same numbers as the client library's
   callback indexes). */
enum {
    SA_CB_START = 0,   /* a request to the engine starts */
    SA_CB_WAIT = 1,    /* called repeatedly while a request runs; may call sa_cancel_request */
    SA_CB_FINISH = 2,  /* the request has finished */
    SA_CB_MESSAGE = 7, /* a message from the engine; data points to a struct sa_message */
    SA_CB_DROPPED = 8  /* the connection was dropped */
};

/* sa_transact kinds */
enum { SA_ROLLBACK = 0, SA_COMMIT = 1, SA_BEGIN = 2 };

/* sa_curschange operations */
enum { SA_CURS_PUT = 1, SA_CURS_UPDATE = 2, SA_CURS_DELETE = 3 };

/* sa_set operations */
enum { SA_SET_CREATE = 0, SA_SET_DROP = 1 };

/* The program's cursor options, as passed to sa_prepare. */
enum { SA_CURSOR_DYNAMIC_SCROLL = 1, SA_CURSOR_NO_SCROLL = 2, SA_CURSOR_INSENSITIVE = 4 };

/* The record handed to the callback with SA_CB_MESSAGE. The text is not zero-terminated. */
struct sa_message {
    int32_t type; /* 0 information, 1 warning, 2 action, 3 status */
    int32_t code;
    int32_t length; /* bytes at text */
    const char* text;
};

/* The connection context; opaque to the program, allocated and freed by sa_connect. */
typedef struct sa_ctx sa_ctx;

/* The connection callback: (user data, type, data); its result goes back to the client
   library (the program returns 0). */
typedef int32_t (*sa_callback)(void* user_data, int32_t type, void* data);

/* sa_getdata calls it once per piece: total is -1 for NULL, else the value's whole length.
   The result is ignored. */
typedef int32_t (*sa_piece_reader)(void* user_data, const void* piece, int32_t length, int32_t offset, int32_t total,
                                   void* parameter);

/* sa_set calls it for each piece: it writes at most max_length bytes into buffer and returns
   how many, 0 when there is no more data, or a negative number to stop. */
typedef int32_t (*sa_piece_writer)(void* user_data, int32_t offset, void* buffer, int32_t max_length, int32_t binary,
                                   void* parameter);

#define SA_EXPORT __attribute__((visibility("default")))

SA_EXPORT int32_t sa_init_dll(int32_t load, const char* folder);
SA_EXPORT int32_t sa_getlasterror(sa_ctx* ctx, char* buffer, int32_t size);
SA_EXPORT int32_t sa_getsqlcount(sa_ctx* ctx);
SA_EXPORT int32_t sa_connect(int32_t connect, sa_ctx** ctx, const char* name, const char* params, void* user_data,
                             sa_callback callback);
SA_EXPORT int32_t sa_transact(sa_ctx* ctx, int32_t kind);
SA_EXPORT int32_t sa_prepare(sa_ctx* ctx, int32_t prepare, int32_t fill_params, int32_t fill_results,
                             int32_t fixed_text, const char* cursor, const char* sql, db_stmt_no* stmt_no,
                             SQLDA** params, SQLDA** results, int32_t cursor_options);
SA_EXPORT int32_t sa_open(sa_ctx* ctx, int32_t open, const char* cursor, SQLDA* params);
SA_EXPORT int32_t sa_fetch(sa_ctx* ctx, const char* cursor, SQLDA* results, int32_t absolute, int32_t offset);
SA_EXPORT int32_t sa_curschange(sa_ctx* ctx, const char* cursor, int32_t operation, SQLDA* da, SQLDA* da2);
SA_EXPORT int32_t sa_fillda(sa_ctx* ctx, SQLDA* da);
SA_EXPORT int32_t sa_exec(sa_ctx* ctx, db_stmt_no stmt_no, SQLDA* params, SQLDA* results);
SA_EXPORT int32_t sa_execimm(sa_ctx* ctx, const char* sql);
SA_EXPORT int32_t sa_descbind(sa_ctx* ctx, db_stmt_no stmt_no, int32_t fill, int32_t fixed_text, SQLDA** slot);
SA_EXPORT int32_t sa_getdata(sa_ctx* ctx, const char* cursor, int32_t column, void* user_data, sa_piece_reader reader,
                             void* parameter);
SA_EXPORT int32_t sa_set(sa_ctx* ctx, int32_t operation, const char* name, int32_t binary, void* user_data,
                         int32_t total_length, sa_piece_writer writer, void* parameter);
SA_EXPORT int32_t sa_cancel_request(sa_ctx* ctx);

/* Pointer types for the program, which resolves the exports by name. */
typedef int32_t (*SA_INIT_DLL_FN)(int32_t, const char*);
typedef int32_t (*SA_GETLASTERROR_FN)(sa_ctx*, char*, int32_t);
typedef int32_t (*SA_GETSQLCOUNT_FN)(sa_ctx*);
typedef int32_t (*SA_CONNECT_FN)(int32_t, sa_ctx**, const char*, const char*, void*, sa_callback);
typedef int32_t (*SA_TRANSACT_FN)(sa_ctx*, int32_t);
typedef int32_t (*SA_PREPARE_FN)(sa_ctx*, int32_t, int32_t, int32_t, int32_t, const char*, const char*, db_stmt_no*,
                                 SQLDA**, SQLDA**, int32_t);
typedef int32_t (*SA_OPEN_FN)(sa_ctx*, int32_t, const char*, SQLDA*);
typedef int32_t (*SA_FETCH_FN)(sa_ctx*, const char*, SQLDA*, int32_t, int32_t);
typedef int32_t (*SA_CURSCHANGE_FN)(sa_ctx*, const char*, int32_t, SQLDA*, SQLDA*);
typedef int32_t (*SA_FILLDA_FN)(sa_ctx*, SQLDA*);
typedef int32_t (*SA_EXEC_FN)(sa_ctx*, db_stmt_no, SQLDA*, SQLDA*);
typedef int32_t (*SA_EXECIMM_FN)(sa_ctx*, const char*);
typedef int32_t (*SA_DESCBIND_FN)(sa_ctx*, db_stmt_no, int32_t, int32_t, SQLDA**);
typedef int32_t (*SA_GETDATA_FN)(sa_ctx*, const char*, int32_t, void*, sa_piece_reader, void*);
typedef int32_t (*SA_SET_FN)(sa_ctx*, int32_t, const char*, int32_t, void*, int32_t, sa_piece_writer, void*);
typedef int32_t (*SA_CANCEL_REQUEST_FN)(sa_ctx*);

#ifdef __cplusplus
}
#endif

#endif /* ESQLGATE_H */
