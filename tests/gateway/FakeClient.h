#pragma once
// Test fixture pieces for the gateway's loading: a temporary folder that is both the user's
// configuration home (XDG_CONFIG_HOME) and the place of the machine registry file
// (GARAGIO_MACHINE_REGISTRY), the fake client libraries copied in as libdblib7.so, and the
// record the fakes write of what was loaded and called.

#include "GatewayLib.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

enum class FakeKind { NoCheck, BadCheck, Good };

class FakeClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (Tmp / "config").c_str(), 1);
        setenv("GARAGIO_MACHINE_REGISTRY", (Tmp / "machine.ini").c_str(), 1);
        setenv("GARAGIO_FAKE_DBLIB_LOG", LogPath().c_str(), 1);
    }
    void TearDown() override {
        Gate.init_dll(0, nullptr);
        unsetenv("GARAGIO_FAKE_DBLIB_LOG");
    }

    std::string LogPath() const { return Tmp / "calls.log"; }

    // Lines of the fakes' record, and forgets them.
    std::vector<std::string> TakeLog() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadWholeFile(LogPath()));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::filesystem::remove(LogPath());
        return lines;
    }

    // Creates Tmp/<folder> and puts a fake client library there as libdblib7.so; its path.
    std::string PutFake(const std::string& folder, FakeKind kind) const {
        static const char* names[] = {"libgateway_fake_nocheck.so", "libgateway_fake_badcheck.so",
                                      "libgateway_fake_good.so"};
        const std::string dir = Tmp / folder;
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/libdblib7.so";
        std::filesystem::copy_file(std::string(GARAGIO_TEST_BIN_DIR) + "/" + names[static_cast<int>(kind)], path,
                                   std::filesystem::copy_options::overwrite_existing);
        return path;
    }

    static std::string RegistryText(const std::string& location) {
        return "[Software\\Sybase\\Adaptive Server Anywhere\\7.0]\nLocation=" + location + "\n";
    }
    void WriteUserRegistry(const std::string& text) const {
        std::filesystem::create_directories(Tmp / "config/Garagio");
        WriteWholeFile(Tmp / "config/Garagio/registry.ini", text);
    }
    void WriteMachineRegistry(const std::string& text) const { WriteWholeFile(Tmp / "machine.ini", text); }

    TempDir Tmp;
    GatewayLib Gate;
};
