/*
 * Prepares one statement at a time on a database object, runs it or opens a cursor on it, and
 * converts between its descriptors and the caller's parameters, variants or record slots. Text
 * goes through Prepare, which gets FOutDesc for result columns and FBindDesc for parameters; then
 * Execute or SaOpen sends the bound values. Fetch fills FOutDesc, ReadColumn takes values out of
 * it, and WriteColumn followed by PutRow sends a row back through the cursor. Cursor, statement
 * number, both descriptors and saved lengths belong together, so they are released and replaced in
 * a fixed order. Without a database object the main operations return quietly.
 */
#include "dataaccess/TSaDsBase.h"

#include "dataaccess/SaException.h"
#include "dataaccess/SaMessages.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaDbBase.h"
#include "dataaccess/TSaVarConv.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

namespace {

// Shared by all statements in the process and atomic, so objects on different threads still get
// distinct cursor names such as st1 and st2.
std::atomic<uint32_t> CursorCounter{0};

// A descriptor can report more columns (sqld) than it has room for (sqln); the smaller number
// keeps loops inside sqlvar. With sqld 12 and sqln 10 it gives 10, and a null descriptor gives 0.
int VarCount(const SQLDA* da) { return da ? std::min<int>(da->sqld, da->sqln) : 0; }

// Collects the pieces of a long value.
struct TPieces {
    std::string Bytes;
    bool Null = false;
    bool Started = false;
    std::exception_ptr Failure; // raised once the gateway has returned
};

// Called by the gateway for each piece: nothing may unwind into it, so a failure (no memory for
// the value) is kept for the caller and the remaining pieces are ignored.
int32_t ReadPiece(void* userData, const void* piece, int32_t length, int32_t offset, int32_t total, void*) {
    auto* pieces = static_cast<TPieces*>(userData);
    if (pieces->Failure) return 0;
    try {
        // A negative total marks NULL; a total of 0 is an empty value, which stays distinct from
        // it.
        if (total < 0) {
            pieces->Null = true;
            return 0;
        }
        if (!pieces->Started) {
            // The first piece sizes the buffer for the whole value, so later pieces are copied to
            // their offset without reallocating. Bytes that no piece covers stay zero.
            pieces->Bytes.assign(size_t(total), '\0');
            pieces->Started = true;
        }
        if (offset < 0 || length <= 0 || !piece) return 0;
        // Clips a piece to the announced total: with total 10, offset 8 and length 5, end is 10
        // and two bytes are copied.
        size_t end = std::min(size_t(offset) + size_t(length), pieces->Bytes.size());
        if (size_t(offset) < end) std::memcpy(pieces->Bytes.data() + offset, piece, end - size_t(offset));
    } catch (...) {
        pieces->Failure = std::current_exception();
    }
    return 0;
}

[[noreturn]] void Unsupported(int type) {
    RaiseSaError(SaException::ekGateway, 0, SaFormat(SaMsg::UnsupportedType, "SQLType=" + std::to_string(type)));
}

} // namespace

TSaDsBase::TSaDsBase(TSaDbBase* dbBase) : FDbBase(dbBase) {}

TSaDsBase::~TSaDsBase() {
    // An exception leaving a destructor would terminate the program.
    try {
        UnPrepare();
    } catch (...) {
        // Releasing failures are not reported.
    }
}

void TSaDsBase::SetDbBase(TSaDbBase* dbBase) {
    if (dbBase == FDbBase) return;
    // Must run before FDbBase changes, because statement and descriptors are released through the
    // object that created them.
    UnPrepare();
    FDbBase = dbBase;
}

// Gives null for an index outside the descriptor; ReadColumn and WriteColumn then do nothing, so a
// target keeps its former value.
sqlvar* TSaDsBase::Var(bool result, int index) const {
    SQLDA* da = result ? FOutDesc : FBindDesc;
    if (index < 0 || index >= VarCount(da)) return nullptr;
    return &da->sqlvar[index];
}

// Resets the fields even when the gateway call fails, so the next Prepare starts from an empty
// state. It leaves FBindDesc alone; Prepare frees that earlier, while FStmtNo is still valid.
void TSaDsBase::ReleaseStatement() {
    FSavedLens.clear();
    try {
        FDbBase->SaPrepare(false, false, true, FCursorName, FSqlText, &FStmtNo, nullptr, &FOutDesc, FCursorFlags);
    } catch (...) {}
    FOutDesc = nullptr;
    FStmtNo = 0;
    FCursorName.clear();
    FSqlText.clear();
}

