/*
 * Runs one engine connection through a gateway library that is loaded on first need. Statement
 * calls share a pattern: make sure the gateway is there, call its export with FHandle, and hand
 * the return code to CheckResult, which raises the error together with the statement's text.
 * SaPrepare records those texts by statement number and cursor name, and later calls look them up.
 * Closing the connection has to come before unloading the gateway, since the disconnect call
 * itself goes through it. Callbacks arrive in GatewayCallback, which finds the object through the
 * pointer given to sa_connect.
 */
#include "dataaccess/TSaDbBase.h"

#include "core/DateTime.h"
#include "core/Text.h"
#include "dataaccess/SaException.h"
#include "dataaccess/SaMessages.h"
#include "dataaccess/SaMonitorText.h"
#include "dataaccess/TSaDsBase.h"
#include "dataaccess/TSaGateway.h"
#include "dataaccess/TSaVarConv.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int ErrorTextSize = 11000;
constexpr const char* MonitorChannel = "KWTSASQLMonitor";

// The gateway's flags are passed as -1 for true and 0 for false.
int32_t Bool(bool value) { return value ? -1 : 0; }

// "cn" with the current hour, minute, second and millisecond, e.g. cn9_5_7_30.
std::string ConnectionName() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return "cn" + std::to_string(local.tm_hour) + "_" + std::to_string(local.tm_min) + "_" +
           std::to_string(local.tm_sec) + "_" + std::to_string(ms);
}

} // namespace

TSaDbBase::TSaDbBase() { FMonitor.SetFileMap(MonitorChannel); }

// The order matters: Activate(false) needs the gateway that UnloadGateway then releases.
TSaDbBase::~TSaDbBase() {
    Activate(false);
    FMonitor.SetActive(false);
    UnloadGateway();
}

void TSaDbBase::SetSaVersion(TSaVersion version) {
    if (version == FSaVersion) return;
    // Both calls must run while FSaVersion still names the loaded library. The new one is loaded
    // by the next operation that calls LoadGateway, so a wrong version shows up there and not
    // here.
    Activate(false);
    UnloadGateway();
    FSaVersion = version;
}

void TSaDbBase::SetSaSysDllPath(const std::string& folder) {
    if (folder == FSaSysDllPath) return;
    Activate(false);
    UnloadGateway();
    FSaSysDllPath = folder;
}

void TSaDbBase::LoadGateway() {
    if (FGateway) return;
    std::string folder = FSaSysDllPath;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string name = SaGatewayLibName(FSaVersion);

    // The gateway stays in a local until sa_init_dll has succeeded. After a failure FGateway is
    // still empty, so the next operation tries to load again instead of using a library that was
    // not initialised.
    auto gateway = std::make_unique<TSaGateway>();
    int code = gateway->Load(name, folder);
    if (code == 0) {
        code = gateway->sa_init_dll(Bool(true), folder.c_str());
        if (code == 0) FGateway = std::move(gateway);
    }
    if (code == 0) return;
    if (code == SA_ERR_VERSION) RaiseSaError(SaException::ekCheck, 0, SaMsg::VersionMismatch);
    if (code == SA_ERR_NOT_FOUND) RaiseSaError(SaException::ekCheck, 0, SaMsg::NoSysLibs);
    RaiseSaError(SaException::ekCheck, 0, SaFormat(SaMsg::GatewayInitError, name, code));
}

void TSaDbBase::UnloadGateway() {
    if (!FGateway) return;
    FGateway->sa_init_dll(Bool(false), nullptr);
    FGateway.reset();
}

