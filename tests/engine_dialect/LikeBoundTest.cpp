// LIKE patterns with a constant prefix become index ranges: the plans of the forms the dataset
// sends, the ranges themselves, and the same rows with and without the range for random patterns.
#include "../engine/EngineFixture.h"

#include "TDbLike.h"
#include "TDbLikeBound.h"
#include "TDbSqlite.h"
#include "TDbStatement.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

namespace {

class LikeBoundTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::remove(file_);
        const std::string cmd = "'" + std::string(GARAGIO_TEST_BIN_DIR) + "/garagio-dbinit' '" + file_ +
                                "' --schema '" + GARAGIO_SOURCE_DIR + "/app/garagio.sql' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        db_.Open(file_);
    }

    // The query plan's lines, joined by "; ", for a statement after the dialect pass.
    std::string Plan(const std::string& sql) {
        dblib::TDbStatement st(db_, "EXPLAIN QUERY PLAN " + sql);
        std::string plan;
        while (st.Stmt()->Step()) plan += (plan.empty() ? "" : "; ") + std::string(st.Stmt()->Column(3).s);
        return plan;
    }

    // The first column of every row, for one text parameter.
    std::set<int64_t> Keys(const std::string& sql, const std::string& pattern) {
        dblib::TDbStatement st(db_, sql);
        st.Stmt()->Bind(1, dblib::TDbValue::OfText(pattern));
        std::set<int64_t> keys;
        while (st.Stmt()->Step()) keys.insert(st.Stmt()->Column(0).i);
        return keys;
    }

    dblib::TDbSqlite db_;
};

} // namespace