// Keeps the prepared statement when text and flags are both unchanged and renews only the
// parameter descriptor. An empty text just releases what was prepared. It closes an open cursor
// only when the statement changes, so callers close theirs first.
void TSaDsBase::Prepare(const std::string& text, int flags, TSaParams* params) {
    if (!FDbBase) return;
    if (FBindDesc) {
        FDbBase->SaDescBind(FStmtNo, FBindFilled, &FBindDesc);
        FBindDesc = nullptr;
    }
    FBindFilled = false;

    if (text != FSqlText || flags != FCursorFlags) {
        CloseCursor();
        if (!FSqlText.empty() || FStmtNo != 0 || FOutDesc) ReleaseStatement();
        FCursorFlags = flags;
        if (!text.empty()) {
            FCursorName = "st" + std::to_string(++CursorCounter);
            try {
                FDbBase->SaPrepare(true, false, true, FCursorName, text, &FStmtNo, nullptr, &FOutDesc, flags);
            } catch (const SaException& e) {
                // The engine declares no cursor for a statement without result columns; such a
                // statement is prepared all the same and runs through Execute.
                bool noCursor = e.SqlCode == SQLE_INVALID_STATEMENT && FStmtNo != 0 && FOutDesc && FOutDesc->sqld == 0;
                if (!noCursor) {
                    // Give back whatever the failed prepare left behind.
                    ReleaseStatement();
                    throw;
                }
            } catch (...) {
                ReleaseStatement();
                throw;
            }
            // Stored only after success: a text whose prepare failed is never taken for a prepared
            // one on the next call.
            FSqlText = text;
            for (int i = 0; i < VarCount(FOutDesc); ++i) FSavedLens.push_back(FOutDesc->sqlvar[i].sqllen);
        }
    }
    if (!FSqlText.empty()) DescribeParams(params);
}

// Types are settled for each variable first, and SaFillDa follows for the whole descriptor.
// Without a parameter list, or with no variables, FBindFilled stays false and BindParams writes
// nothing.
void TSaDsBase::DescribeParams(TSaParams* params) {
    FDbBase->SaDescBind(FStmtNo, false, &FBindDesc);
    int count = VarCount(FBindDesc);
    if (!params || count == 0) return;
    for (int i = 0; i < count; ++i) {
        sqlvar& var = FBindDesc->sqlvar[i];
        if (i >= params->Count()) continue;
        TSaParam& param = (*params)[i];
        param.Direction = TSaVarConv::Direction(var);
        TSaVarConv::DeriveParamType(var, param, FDbBase->BlankPaddingOff(), FDbBase->Translator);
    }
    FDbBase->SaFillDa(FBindDesc);
    FBindFilled = true;
}

void TSaDsBase::BindParams(TSaParams* params) {
    if (!params || !FBindFilled) return;
    int count = std::min(VarCount(FBindDesc), params->Count());
    for (int i = 0; i < count; ++i) {
        TSaParam& p = (*params)[i];
        if (p.Direction != pdInput && p.Direction != pdInputOutput) continue;
        // A value taken from a record column is written straight from its slot, others go through
        // a variant.
        if (p.FromColumn()) {
            WriteColumn(false, i, FDbBase->Translator, p.Data());
        } else {
            WriteColumn(false, i, FDbBase->Translator, p.Value());
        }
    }
}

void TSaDsBase::ReadOutParams(TSaParams* params) {
    if (!params) return;
    // Output parameters take result columns in order, input ones use none up: for input, output,
    // input-output, the second parameter reads column 0 and the third column 1.
    int next = 0;
    for (int i = 0; i < params->Count() && next < VarCount(FOutDesc); ++i) {
        TSaParam& p = (*params)[i];
        if (p.Direction != pdOutput && p.Direction != pdInputOutput) continue;
        TVariant value;
        ReadColumn(true, next++, FDbBase->Translator, value);
        p.SetValue(value);
    }
}

void TSaDsBase::ExecImmediate(const std::string& text) {
    if (!FDbBase) return;
    CloseCursor();
    // An immediate text has no parameters: nothing to fill in for the monitor.
    FDbBase->MonitorExecute(this, nullptr, text);
    FDbBase->SaExecImm(text);
    FDbBase->CommitUnlessInTransaction();
}

void TSaDsBase::Execute(TSaParams* params) {
    if (!FDbBase) return;
    BindParams(params);
    // Cleared first, so a failing statement does not leave the count of the previous one.
    FRowCount = 0;
    FDbBase->MonitorExecute(this, FBindDesc, FSqlText);
    FDbBase->SaExec(FStmtNo, FBindDesc, FOutDesc);
    // Count and output values are picked up before the commit, while they still belong to this
    // statement.
    FRowCount = FDbBase->SaGetSqlCount();
    ReadOutParams(params);
    FDbBase->CommitUnlessInTransaction();
}

