#include "AddCmdLineWriter.h"
#include "controls/base/CmdLine.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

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

TEST(GaragioprepTest, MissingFolderFailsWithExitCodeOne) {
    TempDir dir;
    EXPECT_EQ(RunGaragioprep({dir / "no/such/folder"}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    std::string error;
    EXPECT_FALSE(WriteAddCmdLine(dir / "no/such/folder", error));
    EXPECT_NE(error.find("Не удалось создать файл"), std::string::npos) << error;
}

} // namespace
