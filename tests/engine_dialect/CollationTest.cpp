// The engine's order and equality of text: the collator itself, what a journal database file
// says of it, and the install step that brings a database made before the collation to it (every
// SQL form that compares text: TextOrderTest, on both back ends).
#include "../engine/EngineFixture.h"

#include "TDbCollation.h"
#include "TDbDialect.h"
#include "TDbSqlite.h"
#include "TDbStatement.h"
#include "sql/TDbSqlScript.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using dblib::TDbCollation;

namespace {

const std::string kSchema = std::string(GARAGIO_SOURCE_DIR) + "/app/garagio.sql";

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace

// The groups fix several rules at once. Digits compare as characters ("10" before "9"), a space
// sorts before letters, and Cyrillic comes before Latin. The letter ё differs from е only as a
// tie-break: "ёж" stands between "еж" and "ежи", whereas a separate letter after е would put it
// behind "ежи".
TEST(Collation, OrdersTextAsADictionaryWithoutRegardToCase) {
    // In order; the texts of one group are equal.
    const std::vector<std::vector<std::string>> groups = {
        {""},
        {" "},
        {"  a"},
        {" b"},
        {"10"},
        {"1a"},
        {"9"},
        {"Авто", "авто", "АВТО"},
        {"ваз", "ВАЗ", "Ваз"},
        {"е"},
        {"ё", "Ё"},
        {"е ж"},
        {"еж", "ЕЖ"},
        {"ёж", "ЁЖ"},
        {"ежи"},
        {"Ёлка", "ёлка"},
        {"ж"},
        {"замена колодок"},
        {"Замена масла"},
        {"и"},
        {"й"},
        {"я"},
        {"a", "A"},
        {"ABC", "abc"},
        {"Abd"},
        {"Z"},
        {"zzz"},
    };
    // All ordered pairs are compared, including a text with itself and both directions of a pair,
    // so a comparison that is not symmetric shows up too.
    for (size_t i = 0; i < groups.size(); ++i)
        for (size_t j = 0; j < groups.size(); ++j)
            for (const std::string& a : groups[i])
                for (const std::string& b : groups[j]) {
                    int c = TDbCollation::Compare(a, b);
                    int want = i < j ? -1 : i > j ? 1 : 0;
                    // Compare is judged by its sign, not its size: the expression turns any
                    // positive result into 1 and any negative one into -1.
                    EXPECT_EQ((c > 0) - (c < 0), want) << "[" << a << "] [" << b << "]";
                }
}

// Top after a prefix is above every text that starts with the prefix, whatever character (and
// more) follows; a U+FFFF in a text is no such top, it compares as U+FFFD.
TEST(Collation, TopAfterAPrefixIsAboveEveryTextWithThatPrefix) {
    // Encodes one code point as UTF-8. For я, 0x44F, the second branch gives 0xC0 | 0x11 = 0xD1
    // and 0x80 | 0x0F = 0x8F. Surrogates are not rejected here, so the caller has to skip them.
    auto utf8 = [](uint32_t c) {
        std::string s;
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        } else {
            s += char(0xF0 | (c >> 18));
            s += char(0x80 | ((c >> 12) & 0x3F));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
        return s;
    };
    const std::string top(TDbCollation::Top);
    // With the empty prefix the top stands alone and must be above any text at all.
    for (const std::string prefix : {"", "а", "Иванов", "z9 "}) {
        EXPECT_GT(TDbCollation::Compare(prefix + top, prefix), 0);
        int failures = 0;
        // Code points below 0x10000 are tried one by one, those above in steps of seven to keep
        // the run short. The first value, zero, puts a NUL byte inside the text, which std::string
        // keeps. Five failures end the loop for a prefix, so a broken top does not flood the log.
        for (uint32_t c = 0; c <= 0x10FFFF && failures < 5; c += c < 0x10000 ? 1 : 7) {
            // Surrogate code points have no valid UTF-8 form.
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const std::string text = prefix + utf8(c) + "я" + utf8(0xFFFF);
            if (TDbCollation::Compare(text, prefix + top) >= 0) {
                ADD_FAILURE() << "U+" << std::hex << c << " after [" << prefix << "]";
                ++failures;
            }
        }
    }
    EXPECT_EQ(TDbCollation::Compare("a" + utf8(0xFFFF) + "b", "A" + utf8(0xFFFD) + "B"), 0);
    // Appending U+FFFF to a text must not work as a top: the result stays below the real top and,
    // in the next check, below the following letter.
    EXPECT_LT(TDbCollation::Compare("a" + utf8(0xFFFF), "a" + top), 0);
    EXPECT_LT(TDbCollation::Compare("a" + utf8(0xFFFF), "b"), 0);
}

// Replaces the base fixture's database with one made by garagio-dbinit from the application's
// schema, so that the tests see the tables and collation of a real installation.
class CollationSql : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The file of the base SetUp has to go first, so that garagio-dbinit starts from nothing.
        std::filesystem::remove(file_);
        // The paths stand in single quotes for the shell, so they must not contain a single quote
        // themselves.
        std::string cmd =
            std::string(GARAGIO_TEST_BIN_DIR) + "/garagio-dbinit '" + file_ + "' --schema '" + kSchema + "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(CollationSql, SysinfoStillSaysTheDatabaseIgnoresCase) {
    Client c;
    Connect(c);
    EXPECT_EQ(Column(c, "select case_sensitivity from sysinfo"), std::vector<std::string>{"N"});
    // The insert needs no commit here, since the count below runs on the same connection. The
    // stored number is in capitals and the one searched for in small letters, so the match depends
    // on the column's collation.
    Exec(c, "INSERT INTO tblCars (IdDate, sCarNum) VALUES (1, 'А123ВС')");
    EXPECT_EQ(Column(c, "select count(*) from tblCars where sCarNum = 'а123вс'"), std::vector<std::string>{"1"});
}

