// saisql run as a program against a fresh journal.
#include "TempDir.h"
#include "TestJournal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

class SaIsqlTest : public ::testing::Test {
protected:
    // Runs saisql with the arguments; gives standard output (and error, after it) and the exit code.
    int Run(const std::string& args, std::string& out, const std::string& input = "") {
        // Standard input always comes from this file, empty by default, so the program never waits
        // for a terminal.
        std::string inFile = Dir / "stdin.txt";
        WriteWholeFile(inFile, input);
        // The arguments go to the shell as they are, so callers quote paths and statements
        // themselves. Errors go to a file of their own so that they can be added after the output
        // instead of mixing with it.
        std::string cmd = std::string("'") + GARAGIO_TEST_BIN_DIR + "/saisql' -c 'uid=DBA;pwd=SQL;" + Journal.Where() +
                          "' " + args + " <'" + inFile + "' 2>'" + (Dir / "err.txt") + "'";
        out.clear();
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        // The pipe has been read to its end by now; closing it earlier could cut off a program
        // that is still writing.
        int status = pclose(p);
        out += ReadWholeFile(Dir / "err.txt");
        // -1 stands for a run that did not exit normally, such as one ended by a signal, and so
        // matches no expected exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Must stay declared before Journal, which is built from it; members are destroyed in reverse,
    // so the folder outlives the journal.
    TempDir Dir;
    TestJournal Journal{Dir, "saisql_"};
};

} // namespace

TEST_F(SaIsqlTest, RunsAScriptAndPrintsAlignedResultTables) {
    // The statements end in three ways: a semicolon, a line with "go", and the end of the file.
    // The semicolon inside the quoted 'Развал; схождение' must not end one.
    WriteWholeFile(Dir / "s.sql", "-- works\n"
                                  "create table t (id integer primary key, name varchar(20), cost double);\n"
                                  "insert into t values (1, 'Замена масла', 1500.5);\n"
                                  "insert into t values (2, 'Развал; схождение', NULL)\n"
                                  "go\n"
                                  "select * from t order by id;\n"
                                  "select count(*) as n from t\n");
    std::string out;
    EXPECT_EQ(Run("-f '" + (Dir / "s.sql") + "'", out), 0);
    // The create prints nothing and each insert its row count. Widths count characters, not UTF-8
    // bytes: the longest name has 17, so its rule is 19 dashes with the blanks around it. Numbers,
    // and NULL in a number column, align right.
    EXPECT_EQ(out, "Строк: 1\n"
                   "Строк: 1\n"
                   "id | name              | cost\n"
                   "---+-------------------+-------\n"
                   " 1 | Замена масла      | 1500.5\n"
                   " 2 | Развал; схождение |   NULL\n"
                   "(строк: 2)\n"
                   "n\n"
                   "-\n"
                   "2\n"
                   "(строк: 1)\n");
}

TEST_F(SaIsqlTest, StopsAtTheFirstErrorWithTheEnginesMessage) {
    std::string out;
    // The failing second statement ends the run with code 1, so the drop after it is not carried
    // out; the query below relies on that.
    EXPECT_EQ(Run("-e 'create table t (id integer)' -e 'select id from missing' -e 'drop table t'", out), 1);
    EXPECT_EQ(out, "Ошибка в операторе: select id from missing\n"
                   "Ошибка SyBase: Таблица не найдена: missing\n");
    EXPECT_EQ(Run("-e 'select count(*) from t'", out), 0); // the table of the first statement stays
}

TEST_F(SaIsqlTest, ReadsTypedStatementsAcrossLines) {
    std::string out;
    // Without -e or -f the statements come from standard input. The insert and the select span
    // lines, and the last one ends with the input instead of a semicolon.
    EXPECT_EQ(Run("", out, "create table t (v varchar(5));\ninsert into t\n values ('a');\nselect v\n from t"), 0);
    EXPECT_EQ(out, "Строк: 1\nv\n-\na\n(строк: 1)\n");
    // The table is still there from the run before, so what fails is the unknown column x.
    EXPECT_EQ(Run("", out, "select x from t;\n"), 1);
}

TEST_F(SaIsqlTest, TransactionStatementsAreStatementsOfTheirOwn) {
    // BEGIN followed by a semicolon has to open a transaction and end there, not swallow the
    // statements after it.
    WriteWholeFile(Dir / "tx.sql", "create table t (v integer);\n"
                                   "begin transaction; insert into t values (1); insert into t values (2); commit;\n"
                                   "BEGIN; insert into t values (3); ROLLBACK;\n"
                                   "select count(*) as n from t;\n");
    std::string out;
    EXPECT_EQ(Run("-f '" + (Dir / "tx.sql") + "'", out), 0) << out;
    // Three inserts report a row, the rolled back one included, but only the two committed rows
    // are counted. Transaction statements print nothing.
    EXPECT_EQ(out, "Строк: 1\nСтрок: 1\nСтрок: 1\nn\n-\n2\n(строк: 1)\n");
    // Typed line by line as well.
    EXPECT_EQ(Run("", out, "begin transaction;\ninsert into t values (4);\ncommit;\nselect count(*) as n from t;\n"), 0)
        << out;
    // The two rows of the script plus the one committed here make 3.
    EXPECT_EQ(out, "Строк: 1\nn\n-\n3\n(строк: 1)\n");
}

TEST_F(SaIsqlTest, ARefusedGrantIsPrintedWithoutItsPassword) {
    std::string out;
    // Both passwords contain "Secret", so one search covers them. The trailing word makes the
    // second grant fail, and the comment between IDENTIFIED and BY checks that masking copes with
    // text there.
    WriteWholeFile(Dir / "g.sql", "GRANT CONNECT TO clerk IDENTIFIED BY 'Clerk-Secret-1';\n"
                                  "GRANT CONNECT TO other IDENTIFIED /* pw */ BY 'Other-Secret-2' extra;\n");
    EXPECT_EQ(Run("-f '" + (Dir / "g.sql") + "'", out), 1);
    EXPECT_EQ(out.find("Secret"), std::string::npos) << out;
    EXPECT_NE(out.find("IDENTIFIED /* pw */ BY '********' extra"), std::string::npos) << out;
}

TEST_F(SaIsqlTest, RefusesMissingArgumentsAndBadConnections) {
    std::string out;
    // Bypasses Run, which would add a connection string. Code 2 means missing arguments and 3 a
    // failed connection, both distinct from the 1 of a failed statement.
    std::string bare = std::string("'") + GARAGIO_TEST_BIN_DIR + "/saisql' >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(bare.c_str())), 2);
    std::string cmd = std::string("'") + GARAGIO_TEST_BIN_DIR + "/saisql' -c 'uid=DBA;pwd=wrong;" + Journal.Where() +
                      "' -e 'select 1' >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 3);
}
