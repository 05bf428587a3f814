/*
 * Opens a database connection on a worker thread while the component's event handlers are parked
 * in RestoreEvents. Wait and the destructor both block on Done and then call Finish to put the
 * handlers back.
 */
#include "shell/TElConnectAttempt.h"

#include "dataaccess/TSaDb.h"

#include <utility>

TElConnectAttempt::TElConnectAttempt(TSaDb& db) : Db(db) {
    // Every event handler of the component is moved aside; the attempt runs with none.
    RestoreEvents = [&db, onWait = std::exchange(db.OnWait, nullptr), onMessage = std::exchange(db.OnMessage, nullptr),
                     onDebug = std::exchange(db.OnDebugMessage, nullptr),
                     onDropped = std::exchange(db.OnConnDropped, nullptr),
                     onStart = std::exchange(db.OnStartRequest, nullptr),
                     onFinish = std::exchange(db.OnFinishRequest, nullptr)]() mutable {
        db.OnWait = std::move(onWait);
        db.OnMessage = std::move(onMessage);
        db.OnDebugMessage = std::move(onDebug);
        db.OnConnDropped = std::move(onDropped);
        db.OnStartRequest = std::move(onStart);
        db.OnFinishRequest = std::move(onFinish);
    };
    try {
        Done = std::async(std::launch::async, [&db] { db.SetActive(true); });
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handlers are returned
        // here.
        Finish();
        throw;
    }
}

TElConnectAttempt::~TElConnectAttempt() {
    // Wait's get leaves Done invalid even when it throws, so a connection taken over by Wait is
    // not closed here.
    if (!Done.valid()) return;
    Done.wait();
    Finish();
    try {
        Db.SetActive(false);
    } catch (...) {
        // Closing a connection nobody used cannot fail in a way that matters.
    }
}

void TElConnectAttempt::Wait() {
    Done.wait();
    // Comes before get, so the handlers are back even if get throws.
    Finish();
    Done.get();
}

void TElConnectAttempt::Finish() {
    if (RestoreEvents) std::exchange(RestoreEvents, nullptr)();
}
