#pragma once
// A throw-away database made by the engine's init tool, and a database component set up to
// connect to it as DBA through the gateway built beside the tests. The statement monitor channel
// gets a name of its own so that a monitor running on the machine is never fed.

#include "TempDir.h"
#include "dataaccess/SaException.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDsBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

class SaDbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        DbFile = Dir / "test.db";
        std::string cmd = std::string("'") + GARAGIO_TEST_BIN_DIR + "/garagio-dbinit' '" + DbFile + "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        Configure(Db);
    }

    void Configure(TSaDb& db) {
        db.SetSaSysDllPath(GARAGIO_TEST_BIN_DIR);
        db.ConnectParams().LoginUid = "DBA";
        db.ConnectParams().LoginPwd = "SQL";
        db.ConnectParams().DatabaseFile = DbFile;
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
    std::string DbFile;
    TSaDb Db;
};
