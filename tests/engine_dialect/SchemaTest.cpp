// The journal schema as the install step loads it: column order, generated keys, length
// limits, and the index plans of the windows' reads and seeks.
#include "../engine/EngineFixture.h"

#include "TDbSqlite.h"
#include "TDbStatement.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Loads the journal schema with the real init tool before each test and checks the result through
// the engine's client calls and through SQLite query plans. SetUp replaces the fixture's file_
// with a fresh journal, which Connect and Plan then use. RunInit returns the tool's exit code, so
// the last tests can also check refusals. Expected plans and error texts are compared as whole
// strings, so a renamed index or column in the schema shows up here.
const std::string kSchema = std::string(GARAGIO_SOURCE_DIR) + "/app/garagio.sql";

class SchemaTest : public EngineTest {
protected:
    // The tool refuses an existing file, so file_ is removed first. That order matters: without
    // the removal RunInit would return 1 and the setup would fail.
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::remove(file_);
        ASSERT_EQ(RunInit({file_, "--schema", kSchema}), 0);
    }
    // The arguments are taken by value because execv wants pointers to writable characters, and
    // these point into this function's own copies.
    static int RunInit(std::vector<std::string> args) {
        pid_t pid = fork();
        if (pid == 0) {
            std::string tool = std::string(GARAGIO_TEST_BIN_DIR) + "/garagio-dbinit";
            // The first entry is the program's own path, as argv[0], and the list has to end with
            // a null pointer.
            std::vector<char*> argv{tool.data()};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(tool.c_str(), argv.data());
            // Only a failed execv gets here. The child must leave at once, or it would go on
            // running the tests as a second process.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // An end by a signal gives -1, which matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The query plan's lines, joined by "; ", for a statement after the dialect pass.
    std::string Plan(const std::string& sql) {
        dblib::TDbSqlite db;
        db.Open(file_);
        // EXPLAIN QUERY PLAN describes the statement without running it, so its parameters can
        // stay unbound. Column 3 of each result row holds the readable text.
        dblib::TDbStatement st(db, "EXPLAIN QUERY PLAN " + sql);
        std::string plan;
        while (st.Stmt()->Step()) plan += (plan.empty() ? "" : "; ") + std::string(st.Stmt()->Column(3).s);
        return plan;
    }
    // Preparing and describing is enough to learn the column names, so no cursor is opened and the
    // table may be empty. The statement number filled in by the prepare is needed by the describe
    // and by the final drop.
    std::vector<std::string> Names(Client& c, const std::string& table) {
        db_stmt_no no = 0;
        std::string sql = "SELECT * FROM " + table;
        dbpp_prepare_describe(&c.ca, nullptr, "esqlgate", &no, sql.c_str(), nullptr, nullptr, 3, 0);
        Descriptor da(10);
        dbpp_describe(&c.ca, nullptr, "esqlgate", &no, da.da, 9);
        std::vector<std::string> names;
        // The name is built from data and length, so it does not depend on a terminating zero.
        for (int i = 0; i < da.da->sqld; ++i) names.emplace_back(da[i].sqlname.data, da[i].sqlname.length);
        dbpp_dropstmt(&c.ca, nullptr, "esqlgate", &no);
        return names;
    }
};

} // namespace

TEST_F(SchemaTest, TablesHaveTheirColumnsInTableOrder) {
    Client c;
    Connect(c);
    // The order counts, not just the names: an INSERT without a column list, as in the import
    // test, assigns its values by position.
    const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
        {"tblDates", {"idRec", "dDate"}},
        {"tblCars", {"idRec", "IdDate", "sCarNum", "sCarFirm", "sCarOwner", "iCarRun", "sCarNote"}},
        {"tblWorks", {"IdRec", "IdCar", "sWorkName", "fWorkRubleCost", "fWorkDollarCost"}},
        {"tblDetails",
         {"IdRec", "IdCar", "sDetailName", "iDetailCount", "fDetailRubleCostOne", "fDetailDollarCostOne"}},
        {"tblSprWorks", {"IdRec", "sWorkName", "fWorkRubleCost", "fWorkDollarCost"}},
        {"tblSprDetails", {"IdRec", "sDetailName", "fDetailRubleCostOne", "fDetailDollarCostOne"}},
        {"tblSprCarFirms", {"IdRec", "sCarFirm"}},
    };
    for (auto& [table, columns] : tables) EXPECT_EQ(Names(c, table), columns) << table;
    EXPECT_EQ(Column(c, "call sa_validate( NULL, NULL, 'full' )"), std::vector<std::string>{"Ошибок не обнаружено"});
}

