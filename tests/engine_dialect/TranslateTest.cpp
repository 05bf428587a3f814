// The dialect pass on statement texts: what it rewrites, what it must leave alone, and the
// statements it turns into the engine's own requests.
#include "TDbDialect.h"
#include "TDbException.h"
#include "TDbLike.h"
#include "dblib7.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using dblib::TDbDialect;
using dblib::TDbSql;

namespace {

// Checks what TDbDialect::Translate makes of a statement, and how TDbLike matches patterns, purely
// on strings with no database open. Translate sorts a statement into a kind: ordinary ones come
// back as rewritten SQL, while those the engine runs itself come back taken apart into name, text
// and secret. Malformed ones must throw. The matcher is checked first on fixed rows and then on
// random input against a simple recursive matcher.
struct RewriteCase {
    const char *in, *out;
};

// Outputs are compared byte for byte, spacing included. The seek rows add a bound that both halves
// of the condition imply: with ?1 = 5 and ?2 = 7, "a > 5 or (a = 7 and ...)" can only hold from
// min(5, 7) = 5 upward. SQLite's min and max of several arguments give NULL if one is NULL, so
// each parameter falls back on the other: NULL and 7 become min(7, 7), which still lets through
// the rows equal to 7. Going down, max takes the place of min.
const RewriteCase kRewrites[] = {
    // ISNULL(a, b) is COALESCE in the engine's collation; the postfix test "a ISNULL" is SQLite's own.
    {"SELECT COUNT( DISTINCT ISNULL( sCarNum, '' ) ) FROM tblCars",
     "SELECT COUNT( DISTINCT (coalesce( sCarNum, '' ) COLLATE RU_CI) ) FROM tblCars"},
    {"SELECT SUM( ISNULL( fDetailRubleCostOne, 0 ) * IsNull (iDetailCount, 1) ) AS '1' FROM tblDetails",
     "SELECT SUM( (coalesce( fDetailRubleCostOne, 0 ) COLLATE RU_CI) * (coalesce (iDetailCount, 1) COLLATE RU_CI) ) "
     "AS '1' FROM tblDetails"},
    {"select a from t where a ISNULL", "select a from t where a ISNULL"},
    // Quoted literals and identifiers never change.
    {"select isnull(a, 'ISNULL( x') from t", "select (coalesce(a, 'ISNULL( x') COLLATE RU_CI) from t"},
    {"select \"ISNULL\"(a), [isnull](b) from t", "select \"ISNULL\"(a), [isnull](b) from t"},
    {"insert into t values ('it''s ISNULL(1,2)', 'DELETE ALL FROM t', 'SYS.DUMMY', ?)",
     "insert into t values ('it''s ISNULL(1,2)', 'DELETE ALL FROM t', 'SYS.DUMMY', ?1)"},
    // Catalogue names and the current user.
    {"SELECT * FROM SYS.DUMMY", "SELECT * FROM DUMMY"},
    {"SELECT A.user_name FROM SYS.SYSUSERPERMS A, sys.\"SYSGROUP\" B WHERE A.user_id = B.group_member AND "
     "B.group_id = user_id( * )",
     "SELECT A.user_name FROM SYSUSERPERMS A, \"SYSGROUP\" B WHERE A.user_id = B.group_member AND "
     "B.group_id = user_id(  )"},
    {"select user_id() from SYS.other", "select user_id() from SYS.other"},
    {"DELETE ALL FROM tblDetails", "DELETE FROM tblDetails"},
    {"delete  all  from tblSprWorks", "delete   from tblSprWorks"},
    // Anonymous parameters get numbers; named or numbered ones keep SQLite's numbering.
    {"select * from t where a = ? and b = ? ", "select * from t where a = ?1 and b = ?2"},
    {"-- a note\n /* and another */ select 1 ; ", "select 1"},
    {"select * from t where a = :a and b = ?", "select * from t where a = :a and b = ?"},
    {"select '?' from t where a=?", "select '?' from t where a=?1"},
    // Seek conditions get the index bound of their leading expression.
    {"SELECT * FROM tblCars WHERE  ( IdDate= ? )  and ( (isnull( sCarNum, ' ' ) >? ) or ((isnull( sCarNum, ' ' ) =? ) "
     "and (idRec>=? )) )  ORDER BY ISNULL( SCARNUM, ' ' ), IDREC",
     "SELECT * FROM tblCars WHERE  ( IdDate= ?1 )  and (( ((coalesce( sCarNum, ' ' ) COLLATE RU_CI) >?2 ) or "
     "(((coalesce( sCarNum, ' ' ) COLLATE RU_CI) =?3 ) and (idRec>=?4 )) ) and coalesce( sCarNum, ' ' ) COLLATE RU_CI "
     ">= min(coalesce(?2, ?3), coalesce(?3, ?2)))  ORDER BY (coalesce( SCARNUM, ' ' ) COLLATE RU_CI), IDREC"},
    {"select * from t where ((a < ?) or ((a = ?) and (b <= ?)))",
     "select * from t where (((a < ?1) or ((a = ?2) and (b <= ?3))) and a <= max(coalesce(?1, ?2), coalesce(?2, ?1)))"},
    {"select * from t where ((isnull( a, ' ' ) >' ') or ((isnull( a, ' ' ) =' ') and (b >= :k)))",
     "select * from t where ((((coalesce( a, ' ' ) COLLATE RU_CI) >' ') or (((coalesce( a, ' ' ) COLLATE RU_CI) =' ') "
     "and (b >= :k))) and coalesce( a, ' ' ) COLLATE RU_CI >= min(coalesce(' ', ' '), coalesce(' ', ' ')))"},
    // Not a seek: different leading expressions, both directions, only "=", "<>", a list.
    {"select * from t where ((a > ?) or (b = ?))", "select * from t where ((a > ?1) or (b = ?2))"},
    {"select * from t where ((a > ?) or (a < ?))", "select * from t where ((a > ?1) or (a < ?2))"},
    {"select * from t where ((a = ?) or (a = ?))", "select * from t where ((a = ?1) or (a = ?2))"},
    {"select * from t where ((a <> ?) or (a > ?))", "select * from t where ((a <> ?1) or (a > ?2))"},
    {"select * from t where a in (1 or 2)", "select * from t where a in (1 or 2)"},
};

} // namespace

