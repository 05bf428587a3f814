/*
 * Runs the garagioprep program as a child process and checks the Garagio.addcmdline file it leaves
 * in a folder. One test compares the raw bytes; others load the file through ReadAddCmdLine and
 * look the values up again, so writer and reader are held to the same quoting. The loaded command
 * line outlives a single call, so the tests that load one clear it with SetAddCmdLine("") when
 * done.
 */
#include "AddCmdLineWriter.h"
#include "TDbConnectString.h"
#include "controls/base/CmdLine.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

// Gives the exit code, or -1 when the shell did not exit normally. Single quotes carry blanks,
// double quotes and semicolons through the shell unchanged; an argument must not hold a single
// quote itself.
int RunGaragioprep(const std::vector<std::string>& args) {
    std::string command = std::string(GARAGIO_TEST_BIN_DIR) + "/garagioprep";
    for (const auto& a : args) command += " '" + a + "'";
    command += " 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GaragioprepTest, WritesTheOneLineWithCrLf) {
    EXPECT_EQ(BuildAddCmdLine("/home/u/G"),
              "\"SASysPath=/home/u/G/Sybase/\" "
              "\"DBParams=astop=true;start=/home/u/G/Sybase/dbeng7;dbf=/home/u/G/Data/garagio.data;dbs=-q\"");

    TempDir dir;
    const std::string expected = BuildAddCmdLine(dir.str()) + "\r\n";
    ASSERT_EQ(RunGaragioprep({dir.str()}), 0);
    EXPECT_EQ(ReadWholeFile(dir / "Garagio.addcmdline"), expected);
    // The extra argument must change nothing, and the same expected text shows that the file is
    // rewritten and not appended to.
    ASSERT_EQ(RunGaragioprep({dir.str(), "ignored"}), 0);
    EXPECT_EQ(ReadWholeFile(dir / "Garagio.addcmdline"), expected) << "a second run replaces the file";
}

TEST(GaragioprepTest, FolderWithBlanksStillGivesTwoArguments) {
    TempDir dir;
    const std::string folder = dir / "Program Files";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(RunGaragioprep({folder}), 0);

    ReadAddCmdLine(folder + "/Garagio.addcmdline");
    EXPECT_EQ(AddCmdLineCount(), 2);
    EXPECT_EQ(CmdLineValue("SASysPath="), folder + "/Sybase/");
    EXPECT_EQ(CmdLineValue("DBParams="),
              "astop=true;start=" + folder + "/Sybase/dbeng7;dbf=" + folder + "/Data/garagio.data;dbs=-q");
    SetAddCmdLine("");
}

TEST(GaragioprepTest, FolderNamesWithQuotesAndSeparatorsReadBackWhole) {
    TempDir dir;
    // Double quotes collide with the quoting of whole arguments, semicolons with the separator
    // inside DBParams=, and a leading blank with trimming.
    for (const std::string name : {"a\"b", "c;d", "e \"f\"; g;", "\"", ";", " lead"}) {
        const std::string folder = dir / name;
        std::filesystem::create_directory(folder);
        ASSERT_EQ(RunGaragioprep({folder}), 0) << folder;
        ReadAddCmdLine(folder + "/Garagio.addcmdline");
        EXPECT_EQ(AddCmdLineCount(), 2) << AddCmdLine();
        EXPECT_EQ(CmdLineValue("SASysPath="), folder + "/Sybase/");
        // The engine reads the connection parameters as the setup helper meant them.
        dblib::TDbConnectString params(CmdLineValue("DBParams="));
        EXPECT_EQ(params.Get("dbf"), folder + "/Data/garagio.data") << AddCmdLine();
        EXPECT_EQ(params.Get("start"), folder + "/Sybase/dbeng7");
        EXPECT_EQ(params.Get("astop"), "true");
        EXPECT_EQ(params.Get("dbs"), "-q");
        SetAddCmdLine("");
    }
    // A line break cannot stand in a one-line file.
    std::string error;
    // The folder is never created, so the message checked next proves that the name is refused for
    // its line break, not for a failed file creation.
    EXPECT_FALSE(WriteAddCmdLine(dir / "x\ny", error));
    EXPECT_NE(error.find("перевод строки"), std::string::npos) << error;
}

TEST(GaragioprepTest, MissingFolderFailsWithExitCodeOne) {
    TempDir dir;
    EXPECT_EQ(RunGaragioprep({dir / "no/such/folder"}), 1);
    // Looking at the topmost missing folder is enough: creating a deeper one would have created it
    // too.
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    std::string error;
    EXPECT_FALSE(WriteAddCmdLine(dir / "no/such/folder", error));
    EXPECT_NE(error.find("Не удалось создать файл"), std::string::npos) << error;
}

} // namespace
