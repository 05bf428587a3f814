// Randomized checks of the dialect pass: it never crashes on any text, never changes a
// quoted literal or identifier, and the seek bound never changes what a query returns.
#include "TDbDialect.h"
#include "TDbException.h"
#include "TDbSqlite.h"
#include "TDbStatement.h"
#include "TempDir.h"
#include "sql/TDbSqlLexer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace dblib;

namespace {

// Throws random statements and raw bytes at the dialect pass and compares what must survive it.
// The first test collects the quoted tokens before and after translation and requires the
// originals to reappear in order; it also puts the lexer's tokens back together. The second fills
// a small table and runs random seek conditions twice, once with the added index bound and once
// wrapped in CASE, where no bound is added. Both tests draw from a Generator whose seed is new on
// each run and is shown in the trace, so a failing run can be repeated by putting that seed in.
std::vector<std::string> Quoted(const std::string& text) {
    std::vector<std::string> out;
    for (auto& t : TDbSqlLexer::Tokens(text))
        if (t.kind == TDbToken::Literal || t.kind == TDbToken::QuotedName) out.push_back(t.text);
    return out;
}

// True when every element of a appears in b in the same order.
bool Subsequence(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Only moves forward, so taking the earliest match leaves the most of b for the rest. With a =
    // {x, y}, b = {x, c, y} passes, while b = {y, x} fails because nothing is left after x. Extra
    // elements in b are allowed because a seek bound repeats the literals of its condition.
    size_t j = 0;
    for (auto& x : a) {
        while (j < b.size() && b[j] != x) ++j;
        if (j == b.size()) return false;
        // Steps past the match, so a value that occurs twice in a needs two places in b.
        ++j;
    }
    return true;
}

// Source of random text and numbers for both tests. One engine feeds all the draws, so adding or
// reordering a Pick call changes everything a given seed produces after it.
class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Glues a typical opening to random fragments. The result is seldom valid SQL, which is
    // intended: the pass has to cope with half-open brackets and stray operators. The empty
    // opening lets a text start with any fragment.
    std::string Statement() {
        static const char* heads[] = {"SELECT ",
                                      "select ",
                                      "DELETE ALL FROM t WHERE ",
                                      "INSERT INTO t VALUES (",
                                      "UPDATE t SET a = ",
                                      "CREATE INDEX ix ON t (",
                                      "SET v = ",
                                      ""};
        std::string s = heads[Pick(8)];
        // Gives 1 to 30 fragments, so even the empty opening is followed by at least one draw.
        int n = 1 + Pick(30);
        for (int i = 0; i < n; ++i) s += Fragment();
        return s;
    }

    std::string Bytes() {
        std::string s;
        // Gives 0 to 59 bytes, so the empty text comes up too, as do zero bytes and broken UTF-8.
        int n = Pick(60);
        for (int i = 0; i < n; ++i) s += (char)Pick(256);
        return s;
    }

    // Uniform in 0 to n - 1. The distribution includes both ends, hence the n - 1, and n must be
    // at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    std::string Fragment() {
        static const char* words[] = {"ISNULL",
                                      "isnull",
                                      "(",
                                      ")",
                                      ",",
                                      " ",
                                      "  ",
                                      "*",
                                      "user_id",
                                      "SYS",
                                      ".",
                                      "DUMMY",
                                      "SYSUSERPERMS",
                                      "OR",
                                      "and",
                                      "AND",
                                      "or",
                                      ">",
                                      ">=",
                                      "<",
                                      "<=",
                                      "=",
                                      "<>",
                                      "?",
                                      "?",
                                      "?3",
                                      ":s1",
                                      "sCarNum",
                                      "idRec",
                                      "' '",
                                      "0",
                                      "1.5",
                                      "--x\n",
                                      "/* c */",
                                      "DELETE ALL FROM",
                                      "FROM",
                                      "WHERE",
                                      "\n",
                                      "ё",
                                      "NULL",
                                      "||",
                                      "AS"};
        // Half the draws are dialect words and half are quoted text. Case 2 yields a bracketed
        // name one time in four and a backquoted one otherwise.
        switch (Pick(6)) {
        case 0: return Literal();
        case 1: return "\"" + Text('"') + "\"";
        case 2: return Pick(4) == 0 ? "[" + Text(']') + "]" : "`" + Text('`') + "`";
        default: return std::string(words[Pick(sizeof words / sizeof *words)]) + (Pick(2) ? " " : "");
        }
    }
    std::string Literal() { return "'" + Text('\'') + "'"; }
    // Text for inside quotes: the dialect's own words, other quotes and doubled closing quotes.
    std::string Text(char close) {
        // A piece added here must not contain a closing quote, backquote or bracket unless it is
        // that one character alone, because only one-byte pieces are adjusted before they are
        // appended.
        static const char* parts[] = {"ISNULL( a, b )",
                                      "DELETE ALL FROM t",
                                      "SYS.DUMMY",
                                      "user_id( * )",
                                      "?",
                                      ":x",
                                      "'",
                                      "\"",
                                      "]",
                                      "`",
                                      " or ",
                                      "(",
                                      ")",
                                      "Ж",
                                      "--",
                                      "/*",
                                      ";",
                                      "\\"};
        std::string s;
        int n = Pick(5);
        for (int i = 0; i < n; ++i) {
            std::string p = parts[Pick(sizeof parts / sizeof *parts)];
            // Keeps the text from ending its own quotes: within single quotes the piece ' becomes
            // '', which reads as one quote character. A bracketed name has no doubled form for ],
            // so a plain letter takes its place.
            if (p.size() == 1 && p[0] == close) p = close == ']' ? "x" : std::string(2, close);
            s += p;
        }
        return s;
    }

    std::mt19937 rng_;
};

} // namespace

