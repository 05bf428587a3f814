// The exports that run SQL: statements, cursors, descriptors, long values in pieces and the
// server-side variables that assemble long values.
#include "TClientLib.h"
#include "TGateFault.h"
#include "TSaDescriber.h"
#include "TSaLimits.h"
#include "TSaRequest.h"
#include "TStaticDa.h"
#include "esqlgate.h"

#include <cstring>
#include <string>

namespace {

// A statement is prepared, declared, executed and dropped under this same module name.
constexpr const char* Module = "esqlgate";

// The text must not be null, so callers test that first. A length of exactly max is still
// accepted.
bool TooLong(const char* text, size_t max) { return std::strlen(text) > max; }

// The declare option for the program's cursor options.
unsigned int DeclareOption(int32_t cursorOptions) {
    // When both options are set, no-scroll wins; with neither, the cursor is a dynamic scroll one.
    if (cursorOptions & SA_CURSOR_NO_SCROLL) return CUR_NOSCROLL;
    if (cursorOptions & SA_CURSOR_INSENSITIVE) return CUR_INSENSITIVE;
    return CUR_DYNAMIC_SCROLL;
}

// Frees the descriptor and clears the caller's pointer, so a second release does nothing. The
// filled flag must match how the descriptor was described, since it decides how Free releases it.
void Release(const TSaRequest& request, SQLDA** slot, bool filled) {
    if (!slot || !*slot) return;
    request.Free(*slot, filled);
    *slot = nullptr;
}

int32_t Prepare(sa_ctx* ctx, int32_t fillParams, int32_t fillResults, int32_t fixedText, const char* cursor,
                const char* sql, db_stmt_no* stmtNo, SQLDA** params, SQLDA** results, int32_t cursorOptions) {
    // The arguments are tested before the request is made, so a -3 from here has not touched the
    // engine.
    if (!sql || TooLong(sql, TSaLimits::MaxText) || !stmtNo) return -3;
    if (cursor && TooLong(cursor, TSaLimits::MaxText)) return -3;
    TSaRequest request(ctx);
    const TClientApi& api = request.Api();
    // Writes the new statement number to *stmtNo, which the describer and the declare below use.
    // If one of those steps fails, the statement is not dropped here; the caller holds its number
    // and can pass it to Unprepare.
    TSaRequest::Need(api.dbpp_prepare_describe)(request.Ca(), nullptr, Module, stmtNo, sql, nullptr, nullptr, 3, 0);
    request.Check();
    const TSaDescriber describer(request, stmtNo);
    if (params) describer.Describe(TSaDescriber::KindParameters, fillParams, fixedText, params);
    // Results are described and the cursor declared only as a pair: without a cursor name, or
    // without a results slot, the statement is prepared for sa_exec alone.
    if (results && cursor) {
        describer.Describe(TSaDescriber::KindResults, fillResults, fixedText, results);
        TSaRequest::Need(api.dbpp_declare)(request.Ca(), cursor, nullptr, Module, stmtNo, DeclareOption(cursorOptions));
        request.Check();
    }
    return 0;
}

int32_t Unprepare(sa_ctx* ctx, int32_t fillParams, int32_t fillResults, db_stmt_no* stmtNo, SQLDA** params,
                  SQLDA** results) {
    TSaRequest request(ctx);
    // The descriptors are freed ahead of the drop, so they are gone even when dropping the
    // statement fails.
    Release(request, results, fillResults);
    Release(request, params, fillParams);
    // Number 0 stands for no prepared statement, in which case only the descriptors are released.
    if (stmtNo && *stmtNo != 0) {
        db_stmt_no stmt = *stmtNo; // the caller's number is left as it was
        TSaRequest::Need(request.Api().dbpp_dropstmt)(request.Ca(), nullptr, Module, &stmt);
        request.Check();
    }
    return 0;
}

// Prepares a text (describe kind 2, as sa_set's statements are prepared), runs it with the
// given parameters and drops it again.
void RunPrepared(const TSaRequest& request, const char* sql, SQLDA* params) {
    const TClientApi& api = request.Api();
    // Both entry points are looked up before the prepare; a missing one would otherwise be noticed
    // with a statement already prepared and left undropped.
    const auto drop = TSaRequest::Need(api.dbpp_dropstmt);
    const auto execute = TSaRequest::Need(api.dbpp_execute_into);
    db_stmt_no stmt = 0;
    TSaRequest::Need(api.dbpp_prepare_describe)(request.Ca(), nullptr, Module, &stmt, sql, nullptr, nullptr, 2, 0);
    request.Check();
    execute(request.Ca(), nullptr, Module, &stmt, params, nullptr);
    const int32_t code = request.Ca()->sqlcode;
    drop(request.Ca(), nullptr, Module, &stmt);
    // Only an error of the execute is put back over the drop's code. If the execute gives -200 and
    // the drop 0, Check sees -200; if the execute gives 100 and the drop 0, Check sees 0. An error
    // of the drop after a good execute is reported too.
    if (code < 0) request.Ca()->sqlcode = code;
    request.Check();
}

void RunImmediate(const TSaRequest& request, const std::string& sql) {
    TSaRequest::Need(request.Api().dbpp_execute_imm)(request.Ca(), sql.c_str(), 1);
    request.Check();
}

// The piece buffer of binary descriptors: a 16-bit length, then the bytes.
struct TPiece {
    // The length must stand directly before the bytes, as the descriptor points at the whole
    // struct. Being 16 bits, it limits a piece to 32767 bytes.
    int16_t Length;
    char Data[TSaLimits::MaxPiece];
};

// Fills a new server-side variable with the pieces the writer gives.
int32_t AssembleVariable(const TSaRequest& request, const std::string& name, bool binary, void* userData,
                         int32_t totalLength, sa_piece_writer writer, void* parameter) {
    // The name becomes part of the statement text, because a variable's name cannot be bound as a
    // parameter.
    RunImmediate(request, "CREATE VARIABLE " + name + (binary ? " LONG BINARY" : " LONG VARCHAR"));
    RunImmediate(request, "SET " + name + " = ''");
    // For a variable v this is "SET v = v || sUniBuf": each round loads one piece into sUniBuf and
    // appends it on the server, so the whole value is never held here.
    const std::string append = "SET " + name + " = " + name + " || sUniBuf";
    const int32_t maxPiece = binary ? TSaLimits::MaxBinaryAppend : TSaLimits::MaxTextAppend;

    TPiece piece{};
    char text[TSaLimits::MaxText];
    int16_t indicator = 0;
    int32_t offset = 0;
    for (;;) {
        // If maxPiece were 100 and totalLength 250, the limits would be 100, 100 and 50, and the
        // loop would end at offset 250. A total of 0 or less still calls the writer once, with
        // limit 0.
        const int32_t limit = std::min(maxPiece, std::max(0, totalLength - offset));
        void* buffer = binary ? static_cast<void*>(piece.Data) : static_cast<void*>(text);
        const int32_t n = writer(userData, offset, buffer, limit, binary ? 1 : 0, parameter);
        // A negative answer from the writer ends the assembly with result 0; the variable stays on
        // the server with the pieces appended so far.
        if (n < 0) return 0;
        // Tested before n serves as a 16-bit length or as an index into text.
        if (n > limit) return -3;
        offset += n;
        if (binary) {
            piece.Length = static_cast<int16_t>(n);
            TStaticDa& da = TStaticDa::BinaryWriter();
            // The descriptor only points at the local piece and indicator, so both pointers must
            // be set before the statement that reads :rcPiece runs.
            da.Var().sqldata = &piece;
            da.Var().sqlind = &indicator;
            RunPrepared(request, "CREATE VARIABLE sUniBuf LONG BINARY", nullptr);
            RunPrepared(request, "SET sUniBuf = :rcPiece", da.Da());
        } else {
            // Text pieces carry no length field; the terminator marks where this piece ends.
            text[n] = '\0';
            TStaticDa& da = TStaticDa::TextWriter();
            da.Var().sqldata = text;
            da.Var().sqlind = &indicator;
            RunPrepared(request, "CREATE VARIABLE sUniBuf LONG VARCHAR", nullptr);
            RunPrepared(request, "SET sUniBuf = :sBuf", da.Da());
        }
        RunImmediate(request, append);
        // Dropped in every round, because the next round creates sUniBuf again.
        RunPrepared(request, "DROP VARIABLE sUniBuf", nullptr);
        // An empty piece also ends the loop, so a writer with less data than totalLength announced
        // does not keep it running.
        if (n == 0 || offset >= totalLength) return 0;
    }
}

} // namespace