TEST(Translate, RewritesTheDialectAndLeavesQuotedTextAlone) {
    for (const auto& c : kRewrites) {
        TDbSql sql = TDbDialect::Translate(c.in);
        // A rewritten seek or ISNULL is still an ordinary statement; only its text differs.
        EXPECT_EQ(sql.kind, TDbSql::Plain) << c.in;
        EXPECT_EQ(sql.text, c.out) << c.in;
    }
}

// The index expression must get the same coalesce and collation as the queries, because SQLite
// uses an index on an expression only for a query that contains that same expression.
TEST(Translate, IndexExpressionsOfSchemaStatements) {
    TDbSql sql = TDbDialect::Translate("CREATE INDEX ix ON tblCars (IdDate, ISNULL(sCarNum, ' '))");
    // Kept apart from Plain even though the ISNULL rewrite is the same.
    EXPECT_EQ(sql.kind, TDbSql::Ddl);
    EXPECT_EQ(sql.text, "CREATE INDEX ix ON tblCars (IdDate, (coalesce(sCarNum, ' ') COLLATE RU_CI))");
}

TEST(Translate, StatementsTheEngineRunsItself) {
    struct Case {
        const char* in;
        TDbSql::Kind kind;
        // What these hold depends on the kind. The name is bare: the PUBLIC prefix is dropped, and
        // "a""b" is read as a"b. The text is the value for SET OPTION, the expression after the
        // equals sign for SET, and the statement itself for BEGIN, CREATE VARIABLE, DROP VARIABLE
        // and REVOKE. For a membership the name is the group and the text is the new member.
        const char *name, *text;
    } cases[] = {
        {"BEGIN TRANSACTION", TDbSql::Begin, "", "BEGIN TRANSACTION"},
        {"SET OPTION ANSI_UPDATE_CONSTRAINTS = 'OFF'", TDbSql::SetOption, "ANSI_UPDATE_CONSTRAINTS", "OFF"},
        {"set temporary option PUBLIC.Date_Order = 'YMD';", TDbSql::SetOption, "Date_Order", "YMD"},
        {"CREATE VARIABLE sUniBuf LONG BINARY", TDbSql::CreateVariable, "sUniBuf",
         "CREATE VARIABLE sUniBuf LONG BINARY"},
        {"SET v = v || sUniBuf", TDbSql::SetVariable, "v", "v || sUniBuf"},
        {"SET sUniBuf = ?", TDbSql::SetVariable, "sUniBuf", "?1"},
        {"DROP VARIABLE v", TDbSql::DropVariable, "v", "DROP VARIABLE v"},
        {"REVOKE CONNECT FROM \"Мастер\"", TDbSql::RevokeConnect, "Мастер", "REVOKE CONNECT FROM \"Мастер\""},
        {"GRANT MEMBERSHIP IN GROUP DBA TO \"a\"\"b\"", TDbSql::GrantMembership, "DBA", "a\"b"},
    };
    for (const auto& c : cases) {
        TDbSql sql = TDbDialect::Translate(c.in);
        EXPECT_EQ(sql.kind, c.kind) << c.in;
        EXPECT_EQ(sql.name, c.name) << c.in;
        // Parameters are numbered here too: "SET sUniBuf = ?" leaves "?1" as the expression.
        EXPECT_EQ(sql.text, c.text) << c.in;
    }
}

