#pragma once
// A throw-away journal made by the engine's init tool (a file, or on the server run a database
// of its own on the test server: TestJournal.h), and a database component set up to connect to
// it as DBA through the gateway built beside the tests. The statement monitor channel
// gets a name of its own so that a monitor running on the machine is never fed.

#include "TempDir.h"
#include "TestJournal.h"
#include "dataaccess/SaException.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDsBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

class SaDbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Journal.emplace(Dir, "dataaccess_");
        DbFile = Journal->File();
        Configure(Db);
    }

    bool OnServer() const { return Journal && Journal->OnServer(); }

    // A file is named as the program names its own; a server database as a desk's DBParams= does.
    // Fixtures that make a journal file of their own (without SetUp above) set DbFile.
    void Configure(TSaDb& db) {
        if (Journal) Configure(db, *Journal);
        else Configure(db, DbFile, {});
    }
    static void Configure(TSaDb& db, const TestJournal& journal) {
        Configure(db, journal.File(), journal.OnServer() ? journal.Where() : std::string());
    }
    static void Configure(TSaDb& db, const std::string& file, const std::string& server) {
        db.SetSaSysDllPath(GARAGIO_TEST_BIN_DIR);
        db.ConnectParams().LoginUid = "DBA";
        db.ConnectParams().LoginPwd = "SQL";
        if (!server.empty()) {
            db.ConnectParams().Agent = saCustom;
            db.ConnectParams().ConnectParamStr = server;
        } else {
            db.ConnectParams().DatabaseFile = file;
        }
        db.DbBase().Monitor().SetFileMap(MonitorName());
    }

    static std::string MonitorName() {
        static int n = 0;
        return "GaragioDbTest-" + std::to_string(getpid()) + "-" + std::to_string(++n);
    }

    // Runs a text at once, printing the engine's message when it fails.
    void Exec(const std::string& sql) {
        TSaDsBase ds(&Db.DbBase());
        try {
            ds.ExecImmediate(sql);
        } catch (const SaException& e) {
            FAIL() << sql << ": " << e.what();
        }
    }

    // The single value of a query.
    TVariant Value(const std::string& sql) {
        TSaDsBase ds(&Db.DbBase());
        ds.OpenCursor(sql, TSaDsBase::cfNoScroll, nullptr);
        TVariant v;
        if (ds.Fetch(true, false, 1) == TSaDsBase::fsOk) ds.ReadColumn(true, 0, Db.Translator(), v);
        return v;
    }

    TempDir Dir;
    std::optional<TestJournal> Journal; // outlives the component's connection
    std::string DbFile;                 // empty on the server run
    TSaDb Db;
};
