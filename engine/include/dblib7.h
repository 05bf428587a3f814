/*
 * dblib7.h - the embedded-SQL client library of the Garagio database engine (libdblib7.so).
 *
 * A caller owns one communication area (struct sqlca) per connection, hands it to db_init,
 * connects with db_string_connect and then drives statements and cursors with the dbpp_*
 * calls. Every call reports its outcome in the communication area: sqlcode < 0 is an error
 * (text through sqlerror_message), 0 success, > 0 a warning (100: no row). The row count of
 * the last request is SQLCOUNT(ca). No call ever crashes on a bad argument; it sets an error.
 *
 * Descriptor areas (struct sqlda) are allocated and freed only by alloc_sqlda / free_sqlda /
 * free_filled_sqlda; fill_sqlda allocates the data buffers by type and length.
 */
#ifndef DBLIB7_H
#define DBLIB7_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Communication area ------------------------------------------------------------ */

/* 136 bytes; the offsets the callers read are fixed: sqlcode at 12, the row count at 104. */
struct sqlca {
    char sqlcaid[8];    /*   0: eye-catcher "SQLCA   "; a caller may keep its own pointer
                                 here after db_init, the library never reads it again */
    int32_t sqlcabc;    /*   8: size of the area, 136 */
    int32_t sqlcode;    /*  12: error code: < 0 error, 0 success, > 0 warning */
    int16_t sqlerrml;   /*  16: length of sqlerrmc */
    char sqlerrmc[70];  /*  18: argument of the message (for example a file or column name) */
    char sqlerrp[8];    /*  88: reserved */
    int32_t sqlerrd[6]; /*  96: sqlerrd[2] (byte 104) is the row count of the last request */
    char sqlwarn[8];    /* 120: warning flags; sqlwarn[1] = 'W' when a value was truncated */
    char sqlstate[6];   /* 128: five-character SQLSTATE, zero-terminated */
};                      /* 134, padded to 136 */

#define SQLCODE(ca) ((ca)->sqlcode)
#define SQLCOUNT(ca) ((ca)->sqlerrd[2])
#define SQLCA_SIZE 136

/* ---- Descriptor area ------------------------------------------------------------------ */

struct sqlname {
    int16_t length; /* length of the name in data */
    char data[30];  /* the column name, not zero-terminated when 30 long */
};

/* One variable: 44 bytes with 32-bit pointers, 56 with 64-bit ones. */
struct sqlvar {
    int16_t sqltype;        /* type code (DT_*); low bit set: nullable, sqlind is used */
    int16_t sqllen;         /* length of the data; DT_DECIMAL: precision low byte, scale high */
    void* sqldata;          /* the value's buffer */
    int16_t* sqlind;        /* indicator: < 0 NULL; > 0 after a truncated read or a piece of
                               long data: more data follows; after a describe of parameters it
                               holds DT_DESCRIBE_INPUT and the direction flags */
    struct sqlname sqlname; /* column name */
};

struct sqlda {
    char sqldaid[8];        /* "SQLDA   " */
    int32_t sqldabc;        /* size of the area: SQLDA_SIZE(sqln) */
    int16_t sqln;           /* number of variables allocated */
    int16_t sqld;           /* number of variables described (may exceed sqln) */
    struct sqlvar sqlvar[]; /* sqln entries */
};

typedef struct sqlca SQLCA;
typedef struct sqlda SQLDA;

#define SQLDA_HEADER_SIZE 16
#define SQLDA_SIZE(n) (SQLDA_HEADER_SIZE + (n) * (int32_t)sizeof(struct sqlvar))

/* ---- Type codes (even; add DT_NULLS_ALLOWED for a nullable variable) ---------------------- */

#define DT_NULLS_ALLOWED 1
#define DT_TYPES 0xFFFE /* mask that clears the nullable bit */

#define DT_DATE 384             /* zero-terminated text 'YYYY-MM-DD' */
#define DT_TIME 388             /* zero-terminated text 'HH:MM:SS[.ffffff]' */
#define DT_TIMESTAMP_STRUCT 390 /* struct sqldatetime, 14 bytes */
#define DT_TIMESTAMP 392        /* zero-terminated text 'YYYY-MM-DD HH:MM:SS[.ffffff]' */
#define DT_VARCHAR 448          /* 16-bit length, then up to sqllen bytes */
#define DT_FIXCHAR 452          /* sqllen bytes, padded with blanks */
#define DT_LONGVARCHAR                                                                                                 \
    456                    /* long text: read in pieces with dbpp_get_data; a variable                                 \
                              of this type with a buffer (sqllen > 0) holds a 32-bit                                   \
                              length, then up to sqllen bytes */