// With raise off a failing code is dropped silently; closing and unpreparing use this so that
// clean-up does not raise.
void TSaDbBase::CheckResult(int32_t code, bool raise, const std::string& statement) {
    if (code == 0 || !raise) return;
    switch (code) {
    case SA_ERR_ENGINE: {
        std::string buffer(ErrorTextSize, ' ');
        int32_t engineCode = FGateway ? FGateway->sa_getlasterror(FHandle, buffer.data(), ErrorTextSize) : 0;
        // Cuts the text at the first zero; strnlen keeps the search inside the buffer when there
        // is none.
        buffer.resize(strnlen(buffer.data(), buffer.size()));
        RaiseSaError(SaException::ekEngine, engineCode, SaFormat(SaMsg::SybaseError, Trim(buffer)), statement);
    }
    case SA_ERR_ARGUMENT: RaiseSaError(SaException::ekGateway, 0, SaMsg::BadParams, statement);
    case SA_ERR_UNLOAD: RaiseSaError(SaException::ekGateway, 0, SaMsg::GeneralError, statement);
    default: RaiseSaError(SaException::ekGateway, 0, SaMsg::UnknownError, statement);
    }
}

// An unknown number gives a static empty string, so the returned reference stays valid. The cursor
// overload goes from the cursor name to the statement number and then comes here.
const std::string& TSaDbBase::StatementOf(db_stmt_no stmtNo) const {
    static const std::string none;
    auto it = FStatements.find(stmtNo);
    return it == FStatements.end() ? none : it->second;
}

const std::string& TSaDbBase::StatementOf(const std::string& cursor) const {
    static const std::string none;
    auto it = FCursors.find(cursor);
    return it == FCursors.end() ? none : StatementOf(it->second);
}

void TSaDbBase::Activate(bool on) {
    if (on == FConnected) return;
    if (!on) {
        // The state is cleared before the gateway is called, so Connected() already answers false
        // to a handler that runs during the disconnect. An error from disconnecting is swallowed,
        // and the handle is dropped in either case.
        FConnected = false;
        FStatements.clear();
        FCursors.clear();
        try {
            if (FGateway)
                CheckResult(FGateway->sa_connect(Bool(false), &FHandle, nullptr, nullptr, nullptr, nullptr), true);
        } catch (...) {}
        FHandle = nullptr;
        return;
    }

    LoadGateway();
    try {
        std::string name = ConnectionName();
        std::string params = FConnectParams.BuildConnectString(FSaSysDllPath, FSaVersion);
        // Passing this as user data is what lets the static GatewayCallback reach the object, so
        // the binding must keep its address while connected; the deleted copy operations help to
        // ensure that.
        CheckResult(FGateway->sa_connect(Bool(true), &FHandle, name.c_str(), params.c_str(), this, &GatewayCallback),
                    true);
    } catch (...) {
        // The gateway hands out its context even when connecting fails; give it back.
        FGateway->sa_connect(Bool(false), &FHandle, nullptr, nullptr, nullptr, nullptr);
        FHandle = nullptr;
        throw;
    }
    FConnected = true;
    ReadDatabaseProperties();
    FMonitor.SetActive(false);
    FMonitor.SetActive(true);
}

// Learns two settings from the first row of sysinfo. If no row comes, both flags keep their
// earlier values. A blank_padding of "N" sets FBlankPaddingOff, which SaPrepare and SaDescBind
// then pass to the gateway as -1.
void TSaDbBase::ReadDatabaseProperties() {
    TSaDsBase info(this);
    info.OpenCursor("select case_sensitivity, blank_padding from sysinfo", TSaDsBase::cfNoScroll, nullptr);
    if (info.Fetch(true, false, 1) == TSaDsBase::fsOk) {
        TVariant caseSensitivity, blankPadding;
        info.ReadColumn(true, 0, Translator, caseSensitivity);
        info.ReadColumn(true, 1, Translator, blankPadding);
        FCaseSensitive = SameTextAscii(caseSensitivity.AsString(), "y");
        FBlankPaddingOff = SameTextAscii(blankPadding.AsString(), "n");
    }
    info.CloseCursor();
    if (FSaVersion >= sa70) info.ExecImmediate("SET OPTION ANSI_UPDATE_CONSTRAINTS = 'OFF'");
}

