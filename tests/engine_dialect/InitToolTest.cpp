// The init tool and the install step against interruption and unusable files: a killed run
// leaves no file or a complete journal, its leftovers go with the next run, and the install step
// never keeps a file the engine cannot open.
#include "../engine/EngineFixture.h"

#include "TDbSqlite.h"
#include "TempDir.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the built init tool and the install script as child processes and checks what they leave on
// disk. StartInit forks the tool and Wait collects its exit code, so a test can kill the tool
// between the two calls. The expected table names come from the same SQL file the tool loads, and
// ExpectCompleteJournal looks for each of them through the engine. A journal has to be removed
// before the tool can make it again, because the tool exits with 1 when the file exists.
const std::string kSchema = std::string(GARAGIO_SOURCE_DIR) + "/app/garagio.sql";
const std::string kTool = std::string(GARAGIO_TEST_BIN_DIR) + "/garagio-dbinit";

pid_t StartInit(const std::string& file) {
    pid_t pid = fork();
    if (pid == 0) {
        execl(kTool.c_str(), kTool.c_str(), file.c_str(), "--schema", kSchema.c_str(), (char*)nullptr);
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and 127 differs from the 0 and 1 the tests expect.
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tables the journal schema makes.
std::vector<std::string> SchemaTables() {
    std::ifstream in(kSchema);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> tables;
    std::regex create(R"(CREATE TABLE (\w+))");
    // The captured word is the table name: "CREATE TABLE tblCars (" gives "tblCars". The matches
    // point into text, which has to outlive the loop.
    for (std::sregex_iterator it(text.begin(), text.end(), create), end; it != end; ++it) tables.push_back((*it)[1]);
    return tables;
}

class InitToolTest : public EngineTest {
protected:
    // Every journal table answers through the engine.
    void ExpectCompleteJournal(const std::string& file) {
        Client c;
        ASSERT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;dbf=" + file).c_str()), 1u) << c.Error();
        for (const std::string& table : SchemaTables())
            EXPECT_EQ(Column(c, "SELECT COUNT(*) FROM " + table), std::vector<std::string>{"0"}) << table;
    }
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (name.find(".dbinit-") != std::string::npos) names.push_back(name);
        }
        return names;
    }
};

} // namespace

TEST_F(InitToolTest, AKilledRunLeavesNoFileOrACompleteJournalAndTheNextRunClearsUp) {
    // With an unreadable schema the list would be empty, and ExpectCompleteJournal would pass
    // without a single query.
    ASSERT_EQ(SchemaTables().size(), 7u);
    const std::string file = dir_ + "/journal.data";
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(StartInit(file)), 0);
    // The length of one undisturbed run sets the range for the random kill delays below.
    const auto whole = std::chrono::steady_clock::now() - started;
    ExpectCompleteJournal(file);
    std::filesystem::remove(file);

    const unsigned seed = std::random_device{}();
    // The trace puts the seed into failure messages, so the same delays can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
    for (int kill = 0; kill < 20; ++kill) {
        pid_t pid = StartInit(file);
        // The + 1 makes the full run time a possible delay and avoids a division by zero: a span
        // of 8000 gives 0 to 8000 microseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (span + 1)));
        ::kill(pid, SIGKILL);
        // Until this wait the child keeps its pid, so the signal cannot hit another process even
        // if the tool had already finished. The result is ignored because both ends are possible.
        Wait(pid);
        if (std::filesystem::exists(file)) {
            ExpectCompleteJournal(file);
            std::filesystem::remove(file);
        }
        // What one stopped run leaves behind is cleared by the next: never more than one set.
        EXPECT_LE(Leftovers().size(), 3u) << kill;
    }
    ASSERT_EQ(Wait(StartInit(file)), 0);
    ExpectCompleteJournal(file);
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(Wait(StartInit(file)), 1) << "an existing file is never replaced";
}

TEST_F(InitToolTest, InstallStepNeverKeepsAFileTheEngineCannotOpen) {
    const std::string d = dir_ + "/inst", db = d + "/Data/garagio.data";
    std::filesystem::create_directories(d + "/Sybase");
    std::filesystem::create_directories(d + "/Data");
    std::filesystem::copy_file(kTool, d + "/Sybase/garagio-dbinit");
    std::filesystem::copy_file(kSchema, d + "/Sybase/garagio.sql");
    const std::string install =
        std::string(GARAGIO_SOURCE_DIR) + "/scripts/new-database.sh '" + d + "' >/dev/null 2>&1";
    // rfind from position 0 is a prefix test, so only names that start with the marker count.
    auto moved = [&] {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(d + "/Data"))
            if (entry.path().filename().string().rfind("garagio.data.broken-", 0) == 0) names.push_back(entry.path());
        return names;
    };
    // Each case starts with neither a journal nor moved files, so the count of one below belongs
    // to that case alone.
    auto clear = [&] {
        for (const std::string& name : moved()) std::filesystem::remove(name);
        std::filesystem::remove(db);
    };
    // Files without journal data: moved aside, and a new journal takes their place.
    const std::string catalogueOnly = dir_ + "/catalogue.data";
    ASSERT_EQ(InitDb(catalogueOnly), 0);
    struct Case {
        const char* what;
        std::function<void()> make;
    } replaced[] = {
        {"an empty file", [&] { std::ofstream(db, std::ios::binary); }},
        {"no database at all", [&] { std::ofstream(db, std::ios::binary) << std::string(5000, 'x'); }},
        {"a catalogue without the journal", [&] { std::filesystem::copy_file(catalogueOnly, db); }},
    };
    for (const Case& k : replaced) {
        clear();
        k.make();
        // The bytes are read before the script runs, to prove that the file was renamed without a
        // change.
        const std::string before = ReadWholeFile(db);
        ASSERT_EQ(std::system(install.c_str()), 0) << k.what;
        ExpectCompleteJournal(db);
        ASSERT_EQ(moved().size(), 1u) << k.what;
        EXPECT_EQ(ReadWholeFile(moved()[0]), before) << k.what;
    }
    // A journal with data that the engine refuses: moved aside whole, and no new one over it.
    clear();
    {
        Client c;
        ASSERT_EQ(Wait(StartInit(db)), 0);
        ASSERT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;dbf=" + db).c_str()), 1u) << c.Error();
        Exec(c, "INSERT INTO tblDates ( dDate ) VALUES ( '2005-03-05' )");
        Exec(c, "COMMIT");
    }
    {
        dblib::TDbSqlite raw;
        raw.Open(db);
        // The dates row stays in the file, but without this table the engine no longer opens it.
        raw.Exec("DROP TABLE sys_engine");
    }
    const std::string damaged = ReadWholeFile(db);
    EXPECT_NE(std::system(install.c_str()), 0);
    // Unlike in the cases above, no fresh journal may appear here: it would hide that data was set
    // aside.
    EXPECT_FALSE(std::filesystem::exists(db));
    ASSERT_EQ(moved().size(), 1u);
    EXPECT_EQ(ReadWholeFile(moved()[0]), damaged);
}