#define DT_STRING 460      /* zero-terminated text in a buffer of sqllen bytes */
#define DT_DOUBLE 480      /* double */
#define DT_FLOAT 482       /* float */
#define DT_DECIMAL 484     /* packed decimal, precision / 2 + 1 bytes */
#define DT_INT 496         /* int32_t */
#define DT_SMALLINT 500    /* int16_t */
#define DT_BINARY 524      /* 16-bit length, then up to sqllen bytes */
#define DT_LONGBINARY 528  /* long binary: as DT_LONGVARCHAR */
#define DT_TINYINT 604     /* 1 byte */
#define DT_BIGINT 608      /* int64_t */
#define DT_UNSINT 612      /* uint32_t */
#define DT_UNSSMALLINT 616 /* uint16_t */
#define DT_UNSBIGINT 620   /* uint64_t */
#define DT_BIT 624         /* 1 byte, 0 or 1 */

/* How values are stored and described:
   - Text is UTF-8. CHAR(n) is described as DT_FIXCHAR with sqllen 3n + 1 and VARCHAR(n) as
     DT_VARCHAR with sqllen 3n + 3 (n characters of up to 3 bytes each, plus the terminator or
     room the callers keep); longer than 32767 becomes DT_LONGVARCHAR. The engine refuses a
     value of more than n characters (or 3n bytes) with SQLE_VALUE_TOO_LONG.
   - BINARY(n) is DT_BINARY with sqllen n + 3; NUMERIC(p,s) DT_DECIMAL with DECIMAL_LEN(p, s).
   - DATE, TIME and TIMESTAMP are stored as ISO-8601 text: 'YYYY-MM-DD', 'HH:MM:SS[.ffffff]'
     and 'YYYY-MM-DD HH:MM:SS[.ffffff]'; a date-time whose time is midnight is stored (and a
     parameter bound) as the bare date, and one on the zero date 1899-12-30 with a time as the
     bare time, so that values of either kind compare and order correctly as text.
   - Parameters are described as DT_STRING | DT_NULLS_ALLOWED with sqllen 0 and the indicator
     DT_DESCRIBE_INPUT | DT_PROCEDURE_IN: the caller sets type and length from its values. */

/* Length of a packed decimal of precision p. */
#define DECIMAL_BYTES(p) ((p) / 2 + 1)
#define DECIMAL_PRECISION(len) ((len)&0xFF)
#define DECIMAL_SCALE(len) (((len) >> 8) & 0xFF)
#define DECIMAL_LEN(p, s) ((int16_t)(((s) << 8) | (p)))

/* The 14-byte date-time structure of DT_TIMESTAMP_STRUCT. */
#pragma pack(push, 1)
struct sqldatetime {
    int16_t year;        /* e.g. 2005 */
    uint8_t month;       /* 0-11 */
    uint8_t day_of_week; /* 0-6, 0 = Sunday (filled on output, ignored on input) */
    int16_t day_of_year; /* 0-365 (filled on output, ignored on input) */
    uint8_t day;         /* 1-31 */
    uint8_t hour;        /* 0-23 */
    uint8_t minute;      /* 0-59 */
    uint8_t second;      /* 0-59 */
    int32_t microsecond; /* 0-999999 */
};
#pragma pack(pop)

/* ---- Indicator flags set by describing parameters (kind SQL_DESCRIBE_INPUT) -------------- */

#define DT_DESCRIBE_INPUT                                                                                              \
    0x1000                      /* the variable was described as a parameter; with sqllen 0                            \
                                   the caller types it from its value */
#define DT_PROCEDURE_IN 0x4000  /* input direction */
#define DT_PROCEDURE_OUT 0x8000 /* output direction (the sign bit) */

/* ---- Constant arguments ---------------------------------------------------------------- */

/* dbpp_describe kind */
#define SQL_DESCRIBE_OUTPUT 1    /* result columns */
#define SQL_DESCRIBE_INPUT 2     /* parameters ("?" markers) */
#define SQL_DESCRIBE_LONGNAMES 8 /* accepted; names are always cut to 30 bytes */

/* dbpp_declare options */
#define CUR_DYNAMIC_SCROLL 0 /* the default: scrolls both ways, sees changes of others */
#define CUR_NOSCROLL 4       /* forward only: next (relative 1) and relative 0 */
#define CUR_INSENSITIVE 1024 /* scrolls; its rows are fixed when it opens */

/* dbpp_fetch kind */
#define CUR_ABSOLUTE 1
#define CUR_RELATIVE 2

/* ---- Callbacks ------------------------------------------------------------------------- */

