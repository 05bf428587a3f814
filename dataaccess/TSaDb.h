#pragma once
// The database component: one per program, shared by every dataset. Publishes the settings of
// its gateway binding (which it owns), turns the binding's callbacks into events with itself as
// sender, keeps the list of attached datasets (not owned) and tells them when the connection
// opens or closes, and offers transactions.
//
// Inactive -> active by setting Active (the binding connects, then the datasets are told) ->
// inactive by clearing Active (the datasets are told first) or by destruction. A change of
// SaVersion or SaSysDllPath disconnects through the binding without telling the datasets.

#include "dataaccess/TSaDbBase.h"

#include <functional>
#include <string>
#include <vector>

class TSaDbDataSet;
class TSaDb;

enum TSaOnWaitAction : uint8_t { waNoCancel, waCanCancel, waCancel };

using TSaOnWait = std::function<void(TSaDb* Sender, TSaOnWaitAction& Action)>;
using TSaOnMessage = std::function<void(TSaDb* Sender, TSaMsgType MsgType, int Code, const std::string& Msg)>;
using TSaOnDebugMessage = std::function<void(TSaDb* Sender, const std::string& DebMsg)>;
using TSaNotifyEvent = std::function<void(TSaDb* Sender)>;

class TSaDb {
public:
    TSaDb();
    ~TSaDb();
    TSaDb(const TSaDb&) = delete;
    TSaDb& operator=(const TSaDb&) = delete;

    bool Active() const { return FDbBase.Connected(); }
    // Connects or disconnects; connecting raises the binding's SaException and leaves the
    // datasets untold.
    void SetActive(bool value);
    const std::string& SaSysDllPath() const { return FDbBase.SaSysDllPath(); }
    void SetSaSysDllPath(const std::string& value) { FDbBase.SetSaSysDllPath(value); }
    TSaConnectParams& ConnectParams() { return FDbBase.ConnectParams(); }
    TSaTranslator Translator() const { return FDbBase.Translator; }
    void SetTranslator(TSaTranslator value) { FDbBase.Translator = value; }
    TSaVersion SaVersion() const { return FDbBase.SaVersion(); }
    void SetSaVersion(TSaVersion value) { FDbBase.SetSaVersion(value); }
    TSaDbOptions Options() const { return FDbBase.Options; }
    void SetOptions(TSaDbOptions value) { FDbBase.Options = value; }

    TSaOnWait OnWait;
    TSaOnMessage OnMessage;
    TSaOnDebugMessage OnDebugMessage;
    TSaNotifyEvent OnConnDropped;
    TSaNotifyEvent OnStartRequest;
    TSaNotifyEvent OnFinishRequest;

    // While loading from a stored form, Active is only remembered; Loaded applies it.
    void BeginLoading() { FLoading = true; }
    void Loaded();

    // Called by a dataset when its database component changes.
    void AddDataSet(TSaDbDataSet* dataSet);
    void RemoveDataSet(TSaDbDataSet* dataSet);
    const std::vector<TSaDbDataSet*>& DataSets() const { return FDataSets; }

    // Runs the wait event; true when the handler asked to cancel (only when cancelling is allowed).
    bool OfferWait(bool canCancel);

    void StartTransaction() { FDbBase.StartTransaction(); }
    void Commit() { FDbBase.Commit(); }
    void Rollback() { FDbBase.Rollback(); }
    void CommitUnlessInTransaction() { FDbBase.CommitUnlessInTransaction(); }

    // The binding, for the statement wrappers of the datasets.
    TSaDbBase& DbBase() { return FDbBase; }

private:
    std::vector<TSaDbDataSet*> FDataSets;
    TSaDbBase FDbBase;
    bool FLoading = false;
    bool FPendingActive = false;
};