// With doSaTransactions off, a start is noted in FInTransaction and never reaches the engine,
// while a commit or rollback clears the flag and is sent. With the option on, each kind goes
// straight to the engine and the flag is not touched. Without a connection the call does nothing.
void TSaDbBase::Transact(TTransactKind kind) {
    if (!FConnected) return;
    if (!Options.Contains(doSaTransactions)) {
        if (kind == tkStart) {
            FInTransaction = true;
            return;
        }
        FInTransaction = false;
    }
    CheckResult(FGateway->sa_transact(FHandle, kind), true);
}

void TSaDbBase::CommitUnlessInTransaction() {
    // Between StartTransaction and Commit the flag is set, so the automatic commits in between are
    // skipped and the work ends in the program's own Commit.
    if (!Options.Contains(doSaTransactions) && !FInTransaction) Commit();
}

void TSaDbBase::SaPrepare(bool prepare, bool fillParams, bool fillResults, const std::string& cursor,
                          const std::string& text, db_stmt_no* stmtNo, SQLDA** paramSlot, SQLDA** resultSlot,
                          int options) {
    LoadGateway();
    // The records are removed before the call, while *stmtNo still holds the number to look up;
    // the gateway gets the pointer and may change it.
    if (!prepare && stmtNo) {
        FStatements.erase(*stmtNo);
        FCursors.erase(cursor);
    }
    int32_t r = FGateway->sa_prepare(FHandle, Bool(prepare), Bool(fillParams), Bool(fillResults),
                                     Bool(FBlankPaddingOff), cursor.empty() ? nullptr : cursor.c_str(), text.c_str(),
                                     stmtNo, paramSlot, resultSlot, options);
    if (prepare && stmtNo && *stmtNo != 0) {
        // Recorded also when only the cursor failed: the statement stays prepared.
        FStatements[*stmtNo] = text;
        if (!cursor.empty()) FCursors[cursor] = *stmtNo;
    }
    // Passing prepare as the raise flag means that a failed unprepare is ignored.
    CheckResult(r, prepare, text);
}

void TSaDbBase::SaOpen(bool open, const std::string& cursor, SQLDA* params) {
    LoadGateway();
    // A failing close is ignored, because open doubles as the raise flag.
    CheckResult(FGateway->sa_open(FHandle, Bool(open), cursor.c_str(), params), open, StatementOf(cursor));
}

int TSaDbBase::SaFetch(const std::string& cursor, SQLDA* results, int offset, bool absolute) {
    LoadGateway();
    int32_t r = FGateway->sa_fetch(FHandle, cursor.c_str(), results, Bool(absolute), offset);
    if (r == 0) return TSaDsBase::fsOk;
    if (r == SA_ERR_ENGINE) {
        // Asks for the engine's code alone, without a text buffer. Three codes are ordinary
        // outcomes of a fetch and become statuses for the caller; other codes fall through to
        // CheckResult and raise.
        switch (FGateway->sa_getlasterror(FHandle, nullptr, 0)) {
        case SQLE_NOTFOUND: return TSaDsBase::fsNotFound;
        case SQLE_NO_CURRENT_ROW: return TSaDsBase::fsNoCurrentRow;
        case SQLE_ROW_UPDATED_WARNING: return TSaDsBase::fsRowChanged;
        }
    }
    CheckResult(r, true, StatementOf(cursor));
    return TSaDsBase::fsOk;
}

void TSaDbBase::SaCursChange(const std::string& cursor, int operation, SQLDA* da, SQLDA* da2) {
    LoadGateway();
    CheckResult(FGateway->sa_curschange(FHandle, cursor.c_str(), operation, da, da2), true, StatementOf(cursor));
}

void TSaDbBase::SaFillDa(SQLDA* da) {
    LoadGateway();
    CheckResult(FGateway->sa_fillda(FHandle, da), true);
}

void TSaDbBase::SaExec(db_stmt_no stmtNo, SQLDA* params, SQLDA* results) {
    LoadGateway();
    CheckResult(FGateway->sa_exec(FHandle, stmtNo, params, results), true, StatementOf(stmtNo));
}

void TSaDbBase::SaExecImm(const std::string& text) {
    LoadGateway();
    CheckResult(FGateway->sa_execimm(FHandle, text.c_str()), true, text);
}

