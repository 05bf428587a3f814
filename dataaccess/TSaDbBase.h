#pragma once
// The program's binding to the gateway library: loads the gateway of the engine version (by name
// through the system's search order, then from SaSysDllPath), starts the engine's client library
// through it, opens and closes the one connection, runs transactions, turns every gateway return
// code into SaException, forwards the gateway's callbacks to the six event slots, learns the
// database's case sensitivity and blank padding after connecting, and reports statement texts
// to the statement monitor when one listens.
//
// Gateway: unloaded -> loaded by the first operation that needs it -> unloaded by a change of
// SaVersion or SaSysDllPath, or at destruction. Connection: closed -> open by Activate(true) ->
// closed by Activate(false), a change of version or folder, or destruction. Main thread only.

#include "dataaccess/SaTypes.h"
#include "dataaccess/THWNDConnect.h"
#include "dataaccess/TSaConnectParams.h"

#include <esqlgate.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class TSaDsBase;
class TSaGateway;

class TSaDbBase {
public:
    TSaDbBase();
    ~TSaDbBase();
    TSaDbBase(const TSaDbBase&) = delete;
    TSaDbBase& operator=(const TSaDbBase&) = delete;

    // Event slots, filled by the database component. The wait slot answers true when the user
    // wants the running request cancelled.
    std::function<bool(bool canCancel)> WaitEvent;
    std::function<void(TSaMsgType type, int32_t code, const std::string& text)> MessageEvent;
    std::function<void(const std::string& text)> DebugMessageEvent;
    std::function<void()> ConnDroppedEvent;
    std::function<void()> StartRequestEvent;
    std::function<void()> FinishRequestEvent;

    TSaVersion SaVersion() const { return FSaVersion; }
    void SetSaVersion(TSaVersion version);
    const std::string& SaSysDllPath() const { return FSaSysDllPath; }
    void SetSaSysDllPath(const std::string& folder);
    TSaDbOptions Options;
    TSaTranslator Translator = stNone;
    TSaConnectParams& ConnectParams() { return FConnectParams; }

    bool Connected() const { return FConnected; }
    bool InTransaction() const { return FInTransaction; }
    sa_ctx* Handle() const { return FHandle; }
    bool CaseSensitive() const { return FCaseSensitive; }
    bool BlankPaddingOff() const { return FBlankPaddingOff; }
    THWNDConnect& Monitor() { return FMonitor; }
    bool GatewayLoaded() const { return FGateway != nullptr; }

    void Activate(bool on);
    void LoadGateway();
    void UnloadGateway();
    // Raises SaException for a non-zero code when `raise` is set; statement: the text it ran.
    void CheckResult(int32_t code, bool raise, const std::string& statement = std::string());

    // The kinds of sa_transact.
    enum TTransactKind : int32_t { tkRollback = 0, tkCommit = 1, tkStart = 2 };
    void Transact(TTransactKind kind);
    void StartTransaction() { Transact(tkStart); }
    void Commit() { Transact(tkCommit); }
    void Rollback() { Transact(tkRollback); }
    // Commits unless the program runs a transaction of its own (doSaTransactions off).
    void CommitUnlessInTransaction();

    // Statement operations over the exports of the same names (argument meanings as there).
    void SaPrepare(bool prepare, bool fillParams, bool fillResults, const std::string& cursor, const std::string& text,
                   db_stmt_no* stmtNo, SQLDA** paramSlot, SQLDA** resultSlot, int options);
    void SaOpen(bool open, const std::string& cursor, SQLDA* params);
    // TSaDsBase::fsOk (row fetched), fsNotFound (no row), fsNoCurrentRow, fsRowChanged (the row
    // changed since it was read).
    int SaFetch(const std::string& cursor, SQLDA* results, int offset, bool absolute);
    void SaCursChange(const std::string& cursor, int operation, SQLDA* da, SQLDA* da2);
    void SaFillDa(SQLDA* da);
    void SaExec(db_stmt_no stmtNo, SQLDA* params, SQLDA* results);
    void SaExecImm(const std::string& text);
    void SaDescBind(db_stmt_no stmtNo, bool fill, SQLDA** slot);
    void SaGetData(const std::string& cursor, int column, void* userData, sa_piece_reader reader, void* parameter);
    int SaGetSqlCount();
    // Asks the engine to stop the running request; true when it accepted.
    bool Cancel();

    // Report a statement to the monitor: "-" and the text before preparing, "+" and the text
    // with its parameter values when executing.
    void MonitorPrepare(TSaDsBase* wrapper, const std::string& text);
    void MonitorExecute(TSaDsBase* wrapper, SQLDA* params, const std::string& text);

    // The connection callback given to sa_connect, with the binding as user data. Returns 0;
    // nothing it calls may throw back into the gateway.
    static int32_t GatewayCallback(void* binding, int32_t type, void* data);
    // The callback type of the engine's debug messages (data: a zero-terminated text).
    static constexpr int32_t CallbackDebugMessage = 9;

private:
    // The text a prepared statement or its cursor runs, for the errors they raise.
    const std::string& StatementOf(db_stmt_no stmtNo) const;
    const std::string& StatementOf(const std::string& cursor) const;

    void ReadDatabaseProperties();
    void MonitorSend(const std::string& message);

    std::unique_ptr<TSaGateway> FGateway;
    TSaVersion FSaVersion = sa70;
    std::string FSaSysDllPath;
    bool FConnected = false;
    TSaConnectParams FConnectParams;
    bool FInTransaction = false;
    sa_ctx* FHandle = nullptr;
    bool FCaseSensitive = false;
    bool FBlankPaddingOff = false;
    THWNDConnect FMonitor;
    std::map<db_stmt_no, std::string> FStatements; // prepared statements' texts
    std::map<std::string, db_stmt_no> FCursors;    // cursor name -> its statement
};