// The password travels only in the secret field, so the text can be shown or passed on without it.
TEST(Translate, GrantKeepsThePasswordOutOfTheStatementText) {
    TDbSql sql = TDbDialect::Translate("GRANT CONNECT TO \"O\"\"Brien\" IDENTIFIED BY 'pa''ss'");
    EXPECT_EQ(sql.kind, TDbSql::GrantConnect);
    EXPECT_EQ(sql.name, "O\"Brien");
    // Name and secret are decoded values with doubled quotes reduced to one, while the text keeps
    // the name as it was written.
    EXPECT_EQ(sql.secret, "pa'ss");
    EXPECT_EQ(sql.text, "GRANT CONNECT TO \"O\"\"Brien\" IDENTIFIED BY ***");
}

TEST(Translate, MalformedUserStatementsAreRefused) {
    // In turn: no user name, IDENTIFIED without BY, two users where one is accepted, a group
    // without a member, and an option without a name.
    for (const char* bad : {"GRANT CONNECT TO", "GRANT CONNECT TO a IDENTIFIED 'x'", "REVOKE CONNECT FROM a, b",
                            "GRANT MEMBERSHIP IN GROUP DBA", "SET OPTION = 'x'"}) {
        try {
            TDbDialect::Translate(bad);
            // Reached only if Translate returned. The failure is not fatal, so the remaining
            // statements are still tried.
            ADD_FAILURE() << bad;
        } catch (const dblib::TDbException& e) {
            EXPECT_EQ(e.Code(), SQLE_SYNTAX_ERROR) << bad;
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix; what follows the prefix is left open.
            EXPECT_EQ(std::string(e.what()).rfind("Синтаксическая ошибка в операторе SQL: ", 0), 0u) << e.what();
        }
    }
}

