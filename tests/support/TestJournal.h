#pragma once
// A journal of its own for one test, on the back end of the suite's run: a database file made by
// garagio-dbinit in the test's temporary folder, or on the server run (TestServer.h) a database
// of its own on the test server, dropped with its accounts when the test ends.

#include "TempDir.h"
#include "TestServer.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

class TestJournal {
public:
    // prefix names the server database ("prefix<pid>_<n>"); the file is folder/garagio.data.
    TestJournal(const TempDir& folder, const std::string& prefix) {
        if (testserver::Wanted()) {
            database_ = testserver::NewDatabase(prefix);
            if (testserver::InitJournal(database_) != 0)
                throw std::runtime_error("garagio-dbinit --server failed on " + database_);
            return;
        }
        file_ = folder / "garagio.data";
        std::string cmd = std::string("'") + GARAGIO_TEST_BIN_DIR + "/garagio-dbinit' '" + file_ + "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error(cmd + " failed");
    }
    ~TestJournal() {
        if (database_.empty()) return;
        try {
            testserver::DropDatabase(database_);
        } catch (const std::exception&) {
            // a server gone at the end of a test leaves its cluster to be thrown away
        }
    }
    TestJournal(const TestJournal&) = delete;
    TestJournal& operator=(const TestJournal&) = delete;

    bool OnServer() const { return !database_.empty(); }
    // The file on the file run, empty on the server.
    const std::string& File() const { return file_; }
    const std::string& Database() const { return database_; }
    // The part of a connection string that names the journal: "dbf=FILE", or on the server
    // "dbn=DATABASE;links=tcpip{host=...;port=...}" (what a desk's DBParams= holds).
    std::string Where() const {
        return OnServer() ? "dbn=" + database_ + ";" + testserver::Address::Get().Links() : "dbf=" + file_;
    }

private:
    std::string file_, database_;
};
