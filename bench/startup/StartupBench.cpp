// The program's start, from process start to its main window shown and idle, on an installation
// whose journal holds 1,000,000 cars (GARAGIO_BENCH_CARS overrides the size), beside a bare Qt
// program that shows an empty main window (the floor). Both run offscreen and print "idle" at the
// same point (GARAGIO_REPORT_IDLE=1 for the program); the time to that line is measured, the end of
// the run is not. The program logs in with the keys of its additional command line, as a DBA whose
// password is not the well-known one (so no warning waits for an answer); its daily backup is made
// once before the measured runs. The login alone (a connection opened through the database
// component, whose password check is a deliberately slow argon2id) is measured too, so that the
// program's start can be set beside the floor with and without it.

#include "TJournalGen.h"
#include "TJournalSchema.h"
#include "dataaccess/TSaDb.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const Password = "bench-password";

fs::path BinDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::abort();
    }
}

// One started process with its standard output in a pipe.
struct TChild {
    pid_t Pid = -1;
    FILE* Out = nullptr;
};

TChild Spawn(const std::string& program, const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    TChild child;
    child.Pid = fork();
    if (child.Pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    child.Out = fdopen(fds[0], "r");
    return child;
}

// Seconds from the start of the process to its "idle" line; waits for the process to end.
double TimeToIdle(const std::string& program, const std::string& folder = {}) {
    const auto start = std::chrono::steady_clock::now();
    TChild child = Spawn(program, folder);
    char line[256];
    bool idle = false;
    while (!idle && std::fgets(line, sizeof line, child.Out)) idle = std::string(line) == "idle\n";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    while (std::fgets(line, sizeof line, child.Out)) {}
    std::fclose(child.Out);
    int status = 0;
    waitpid(child.Pid, &status, 0);
    if (!idle || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not reach its main window\n", program.c_str());
        std::abort();
    }
    return seconds;
}

// An installation folder: the program, the gateway, the engine's client library, and a journal
// database of the wanted size.
struct TInstallation {
    fs::path D;
    int64_t Cars = 1000000;

    TInstallation() {
        if (const char* n = std::getenv("GARAGIO_BENCH_CARS")) Cars = std::atoll(n);
        char tmpl[] = "/tmp/startup_bench_XXXXXX";
        D = mkdtemp(tmpl);
        const fs::path bin = BinDir();
        fs::create_directories(D / "Sybase");
        fs::create_directories(D / "Data");
        fs::copy_file(bin / "Garagio", D / "Garagio");
        fs::create_symlink(bin / "libesqlgate70.so", D / "libesqlgate70.so");
        fs::create_symlink(bin / "libdblib7.so", D / "Sybase/libdblib7.so");
        Run("'" + (bin / "garagioprep").string() + "' '" + D.string() + "' >/dev/null");
        const std::string file = (D / "Data/garagio.data").string();
        Run("'" + (bin / "garagio-dbinit").string() + "' '" + file + "' --dba-password " + Password + " >/dev/null");

        TSaDb db;
        db.SetSaSysDllPath(bin.string());
        db.ConnectParams().LoginUid = "DBA";
        db.ConnectParams().LoginPwd = Password;
        db.ConnectParams().DatabaseFile = file;
        db.DbBase().Monitor().SetFileMap("GaragioStartupBench-" + std::to_string(getpid()));
        db.SetActive(true);
        CreateJournalSchema(db, GARAGIO_SCHEMA_FILE);
        TJournalGenOptions options;
        options.Cars = Cars;
        options.WorksPerCar = 2;
        options.PartsPerCar = 1;
        const auto t0 = std::chrono::steady_clock::now();
        const TJournalGenCounts c = TJournalGen(db).Generate(options);
        db.SetActive(false);
        std::fprintf(stderr, "journal: %lld cars in %.0f s, %.0f MB\n", (long long)c.Cars,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                     double(fs::file_size(file)) / 1e6);

        // The keys to log in with go first in the additional command line.
        std::ifstream in(D / "Garagio.addcmdline", std::ios::binary);
        std::string line;
        std::getline(in, line);
        in.close();
        std::ofstream(D / "Garagio.addcmdline", std::ios::binary | std::ios::trunc)
            << "\"UserName=DBA\" \"UserPwd=" << Password << "\" " << line << "\n";

        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("GARAGIO_REPORT_IDLE", "1", 1);
        fs::create_directories(D / "run");
        setenv("XDG_RUNTIME_DIR", (D / "run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (D / "config").c_str(), 1);
        // The first run leaves the clean-end marker; the second makes the day's backup.
        TimeToIdle((D / "Garagio").string(), D.string());
        TimeToIdle((D / "Garagio").string(), D.string());
    }
    ~TInstallation() { fs::remove_all(D); }
};

TInstallation& Installation() {
    static TInstallation installation;
    return installation;
}

double FloorSeconds = 0;
double LoginSeconds = 0;
double ProgramSeconds = 0;

void BM_BareQtMainWindow(benchmark::State& state) {
    Installation();
    const std::string floor = (BinDir() / "startup_floor").string();
    double total = 0;
    for (auto _ : state) {
        const double s = TimeToIdle(floor);
        total += s;
        state.SetIterationTime(s);
    }
    FloorSeconds = total / double(state.iterations());
}

// What the program's login costs by itself: a connection to the same database as the same user,
// opened and closed through the database component (the engine's password check included).
void BM_Login(benchmark::State& state) {
    TInstallation& inst = Installation();
    TSaDb db;
    db.SetSaSysDllPath(BinDir().string());
    db.ConnectParams().LoginUid = "DBA";
    db.ConnectParams().LoginPwd = Password;
    db.ConnectParams().DatabaseFile = (inst.D / "Data/garagio.data").string();
    db.DbBase().Monitor().SetFileMap("GaragioStartupBench-" + std::to_string(getpid()));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        db.SetActive(true);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        db.SetActive(false);
        total += s;
        state.SetIterationTime(s);
    }
    LoginSeconds = total / double(state.iterations());
}

void BM_GaragioStartup(benchmark::State& state) {
    TInstallation& inst = Installation();
    double total = 0;
    for (auto _ : state) {
        const double s = TimeToIdle((inst.D / "Garagio").string(), inst.D.string());
        total += s;
        state.SetIterationTime(s);
    }
    ProgramSeconds = total / double(state.iterations());
    state.counters["cars"] = double(inst.Cars);
    if (FloorSeconds > 0) {
        state.counters["x_floor"] = ProgramSeconds / FloorSeconds;
        // The same start without the login's cost, beside the floor.
        state.counters["x_floor_beyond_login"] = (ProgramSeconds - LoginSeconds) / FloorSeconds;
    }
}

} // namespace

// The floor first, so that the program's ratio to it is known when the program runs.
BENCHMARK(BM_BareQtMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Login)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GaragioStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