extern "C" {

int32_t sa_prepare(sa_ctx* ctx, int32_t prepare, int32_t fill_params, int32_t fill_results, int32_t fixed_text,
                   const char* cursor, const char* sql, db_stmt_no* stmt_no, SQLDA** params, SQLDA** results,
                   int32_t cursor_options) {
    return GateGuard([&] {
        return prepare ? Prepare(ctx, fill_params, fill_results, fixed_text, cursor, sql, stmt_no, params, results,
                                 cursor_options)
                       : Unprepare(ctx, fill_params, fill_results, stmt_no, params, results);
    });
}

int32_t sa_open(sa_ctx* ctx, int32_t open, const char* cursor, SQLDA* params) {
    return GateGuard([&] {
        if (!cursor) return -3;
        TSaRequest request(ctx);
        // The parameters matter only for opening; closing needs just the cursor name.
        if (open)
            TSaRequest::Need(request.Api().dbpp_open)(request.Ca(), cursor, nullptr, nullptr, nullptr, params, 0, 0, 0);
        else TSaRequest::Need(request.Api().dbpp_close)(request.Ca(), cursor);
        request.Check();
        return 0;
    });
}

int32_t sa_fetch(sa_ctx* ctx, const char* cursor, SQLDA* results, int32_t absolute, int32_t offset) {
    return GateGuard([&] {
        if (!cursor) return -3;
        TSaRequest request(ctx);
        TSaRequest::Need(request.Api().dbpp_fetch)(request.Ca(), cursor, absolute ? CUR_ABSOLUTE : CUR_RELATIVE, offset,
                                                   results, 0, 0);
        // Warnings (100 no row, 104 row changed) are failures here too: the caller reads the code.
        return request.Ca()->sqlcode != 0 ? -2 : 0;
    });
}

int32_t sa_curschange(sa_ctx* ctx, const char* cursor, int32_t operation, SQLDA* da, SQLDA* da2) {
    return GateGuard([&] {
        // This range test is what lets the default branch below mean delete, given that the three
        // operation constants are consecutive. The second descriptor is used by put alone.
        if (!cursor || operation < SA_CURS_PUT || operation > SA_CURS_DELETE) return -3;
        TSaRequest request(ctx);
        const TClientApi& api = request.Api();
        switch (operation) {
        case SA_CURS_PUT: TSaRequest::Need(api.dbpp_put_into)(request.Ca(), cursor, da, da2); break;
        case SA_CURS_UPDATE: TSaRequest::Need(api.dbpp_update)(request.Ca(), cursor, da); break;
        default: TSaRequest::Need(api.dbpp_delete)(request.Ca(), cursor, nullptr, nullptr); break;
        }
        request.Check();
        return 0;
    });
}

int32_t sa_fillda(sa_ctx* ctx, SQLDA* da) {
    return GateGuard([&] {
        if (!da) return -3;
        TSaRequest request(ctx);
        // fill_sqlda signals failure by a null result, not through the sqlca, so this is answered
        // with -3 and without Check.
        return TSaRequest::Need(request.Api().fill_sqlda)(da) ? 0 : -3;
    });
}

// The statement is not dropped here, so the same number can be run repeatedly until sa_prepare is
// called with prepare 0.
int32_t sa_exec(sa_ctx* ctx, db_stmt_no stmt_no, SQLDA* params, SQLDA* results) {
    return GateGuard([&] {
        TSaRequest request(ctx);
        // The results are passed only together with parameters.
        TSaRequest::Need(request.Api().dbpp_execute_into)(request.Ca(), nullptr, Module, &stmt_no, params,
                                                          params ? results : nullptr);
        request.Check();
        return 0;
    });
}

int32_t sa_execimm(sa_ctx* ctx, const char* sql) {
    return GateGuard([&] {
        if (!sql || TooLong(sql, TSaLimits::MaxText)) return -3;
        TSaRequest request(ctx);
        RunImmediate(request, sql);
        return 0;
    });
}

int32_t sa_descbind(sa_ctx* ctx, db_stmt_no stmt_no, int32_t fill, int32_t fixed_text, SQLDA** slot) {
    return GateGuard([&] {
        if (!slot) return -3;
        TSaRequest request(ctx);
        // The slot's content picks the action: a descriptor is freed, a null pointer gets a new
        // one. The caller must therefore set the pointer to null before the first call, and pass
        // the same fill for both.
        if (*slot) Release(request, slot, fill);
        else TSaDescriber(request, &stmt_no).Describe(TSaDescriber::KindParameters, fill, fixed_text, slot);
        return 0;
    });
}

int32_t sa_getdata(sa_ctx* ctx, const char* cursor, int32_t column, void* user_data, sa_piece_reader reader,
                   void* parameter) {
    return GateGuard([&] {
        if (!ctx || !cursor || !user_data || !reader) return -3;
        if (TooLong(cursor, TSaLimits::MaxName)) return -3;
        TSaRequest request(ctx);
        const auto getData = TSaRequest::Need(request.Api().dbpp_get_data);
        TStaticDa& da = TStaticDa::PieceReader();
        TPiece piece{};
        int16_t indicator = 0;
        uint32_t offset = 0;
        for (;;) {
            da.Var().sqldata = &piece;
            da.Var().sqlind = &indicator;
            getData(request.Ca(), cursor, static_cast<unsigned int>(column), offset, da.Da(), 0);
            // A failed read leaves here, before the reader is given a piece.
            request.Check();
            // A negative indicator means the value is NULL, which the reader sees as total -1. The
            // reader is called at least once, also for NULL, and has no say in whether the loop
            // goes on.
            const int32_t total = indicator < 0 ? -1 : SQLCOUNT(request.Ca());
            reader(user_data, piece.Data, piece.Length, static_cast<int32_t>(offset), total, parameter);
            // Zero means the value ended with this piece, a positive indicator that it was cut off
            // and more follows. If pieces held 100 bytes, a value of 250 would be read at offsets
            // 0, 100 and 200.
            if (indicator <= 0) return 0;
            offset += static_cast<uint32_t>(piece.Length);
        }
    });
}

int32_t sa_set(sa_ctx* ctx, int32_t operation, const char* name, int32_t binary, void* user_data, int32_t total_length,
               sa_piece_writer writer, void* parameter) {
    return GateGuard([&] {
        if (!name) return -3;
        // Only creating needs the writer and its data; dropping works from the name alone.
        if (operation == SA_SET_CREATE && (!user_data || !writer)) return -3;
        if (TooLong(name, TSaLimits::MaxName)) return -3;
        TSaRequest request(ctx);
        if (operation == SA_SET_DROP) {
            RunImmediate(request, std::string("DROP VARIABLE ") + name);
            return 0;
        }
        // An operation other than create or drop does nothing and still answers 0.
        if (operation != SA_SET_CREATE) return 0;
        return AssembleVariable(request, name, binary, user_data, total_length, writer, parameter);
    });
}

} // extern "C"
