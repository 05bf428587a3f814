// garagio-import run as a program on real journal databases and DBF files.
#include "ImportFixture.h"

#include <array>
#include <cstdio>
#include <functional>
#include <sys/wait.h>

namespace {

// Starts the garagio-import binary through the shell on the fixture's database and folder, so exit
// codes, the two output streams and the database rows are checked together. The writers of
// ImportFixture lay out the DBF files first, Run then starts the tool, and Counts or Rows read the
// result over the fixture's own connection.
class GaragioImportTest : public ImportFixture {
protected:
    // Runs the tool with the arguments after the connection; gives its exit code, output and errors.
    int Run(const std::string& args) {
        // The arguments go to the shell as they are, so the caller has to quote paths. Errors are
        // redirected to a file because popen gives back one stream only.
        std::string cmd = std::string("'") + GARAGIO_TEST_BIN_DIR +
                          "/garagio-import' -c 'uid=DBA;pwd=SQL;dbf=" + DbFile + "' " + args + " 2>'" +
                          (Dir / "err.txt") + "'";
        // The read loop appends, so without this the output of the previous run would stay in
        // front.
        Out.clear();
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) Out.append(buf.data(), n);
        // The loop has read to end of file by now, so the tool can't be left blocked on a full
        // pipe while pclose waits for it to end.
        int status = pclose(p);
        Err = ReadWholeFile(Dir / "err.txt");
        // A tool ended by a signal has no exit code; -1 matches none of the codes the tests
        // expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Adds the quotes and escapes nothing, so the path itself must hold no single quote.
    std::string Quoted(const std::string& path) { return "'" + path + "'"; }

    std::string Out, Err;
};

} // namespace

TEST_F(GaragioImportTest, ImportsWithTheBoxesItIsGivenAndReportsWhatItDid) {
    WriteSmallJournal();
    EXPECT_EQ(Run(Quoted(Folder) + " --fill-books --drop-empty --convert"), 0) << Err;
    EXPECT_EQ(Out, "Перекачка завершена.\n"
                   "dates.dbf: прочитано 3, внесено 2, пропущено 1 (удалённых 1)\n"
                   "cars.dbf: прочитано 4, внесено 2, пропущено 2 (удалённых 1, пустых 1), новых в справочнике 2\n"
                   "works.dbf: прочитано 4, внесено 3, пропущено 1 (пустых 1), новых в справочнике 3\n"
                   "details.dbf: прочитано 5, внесено 2, пропущено 3 (удалённых 1, пустых 1, без работы 1), "
                   "новых в справочнике 2\n");
    // Not a terminal: one progress line per file.
    EXPECT_EQ(Err, "Перекачка: " + File("dates.dbf") + "\nПерекачка: " + File("cars.dbf") +
                       "\nПерекачка: " + File("works.dbf") + "\nПерекачка: " + File("details.dbf") + "\n");
    EXPECT_EQ(Counts(), "2,2,3,2|2,3,2");

    // Once more into the filled journal: refused whole; with --clear, the journal is replaced.
    EXPECT_EQ(Run(Quoted(Folder)), 1);
    // The counts of the first run are unchanged, so the refused run has left no rows behind.
    EXPECT_EQ(Counts(), "2,2,3,2|2,3,2");
    EXPECT_EQ(Run(Quoted(Folder) + " --clear"), 0) << Err;
    EXPECT_EQ(Counts(), "2,3,4,2|2,3,2"); // nothing dropped; the books kept without --fill-books
}

