/*
 * Passes the binding's callbacks on as events and keeps the attached datasets in step with the
 * connection. Opening runs the binding first and tells the datasets afterwards; closing runs the
 * other way round, so that the datasets can still release their statements on a live connection.
 * Datasets join and leave the list through AddDataSet and RemoveDataSet.
 */
#include "dataaccess/TSaDb.h"

#include "dataaccess/TSaDbDataSet.h"

#include <algorithm>

TSaDb::TSaDb() {
    FDbBase.WaitEvent = [this](bool canCancel) { return OfferWait(canCancel); };
    FDbBase.MessageEvent = [this](TSaMsgType type, int32_t code, const std::string& text) {
        if (OnMessage) OnMessage(this, type, code, text);
    };
    FDbBase.DebugMessageEvent = [this](const std::string& text) {
        if (OnDebugMessage) OnDebugMessage(this, text);
    };
    FDbBase.ConnDroppedEvent = [this] {
        if (OnConnDropped) OnConnDropped(this);
    };
    FDbBase.StartRequestEvent = [this] {
        if (OnStartRequest) OnStartRequest(this);
    };
    FDbBase.FinishRequestEvent = [this] {
        if (OnFinishRequest) OnFinishRequest(this);
    };
}

// The body runs before FDbBase is destroyed, so the datasets detach while the binding they use
// still exists.
TSaDb::~TSaDb() {
    while (!FDataSets.empty()) {
        TSaDbDataSet* first = FDataSets.front();
        first->SetSaDb(nullptr);
        // A dataset that did not remove itself must not hold up the destruction.
        if (!FDataSets.empty() && FDataSets.front() == first) FDataSets.erase(FDataSets.begin());
    }
}

void TSaDb::SetActive(bool value) {
    if (FLoading) {
        FPendingActive = value;
        return;
    }
    if (value == Active()) return;
    if (!value) {
        // The loop walks a copy, because a dataset that detaches while being told would change
        // FDataSets under the iteration.
        for (TSaDbDataSet* ds : std::vector<TSaDbDataSet*>(FDataSets)) ds->SetConnected(false);
    }
    FDbBase.Activate(value);
    if (FDbBase.Connected()) {
        for (TSaDbDataSet* ds : std::vector<TSaDbDataSet*>(FDataSets)) ds->SetConnected(true);
    }
}

void TSaDb::Loaded() {
    FLoading = false;
    if (FPendingActive) SetActive(true);
}

void TSaDb::AddDataSet(TSaDbDataSet* dataSet) {
    FDataSets.push_back(dataSet);
    dataSet->SetConnected(Active());
}

void TSaDb::RemoveDataSet(TSaDbDataSet* dataSet) {
    auto it = std::find(FDataSets.begin(), FDataSets.end(), dataSet);
    if (it != FDataSets.end()) FDataSets.erase(it);
}

bool TSaDb::OfferWait(bool canCancel) {
    if (!OnWait) return false;
    TSaOnWaitAction action = canCancel ? waCanCancel : waNoCancel;
    OnWait(this, action);
    // An action of waCancel counts for nothing when cancelling was not offered.
    return canCancel && action == waCancel;
}