#define DB_CALLBACK_START 0        /* before each request */
#define DB_CALLBACK_WAIT 1         /* repeatedly while a request runs */
#define DB_CALLBACK_FINISH 2       /* after each request */
#define DB_CALLBACK_MESSAGE 7      /* a message from the engine; use db_message_callback */
#define DB_CALLBACK_CONN_DROPPED 8 /* the database can no longer be used */

#define MESSAGE_TYPE_INFO 0
#define MESSAGE_TYPE_WARNING 1
#define MESSAGE_TYPE_ACTION 2
#define MESSAGE_TYPE_STATUS 3

/* Start, wait, finish and connection-dropped handlers. The result is ignored. */
typedef int (*db_callback)(struct sqlca* ca);
/* The message handler (register it cast to db_callback); the text is not zero-terminated. */
typedef int (*db_message_callback)(struct sqlca* ca, unsigned short msg_type, int32_t code, unsigned short length,
                                   char* text);

/* ---- Error and warning codes (sqlcode) -------------------------------------------------- */

#define SQLE_NOERROR 0
#define SQLE_NOTFOUND 100            /* no row: the cursor is before the first or after the last */
#define SQLE_TRUNCATED 101           /* a value was cut to fit its buffer */
#define SQLE_ROW_UPDATED_WARNING 104 /* the row changed since it was read; new values given */
#define SQLE_NO_MEMORY -78
#define SQLE_DATABASE_NOT_FOUND -83
#define SQLE_ENGINE_NOT_RUNNING -100 /* the database server is not found or does not answer */
#define SQLE_CANNOT_OPEN_DATABASE -84
#define SQLE_NOT_CONNECTED -101
#define SQLE_INVALID_LOGON -103
#define SQLE_CONNECTION_NOT_FOUND -108
#define SQLE_DUPLICATE_CONNECTION -109
#define SQLE_PERMISSION_DENIED -121
#define SQLE_INVALID_STATEMENT -130
#define SQLE_SYNTAX_ERROR -131
#define SQLE_TABLE_NOT_FOUND -141
#define SQLE_COLUMN_NOT_FOUND -143
#define SQLE_CONVERSION_ERROR -157
#define SQLE_CURSOR_NOT_DECLARED -170
#define SQLE_CURSOR_ALREADY_OPEN -172
#define SQLE_CURSOR_NOT_OPEN -180
#define SQLE_INVALID_DESCRIPTOR -181
#define SQLE_INVALID_PARAMETER -188
#define SQLE_NO_SCROLL -189 /* a backward or absolute move on a no-scroll cursor */
#define SQLE_NON_UPDATEABLE_CURSOR -192
#define SQLE_PRIMARY_KEY_NOT_UNIQUE -193 /* duplicate key */
#define SQLE_NO_PRIMARY_KEY_VALUE -194   /* foreign key without its primary row */
#define SQLE_COLUMN_CANNOT_BE_NULL -195
#define SQLE_NO_CURRENT_ROW -197
#define SQLE_CHECK_CONSTRAINT -209
#define SQLE_DATABASE_BUSY -210
#define SQLE_INTERRUPTED -299
#define SQLE_ERROR -300 /* any other engine error; the text says what */
#define SQLE_CONNECTION_TERMINATED -308
#define SQLE_VALUE_TOO_LONG -638
#define SQLE_VARIABLE_NOT_FOUND -260
#define SQLE_VARIABLE_EXISTS -261
#define SQLE_USER_NOT_FOUND -140  /* GRANT/REVOKE naming a user that does not exist */
#define SQLE_GROUP_NOT_FOUND -146 /* GRANT MEMBERSHIP naming a user that is no group */

/* ---- Entry points ------------------------------------------------------------------------ */

typedef int16_t db_stmt_no; /* statement number; 0 means none */

/* Non-zero when the library serves the given interface version (7). */
unsigned int db_version_check(unsigned int api_version);

/* Initialises a communication area; 0 on failure. db_fini closes what is left on it. */
unsigned int db_init(struct sqlca* ca);
unsigned int db_fini(struct sqlca* ca);

/* Opens a connection described by "keyword=value;..." and makes it current; 1 on success. */
unsigned int db_string_connect(struct sqlca* ca, const char* connect_string);

/* Registers (or, with none, removes) a handler; index is one of DB_CALLBACK_*. */
void db_register_a_callback(struct sqlca* ca, int index, db_callback handler);

/* From inside the wait handler: the running request fails with SQLE_INTERRUPTED.
   1 when the cancel was accepted. */
unsigned int db_cancel_request(struct sqlca* ca);

/* Writes the text of the last error (or warning) into buffer, zero-terminated; returns buffer. */
char* sqlerror_message(struct sqlca* ca, char* buffer, int max);

