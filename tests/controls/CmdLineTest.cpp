/*
 * Checks how the additional command line is split into tokens, how values and switches are looked
 * up in it and in the program's arguments, and which files it is read from. Both sources are state
 * shared by the whole process, so the fixture empties them before and after each test. The lookup
 * tests set both afresh for each case, and the file tests work in a temporary folder.
 */
#include "controls/base/CmdLine.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

class CmdLineTest : public ::testing::Test {
protected:
    void SetUp() override { Reset("", {}); }
    void TearDown() override { Reset("", {}); }
    // Sets both sources together, so that no case sees what the one before it left in either.
    static void Reset(const std::string& addLine, std::vector<std::string> args) {
        SetAddCmdLine(addLine);
        SetCmdLineArgs(std::move(args));
    }
};

// Only spaces separate tokens here: the tab in the sixth case stays inside its token. Quotes may
// open in mid-token, so a"b c"d gives the single token ab cd, while an empty pair alone gives
// none. A backslash before a closing quote is an ordinary character, which lets a quoted folder
// path end in one.
TEST_F(CmdLineTest, TokenisesTheAdditionalLine) {
    struct Case {
        std::string line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"\"\"", {}},
        {"a  b", {"a", "b"}},
        {"a\"b c\"d", {"ab cd"}},
        {"x\ty z", {"x\ty", "z"}},
        {"\"unclosed quote here", {"unclosed quote here"}},
        // Inside quotes a doubled quote is one quote character; outside it opens and closes.
        {"\"a\"\"b\" c", {"a\"b", "c"}},
        {"\"x\"\" y\"", {"x\" y"}},
        {"a\"\"b", {"ab"}},
        {"\"\"\"\"", {"\""}},
        {"\"SASysPath=C:\\Program Files\\G\\Sybase\\\" \"DBParams=a=b;c\"",
         {"SASysPath=C:\\Program Files\\G\\Sybase\\", "DBParams=a=b;c"}},
    };
    for (const auto& c : cases) {
        SetAddCmdLine(c.line);
        // A wrong count stops the test here, before the loop asks for tokens by index.
        ASSERT_EQ(AddCmdLineCount(), static_cast<int>(c.tokens.size())) << c.line;
        for (size_t i = 0; i < c.tokens.size(); ++i) EXPECT_EQ(AddCmdLineParam(static_cast<int>(i)), c.tokens[i]);
        EXPECT_EQ(AddCmdLineParam(AddCmdLineCount()), "") << "an index at the count is empty";
    }
}

// The additional line wins over the arguments: with a in the line and b in the arguments the value
// is a. An empty value does not count as found, so "DBParams=" in the line lets x from the
// arguments through. The key is compared without regard to case and must start the token, which
// rules out XDBParams.
TEST_F(CmdLineTest, ValuesPreferTheFileAndSkipEmptyOnes) {
    struct Case {
        std::string addLine;
        std::vector<std::string> args;
        std::string key;
        std::string expected;
    } cases[] = {
        {"", {}, "DBParams=", ""},
        {"DBParams=", {"DBParams=x"}, "DBParams=", "x"},
        {"DBParams=a", {"DBParams=b"}, "DBParams=", "a"},
        {"dbparams=a", {}, "DBParams=", "a"},
        {"XDBParams=a", {}, "DBParams=", ""},
        {"", {"UserName=Иван"}, "USERNAME=", "Иван"},
        {"\"SASysPath=/home/u/G/Sybase/\"", {}, "SASysPath=", "/home/u/G/Sybase/"},
        {"", {"RegPath=", "RegPath=/tmp/r"}, "RegPath=", "/tmp/r"},
    };
    for (const auto& c : cases) {
        Reset(c.addLine, c.args);
        EXPECT_EQ(CmdLineValue(c.key), c.expected) << c.addLine << " / " << c.key;
    }
}

// Case does not matter, but the length does: a trailing X or a quoted trailing space makes it
// another argument. A slash does not stand for the dash.
TEST_F(CmdLineTest, SwitchesMatchWholeArgumentsFromBothSources) {
    struct Case {
        std::string addLine;
        std::vector<std::string> args;
        bool expected;
    } cases[] = {
        {"", {}, false},
        {"", {"-reginsys"}, true},
        {"-REGINSYS", {}, true},
        {"", {"-RegInSysX"}, false},
        {"", {"/RegInSys"}, false},
        {"\"-RegInSys \"", {}, false},
    };
    for (const auto& c : cases) {
        Reset(c.addLine, c.args);
        EXPECT_EQ(CmdLineSwitch("-RegInSys"), c.expected) << c.addLine;
    }
}

TEST_F(CmdLineTest, ReadsOnlyTheFirstLineOfTheFile) {
    TempDir dir;
    // The line ends in CR LF, and neither character may remain in what is read.
    WriteWholeFile(dir / "G.addcmdline", "\"DBParams=first\"\r\nDBParams=second\r\n");
    ReadAddCmdLine(dir / "G.addcmdline");
    EXPECT_EQ(AddCmdLine(), "\"DBParams=first\"");
    EXPECT_EQ(CmdLineValue("DBParams="), "first");

    // The byte 0x1A ends the text even in mid-line. The literal is in two pieces because the c
    // after it would otherwise be read as another hexadecimal digit of the escape.
    WriteWholeFile(dir / "eof.addcmdline", std::string("a b\x1a"
                                                       "c d\n"));
    ReadAddCmdLine(dir / "eof.addcmdline");
    EXPECT_EQ(AddCmdLine(), "a b");

    ReadAddCmdLine(dir / "missing.addcmdline");
    EXPECT_EQ(AddCmdLine(), "a b") << "a missing file leaves the line as it was";
}

TEST_F(CmdLineTest, OnlyAnOrdinaryFileIsReadAndNothingWaits) {
    TempDir dir;
    // Opening a FIFO for reading waits for a writer, and /dev/zero has no end, so a reader that
    // did not look at the kind of file first would hang in this test.
    ASSERT_EQ(mkfifo((dir / "fifo.addcmdline").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.addcmdline");
    std::filesystem::create_symlink("/dev/zero", dir / "zero.addcmdline");
    WriteWholeFile(dir / "real", "DBParams=x\r\n");
    std::filesystem::create_symlink(dir / "real", dir / "link.addcmdline");
    // A known line is set first, so that any change made by a refused file shows.
    SetAddCmdLine("as it was");
    for (const char* name : {"fifo.addcmdline", "folder.addcmdline", "zero.addcmdline"}) {
        ReadAddCmdLine(dir / name);
        EXPECT_EQ(AddCmdLine(), "as it was") << name << " is treated as missing";
    }
    // The link's target decides: zero.addcmdline is a link as well, but to a device.
    ReadAddCmdLine(dir / "link.addcmdline");
    EXPECT_EQ(AddCmdLine(), "DBParams=x") << "a link to an ordinary file is read";
}

// Only an extension of the last path component is replaced; the dot in the folder g.d is left
// alone.
TEST_F(CmdLineTest, FileNameFollowsTheExecutable) {
    EXPECT_EQ(AddCmdLinePathFor("/opt/G/Garagio"), "/opt/G/Garagio.addcmdline");
    EXPECT_EQ(AddCmdLinePathFor("/opt/G/Garagio.exe"), "/opt/G/Garagio.addcmdline");
    EXPECT_EQ(AddCmdLinePathFor("/opt/g.d/Garagio"), "/opt/g.d/Garagio.addcmdline");
}

} // namespace
