// LIKE patterns with a constant prefix become index ranges: the plans of the forms the dataset
// sends, the ranges themselves in byte order and in the engine's collation, and the same rows
// with and without the range for random patterns, on the journal's columns (the collation) and
// on columns in byte order.
#include "../engine/EngineFixture.h"

#include "TDbCollation.h"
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

// In the collation the range is the prefix as written up to Top; the prefix loses what a
// following character could join or reorder, and stops where the bytes are no character.
TEST_F(LikeBoundTest, RangesInTheCollationEndBeforeWhatTheNextCharacterCouldChange) {
    using Order = dblib::TDbLikeBound::Order;
    struct Case {
        const char* Pattern;
        uint32_t Escape;
        const char* Low; // "" for no range
    } cases[] = {
        {"АВ12%", 0, "АВ12"},
        {"ав12", 0, "ав12"},
        {"ёж_", 0, "ёж"},
        {"Mx%y", 0, "Mx"},
        {"50\\%%", '\\', "50%"},
        {"Иванови%", 0, "Иванов"}, // "и" + a combining breve is "й"
        {"Андрей%", 0, "Андре"},   // "й" ends in a combining breve: marks after it are reordered
        {"Семё%", 0, "Сем"},       // and "ё" in a diaeresis
        {"Ёлка", 0, "Ёлка"},       // within the prefix they are what they are
        {"Пи\xCC\x86в%", 0, "П"},  // a decomposed "й": the prefix ends before the contraction
        {"Cal%", 0, "Ca"},         // "l" + a middle dot is one letter
        {"Ё%", 0, ""},
        {"%АВ", 0, ""},
        {"_1", 0, ""},
        {"", 0, ""},
        {"Éclair%", 0, ""},
        {"AÉ%", 0, "A"},
        {"Я\xC3%", 0, "Я"},             // a byte that is not UTF-8
        {"Я\xC0\x80%", 0, "Я"},         // an overlong form
        {"Я\xED\xA0\x80%", 0, "Я"},     // a surrogate
        {"Я\xF4\x90\x80\x80%", 0, "Я"}, // above U+10FFFF (Top itself)
    };
    for (const Case& c : cases) {
        std::string low, high;
        const bool bounded = *c.Low != 0;
        EXPECT_EQ(dblib::TDbLikeBound::Bounds(c.Pattern, c.Escape, low, high, Order::Text), bounded) << c.Pattern;
        EXPECT_EQ(low, c.Low) << c.Pattern;
        EXPECT_EQ(high, bounded ? c.Low + std::string(dblib::TDbCollation::Top) : "") << c.Pattern;
    }
}