TEST_F(SchemaTest, ImportInsertsAndGeneratedKeys) {
    Client c;
    Connect(c);
    // The import's positional forms, with its own keys.
    Exec(c, "INSERT INTO tblDates ( idRec, dDate ) VALUES ( 10, '2005-03-05' )");
    // By position, 20 is the car's own key and 10 the key of the date inserted above; the owner is
    // NULL.
    Exec(c, "INSERT INTO tblCars VALUES ( 20, 10, 'А123ВС', 'ВАЗ', NULL, 150000, 'прим.' )");
    Exec(c, "INSERT INTO tblWorks VALUES ( 30, 20, 'Замена масла', 500.5, 20 )");
    Exec(c, "INSERT INTO tblDetails VALUES ( 40, 20, 'Фильтр', 1, 250, 9.5 )");
    // The windows' inserts leave the keys out.
    Exec(c, "INSERT INTO tblDates ( dDate ) VALUES ( '2005-03-06' )");
    // The book is still empty, so these two rows show where its keys start.
    Exec(c, "INSERT INTO tblSprWorks ( sWorkName, fWorkRubleCost, fWorkDollarCost ) VALUES ( 'Развал', 1, 2 )");
    Exec(c, "INSERT INTO tblSprWorks ( sWorkName, fWorkRubleCost, fWorkDollarCost ) VALUES ( 'Схождение', 1, 2 )");
    Exec(c, "COMMIT");
    // A generated key follows the largest one present: after the imported 10 the next date gets
    // 11, while the empty works book counts 1, 2.
    EXPECT_EQ(Column(c, "SELECT idRec FROM tblDates ORDER BY dDate"), (std::vector<std::string>{"10", "11"}));
    EXPECT_EQ(Column(c, "SELECT IdRec FROM tblSprWorks ORDER BY IdRec"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(c, "SELECT sCarOwner FROM tblCars"), std::vector<std::string>{"NULL"});
    // The dollar cost was written as the integer 20, yet has to be stored as a real number like
    // 500.5. The two type names are joined without a separator, hence "realreal".
    EXPECT_EQ(Column(c, "SELECT typeof(fWorkRubleCost) || typeof(fWorkDollarCost) FROM tblWorks"),
              std::vector<std::string>{"realreal"});
}

TEST_F(SchemaTest, LongValuesAreRefusedNotCut) {
    Client c;
    Connect(c);
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The limit counts characters, not bytes: 100 of these letters take 200 bytes in UTF-8 and
    // still fit. The rows here sit exactly on their limits, and the cases below go one character
    // over.
    Exec(c, "INSERT INTO tblWorks ( sWorkName ) VALUES ( '" + repeat("ж", 100) + "' )");
    // This row also gives the UPDATE below something to change; on an empty table no value would
    // be checked.
    Exec(c, "INSERT INTO tblCars ( sCarNum ) VALUES ( '" + repeat("Н", 20) + "' )");
    struct Case {
        std::string sql, error;
    } cases[] = {
        {"INSERT INTO tblWorks ( sWorkName ) VALUES ( '" + repeat("ж", 101) + "' )",
         "-638: Значение слишком длинное для столбца sWorkName"},
        {"INSERT INTO tblCars ( sCarNum ) VALUES ( '" + repeat("Н", 21) + "' )",
         "-638: Значение слишком длинное для столбца sCarNum"},
        {"UPDATE tblCars SET sCarOwner = '" + repeat("a", 101) + "'",
         "-638: Значение слишком длинное для столбца sCarOwner"},
        {"INSERT INTO tblSprCarFirms ( sCarFirm ) VALUES ( '" + repeat("b", 101) + "' )",
         "-638: Значение слишком длинное для столбца sCarFirm"},
    };
    for (auto& k : cases) {
        dbpp_execute_imm(&c.ca, k.sql.c_str(), 1);
        // The whole message is compared, so it also has to name the right column.
        EXPECT_EQ(c.Error(), k.error);
    }
    Exec(c, "COMMIT");
    // One row of length 100 shows that the value of 101 characters was neither stored nor
    // shortened to fit.
    EXPECT_EQ(Column(c, "SELECT length(sWorkName) FROM tblWorks"), std::vector<std::string>{"100"});
}

TEST_F(SchemaTest, ReadsAndSeeksOfTheWindowsUseIndexes) {
    // SEARCH means a seek in the index and SCAN a walk through all of it. A plan without a "USE
    // TEMP B-TREE" line takes its order from the index, so rows can be read without sorting them
    // first. "<expr>" is an indexed expression, here the null substitute.
    struct Case {
        const char *what, *sql, *plan;
    } cases[] = {
        {"cars of a day", "SELECT * FROM tblCars WHERE  ( IdDate= ? )  ORDER BY IDREC",
         "SEARCH tblCars USING INDEX ixCarsDate (IdDate=?)"},
        {"works of a car", "SELECT * FROM tblWorks WHERE  ( IdCar= ? )  ORDER BY IDREC",
         "SEARCH tblWorks USING INDEX ixWorksCar (IdCar=?)"},
        {"parts of a car", "SELECT * FROM tblDetails WHERE  ( IdCar= ? )  ORDER BY IDREC",
         "SEARCH tblDetails USING INDEX ixDetailsCar (IdCar=?)"},
        {"days by date", "SELECT * FROM tblDates ORDER BY DDATE, IDREC",
         "SCAN tblDates USING COVERING INDEX ixDatesDate"},
        {"days by date, backwards", "SELECT * FROM tblDates ORDER BY DDATE DESC, IDREC DESC",
         "SCAN tblDates USING COVERING INDEX ixDatesDate"},
        {"cars by number", "SELECT * FROM tblCars ORDER BY ISNULL( SCARNUM, ' ' ), IDREC",
         "SCAN tblCars USING INDEX ixCarsNum"},
        {"cars of a day by number",
         "SELECT * FROM tblCars WHERE  ( IdDate= ? )  ORDER BY ISNULL( SCARNUM, ' ' ), IDREC",
         "SEARCH tblCars USING INDEX ixCarsDateNum (IdDate=?)"},
        {"reopening in the middle of the number order",
         "SELECT * FROM tblCars WHERE  ( (isnull( sCarNum, ' ' ) >? ) or ((isnull( sCarNum, ' ' ) =? ) and "
         "(idRec>=? )) )  ORDER BY ISNULL( SCARNUM, ' ' ), IDREC",
         "SEARCH tblCars USING INDEX ixCarsNum (<expr>>?)"},
        {"reopening backwards in the middle of the number order",
         "SELECT * FROM tblCars WHERE  ( (isnull( sCarNum, ' ' ) <? ) or ((isnull( sCarNum, ' ' ) =? ) and "
         "(idRec<=? )) )  ORDER BY ISNULL( SCARNUM, ' ' ) DESC, IDREC DESC",
         "SEARCH tblCars USING INDEX ixCarsNum (<expr><?)"},
        {"reopening within a day's cars by number",
         "SELECT * FROM tblCars WHERE  ( IdDate= ? )  and ( (isnull( sCarNum, ' ' ) >? ) or ((isnull( sCarNum, ' ' ) "
         "=? ) "
         "and (idRec>=? )) )  ORDER BY ISNULL( SCARNUM, ' ' ), IDREC",
         "SEARCH tblCars USING INDEX ixCarsDateNum (IdDate=? AND <expr>>?)"},
        {"reopening the works book by name",
         "SELECT * FROM tblSprWorks WHERE  ( (isnull( sWorkName, '  ' ) >? ) or ((isnull( sWorkName, '  ' ) =? ) and "
         "(IdRec>=? )) )  ORDER BY ISNULL( SWORKNAME, '  ' ), IDREC",
         "SEARCH tblSprWorks USING INDEX ixSprWorksOrder (<expr>>?)"},
        {"all cars by number, then date",
         "SELECT B.idRec AS AC_DATE_IDREC,B.dDate AS AC_DATE_DATE,A.idRec AS AC_CAR_IDREC,A.sCarNum AS AC_CAR_NUM "
         "FROM tblCars A,tblDates B WHERE  ( A.IdDate=AC_DATE_IDREC )  ORDER BY ISNULL( AC_CAR_NUM, ' ' ), "
         "AC_DATE_DATE, AC_CAR_IDREC",
         "SCAN A USING INDEX ixCarsNum; SEARCH B USING INTEGER PRIMARY KEY (rowid=?); "
         "USE TEMP B-TREE FOR RIGHT PART OF ORDER BY"},
        {"a book name look-up", "SELECT COUNT( * ) FROM tblSprCarFirms WHERE sCarFirm = ?",
         "SEARCH tblSprCarFirms USING COVERING INDEX ixSprCarFirmsName (sCarFirm=?)"},
    };
    // The reopening cases are written with OR, yet their plans must show a single range on the
    // index. Only the list of all cars may sort, and just within equal numbers: the index gives
    // the number order, and the date and key are sorted after it.
    for (auto& k : cases) EXPECT_EQ(Plan(k.sql), k.plan) << k.what;
}

TEST_F(SchemaTest, InitRefusesAnExistingFileAndLeavesNoHalfMadeOne) {
    // SetUp has already made this file, so the same call must now fail; the connection after it
    // shows that the journal still opens.
    EXPECT_EQ(RunInit({file_, "--schema", kSchema}), 1);
    Client c;
    Connect(c);
    std::string broken = dir_ + "/broken.sql", other = dir_ + "/other.data";
    {
        // The first statement is valid and the second is not, so the tool fails when part of the
        // schema could already be loaded. The block closes the stream, so the text is on disk
        // before the tool reads it.
        std::ofstream out(broken);
        out << "CREATE TABLE a (x INTEGER);\nCREATE TABLE oops (;\n";
    }
    EXPECT_EQ(RunInit({other, "--schema", broken}), 1);
    EXPECT_FALSE(std::filesystem::exists(other));
    // A schema that cannot be read must fail in the same way, without leaving an empty database
    // behind.
    EXPECT_EQ(RunInit({other, "--schema", dir_ + "/missing.sql"}), 1);
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(SchemaTest, InstallStepCreatesTheDatabaseOnceAndNeverTouchesItAgain) {
    // An installation folder as cmake --install leaves it.
    std::string d = dir_ + "/inst";
    // Only the Sybase folder is made here; the Data folder has to come from the script itself.
    std::filesystem::create_directories(d + "/Sybase");
    std::filesystem::copy_file(std::string(GARAGIO_TEST_BIN_DIR) + "/garagio-dbinit", d + "/Sybase/garagio-dbinit");
    std::filesystem::copy_file(kSchema, d + "/Sybase/garagio.sql");
    std::string script = std::string(GARAGIO_SOURCE_DIR) + "/scripts/new-database.sh";
    std::string db = d + "/Data/garagio.data";
    ASSERT_EQ(std::system((script + " " + d).c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(db));
    {
        Client c;
        ASSERT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;dbf=" + db).c_str()), 1u) << c.Error();
        EXPECT_EQ(Column(c, "SELECT COUNT(*) FROM tblCars"), std::vector<std::string>{"0"});
        // This row marks the journal: a file made anew by the second run would not have it.
        Exec(c, "INSERT INTO tblDates ( dDate ) VALUES ( '2005-03-05' )");
        Exec(c, "COMMIT");
    }
    // Time and size are taken after the client's block has ended, so that its own writes do not
    // count as a change.
    auto stamp = std::filesystem::last_write_time(db);
    auto size = std::filesystem::file_size(db);
    // The second run must succeed too: a journal that is already there is no error.
    ASSERT_EQ(std::system((script + " " + d).c_str()), 0);
    EXPECT_EQ(std::filesystem::last_write_time(db), stamp);
    EXPECT_EQ(std::filesystem::file_size(db), size);
    Client c;
    ASSERT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;dbf=" + db).c_str()), 1u) << c.Error();
    // Time and size could match by chance, so the marker row is looked up as well.
    EXPECT_EQ(Column(c, "SELECT COUNT(*) FROM tblDates WHERE dDate = '2005-03-05'"), std::vector<std::string>{"1"});
}