void TSaDbBase::SaDescBind(db_stmt_no stmtNo, bool fill, SQLDA** slot) {
    LoadGateway();
    int32_t r = FGateway->sa_descbind(FHandle, stmtNo, Bool(fill), Bool(FBlankPaddingOff), slot);
    // An error raises only when no descriptor came back. If *slot is set, the caller can work with
    // it and the code is ignored.
    CheckResult(r, *slot == nullptr, StatementOf(stmtNo));
}

void TSaDbBase::SaGetData(const std::string& cursor, int column, void* userData, sa_piece_reader reader,
                          void* parameter) {
    LoadGateway();
    CheckResult(FGateway->sa_getdata(FHandle, cursor.c_str(), column, userData, reader, parameter), true,
                StatementOf(cursor));
}

// Does not load the gateway: without one there is no request that could have set a count.
int TSaDbBase::SaGetSqlCount() { return FGateway ? FGateway->sa_getsqlcount(FHandle) : 0; }

bool TSaDbBase::Cancel() { return FGateway && FGateway->sa_cancel_request(FHandle) == 0; }

void TSaDbBase::MonitorSend(const std::string& message) {
    // With its terminating zero.
    FMonitor.Send(message.c_str(), int(message.size()) + 1);
}

void TSaDbBase::MonitorPrepare(TSaDsBase*, const std::string& text) {
    if (FMonitor.Active()) MonitorSend("-" + SaMonitorText(text));
}

void TSaDbBase::MonitorExecute(TSaDsBase* wrapper, SQLDA* params, const std::string& text) {
    if (!FMonitor.Active()) return;
    std::function<std::string(int)> value;
    if (wrapper && params && params->sqln >= 1) {
        // Takes the smaller of the described and the allocated entries, so that the array is not
        // read past its end. With sqld 3 and sqln 2 the count is 2, and the third marker is shown
        // as "?".
        int count = std::min<int>(params->sqld, params->sqln);
        value = [this, params, count](int i) -> std::string {
            if (i >= count) return "?";
            const sqlvar& var = params->sqlvar[i];
            if (TSaVarConv::IsNull(var) || !var.sqldata) return "Null";
            // A value that cannot be converted is shown as "?", so that monitoring does not make
            // the statement fail.
            try {
                TVariant v;
                TSaVarConv::Read(var, Translator, v);
                return v.IsNull() ? "Null" : "'" + v.AsString() + "'";
            } catch (...) {
                return "?";
            }
        };
    }
    MonitorSend("+" + SaMonitorText(text, value));
}

int32_t TSaDbBase::GatewayCallback(void* binding, int32_t type, void* data) {
    // Nothing may cross back into the gateway: a failing handler is ignored.
    try {
        auto* self = static_cast<TSaDbBase*>(binding);
        switch (type) {
        case SA_CB_START:
            if (self->StartRequestEvent) self->StartRequestEvent();
            break;
        case SA_CB_WAIT:
            // The wait event is offered with cancelling allowed; an answer of true asks the engine
            // to stop the request that is running.
            if (self->WaitEvent && self->WaitEvent(true)) self->Cancel();
            break;
        case SA_CB_FINISH:
            if (self->FinishRequestEvent) self->FinishRequestEvent();
            break;
        case SA_CB_MESSAGE:
            if (self->MessageEvent && data) {
                const auto* msg = static_cast<const sa_message*>(data);
                // The text is taken by its length and not up to a zero; a null pointer or a length
                // of 0 gives an empty text.
                std::string text = msg->text && msg->length > 0 ? std::string(msg->text, size_t(msg->length)) : "";
                self->MessageEvent(TSaMsgType(uint8_t(msg->type)), msg->code, text);
            }
            break;
        case SA_CB_DROPPED:
            if (self->ConnDroppedEvent) self->ConnDroppedEvent();
            break;
        case CallbackDebugMessage:
            if (self->DebugMessageEvent && data) self->DebugMessageEvent(static_cast<const char*>(data));
            break;
        }
    } catch (...) {}
    return 0;
}