TEST(Like, CyrillicAndLatinWithoutRegardToCase) {
    struct Case {
        // C++ doubles the backslashes: "100\\%" is the pattern 100\%, where the escaped percent
        // sign is literal, so 100% matches and 1000 does not.
        const char *pattern, *text;
        bool match;
    } cases[] = {
        {"%замена%", "ЗАМЕНА масла", true},
        {"ё%", "Ёлка", true},
        {"%вс", "А123ВС", true},
        {"З_мена", "Замена", true},
        {"З_мена", "Заамена", false},
        {"%MASLO%", "maslo 5w40", true},
        {"100\\%", "100%", true},
        {"100\\%", "1000", false},
        {"", "", true},
        {"%", "", true},
        {"_", "", false},
        {"abc", "abd", false},
        {"%a%b%c", "xaxxbxxc", true},
        {"%a%b%c", "xaxxbxx", false},
        // The text is decoded as the match walks it: backtracking over two-byte letters, a "%" at
        // the end after a partial match, "_" for one whole letter.
        {"%ка", "какака", true},
        {"%каб", "какакаб", true},
        {"%аб_", "ааабв", true},
        {"%аб_", "ааабвг", false},
        {"За%", "ЗАМЕНА", true},
        {"За%", "Зб", false},
        {"За%", "З", false},
        {"%б%", "ааа", false},
        {"%%", "x", true},
        {"_%", "", false},
        {"%_", "я", true},
        {"\\\\%", "\\x", true},
        {"\xff_", "\xff\xd0\x90", true}, // a stray byte stands for itself
    };
    // The escape character is an argument of Match; these rows use the backslash and the random
    // test uses an exclamation mark.
    for (const auto& c : cases)
        EXPECT_EQ(dblib::TDbLike::Match(c.pattern, c.text, '\\'), c.match) << c.pattern << " / " << c.text;
}

// The match walks the text once with backtracking; a plain recursive matcher over decoded letters
// is the reference for random patterns and texts of letters that fold and of bytes that are no
// UTF-8.
TEST(Like, AgreesWithARecursiveMatcherOnRandomPatterns) {
    using dblib::TDbLike;
    // Next returns one letter and moves k past it, which is what ends the loop. The reference uses
    // TDbLike's own Next and Fold, so a disagreement points at the walk over the pattern and not
    // at decoding or case folding.
    auto decode = [](const std::string& s) {
        std::vector<uint32_t> out;
        for (size_t k = 0; k < s.size();) out.push_back(TDbLike::Next(s, k));
        return out;
    };
    // Escape "!" before any character makes it literal.
    auto reference = [&](const std::string& pattern, const std::string& text) {
        const std::vector<uint32_t> p = decode(pattern), t = decode(text);
        // A lambda cannot name itself while it is being defined, so it receives itself as the
        // first argument. i and j are the places reached in pattern and text, counted in letters.
        auto match = [&](auto&& self, size_t i, size_t j) -> bool {
            // A used-up pattern matches only if the text is used up too; otherwise "a" would match
            // "ab".
            if (i == p.size()) return j == t.size();
            // An escape at the very end of the pattern has nothing to protect, so it falls through
            // to the last line and stands for itself: the pattern "!" matches the text "!".
            if (p[i] == '!' && i + 1 < p.size())
                return j < t.size() && TDbLike::Fold(p[i + 1]) == TDbLike::Fold(t[j]) && self(self, i + 2, j + 1);
            // Either the percent sign is finished, or it swallows one more letter and stays. This
            // has to come before the test for the end of the text, because "%" also matches
            // nothing.
            if (p[i] == '%') return self(self, i + 1, j) || (j < t.size() && self(self, i, j + 1));
            if (j == t.size()) return false;
            return (p[i] == '_' || TDbLike::Fold(p[i]) == TDbLike::Fold(t[j])) && self(self, i + 1, j + 1);
        };
        return match(match, 0, 0);
    };
    // Holds case pairs, both wildcards, the escape and two bytes that are not letters by
    // themselves. \xd0 also begins two-byte Cyrillic letters, so it tests a lead byte with the
    // wrong follower.
    const std::vector<std::string> letters = {"а", "А", "б", "Ё", "ё", "a", "B", "b", "%", "_", "!", "\xff", "\xd0"};
    // A fixed seed, with remainders in place of a library distribution, gives the same patterns on
    // every run and with any standard library.
    std::mt19937 rng(20261217);
    auto random = [&](size_t max) {
        std::string s;
        // The length is drawn once, from 0 to max, and then counted down.
        for (size_t n = rng() % (max + 1); n > 0; --n) s += letters[rng() % letters.size()];
        return s;
    };
    for (int i = 0; i < 4000; ++i) {
        // Short strings keep the reference quick, since its work grows steeply with several
        // percent signs, and they make real matches likely.
        const std::string pattern = random(5), text = random(8);
        ASSERT_EQ(TDbLike::Match(pattern, text, '!'), reference(pattern, text)) << pattern << " / " << text;
    }
}