TEST_F(GaragioImportTest, TheImportsEdgeCases) {
    // One run of the tool: prepare fills the emptied folder, then exit code, errors and the rows
    // of one query are compared.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string args;
        int exit;
        std::string errors; // the end of standard error
        std::string sql, rows;
    };
    auto journal = [this] { WriteSmallJournal(); };
    Case cases[] = {
        {"deleted day",
         [this] {
             // The second WriteDates replaces the dates.dbf just written. Day 13.03.1999 is now a
             // deleted record, and car record 2 is the first to need it.
             WriteSmallJournal(), WriteDates({{"19990312"}, {"19990313", true}});
         },
         "", 1, "Broken index\ncars.dbf, запись 2: даты «13.03.1999» нет в dates.dbf\n",
         "select count(*) from tblDates", "0"},
        {"two days with one date",
         [this] {
             // The days get keys 1 and 2, and the car's date finds the later one, hence IdDate 2.
             WriteDates({{"19990312"}, {"19990312"}});
             WriteCars({{"19990312", "А001АА", "Ока", "", "", "1"}});
             WriteWorks({});
             WriteParts({});
         },
         "", 0, "", "select IdDate from tblCars", "2"},
        {"empty car dropped", journal, "--drop-empty", 0, "", "select count(*) from tblCars where sCarNum is null",
         "0"},
        {"empty car kept", journal, "", 0, "", "select count(*) from tblCars where sCarNum is null", "1"},
        {"cost of 0.0005", journal, "", 0, "", "select fWorkRubleCost from tblWorks where IdRec = 2", "-"},
        {"letter converter",
         [this] {
             WriteSmallJournal();
             // Three cars are written although only the first is queried: the works of the small
             // journal refer to cars 1, 2 and 3, and a missing one would fail the import with a
             // broken index.
             WriteCars({{"19990312", "p123", "HИВА", "", "", "1"},
                        {"19990313", "", "", "", "", "2"},
                        {"19990313", "", "", "", "", "3"}});
         },
         "--convert", 0, "", "select sCarNum, sCarFirm from tblCars where idRec = 1", "р123|НИВА"},
        {"no converter",
         [this] {
             WriteSmallJournal();
             WriteCars({{"19990312", "p123", "HИВА", "", "", "1"},
                        {"19990313", "", "", "", "", "2"},
                        {"19990313", "", "", "", "", "3"}});
         },
         "", 0, "", "select sCarNum, sCarFirm from tblCars where idRec = 1", "p123|HИВА"},
        {"part of no work", journal, "", 0, "", "select count(*) from tblDetails where sDetailName = 'Свеча'", "0"},
        {"broken file",
         [this] {
             WriteSmallJournal();
             // The parts file is the last one imported, yet the query expects no cars: a failure
             // there must undo the earlier files too.
             WriteWholeFile(File("details.dbf"), "не таблица");
         },
         "", 1, "Файл «" + File("details.dbf") + "» не является таблицей DBF.\n", "select count(*) from tblCars", "0"},
        {"missing folder", [] {}, "", 1, "Не найден файл «" + File("dates.dbf") + "».\n",
         "select count(*) from tblDates", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty folder for each case; the "missing folder" case adds nothing to it and so fails
        // on dates.dbf, the first file looked for.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directory(Folder);
        // Rows go from parts up to days, so no remaining row points to a deleted one. The books
        // need no emptying, since no case passes --fill-books.
        Exec("DELETE ALL FROM tblDetails");
        Exec("DELETE ALL FROM tblWorks");
        Exec("DELETE ALL FROM tblCars");
        Exec("DELETE ALL FROM tblDates");
        c.prepare();
        EXPECT_EQ(Run(Quoted(Folder) + " " + c.args), c.exit) << Err;
        // Guards the subtraction below, which would wrap around if Err were shorter than the
        // expected text.
        ASSERT_GE(Err.size(), c.errors.size());
        // Only the end is compared because progress lines come first. With errors left empty this
        // holds for whatever was printed, so those cases rest on exit code and rows.
        EXPECT_EQ(Err.substr(Err.size() - c.errors.size()), c.errors);
        EXPECT_EQ(Rows(c.sql), c.rows);
    }
}

TEST_F(GaragioImportTest, ClearingKeepsTheBooksUnlessAskedToEmptyThem) {
    WriteSmallJournal();
    ASSERT_EQ(Run(Quoted(Folder) + " --fill-books"), 0) << Err;
    // Without a folder --clear only empties the journal; --fill-books decides whether the three
    // books go as well.
    EXPECT_EQ(Run("--clear"), 0) << Err;
    EXPECT_EQ(Out, "База данных пуста.\n");
    EXPECT_EQ(Counts(), "0,0,0,0|2,3,2");
    EXPECT_EQ(Run("--clear --fill-books"), 0) << Err;
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
}

TEST_F(GaragioImportTest, TheCheckRunChangesNothingAndReportsWhatTheImportThenDoes) {
    WriteSmallJournal();
    EXPECT_EQ(Run(Quoted(Folder) + " --check --fill-books --drop-empty"), 0) << Err;
    // Drops the headline, which differs between check and import; the rest must match to the
    // letter. If there were no newline, npos + 1 would wrap to 0 and the headline comparison below
    // would fail on an empty string.
    std::string report = Out.substr(Out.find('\n') + 1);
    EXPECT_EQ(Out.substr(0, Out.find('\n') + 1), "Проверка: в базу ничего не внесено.\n");
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
    EXPECT_EQ(Run(Quoted(Folder) + " --fill-books --drop-empty"), 0) << Err;
    EXPECT_EQ(Out, "Перекачка завершена.\n" + report);

    // A check that meets a broken index fails, names it, and still reports every file.
    WriteDates({{"19990312"}});
    // The journal is full by now. The check has to count as if it were emptied, yet leave the rows
    // in place, as the counts at the end show.
    EXPECT_EQ(Run(Quoted(Folder) + " --check --clear"), 1);
    // Car record 3 has the missing date too, but the text must end after record 2: only the first
    // broken link is named.
    EXPECT_EQ(Err.substr(Err.find("Broken index")),
              "Broken index\ncars.dbf, запись 2: даты «13.03.1999» нет в dates.dbf\n");
    EXPECT_NE(Out.find("details.dbf: прочитано 5"), std::string::npos) << Out;
    EXPECT_EQ(Counts(), "2,2,3,2|2,3,2");
}

// Exit code 2 stands for wrong arguments and 3 for a failed connection, apart from 1 for a failed
// import. A check needs a folder even beside --clear, which alone does without one.
TEST_F(GaragioImportTest, WrongArgumentsAndConnections) {
    EXPECT_EQ(Run(""), 2);
    EXPECT_EQ(Run("--check"), 2);
    EXPECT_EQ(Run("a b"), 2);
    EXPECT_EQ(Run("--clear --check"), 2);
    EXPECT_NE(Err.find("Использование: garagio-import"), std::string::npos);

    // Run has the right password built in, so this command is put together by hand. The folder
    // holds no files; code 3 instead of 1 shows that the connection is tried before they are
    // looked for.
    std::string cmd = std::string("'") + GARAGIO_TEST_BIN_DIR + "/garagio-import' -c 'uid=DBA;pwd=wrong;dbf=" + DbFile +
                      "' '" + Folder + "' 2>/dev/null";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 3);
}
