// A throw-away database made by the init tool in a temporary folder, and small helpers that
// drive the client library through its C entry points the way the gateway does.
#pragma once

#include "dblib7.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One communication area with db_init / db_fini.
struct Client {
    sqlca ca{};
    Client() { EXPECT_EQ(db_init(&ca), 1u); }
    ~Client() { db_fini(&ca); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    std::string Error();
};

// A descriptor made by alloc_sqlda and freed by free_filled_sqlda.
struct Descriptor {
    sqlda* da;
    explicit Descriptor(unsigned n) : da(alloc_sqlda(n)) {}
    ~Descriptor() { free_filled_sqlda(da); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    sqlvar& operator[](int i) { return da->sqlvar[i]; }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // True on the suite's run against the database server (TestServer.h).
    static bool OnServer();
    // Runs the init tool; its exit code.
    static int InitDb(const std::string& file, const std::string& password = {});
    std::string ConnectString(const std::string& name, const std::string& pwd = "SQL") const;
    // The part of a connection string that names the test's database: "dbf=FILE", or on the
    // server "dbn=DATABASE;links=tcpip{...}".
    std::string Where() const;
    // Connects c under name and checks success.
    void Connect(Client& c, const std::string& name = "main");
    // Executes a statement at once and checks success.
    void Exec(Client& c, const std::string& sql);
    // Prepares, declares and opens a cursor; the result descriptor is described and filled
    // with the gateway's adjustments (dates as the structure, fixed text as C strings, long
    // types without buffers).
    db_stmt_no OpenCursor(Client& c, const std::string& cursor, const std::string& sql, sqlda** out,
                          unsigned options = CUR_DYNAMIC_SCROLL, sqlda* params = nullptr);
    // Single-column text of the current row.
    static std::string Str(const sqlvar& v);
    static int32_t Int(const sqlvar& v);
    // Every row of a one-column query as text ("NULL" for NULL).
    std::vector<std::string> Column(Client& c, const std::string& sql);

    std::string dir_, file_;
    std::string database_; // on the server
};

#define ASSERT_OK(c) ASSERT_GE((c).ca.sqlcode, 0) << (c).Error()
#define EXPECT_OK(c) EXPECT_GE((c).ca.sqlcode, 0) << (c).Error()
