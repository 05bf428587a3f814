#pragma once
// An installation folder made the way the install step makes one (garagioprep writes the
// additional command line, scripts/new-database.sh creates the database with the engine's init
// tool and the journal schema), with the engine's client library and tools of this build, and a
// fixture that starts the application system object on it.

#include "ShellTestApp.h"
#include "TempDir.h"

#include "controls/base/CmdLine.h"
#include "shell/TElPlainMainWCl.h"
#include "shell/TElSys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TInstallation {
public:
    TInstallation() {
        namespace fs = std::filesystem;
        const fs::path bin = GARAGIO_TEST_BIN_DIR;
        fs::create_directories(Folder.Path / "Sybase");
        // The gateway in Sybase/ too: under the sanitizers dlopen is called from the sanitizer's
        // runtime, whose run path does not lead to the program's folder, and the binding looks there next.
        for (const char* file : {"libdblib7.so", "garagio-dbinit", "libesqlgate70.so"})
            fs::create_symlink(bin / file, Folder.Path / "Sybase" / file);
        fs::copy_file(fs::path(GARAGIO_SOURCE_DIR) / "app/garagio.sql", Folder.Path / "Sybase/garagio.sql");
        Run("'" + (bin / "garagioprep").string() + "' '" + D() + "'");
        Run("'" GARAGIO_SOURCE_DIR "/scripts/new-database.sh' '" + D() + "'");
    }

    std::string D() const { return Folder.str(); }
    std::string ProgramPath() const { return Folder / "Garagio"; }
    std::string Database() const { return Folder / "Data/garagio.data"; }
    std::string Marker() const { return Folder / "Garagio.goodend"; }
    std::string Store() const { return Folder / "Garagio.r"; }
    std::string Slot(int weekday) const { return Folder / ("Reserv/" + std::to_string(weekday) + "/garagio.data"); }

private:
    static void Run(const std::string& command) {
        ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;
    }

    TempDir Folder;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A marker folder and a configuration folder of this test's own.
        std::filesystem::create_directories(Env.Path / "run");
        std::filesystem::create_directories(Env.Path / "config");
        setenv("XDG_RUNTIME_DIR", (Env / "run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Env / "config").c_str(), 1);
        SetAddCmdLine("");
        Args({});
    }

    // The program's real arguments (after its path).
    static void Args(std::vector<std::string> args) {
        args.insert(args.begin(), "Garagio");
        SetCmdLineArgs(args);
    }

    std::unique_ptr<TElSys> NewSys() {
        auto sys = std::make_unique<TElSys>(Inst.ProgramPath());
        sys->MainWindowFactory = [] { return std::make_unique<TElPlainMainWCl>(); };
        return sys;
    }

    // Starts as the administrator with the initial password, taking note of the warning.
    std::unique_ptr<TElSys> StartAsAdmin() {
        Args({"UserName=DBA", "UserPwd=SQL"});
        auto sys = NewSys();
        TModalScript script;
        script.Then([](QWidget* box) { Press(box, "ОК"); });
        EXPECT_TRUE(sys->Startup());
        EXPECT_EQ(script.Left(), 0);
        return sys;
    }

    TempDir Env;
    TInstallation Inst;
};
