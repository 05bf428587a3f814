// The script splitter and the scanning helpers that the engine, its tools and the data access
// layer share: separators inside quotes, comments and blocks never end a statement.
#include "sql/TDbSqlLexer.h"
#include "sql/TDbSqlScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dblib::TDbSqlLexer;
using dblib::TDbSqlScript;
using List = std::vector<std::string>;

// Feeds fixed texts to the shared script scanner and compares the exact statements, byte counts
// and names it gives back; no database is opened. Split is checked on finished scripts and
// Complete on text still being typed, where an unfinished tail has to stay behind. HasCode and
// QuoteName, the small helpers, follow. The table-driven tests print the input when a row fails.
TEST(SqlScript, SplitsAtSemicolonsOutsideQuotesCommentsAndBlocks) {
    struct Case {
        const char* script;
        List statements;
    } cases[] = {
        {"select 1; select 2", {"select 1", "select 2"}},
        {"  select 1 ;\n\n;  ", {"select 1"}},
        {"select 'a;b'; select \"x;y\" from [t;1]", {"select 'a;b'", "select \"x;y\" from [t;1]"}},
        {"select 'it''s;' ; x", {"select 'it''s;'", "x"}},
        {"-- a; comment\nselect 1; /* b; c */ select 2;", {"-- a; comment\nselect 1", "/* b; c */ select 2"}},
        {"-- only a comment;\n;/* and; another */", {}},
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO u VALUES (1); UPDATE v SET n = 2; END; select 3",
         {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO u VALUES (1); UPDATE v SET n = 2; END", "select 3"}},
        {"select case when a then 1 end; select 2", {"select case when a then 1 end", "select 2"}},
        {"BEGIN; insert into t values (1); COMMIT", {"BEGIN", "insert into t values (1)", "COMMIT"}},
        {"begin transaction; select 1; end", {"begin transaction", "select 1", "end"}},
        {"BEGIN IF a THEN select 1; END IF; select 2; END; select 3",
         {"BEGIN IF a THEN select 1; END IF; select 2; END", "select 3"}},
        {"select 'unterminated; still quoted", {"select 'unterminated; still quoted"}},
    };
    // Blanks around a statement are trimmed, but a comment in front of one stays part of its text.
    // Pieces with no code vanish, so a script of comments and semicolons gives an empty list.
    for (const Case& c : cases) EXPECT_EQ(TDbSqlScript::Split(c.script), c.statements) << c.script;
}

TEST(SqlScript, GoLinesEndStatementsWhereAsked) {
    // A go line counts in either case and with blanks around it, but not as a literal or behind a
    // comment mark. The last go has no line end and still counts, since Split takes the script as
    // finished.
    const char* script = "select 1\ngo\nselect 'go'\n  GO  \nselect 2 -- go\ngo";
    EXPECT_EQ(TDbSqlScript::Split(script, TDbSqlScript::Semicolons | TDbSqlScript::GoLines),
              (List{"select 1", "select 'go'", "select 2 -- go"}));
    // Without go lines the word is just a word.
    EXPECT_EQ(TDbSqlScript::Split("select 1\ngo\n"), (List{"select 1\ngo"}));
}

TEST(SqlScript, CompleteKeepsWhatAwaitsMoreInput) {
    struct Case {
        const char* typed;
        List statements;
        // Offset just past the last complete statement and its separator: 9 for "select 1; sel",
        // 12 when "go" and its line end are taken too.
        size_t used;
    } cases[] = {
        {"select 1; sel", {"select 1"}, 9},
        {"select 'a;", {}, 0},
        {"select 1 /* open; comment", {}, 0},
        {"create trigger t after insert on x begin delete from y;", {}, 0},
        {"select 1\ngo", {}, 0}, // the go line is not complete before its line ends
        {"select 1\ngo\n", {"select 1"}, 12},
        {"select 1;\n-- later", {"select 1"}, 9},
    };
    for (const Case& c : cases) {
        // Starts at a value no row expects, so a call that leaves it unset fails even where 0 is
        // the right answer.
        size_t used = 99;
        EXPECT_EQ(TDbSqlScript::Complete(c.typed, used, TDbSqlScript::Semicolons | TDbSqlScript::GoLines), c.statements)
            << c.typed;
        EXPECT_EQ(used, c.used) << c.typed;
    }
}

TEST(SqlScript, HasCodeIgnoresBlanksAndComments) {
    EXPECT_FALSE(TDbSqlScript::HasCode(""));
    EXPECT_FALSE(TDbSqlScript::HasCode(" \n-- x\n/* y */\t"));
    EXPECT_TRUE(TDbSqlScript::HasCode("-- x\nselect"));
    // Comment marks inside a literal are code, so the scan has to know quotes before it looks for
    // comments.
    EXPECT_TRUE(TDbSqlScript::HasCode("'--'"));
}

TEST(SqlLexer, QuoteNameDoublesInnerQuotes) {
    EXPECT_EQ(TDbSqlLexer::QuoteName("tblCars"), "\"tblCars\"");
    EXPECT_EQ(TDbSqlLexer::QuoteName("a\"b"), "\"a\"\"b\"");
    // An empty name still gives a pair of quotes.
    EXPECT_EQ(TDbSqlLexer::QuoteName(""), "\"\"");
}