void TSaDsBase::ExecSql(const std::string& text, TSaParams* params) {
    if (!FDbBase) return;
    CloseCursor();
    FDbBase->MonitorPrepare(this, text);
    Prepare(text, 0, params);
    Execute(params);
}

void TSaDsBase::OpenCursor(const std::string& text, int flags, TSaParams* params) {
    if (!FDbBase) return;
    CloseCursor();
    // Must be worked out before Prepare, which sets FSqlText to the new text and would make the
    // comparison true every time.
    bool reopening = !text.empty() && text == FSqlText;
    FDbBase->MonitorPrepare(this, text);
    Prepare(text, flags, params);
    // No result columns means there is nothing to open: the statement runs once, FCursorOpen stays
    // false and Fetch reports fsNotFound.
    if (VarCount(FOutDesc) == 0) {
        Execute(params);
        return;
    }
    BindParams(params);
    FDbBase->MonitorExecute(this, FBindDesc, text);
    FDbBase->SaOpen(true, FCursorName, FBindDesc);
    FCursorOpen = true;
    if (reopening && !(flags & cfNoScroll)) {
        // Absolute 0 is the position before the first row; no descriptor is passed, so no data is
        // read.
        FDbBase->SaFetch(FCursorName, nullptr, 0, true);
        if (flags & cfInsensitive) FDbBase->SaFetch(FCursorName, nullptr, 0, true);
    }
}

void TSaDsBase::CloseCursor() {
    if (!FCursorOpen) return;
    // Cleared before the call, so a close that throws is not tried again.
    FCursorOpen = false;
    if (FDbBase) FDbBase->SaOpen(false, FCursorName, nullptr);
}

// Without withData the cursor moves but FOutDesc keeps its contents. A closed cursor looks like
// the end of the data.
int TSaDsBase::Fetch(bool withData, bool absolute, int offset) {
    if (!FDbBase || !FCursorOpen) return fsNotFound;
    return FDbBase->SaFetch(FCursorName, withData ? FOutDesc : nullptr, offset, absolute);
}

void TSaDsBase::PutRow() {
    if (!FDbBase || !FCursorOpen) return;
    FRowCount = 0;
    // The row sent is whatever FOutDesc holds, so the columns must have been written with
    // WriteColumn(true, ...) beforehand.
    FDbBase->SaCursChange(FCursorName, SA_CURS_PUT, FOutDesc, FOutDesc);
    FRowCount = FDbBase->SaGetSqlCount();
    FDbBase->CommitUnlessInTransaction();
}

void TSaDsBase::RestoreCharLengths() {
    for (int i = 0; i < VarCount(FOutDesc) && i < int(FSavedLens.size()); ++i) {
        sqlvar& var = FOutDesc->sqlvar[i];
        // The mask drops the nullable flag, so nullable and non-nullable character columns both
        // match.
        int type = var.sqltype & DT_TYPES;
        if (type == DT_FIXCHAR || type == DT_STRING) var.sqllen = FSavedLens[size_t(i)];
    }
}

std::string TSaDsBase::ReadLongData(int index, bool& isNull) {
    TPieces pieces;
    // The gateway numbers columns from 1, the descriptor from 0.
    FDbBase->SaGetData(FCursorName, index + 1, &pieces, &ReadPiece, nullptr);
    if (pieces.Failure) std::rethrow_exception(pieces.Failure);
    isNull = pieces.Null;
    return std::move(pieces.Bytes);
}

template <typename Target>
void TSaDsBase::ReadColumnInto(bool fromResult, int index, TSaTranslator translator, Target&& target) {
    sqlvar* var = Var(fromResult, index);
    if (!var) return;
    // Long values are fetched in pieces from the cursor's current row, so they must be read before
    // the cursor moves. NULLs and short values come from the descriptor alone.
    if (!TSaVarConv::IsNull(*var) && TSaVarConv::IsLongData(*var)) {
        if (!FDbBase) return;
        bool isNull = false;
        std::string bytes = ReadLongData(index, isNull);
        // Binary in either the current or the described type is enough to keep the bytes from
        // being treated as text.
        bool isText =
            TSaColumnSlot::CurrentType(*var) != DT_LONGBINARY && TSaColumnSlot::DescribedType(*var) != DT_LONGBINARY;
        TSaVarConv::ReadLong(bytes, isNull, isText, translator, target);
        return;
    }
    TSaVarConv::Read(*var, translator, target);
}

void TSaDsBase::ReadColumn(bool fromResult, int index, TSaTranslator translator, TVariant& value) {
    ReadColumnInto(fromResult, index, translator, value);
}

