#pragma once
// One connection attempt of the database component on a worker thread, so that the slow part of
// logging in (the engine's password check) runs while the window thread goes on with work that
// does not touch the database. While the attempt runs the component belongs to it: its events,
// whose handlers are window code, are held back (a connection that is being opened has nothing to
// report to the windows) and given back when the attempt has ended. The component may be touched
// again only after Wait (or the destruction), which hand it back to the calling thread.

#include <functional>
#include <future>

class TSaDb;

class TElConnectAttempt {
public:
    // Starts connecting db, whose connection parameters are set.
    explicit TElConnectAttempt(TSaDb& db);
    // Unless Wait took the attempt's result: waits for it, gives the events back and closes the
    // connection it made (its failure is dropped).
    ~TElConnectAttempt();
    TElConnectAttempt(const TElConnectAttempt&) = delete;
    TElConnectAttempt& operator=(const TElConnectAttempt&) = delete;

    // Waits for the attempt and gives the events back with the connection; raises the attempt's
    // failure as connecting on this thread would have. Once only.
    void Wait();

private:
    void Finish();

    TSaDb& Db;
    std::function<void()> RestoreEvents;
    std::future<void> Done;
};