namespace {

// sqlite_master's text of a table or index.
std::string StoredSql(const std::string& file, const std::string& name) {
    // Opens the file directly and returns an empty string when no object has that name.
    dblib::TDbSqlite db;
    db.Open(file);
    auto q = db.Prepare("SELECT sql FROM sqlite_master WHERE name = ?");
    q->Bind(1, dblib::TDbValue::OfText(name));
    return q->Step() ? std::string(q->Column(0).s) : std::string();
}

} // namespace

// Builds a database without the collation, runs the install script on it, and compares the result
// with a freshly made database, then checks the rows, the backup and a second run.
TEST_F(CollationSql, InstallStepBringsAnOlderDatabaseToTheCollationKeepingEveryRow) {
    const std::string bin = GARAGIO_TEST_BIN_DIR;
    // The script is given just this directory, so the program, the schema and the data file are
    // laid out below it in Sybase and Data.
    std::string d = dir_ + "/inst";
    std::filesystem::create_directories(d + "/Sybase");
    std::filesystem::create_directories(d + "/Data");
    std::filesystem::copy_file(bin + "/garagio-dbinit", d + "/Sybase/garagio-dbinit");
    std::filesystem::copy_file(kSchema, d + "/Sybase/garagio.sql");
    const std::string db = d + "/Data/garagio.data";
    // A journal as the engine made it before text had its collation.
    ASSERT_EQ(std::system((bin + "/garagio-dbinit '" + db + "' >/dev/null").c_str()), 0);
    {
        dblib::TDbSqlite raw;
        raw.Open(db);
        for (const std::string& piece : dblib::TDbSqlScript::Split(ReadFile(kSchema))) {
            // A raw SQLite connection does not translate the dialect, so each piece of the schema
            // is translated before it is run.
            std::string sql = dblib::TDbDialect::Translate(piece).text;
            // Removes every mention of the collation; 14 is the length of " COLLATE RU_CI" with
            // its leading space. The search starts over after each removal until none is left.
            for (size_t at; (at = sql.find(" COLLATE RU_CI")) != std::string::npos;) sql.erase(at, 14);
            raw.Exec(sql);
        }
        // The version row goes as well, so neither the table definitions nor sys_engine say that
        // the file has the collation.
        raw.Exec("DELETE FROM sys_engine WHERE name = 'collation_version'");
        raw.Exec("INSERT INTO tblDates (idRec, dDate) VALUES (7, '2005-03-05')");
        // The keys have a gap (12, then 15), so rows numbered anew would be noticed. 'abc' and
        // 'ABC' are different under a binary comparison and equal under the collation, and the
        // NULLs must survive the move.
        raw.Exec("INSERT INTO tblCars (idRec, IdDate, sCarNum, sCarFirm) VALUES (10, 7, 'abc', 'ВАЗ'), "
                 "(11, 7, 'ABC', 'ваз'), (12, 7, NULL, 'Ёлка'), (15, 7, 'а123вс', NULL)");
        raw.Exec("INSERT INTO tblSprCarFirms (IdRec, sCarFirm) VALUES (3, 'ВАЗ')");
    }
    // Confirms the starting point: if the index already had the collation, the rest would pass
    // without any upgrade taking place.
    ASSERT_EQ(StoredSql(db, "ixCarsNum").find("RU_CI"), std::string::npos);
    const std::string script = std::string(GARAGIO_SOURCE_DIR) + "/scripts/new-database.sh";
    ASSERT_EQ(std::system((script + " '" + d + "' >/dev/null").c_str()), 0);

    // Tables and indexes as a new database has them.
    const std::string fresh = dir_ + "/fresh.data";
    ASSERT_EQ(std::system((bin + "/garagio-dbinit '" + fresh + "' --schema '" + kSchema + "'").c_str()), 0);
    // The stored SQL is compared character by character, so an upgraded table must be defined
    // exactly like a new one, not merely behave like it.
    for (const char* name :
         {"tblCars", "tblSprCarFirms", "tblDates", "ixCarsNum", "ixCarsDateNum", "ixSprCarFirmsName"})
        EXPECT_EQ(StoredSql(db, name), StoredSql(fresh, name)) << name;
    // Every row with its key; text now compared as the engine says.
    Client c;
    ASSERT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;dbf=" + db).c_str()), 1u) << c.Error();
    using V = std::vector<std::string>;
    // ISNULL is needed because joining a NULL with || gives NULL, which would hide the key of row
    // 12.
    EXPECT_EQ(Column(c, "SELECT idRec || ':' || ISNULL(sCarNum, '-') FROM tblCars ORDER BY idRec"),
              (V{"10:abc", "11:ABC", "12:-", "15:а123вс"}));
    // 'Abc' is spelled like neither stored value, so a binary comparison would find no row instead
    // of two.
    EXPECT_EQ(Column(c, "SELECT idRec FROM tblCars WHERE sCarNum = 'Abc' ORDER BY idRec"), (V{"10", "11"}));
    EXPECT_EQ(Column(c, "SELECT COUNT(*) FROM tblSprCarFirms WHERE sCarFirm = 'ваз'"), V{"1"});
    EXPECT_EQ(Column(c, "SELECT COUNT(*) FROM tblDates WHERE dDate = '2005-03-05'"), V{"1"});
    // The copy made before the change holds the journal as it was.
    std::string backup;
    // rfind with position 0 tests whether the name starts with this text; what follows it differs
    // from one backup to another.
    for (auto& e : std::filesystem::directory_iterator(d + "/Data"))
        if (e.path().filename().string().rfind("garagio.data.before-upgrade-", 0) == 0) backup = e.path().string();
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(StoredSql(backup, "ixCarsNum").find("RU_CI"), std::string::npos);
    {
        dblib::TDbSqlite copy;
        copy.Open(backup);
        auto q = copy.Prepare("SELECT COUNT(*) FROM tblCars");
        ASSERT_TRUE(q->Step());
        EXPECT_EQ(q->Column(0).i, 4);
    }
    // Brought once: the next install step leaves the file alone.
    dbpp_disconnect(&c.ca, nullptr);
    // The time is taken after the client has disconnected, so that writes made on closing the
    // connection are not mistaken for work of the second install step.
    auto stamp = std::filesystem::last_write_time(db);
    ASSERT_EQ(std::system((script + " '" + d + "'").c_str()), 0);
    EXPECT_EQ(std::filesystem::last_write_time(db), stamp);
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(d + "/Data"))
        files += e.path().filename().string().rfind("garagio.data.before-upgrade-", 0) == 0;
    // Still one backup, so the second run did not begin an upgrade.
    EXPECT_EQ(files, 1u);
}