TEST_F(LikeBoundTest, PrefixFormsOfTheDatasetSeekInTheIndex) {
    struct Case {
        const char* What;
        const char* Sql;
        const char* Plan;
    } cases[] = {
        {"the number with its null substitute, in number order",
         "SELECT * FROM tblCars WHERE  ( isnull( sCarNum, ' ' )  LIKE ?)  ORDER BY ISNULL( SCARNUM, ' ' ), IDREC",
         "SEARCH tblCars USING INDEX ixCarsNum (<expr>>? AND <expr><?)"},
        {"a find on the plain column, in the order of its null substitute",
         "SELECT * FROM tblCars WHERE  ( sCarNum LIKE ?1  )  ORDER BY ISNULL( SCARNUM, ' ' ), IDREC",
         "SEARCH tblCars USING INDEX ixCarsNum (<expr>>? AND <expr><?)"},
        {"the same backwards, with a mask of its escape character",
         "SELECT * FROM tblCars WHERE  ( sCarNum LIKE ?1 ESCAPE '\\' )  ORDER BY ISNULL( SCARNUM, ' ' ) DESC, IDREC "
         "DESC",
         "SEARCH tblCars USING INDEX ixCarsNum (<expr>>? AND <expr><?)"},
        {"the plain column", "SELECT idRec FROM tblCars WHERE sCarNum LIKE ?",
         "SEARCH tblCars USING COVERING INDEX ixCarsNumList (sCarNum>? AND sCarNum<?)"},
        {"a mask with its escape character", "SELECT * FROM tblCars WHERE (sCarOwner LIKE ? ESCAPE '\\')",
         "SEARCH tblCars USING INDEX ixCarsOwnerList (sCarOwner>? AND sCarOwner<?)"},
        {"qualified by the table", "SELECT * FROM tblCars WHERE tblCars.sCarNum LIKE ?",
         "SEARCH tblCars USING INDEX ixCarsNumList (sCarNum>? AND sCarNum<?)"},
        {"within a find's seek, the day's cars first",
         "SELECT * FROM tblCars WHERE  ( IdDate= ? )  and ( isnull( sCarNum, ' ' )  LIKE ? )  ORDER BY ISNULL( "
         "SCARNUM, ' ' ), IDREC",
         "SEARCH tblCars USING INDEX ixCarsDateNum (IdDate=? AND <expr>>? AND <expr><?)"},
        // Left as they are: not a text column, a negation, an expression, another table's column.
        {"an integer column", "SELECT * FROM tblCars WHERE iCarRun LIKE ?", "SCAN tblCars"},
        {"NOT LIKE", "SELECT * FROM tblCars WHERE sCarNum NOT LIKE ?", "SCAN tblCars"},
        {"an expression on the left", "SELECT * FROM tblCars WHERE sCarNum || 'x' LIKE ?", "SCAN tblCars"},
        {"two tables", "SELECT A.idRec FROM tblCars A, tblDates B WHERE A.sCarNum LIKE ? AND B.idRec = A.IdDate",
         "SCAN A; SEARCH B USING INTEGER PRIMARY KEY (rowid=?)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Plan(c.Sql), c.Plan) << c.What;
}

TEST_F(LikeBoundTest, RangesCoverEveryCaseFormOfThePrefix) {
    struct Case {
        const char* Pattern;
        uint32_t Escape;
        bool Bounded;
        const char* Low;
        const char* High;
    } cases[] = {
        {"АВ12%", 0, true, "АВ12", "ав13"},
        {"ав12", 0, true, "АВ12", "ав13"},
        {"ёж_", 0, true, "ЁЖ", "ёз"},
        {"Mx%y", 0, true, "MX", "my"},
        {"50\\%%", '\\', true, "50%", "50&"},
        {"a\\", '\\', true, "A", "b"}, // a dangling escape ends the prefix
        {"%АВ", 0, false, "", ""},
        {"_1", 0, false, "", ""},
        {"", 0, false, "", ""},
        {"Éclair%", 0, false, "", ""},                            // Latin-1 letters: no range at all
        {"AÉ%", 0, true, "A", "b"},                               // the range stops in front of them
        {"\xC3%", 0, false, "", ""},                              // a byte that is not UTF-8
        {"z\xF4\x8F\xBF\xBF", 0, true, "Z\xF4\x8F\xBF\xBF", "{"}, // U+10FFFF cannot be stepped up: the one before is
    };
    for (const Case& c : cases) {
        std::string low, high;
        EXPECT_EQ(dblib::TDbLikeBound::Bounds(c.Pattern, c.Escape, low, high), c.Bounded) << c.Pattern;
        EXPECT_EQ(low, c.Low) << c.Pattern;
        EXPECT_EQ(high, c.High) << c.Pattern;
    }
}

// Hundreds of random prefixes and masks give the rows the engine's LIKE gives for every row.
TEST_F(LikeBoundTest, RandomPatternsFindTheSameRowsAsTheLikeItself) {
    const std::vector<std::string> alphabet = {"А", "а", "В",  "в", "Ё", "ё", "Е", "е", "Я", "я",
                                               "A", "a", "B",  "b", "Z", "z", "0", "1", "9", " ",
                                               "%", "_", "\\", "'", "É", "é", "Ω", "ω", "Ґ", "ґ"};
    std::mt19937 rng(20240305);
    auto text = [&](size_t max) {
        std::string s;
        const size_t n = rng() % (max + 1);
        for (size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    struct Row {
        int64_t Id;
        std::string Value; // as the null substitute shows it
        bool Null;
    };
    std::vector<Row> rows;
    db_.Exec("BEGIN");
    for (int64_t id = 1; id <= 600; ++id) {
        const bool null = rng() % 20 == 0;
        const std::string number = text(6);
        dblib::TDbStatement insert(db_, "INSERT INTO tblCars (idRec, sCarNum, sCarOwner) VALUES (?, ?, ?)");
        const dblib::TDbValue value = null ? dblib::TDbValue::OfNull() : dblib::TDbValue::OfText(number);
        insert.Stmt()->Bind(1, dblib::TDbValue::OfInt(id));
        insert.Stmt()->Bind(2, value);
        insert.Stmt()->Bind(3, value);
        insert.Stmt()->Step();
        rows.push_back({id, null ? std::string(" ") : number, null});
    }
    db_.Exec("COMMIT");
    struct Form {
        const char* Sql;
        uint32_t Escape;
        bool Substituted; // NULL taken as its substitute
    } forms[] = {
        {"SELECT idRec FROM tblCars WHERE isnull( sCarNum, ' ' ) LIKE ?", 0, true},
        {"SELECT idRec FROM tblCars WHERE (isnull( sCarOwner, ' ' ) LIKE ? ESCAPE '\\')", '\\', true},
        {"SELECT idRec FROM tblCars WHERE (sCarNum LIKE ?1 ESCAPE '\\') ORDER BY isnull( sCarNum, ' ' ), idRec", '\\',
         false},
    };
    int bounded = 0;
    for (int i = 0; i < 400; ++i) {
        // Mostly prefixes (a row's start, in another case), some masks with wildcards inside.
        std::string pattern = i % 3 == 0 ? text(4) : rows[rng() % rows.size()].Value.substr(0, rng() % 5);
        if (i % 2 == 0)
            for (char& c : pattern)
                if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (i % 4 != 3) pattern += "%";
        std::string low, high;
        bounded += dblib::TDbLikeBound::Bounds(pattern, '\\', low, high);
        for (const Form& form : forms) {
            std::set<int64_t> expected;
            for (const Row& row : rows)
                if ((form.Substituted || !row.Null) && dblib::TDbLike::Match(pattern, row.Value, form.Escape))
                    expected.insert(row.Id);
            ASSERT_EQ(Keys(form.Sql, pattern), expected) << "pattern '" << pattern << "', " << form.Sql;
        }
    }
    EXPECT_GT(bounded, 200) << "most patterns have a range";
    EXPECT_EQ(Plan(forms[0].Sql), "SEARCH tblCars USING INDEX ixCarsNum (<expr>>? AND <expr><?)");
    EXPECT_EQ(Plan(forms[2].Sql), "SEARCH tblCars USING INDEX ixCarsNum (<expr>>? AND <expr><?)");
}
