// The dialect pass on statement texts: what it rewrites, what it must leave alone, and the
// statements it turns into the engine's own requests.
#include "TDbDialect.h"
#include "TDbException.h"
#include "TDbLike.h"
#include "dblib7.h"

#include <gtest/gtest.h>

using dblib::TDbDialect;
using dblib::TDbSql;

namespace {

struct RewriteCase {
    const char *in, *out;
};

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
        EXPECT_EQ(sql.kind, TDbSql::Plain) << c.in;
        EXPECT_EQ(sql.text, c.out) << c.in;
    }
}

TEST(Translate, IndexExpressionsOfSchemaStatements) {
    TDbSql sql = TDbDialect::Translate("CREATE INDEX ix ON tblCars (IdDate, ISNULL(sCarNum, ' '))");
    EXPECT_EQ(sql.kind, TDbSql::Ddl);
    EXPECT_EQ(sql.text, "CREATE INDEX ix ON tblCars (IdDate, (coalesce(sCarNum, ' ') COLLATE RU_CI))");
}

TEST(Translate, StatementsTheEngineRunsItself) {
    struct Case {
        const char* in;
        TDbSql::Kind kind;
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
        EXPECT_EQ(sql.text, c.text) << c.in;
    }
}

TEST(Translate, GrantKeepsThePasswordOutOfTheStatementText) {
    TDbSql sql = TDbDialect::Translate("GRANT CONNECT TO \"O\"\"Brien\" IDENTIFIED BY 'pa''ss'");
    EXPECT_EQ(sql.kind, TDbSql::GrantConnect);
    EXPECT_EQ(sql.name, "O\"Brien");
    EXPECT_EQ(sql.secret, "pa'ss");
    EXPECT_EQ(sql.text, "GRANT CONNECT TO \"O\"\"Brien\" IDENTIFIED BY ***");
}

TEST(Translate, MalformedUserStatementsAreRefused) {
    for (const char* bad : {"GRANT CONNECT TO", "GRANT CONNECT TO a IDENTIFIED 'x'", "REVOKE CONNECT FROM a, b",
                            "GRANT MEMBERSHIP IN GROUP DBA", "SET OPTION = 'x'"}) {
        try {
            TDbDialect::Translate(bad);
            ADD_FAILURE() << bad;
        } catch (const dblib::TDbException& e) {
            EXPECT_EQ(e.Code(), SQLE_SYNTAX_ERROR) << bad;
            EXPECT_EQ(std::string(e.what()).rfind("Синтаксическая ошибка в операторе SQL: ", 0), 0u) << e.what();
        }
    }
}

TEST(Like, CyrillicAndLatinWithoutRegardToCase) {
    struct Case {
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(dblib::TDbLike::Match(c.pattern, c.text, '\\'), c.match) << c.pattern << " / " << c.text;
}