// Hundreds of random prefixes and masks give the rows the engine's LIKE gives for every row: on
// the journal's columns (the collation, also through the null substitute) and on columns in
// byte order. The texts hold what could lead a range astray: case forms, "ё" beside "е", "й"
// written whole and as "и" with a combining breve, marks, "l" before a middle dot, an ignorable
// soft hyphen, U+FFFF.
TEST_F(LikeBoundTest, RandomPatternsFindTheSameRowsAsTheLikeItself) {
    const std::vector<std::string> alphabet = {
        "А",  "а", "В", "в", "Ё", "ё", "Е",      "е",      "Я",      "я",      "Й",      "й",      "И", "и",
        "A",  "a", "B", "b", "Z", "z", "L",      "l",      "0",      "1",      "9",      " ",      "%", "_",
        "\\", "'", "É", "é", "Ω", "ω", "\u0306", "\u0308", "\u0323", "\u00B7", "\u00AD", "\uFFFF", "Ґ", "ґ"};
    std::mt19937 rng(20240305);
    auto text = [&](size_t max) {
        std::string s;
        const size_t n = rng() % (max + 1);
        for (size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    db_.Exec("CREATE TABLE tBytes (id INTEGER PRIMARY KEY, s VARCHAR(40) COLLATE BINARY)");
    db_.Exec("CREATE INDEX ixBytes ON tBytes (s)");
    struct Row {
        int64_t Id;
        std::string Shown; // as the null substitute shows it
        bool Null;
    };
    std::vector<Row> rows;
    db_.Exec("BEGIN");
    for (int64_t id = 1; id <= 800; ++id) {
        const bool null = rng() % 20 == 0;
        const std::string number = text(6);
        const dblib::TDbValue value = null ? dblib::TDbValue::OfNull() : dblib::TDbValue::OfText(number);
        for (const char* sql : {"INSERT INTO tblCars (idRec, sCarNum, sCarOwner) VALUES (?, ?, ?)",
                                "INSERT INTO tBytes (id, s) VALUES (?, ?)"}) {
            dblib::TDbStatement insert(db_, sql);
            insert.Stmt()->Bind(1, dblib::TDbValue::OfInt(id));
            insert.Stmt()->Bind(2, value);
            if (insert.Stmt()->ParamCount() > 2) insert.Stmt()->Bind(3, value);
            insert.Stmt()->Step();
        }
        rows.push_back({id, null ? std::string(" ") : number, null});
    }
    db_.Exec("COMMIT");
    struct Form {
        const char* Sql;
        uint32_t Escape;
        bool NullsMatch; // NULL compares as the substitute
    } forms[] = {
        {"SELECT idRec FROM tblCars WHERE isnull( sCarNum, ' ' ) LIKE ?", 0, true},
        {"SELECT idRec FROM tblCars WHERE (isnull( sCarOwner, ' ' ) LIKE ? ESCAPE '\\')", '\\', true},
        {"SELECT idRec FROM tblCars WHERE sCarNum LIKE ?", 0, false},
        {"SELECT id FROM tBytes WHERE s LIKE ?", 0, false},
        {"SELECT id FROM tBytes WHERE coalesce(s, ' ') LIKE ? ESCAPE '\\'", '\\', true},
        // A plain column in a list ordered by its null substitute: ranged on both.
        {"SELECT idRec FROM tblCars WHERE (sCarNum LIKE ?1 ESCAPE '\\') ORDER BY isnull( sCarNum, ' ' ), idRec", '\\',
         false},
        {"SELECT id FROM tBytes WHERE (s LIKE ?1) ORDER BY coalesce(s, ' '), id", 0, false},
    };
    int bounded[2] = {0, 0};
    for (int i = 0; i < 500; ++i) {
        // Mostly prefixes (a row's start, in another case), some masks with wildcards inside.
        std::string pattern = i % 3 == 0 ? text(4) : rows[rng() % rows.size()].Shown.substr(0, rng() % 7);
        if (i % 2 == 0)
            for (char& c : pattern)
                if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (i % 4 != 3) pattern += "%";
        std::string low, high;
        bounded[0] += dblib::TDbLikeBound::Bounds(pattern, '\\', low, high, dblib::TDbLikeBound::Order::Bytes);
        bounded[1] += dblib::TDbLikeBound::Bounds(pattern, '\\', low, high, dblib::TDbLikeBound::Order::Text);
        for (const Form& form : forms) {
            std::set<int64_t> expected;
            for (const Row& row : rows)
                if ((form.NullsMatch || !row.Null) && dblib::TDbLike::Match(pattern, row.Shown, form.Escape))
                    expected.insert(row.Id);
            ASSERT_EQ(Keys(form.Sql, pattern), expected) << "pattern '" << pattern << "', " << form.Sql;
        }
    }
    EXPECT_GT(bounded[0], 250) << "most patterns have a range in byte order";
    EXPECT_GT(bounded[1], 200) << "and in the collation";
    EXPECT_EQ(Plan(forms[0].Sql), "SEARCH tblCars USING INDEX ixCarsNum (<expr>>? AND <expr><?)");
    EXPECT_EQ(Plan(forms[2].Sql), "SEARCH tblCars USING COVERING INDEX ixCarsNumList (sCarNum>? AND sCarNum<?)");
    EXPECT_EQ(Plan(forms[3].Sql), "SEARCH tBytes USING COVERING INDEX ixBytes (s>? AND s<?)");
    EXPECT_EQ(Plan(forms[5].Sql), "SEARCH tblCars USING INDEX ixCarsNum (<expr>>? AND <expr><?)");
}