/* Connections by name (none or "" means the current one). */
void dbpp_setconnect(struct sqlca* ca, const char* name);
void dbpp_disconnect(struct sqlca* ca, const char* name);

/* End the transaction of the current connection; flags are 0. */
void dbpp_commit(struct sqlca* ca, unsigned int flags);
void dbpp_rollback(struct sqlca* ca, unsigned int flags);

/* Statements. statement_name is none and module a free text (it scopes nothing). A statement
   number of 0 at *stmt_no asks for a new statement; a live number is replaced. The
   descriptors of dbpp_prepare_describe, when given, receive the result columns (first) and
   the parameters (second); describe_kind and flags are accepted for compatibility. */
void dbpp_prepare_describe(struct sqlca* ca, const char* statement_name, const char* module, db_stmt_no* stmt_no,
                           const char* sql, struct sqlda* result_descriptor, struct sqlda* parameter_descriptor,
                           unsigned int describe_kind, unsigned int flags);
/* kind: SQL_DESCRIBE_INPUT (2) for parameters, else (1, 9) the result columns. */
void dbpp_describe(struct sqlca* ca, const char* statement_name, const char* module, db_stmt_no* stmt_no,
                   struct sqlda* descriptor, unsigned int kind);
void dbpp_dropstmt(struct sqlca* ca, const char* statement_name, const char* module, db_stmt_no* stmt_no);
/* Runs a prepared statement; a statement with result columns returns its first row. */
void dbpp_execute_into(struct sqlca* ca, const char* statement_name, const char* module, db_stmt_no* stmt_no,
                       struct sqlda* parameters, struct sqlda* results);
/* Runs a text without parameters at once; flags are 1. */
void dbpp_execute_imm(struct sqlca* ca, const char* sql, unsigned int flags);

/* Cursors, by name (at most 31 characters). options: CUR_DYNAMIC_SCROLL, CUR_NOSCROLL,
   CUR_INSENSITIVE. */
void dbpp_declare(struct sqlca* ca, const char* cursor, const char* statement_name, const char* module,
                  db_stmt_no* stmt_no, unsigned int options);
/* statement_name, module and stmt_no are none (the cursor knows its statement); the last
   three are 0. */
void dbpp_open(struct sqlca* ca, const char* cursor, const char* statement_name, const char* module,
               db_stmt_no* stmt_no, struct sqlda* parameters, unsigned int block_size, unsigned int isolation,
               unsigned int options);
void dbpp_close(struct sqlca* ca, const char* cursor);
/* kind CUR_ABSOLUTE or CUR_RELATIVE; the descriptor may be none (move only); the last two
   are 0. A move outside the rows gives SQLE_NOTFOUND, leaves the cursor after the last or
   before the first row, and sets the row count to the step from the position asked for to
   the one reached: negative when the move went past the end, positive when it went past the
   start, 0 when the position is valid but holds no row. */
void dbpp_fetch(struct sqlca* ca, const char* cursor, unsigned int kind, int32_t offset, struct sqlda* descriptor,
                int16_t block_size, unsigned int options);
/* Inserts a row through a single-table cursor; the stored row (generated key and defaults
   included) is written into into_descriptor when given. */
void dbpp_put_into(struct sqlca* ca, const char* cursor, struct sqlda* values, struct sqlda* into_descriptor);
void dbpp_update(struct sqlca* ca, const char* cursor, struct sqlda* values);
/* The last two arguments are none. */
void dbpp_delete(struct sqlca* ca, const char* cursor, const char* owner, const char* table);
/* Reads a piece of a long value of the current row: column counts from 1, offset in bytes.
   The first variable of descriptor (DT_BINARY / DT_VARCHAR / DT_STRING ...) receives up to
   sqllen bytes; its indicator is < 0 for NULL, > 0 when more follows, else 0; the row count
   is the value's total length. flags are 0. */
void dbpp_get_data(struct sqlca* ca, const char* cursor, unsigned int column, uint32_t offset, struct sqlda* descriptor,
                   unsigned int flags);

/* Descriptor areas. alloc_sqlda gives every variable an indicator of its own; none means
   out of memory. fill_sqlda allocates data buffers by type and length (none for long types
   of length 0) and returns the descriptor, or none when out of memory. */
struct sqlda* alloc_sqlda(unsigned int numvar);
struct sqlda* fill_sqlda(struct sqlda* descriptor);
void free_sqlda(struct sqlda* descriptor);
void free_filled_sqlda(struct sqlda* descriptor);

#ifdef __cplusplus
}
#endif

#endif /* DBLIB7_H */