void TSaDsBase::ReadColumn(bool fromResult, int index, TSaTranslator translator, uint8_t* slot) {
    ReadColumnInto(fromResult, index, translator, slot);
}

void TSaDsBase::WriteColumn(bool toResult, int index, TSaTranslator translator, const TVariant& value) {
    if (sqlvar* var = Var(toResult, index)) TSaVarConv::Write(*var, translator, value);
}

void TSaDsBase::WriteColumn(bool toResult, int index, TSaTranslator translator, const uint8_t* slot) {
    if (sqlvar* var = Var(toResult, index)) TSaVarConv::Write(*var, translator, slot);
}

// Lays the columns out one after another in a record: slot sizes 5 and 9 give offsets 0 and 5, and
// the next column starts at 14. A negative indicator on any column gives 0 and an empty list.
int TSaDsBase::DescribeColumns(std::vector<TSaFieldDesc>& descs) {
    descs.clear();
    int count = VarCount(FOutDesc);
    if (count == 0) return 0;
    for (int i = 0; i < count; ++i) {
        const sqlvar& var = FOutDesc->sqlvar[i];
        if (var.sqlind && *var.sqlind < 0) return 0;
    }
    // Built aside and moved at the end, so an unsupported type raises with descs empty rather than
    // half filled.
    std::vector<TSaFieldDesc> out;
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        const sqlvar& var = FOutDesc->sqlvar[i];
        TSaFieldDesc d;
        d.Index = i;
        // A name that fills the whole array has no terminator, hence the bounded length.
        d.Name.assign(var.sqlname.data, strnlen(var.sqlname.data, sizeof var.sqlname.data));
        d.Offset = offset;
        d.SlotSize = TSaColumnSlot::SlotSize(var);
        d.IsLong = TSaColumnSlot::IsLong(var);
        d.Nullable = (var.sqltype & DT_NULLS_ALLOWED) != 0;
        d.SqlType = var.sqltype;
        d.SqlLen = var.sqllen;
        int len = var.sqllen;
        switch (TSaColumnSlot::DescribedType(var)) {
        case DT_DATE: d.FieldType = ftDate; break;
        case DT_TIME: d.FieldType = ftTime; break;
        case DT_TIMESTAMP: d.FieldType = ftDateTime; break;
        case DT_VARCHAR:
            // The described length counts 3 bytes besides the data, so both the limit and DataSize
            // allow for them: 43 gives a DataSize of 40.
            d.FieldType = len <= TSaColumnSlot::ShortMaxBytes + 3 ? ftString : ftBlob;
            d.DataSize = len - 3;
            break;
        case DT_FIXCHAR:
            d.FieldType = len <= TSaColumnSlot::ShortMaxBytes ? ftString : ftMemo;
            // A DT_STRING length includes the terminating zero: 21 gives 20, while DT_FIXCHAR
            // keeps 21.
            d.DataSize = len - (TSaColumnSlot::CurrentType(var) == DT_STRING ? 1 : 0);
            break;
        case DT_LONGVARCHAR: d.FieldType = ftMemo, d.DataSize = 65535; break;
        case DT_DOUBLE:
        case DT_FLOAT: d.FieldType = ftFloat; break;
        case DT_DECIMAL: {
            int precision = DECIMAL_PRECISION(len), scale = DECIMAL_SCALE(len);
            // ftBCD holds at most 4 decimals, and its DataSize carries the scale. Precision 19
            // with scale 4 gives ftBCD and DataSize 4; precision 10 with scale 6 gives ftFMTBcd
            // and DataSize 0.
            d.FieldType = scale > 4 || precision > 19 ? ftFMTBcd : ftBCD;
            d.DataSize = d.FieldType == ftBCD ? scale : 0;
            d.Precision = precision;
            break;
        }
        case DT_INT:
        case DT_UNSINT: d.FieldType = ftInteger; break;
        case DT_SMALLINT:
        case DT_TINYINT: d.FieldType = ftSmallint; break;
        case DT_BINARY:
            d.FieldType = len <= TSaColumnSlot::ShortMaxBytes + 3 ? ftVarBytes : ftBlob;
            d.DataSize = len - 3;
            break;
        case DT_LONGBINARY: d.FieldType = ftBlob, d.DataSize = 65535; break;
        case DT_BIGINT:
        case DT_UNSBIGINT: d.FieldType = ftLargeint; break;
        case DT_UNSSMALLINT: d.FieldType = ftWord; break;
        case DT_BIT: d.FieldType = ftBoolean; break;
        default: Unsupported(TSaColumnSlot::DescribedType(var));
        }
        offset += d.SlotSize;
        out.push_back(std::move(d));
    }
    descs = std::move(out);
    return count;
}