TEST(TranslateFuzz, NeverCrashesAndNeverTouchesQuotedText) {
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator gen(seed);
    for (int i = 0; i < 20000; ++i) {
        // Every fourth text is raw bytes; the others are built from SQL fragments.
        std::string text = i % 4 == 3 ? gen.Bytes() : gen.Statement();
        try {
            TDbSql sql = TDbDialect::Translate(text);
            // Other kinds are left out because their text need not be the whole statement: SET
            // keeps only the expression and GRANT CONNECT hides the password, so quoted parts may
            // rightly be gone.
            if (sql.kind == TDbSql::Plain || sql.kind == TDbSql::Ddl) {
                ASSERT_TRUE(Subsequence(Quoted(text), Quoted(sql.text))) << ::testing::PrintToString(text) << "\n->\n"
                                                                         << ::testing::PrintToString(sql.text);
            }
        } catch (const TDbException&) {
            // a refused statement is fine; anything else escapes and fails the test
        }
        // The lexer gives every byte back.
        ASSERT_EQ(TDbSqlLexer::Join(TDbSqlLexer::Tokens(text)), text);
    }
}

TEST(TranslateFuzz, SeekBoundsReturnWhatTheConditionAsWrittenReturns) {
    TempDir dir;
    std::string file = dir / "seek.data";
    { std::ofstream touch(file); }
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator gen(seed);
    {
        TDbSqlite db;
        db.Open(file);
        // In SQLite an INTEGER PRIMARY KEY is the row id, so the inserts below number the rows 1
        // to 300.
        db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, a VARCHAR(4), n INTEGER)");
        // Both indexes are built over coalesce, the form the pass gives to isnull in the queries
        // below.
        db.Exec("CREATE INDEX ix_a ON t (coalesce(a, ' '))");
        db.Exec("CREATE INDEX ix_n ON t (coalesce(n, 0))");
        // Few distinct values for 300 rows give many ties, so the "equal and id" half of the
        // condition matters. Letters that differ only in case, the blank, the empty string and
        // NULL are the values where collation and coalesce could go wrong.
        static const char* texts[] = {"NULL", "' '", "'А'", "'а'", "'Б'", "'b'", "'B'", "''"};
        // One transaction around the inserts spares a commit per row.
        db.Exec("BEGIN");
        // The number is NULL about one time in five and otherwise lies between -3 and 3.
        for (int i = 0; i < 300; ++i)
            db.Exec("INSERT INTO t (a, n) VALUES (" + std::string(texts[gen.Pick(8)]) + ", " +
                    (gen.Pick(5) ? std::to_string(gen.Pick(7) - 3) : std::string("NULL")) + ")");
        db.Exec("COMMIT");
        for (int i = 0; i < 300; ++i) {
            // Three independent choices: text or number column, backward or forward, and whether
            // the row with the key itself is left out.
            bool text = gen.Pick(2) == 0, back = gen.Pick(2) == 0, strict = gen.Pick(2) == 0;
            std::string col = text ? "isnull( a, ' ' ) " : "isnull( n, 0 ) ";
            std::string gt = back ? "<" : ">", ge = back ? "<=" : ">=";
            // Forward, not strict, on the number column this reads: n above the value, or n equal
            // to it and id at or above the key. That is the shape the pass recognises as a seek.
            std::string cond = "(" + col + gt + "? ) or ((" + col + "=? ) and (id" + (strict ? gt : ge) + "? ))";
            // The id breaks ties in the same direction, which makes the order total; without it,
            // equal values could come back in different orders and the lists could not be
            // compared.
            std::string order = " ORDER BY " + col + (back ? "DESC, id DESC" : ", id");
            std::string written = "SELECT id FROM t WHERE ( " + cond + " )" + order;
            // The same condition where the pass leaves it alone (inside CASE).
            std::string reference = "SELECT id FROM t WHERE CASE WHEN " + cond + " THEN 1 ELSE 0 END = 1" + order;
            TDbStatement a(db, written), b(db, reference);
            // Makes sure the bound was really added; otherwise the two queries would be alike and
            // their agreement would prove nothing. Going backward the bound is an upper one, hence
            // max.
            ASSERT_NE(a.Sql().text.find(back ? "max(" : "min("), std::string::npos) << a.Sql().text;
            ASSERT_EQ(b.Sql().text.find("max("), std::string::npos);
            // The record's value; sometimes NULL (its terms can never hold).
            std::string lit = texts[1 + gen.Pick(7)];
            // Strips the SQL quotes, since a bound value is passed without them: 'b' becomes b and
            // '' becomes the empty string.
            std::string str = lit.substr(1, lit.size() - 2);
            // Numbers run from -4 to 4, one beyond the stored range at either end, so some seeks
            // start before the first value or after the last.
            TDbValue v = gen.Pick(8) == 0 ? TDbValue::OfNull()
                         : text           ? TDbValue::OfText(str)
                                          : TDbValue::OfInt(gen.Pick(9) - 4);
            // Covers 0 to 319, so keys below and above the existing ids occur as well.
            TDbValue key = TDbValue::OfInt(gen.Pick(320));
            for (TDbStatement* st : {&a, &b}) {
                // The first two parameters take the same value because the "greater" and "equal"
                // halves compare with the same record.
                st->Stmt()->Bind(1, v);
                st->Stmt()->Bind(2, v);
                st->Stmt()->Bind(3, key);
            }
            std::vector<int64_t> ra, rb;
            while (a.Stmt()->Step()) ra.push_back(a.Stmt()->Column(0).i);
            while (b.Stmt()->Step()) rb.push_back(b.Stmt()->Column(0).i);
            // Compares the ids in order, so a lost row, an extra row and a changed sort all fail.
            ASSERT_EQ(ra, rb) << written;
        }
    }
}
