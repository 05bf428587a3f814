/*
 * Turns a program's SQL into what the connection can run. Translate strips the text, recognises
 * the statement by its upper-cased opening words and either takes it apart into a kind, name and
 * text or rewrites it for the back end, where Server and SQLite take different paths for tables.
 * SelectList and FromTables pull the column expressions and table names out of a query. The work
 * is done on lexer tokens, so keywords and commas inside quotes are not mistaken for syntax, and
 * byte positions rely on the tokens together covering the whole text. Copies that may hold a
 * password are wiped.
 */
#include "TDbDialect.h"
#include "core/Text.h"

#include "TDbCollation.h"
#include "TDbException.h"
#include "TDbPgForms.h"
#include "TDbPgSchema.h"
#include "TDbSecret.h"
#include "TDbSqlRewriter.h"
#include "TDbTypes.h"
#include "dblib7.h"
#include "sql/TDbSqlLexer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace dblib {

namespace {

// Upper-cased words of a text with runs of blanks made one blank.
std::string Words(const std::string& s) {
    // Blanks inside quotes are squeezed and their letters upper-cased too, so the result serves to
    // recognise a statement; names and values are taken from the original text.
    std::string out;
    for (char c : s) {
        if (std::isspace((unsigned char)c)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return UpperCaseAscii(out);
}

// Searching backwards from position 0 can match only at the start, so a long text is not scanned.
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

using Tokens = std::vector<TDbToken>;

// The text of tokens [b, e).
std::string Join(const Tokens& t, size_t b, size_t e) {
    // An end beyond the last token is cut to it, and an empty range gives an empty text.
    std::string out;
    for (size_t k = b; k < e && k < t.size(); ++k) out += t[k].text;
    return out;
}

// Splits at top-level commas (outside quotes and brackets); each part without its blanks.
std::vector<std::string> SplitTop(const std::string& s) {
    // 'a, f(b, c)' gives 'a' and 'f(b, c)'. An empty text still gives one empty part, so callers
    // must cope with that.
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    for (const TDbToken& t : TDbSqlLexer::Tokens(s)) {
        if (t.IsPunct("(")) ++depth;
        else if (t.IsPunct(")")) --depth;
        else if (t.IsPunct(",") && depth == 0) {
            parts.push_back(Trim(part));
            part.clear();
            continue;
        }
        part += t.text;
    }
    parts.push_back(Trim(part));
    return parts;
}

// Byte position of a keyword at top level (outside quotes, comments and brackets), at or after
// from; npos when there is none.
size_t FindTop(const std::string& s, const char* upperWord, size_t from = 0) {
    int depth = 0;
    size_t at = 0;
    for (const TDbToken& t : TDbSqlLexer::Tokens(s)) {
        if (t.IsPunct("(")) ++depth;
        else if (t.IsPunct(")")) --depth;
        else if (depth == 0 && at >= from && t.IsWord(upperWord)) return at;
        // Blanks and comments count too, since the result is used as an offset into s.
        at += t.text.size();
    }
    return std::string::npos;
}

// The significant tokens of a statement (blanks and comments dropped).
std::vector<TDbToken> Significant(const std::string& text) {
    std::vector<TDbToken> out;
    auto all = TDbSqlLexer::Tokens(text);
    for (auto& t : all)
        if (t.kind != TDbToken::Space) out.push_back(t);
    // This list may hold the password of a GRANT CONNECT; the returned copies are for the caller
    // to wipe.
    for (auto& t : all) TDbSecret::Wipe(t.text);
    return out;
}

bool IsName(const TDbToken& t) { return t.kind == TDbToken::Word || t.kind == TDbToken::QuotedName; }

// GRANT CONNECT TO name IDENTIFIED BY 'password' / REVOKE CONNECT FROM name /
// GRANT MEMBERSHIP IN GROUP group TO member. Names may be quoted identifiers. False when the
// statement is none of these.
bool UserStatement(const std::string& text, TDbSql& sql) {
    // Statements are checked by token count and position, so extra words at the end are a syntax
    // error. A GRANT or REVOKE of another sort returns false and is treated as ordinary SQL.
    auto t = Significant(text);
    auto word = [&](size_t k, const char* w) { return k < t.size() && t[k].IsWord(w); };
    // The error names only the first word, which keeps the password of a malformed GRANT out of
    // the message.
    auto bad = [&]() -> bool { throw TDbException(SQLE_SYNTAX_ERROR, t.empty() ? std::string() : t[0].text); };
    if (word(0, "GRANT") && word(1, "CONNECT")) {
        if (!(word(2, "TO") && t.size() == 7 && IsName(t[3]) && word(4, "IDENTIFIED") && word(5, "BY") &&
              (t[6].kind == TDbToken::Literal || IsName(t[6]))))
            return bad();
        sql.kind = TDbSql::GrantConnect;
        sql.name = t[3].Name();
        // The password may be given as a literal or as a name; both are stored without their
        // quotes.
        sql.secret = t[6].kind == TDbToken::Literal ? TDbSqlLexer::LiteralValue(t[6].text) : t[6].Name();
        // The old text is wiped before the masked form replaces it, as an assignment alone could
        // leave the password behind in memory.
        TDbSecret::Wipe(sql.text);
        sql.text = "GRANT CONNECT TO " + t[3].text + " IDENTIFIED BY ***";
        for (auto& tok : t) TDbSecret::Wipe(tok.text);
        return true;
    }
    if (word(0, "REVOKE") && word(1, "CONNECT")) {
        if (!(word(2, "FROM") && t.size() == 4 && IsName(t[3]))) return bad();
        sql.kind = TDbSql::RevokeConnect;
        sql.name = t[3].Name();
        return true;
    }
    if (word(0, "GRANT") && word(1, "MEMBERSHIP")) {
        if (!(word(2, "IN") && word(3, "GROUP") && t.size() == 7 && IsName(t[4]) && word(5, "TO") && IsName(t[6])))
            return bad();
        sql.kind = TDbSql::GrantMembership;
        // For a membership, name holds the group and text the member, not a statement.
        sql.name = t[4].Name();
        sql.text = t[6].Name();
        return true;
    }
    return false;
}

} // namespace

// The secret lives as long as the translated statement, so whoever uses it must do so before that
// is destroyed.
TDbSql::~TDbSql() { TDbSecret::Wipe(secret); }

// The branches are tried in order and the first match wins, so the special forms of SET, CREATE
// and DROP must stand before the general ones.
TDbSql TDbDialect::Translate(const std::string& textIn, TDbFlavour flavour) {
    TDbSql sql;
    const bool server = flavour == TDbFlavour::Server;
    // Without leading comments and blanks, trailing blanks and semicolons (an unterminated
    // quote keeps what it holds).
    std::string text;
    {
        auto tokens = TDbSqlLexer::Tokens(textIn);
        size_t b = 0, e = tokens.size();
        while (b < e && tokens[b].kind == TDbToken::Space) ++b;
        while (e > b && (tokens[e - 1].kind == TDbToken::Space || tokens[e - 1].IsPunct(";"))) --e;
        for (size_t k = b; k < e; ++k) text += tokens[k].text;
        for (auto& t : tokens) TDbSecret::Wipe(t.text);
    }
    sql.text = text;
    // Comments are not removed here, so a special form with a comment between its opening words is
    // not recognised as one.
    std::string w = Words(text);
    if (w == "BEGIN" || w == "BEGIN TRANSACTION" || w == "BEGIN TRAN" || w == "BEGIN WORK") sql.kind = TDbSql::Begin;
    else if (w == "COMMIT" || w == "COMMIT WORK" || w == "COMMIT TRANSACTION" || w == "COMMIT TRAN" || w == "END")
        sql.kind = TDbSql::Commit;
    else if (w == "ROLLBACK" || w == "ROLLBACK WORK" || w == "ROLLBACK TRANSACTION" || w == "ROLLBACK TRAN")
        sql.kind = TDbSql::Rollback;
    else if (StartsWith(w, "SET OPTION ") || StartsWith(w, "SET TEMPORARY OPTION ")) {
        // SET [TEMPORARY] OPTION [public.]name = value: recorded for the connection.
        auto t = Significant(text);
        // k is the place of the option name: 2 after SET OPTION, 3 after SET TEMPORARY OPTION. For
        // SET OPTION public.x = 'On' the next line moves it from 2 to 4, and the value comes out
        // as On.
        size_t k = t.size() > 1 && t[1].IsWord("TEMPORARY") ? 3 : 2;
        if (k + 1 < t.size() && t[k].IsWord("PUBLIC") && t[k + 1].IsPunct(".")) k += 2;
        // At least one token has to follow the equals sign, so a missing value is an error; an
        // empty value is written as a literal.
        if (!(k + 2 < t.size() && IsName(t[k]) && t[k + 1].IsPunct("="))) throw TDbException(SQLE_SYNTAX_ERROR, text);
        sql.kind = TDbSql::SetOption;
        sql.name = t[k].Name();
        std::string value;
        // The remaining tokens are joined without blanks, and literals lose their quotes.
        for (size_t j = k + 2; j < t.size(); ++j)
            value += t[j].kind == TDbToken::Literal ? TDbSqlLexer::LiteralValue(t[j].text) : t[j].text;
        sql.text = value;
    } else if (StartsWith(w, "CREATE VARIABLE ") || StartsWith(w, "DROP VARIABLE ")) {
        // CREATE VARIABLE name type / DROP VARIABLE name
        bool create = w[0] == 'C';
        auto t = TDbSqlLexer::Tokens(text);
        // Steps to the third significant token, the name after CREATE VARIABLE or DROP VARIABLE.
        // The name keeps its spelling, quotes included.
        size_t k = 0, seen = 0;
        for (; k < t.size() && seen < 3; ++k)
            if (t[k].kind != TDbToken::Space && ++seen == 3) break;
        sql.kind = create ? TDbSql::CreateVariable : TDbSql::DropVariable;
        sql.name = k < t.size() ? t[k].text : std::string();
        // What follows the name is the type; LONG BINARY, VARBINARY(20) and BLOB mark the variable
        // as binary. DROP has no type and gives 0.
        std::string type = Words(Join(t, k + 1, t.size()));
        sql.type = type.find("BINARY") != std::string::npos || type.find("BLOB") != std::string::npos
                       ? TDbSql::BinaryVariable
                       : 0;
    } else if (StartsWith(w, "SET ") && text.find('=') != std::string::npos) {
        // SET name = expression
        auto t = TDbSqlLexer::Tokens(text);
        // The first equals sign outside quotes separates name and expression, so later ones belong
        // to the expression: SET a = (b = c) assigns to a.
        size_t eq = 0;
        while (eq < t.size() && !t[eq].IsPunct("=")) ++eq;
        std::string name = Trim(Join(t, 1, eq));
        // A left side of several words is not a variable. Such a statement keeps its kind and goes
        // on as it was written.
        if (eq < t.size() && !name.empty() && name.find_first_of(" \t\r\n") == std::string::npos) {
            sql.kind = TDbSql::SetVariable;
            sql.name = name;
            sql.text = Trim(Join(t, eq + 1, t.size()));
        }
    } else if (StartsWith(w, "MESSAGE '") && w.size() > 10 && (w.substr(w.size() - 10) == " TO CLIENT")) {
        // MESSAGE 'text' [TYPE INFO|WARNING|ACTION|STATUS] TO CLIENT: sent to the message callback.
        auto t = TDbSqlLexer::Tokens(text);
        // The text is taken from the tokens, since w has its letters upper-cased.
        size_t k = 0;
        while (k < t.size() && t[k].kind != TDbToken::Literal) ++k;
        // The type is looked for after the literal, so the words TYPE WARNING within the message
        // do not count.
        std::string rest = Words(Join(t, k + 1, t.size()));
        sql.kind = TDbSql::Message;
        sql.text = k < t.size() ? TDbSqlLexer::LiteralValue(t[k].text) : std::string();
        sql.type = rest.find("TYPE WARNING") != std::string::npos  ? MESSAGE_TYPE_WARNING
                   : rest.find("TYPE ACTION") != std::string::npos ? MESSAGE_TYPE_ACTION
                   : rest.find("TYPE STATUS") != std::string::npos ? MESSAGE_TYPE_STATUS
                                                                   : MESSAGE_TYPE_INFO;
    } else if ((StartsWith(w, "GRANT ") || StartsWith(w, "REVOKE ")) && UserStatement(text, sql)) {
        // The copies of the statement hold the password.
        TDbSecret::Wipe(text);
        TDbSecret::Wipe(w);
    } else if (StartsWith(w, "CALL SA_VALIDATE") || StartsWith(w, "SA_VALIDATE"))
        // The database check: one row, one text column with the findings (on the server the
        // catalogue's function, TDbPgCatalog).
        sql.text = server ? "SELECT dblib_validate() AS Messages"
                          : "SELECT CASE WHEN group_concat(integrity_check, char(10)) = 'ok' "
                            "THEN 'Ошибок не обнаружено' ELSE group_concat(integrity_check, char(10)) END AS Messages "
                            "FROM pragma_integrity_check";
    else if (StartsWith(w, "DELETE ALL FROM ")) {
        // Without the word ALL and one blank after it.
        auto t = TDbSqlLexer::Tokens(text);
        // The blank before ALL stays, so taking out the word and the blank after it leaves DELETE
        // FROM with one blank between.
        size_t all = 0;
        while (all < t.size() && !t[all].IsWord("ALL")) ++all;
        if (all < t.size()) t[all].text.clear();
        if (all + 1 < t.size() && t[all + 1].kind == TDbToken::Space) t[all + 1].text.erase(0, 1);
        sql.text = TDbSqlLexer::Join(t);
    } else if (StartsWith(w, "CREATE TABLE ") || StartsWith(w, "CREATE GLOBAL TEMPORARY TABLE ") ||
               (server && (StartsWith(w, "CREATE TEMPORARY TABLE ") || StartsWith(w, "CREATE TEMP TABLE ")))) {
        sql.kind = TDbSql::Ddl;
        // On SQLite a declared length is not enforced and text compares by bytes unless told
        // otherwise, so the definition gets a collation for its text columns and checks for their
        // lengths. CREATE TEMPORARY TABLE gets neither there: it falls to the general branch
        // below.
        sql.text = server ? TDbPgSchema::CreateTable(text) : AddLengthChecks(AddTextCollation(text));
        sql.script = server;
    } else if (server && (StartsWith(w, "CREATE INDEX ") || StartsWith(w, "CREATE UNIQUE INDEX "))) {
        sql.kind = TDbSql::Ddl;
        sql.text = TDbPgSchema::CreateIndex(text);
    } else if (server && StartsWith(w, "ALTER TABLE ")) {
        sql.kind = TDbSql::Ddl;
        sql.text = TDbPgSchema::AlterTable(text);
        sql.script = true;
    } else if (StartsWith(w, "CREATE ") || StartsWith(w, "DROP ") || StartsWith(w, "ALTER ")) {
        sql.kind = TDbSql::Ddl;
    }
    // Names, option values and message texts are not SQL and stay as they were parsed; the
    // expression of a SET is SQL and is rewritten. On the server TDbPgForms works on the result of
    // the first rewriting, so the two cannot change places.
    if (sql.kind == TDbSql::Plain || sql.kind == TDbSql::Ddl || sql.kind == TDbSql::SetVariable) {
        sql.text = TDbSqlRewriter::Rewrite(sql.text, server ? "" : TDbCollation::Name);
        if (server) sql.text = TDbPgForms::Rewrite(sql.text);
    }
    return sql;
}

// Gives the expressions in the order of the result columns, without their aliases. A text with no
// SELECT at top level gives an empty list.
std::vector<std::string> TDbDialect::SelectList(const std::string& text) {
    size_t select = FindTop(text, "SELECT");
    if (select == std::string::npos) return {};
    // The 6 is the length of SELECT. A FROM inside brackets, as in a subquery, is passed over;
    // with no FROM the list runs to the end of the text.
    size_t from = FindTop(text, "FROM", select + 6);
    std::string list = text.substr(select + 6, from == std::string::npos ? std::string::npos : from - select - 6);
    std::string w = Words(list);
    // Words drops leading blanks, so the list is trimmed before the word is cut off to make the 8
    // letters of DISTINCT match.
    if (StartsWith(w, "DISTINCT ")) list = Trim(list).substr(8);
    else if (StartsWith(w, "ALL ")) list = Trim(list).substr(3);
    auto items = SplitTop(list);
    for (auto& item : items) {
        // Drop "AS alias", or a bare alias after a complete expression ("sum(n) total").
        size_t as = FindTop(item, "AS");
        if (as != std::string::npos) {
            item = Trim(item.substr(0, as));
            continue;
        }
        auto t = TDbSqlLexer::Tokens(item);
        // A bare alias needs something before it and a blank between, so single names and n+1 stay
        // whole.
        if (t.size() < 3 || t[t.size() - 2].kind != TDbToken::Space) continue;
        const TDbToken& alias = t.back();
        bool word = alias.kind == TDbToken::Word || (alias.kind == TDbToken::QuotedName && alias.text[0] == '"');
        int depth = 0;
        for (size_t k = 0; k + 2 < t.size(); ++k) depth += t[k].IsPunct("(") ? 1 : t[k].IsPunct(")") ? -1 : 0;
        std::string head = Trim(Join(t, 0, t.size() - 1));
        char last = head.empty() ? ' ' : head.back();
        // An operator at the end of the head means the last word is an operand: in a + b the head
        // is 'a +', so b stays.
        bool complete = last == ')' || last == '\'' || last == '"' || std::isalnum((unsigned char)last) || last == '_';
        // These words can end an expression themselves, as in CASE ... END or x IS NULL, and are
        // no alias.
        bool keyword = alias.IsWord("END") || alias.IsWord("NULL") || alias.IsWord("DESC") || alias.IsWord("ASC");
        if (word && depth == 0 && complete && !keyword) item = head;
    }
    return items;
}

// Names come in the order they are written, and a table used twice is listed twice.
std::vector<std::string> TDbDialect::FromTables(const std::string& text) {
    size_t from = FindTop(text, "FROM");
    if (from == std::string::npos) return {};
    size_t end = text.size();
    // The list ends at the nearest of these words, whatever order they are tried in; inside
    // brackets they do not count.
    for (const char* kw : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "LIMIT", "FOR"}) {
        size_t at = FindTop(text, kw, from + 4);
        if (at != std::string::npos) end = std::min(end, at);
    }
    std::vector<std::string> tables;
    for (auto& part : SplitTop(text.substr(from + 4, end - from - 4))) {
        // "a JOIN b ON ...": the table (of a qualified name, its last part) at the start and after
        // each JOIN at top level.
        auto t = TDbSqlLexer::Tokens(part);
        int depth = 0;
        // True where a table name is expected. In 'orders o JOIN lines l ON ...' it holds at
        // orders and after JOIN, so the aliases and the condition are left out and the result is
        // orders, lines. A part that starts with a bracket, such as a subquery, adds nothing.
        bool take = true;
        for (size_t k = 0; k < t.size(); ++k) {
            if (t[k].kind == TDbToken::Space) continue;
            if (t[k].IsPunct("(")) ++depth;
            else if (t[k].IsPunct(")")) --depth;
            if (take && IsName(t[k])) {
                while (k + 2 < t.size() && t[k + 1].IsPunct(".") && IsName(t[k + 2])) k += 2;
                tables.push_back(t[k].Name());
            }
            take = depth == 0 && t[k].IsWord("JOIN");
        }
    }
    return tables;
}

// Walks the bracketed body, finds the last token of the type in each text column and appends the
// collation there: 'name VARCHAR(30) NOT NULL' gets it between the length and NOT NULL.
std::string TDbDialect::AddTextCollation(const std::string& text) {
    auto t = TDbSqlLexer::Tokens(text);
    size_t open = 0;
    while (open < t.size() && !t[open].IsPunct("(")) ++open;
    // Without a body there are no column definitions to change.
    if (open == t.size()) return text;
    // Each column definition of the body: its significant tokens [b, e).
    std::vector<size_t> after; // tokens after which the collation goes
    auto column = [&](size_t b, size_t e) {
        while (b < e && t[b].kind == TDbToken::Space) ++b;
        while (e > b && t[e - 1].kind == TDbToken::Space) --e;
        if (b == e || !IsName(t[b])) return;
        // An item that starts with one of these words is a table constraint and not a column.
        for (const char* w : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
            if (t[b].IsWord(w)) return;
        std::string type = Words(Join(t, b + 1, e));
        // LONG VARCHAR is a text type as well, while LONG BINARY fails the test that follows.
        if (StartsWith(type, "LONG ")) type.erase(0, 5);
        bool textType = StartsWith(type, "CHAR") || StartsWith(type, "VARCHAR") || StartsWith(type, "NCHAR") ||
                        StartsWith(type, "NVARCHAR") || StartsWith(type, "TEXT") || StartsWith(type, "CLOB");
        if (!textType) return;
        for (size_t k = b + 1; k < e; ++k)
            if (t[k].IsWord("COLLATE")) return; // a collation of its own
        // Right after the type: its words, then its length in brackets.
        size_t end = b, k = b + 1;
        // The type may have several words, as in CHARACTER VARYING; end stays on the last of them,
        // so blanks and comments after it are not taken in.
        for (; k < e; ++k) {
            if (t[k].kind == TDbToken::Space) continue;
            bool typeWord = false;
            for (const char* w :
                 {"LONG", "CHAR", "CHARACTER", "VARYING", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "CLOB"})
                typeWord = typeWord || t[k].IsWord(w);
            if (!typeWord) break;
            end = k;
        }
        while (k < e && t[k].kind == TDbToken::Space) ++k;
        if (k < e && t[k].IsPunct("(")) {
            // Goes to the matching closing bracket, so the collation follows the length and does
            // not split it from the type.
            for (int d = 0; k < e; ++k) {
                d += t[k].IsPunct("(") ? 1 : t[k].IsPunct(")") ? -1 : 0;
                if (d == 0) break;
            }
            if (k < e) end = k;
        }
        after.push_back(end);
    };
    int depth = 0;
    size_t from = open + 1;
    for (size_t k = open; k < t.size(); ++k) {
        if (t[k].IsPunct("(")) ++depth;
        else if (t[k].IsPunct(")") && --depth == 0) {
            column(from, k);
            // The bracket that closes the body ends the walk, so table options after it are not
            // taken for columns.
            break;
        } else if (t[k].IsPunct(",") && depth == 1) {
            column(from, k);
            from = k + 1;
        }
    }
    // The collation is added to the text of existing tokens, so none are inserted and the
    // collected positions stay right.
    for (size_t k : after) t[k].text += std::string(" COLLATE ") + TDbCollation::Name;
    return TDbSqlLexer::Join(t);
}

// Adds a named CHECK for each sized text or binary column. The checks allow NULL, as length of
// NULL is NULL and a CHECK fails only on false.
std::string TDbDialect::AddLengthChecks(const std::string& text) {
    auto tokens = TDbSqlLexer::Tokens(text);
    size_t open = std::string::npos, close = std::string::npos, at = 0;
    // Takes the first opening and the last closing bracket as byte offsets, so they can be used to
    // cut the text itself.
    for (const TDbToken& t : tokens) {
        if (t.IsPunct("(") && open == std::string::npos) open = at;
        if (t.IsPunct(")")) close = at;
        at += t.text.size();
    }
    if (open == std::string::npos || close == std::string::npos || close < open) return text;
    std::string checks;
    for (auto& item : SplitTop(text.substr(open + 1, close - open - 1))) {
        auto t = TDbSqlLexer::Tokens(item);
        size_t f = 0;
        while (f < t.size() && t[f].kind == TDbToken::Space) ++f;
        if (f == t.size() || !IsName(t[f])) continue;
        if (t[f].IsWord("CONSTRAINT") || t[f].IsWord("PRIMARY") || t[f].IsWord("UNIQUE") || t[f].IsWord("CHECK") ||
            t[f].IsWord("FOREIGN"))
            continue;
        // Column name (maybe quoted), then its type.
        std::string name = t[f].Name();
        std::string type = Words(Join(t, f + 1, t.size()));
        // The LONG types have no length to enforce.
        if (StartsWith(type, "LONG ")) continue;
        bool binary = StartsWith(type, "BINARY") || StartsWith(type, "VARBINARY");
        bool text = StartsWith(type, "CHAR") || StartsWith(type, "VARCHAR") || StartsWith(type, "NCHAR") ||
                    StartsWith(type, "NVARCHAR") || StartsWith(type, "CHARACTER");
        if (!binary && !text) continue;
        size_t lp = type.find('(');
        if (lp == std::string::npos) continue;
        // Reads the number after the bracket and stops at the first other character, so '30)'
        // gives 30. Where no number follows the result is 0 and the column gets no check.
        long n = std::strtol(type.c_str() + lp + 1, nullptr, 10);
        if (n <= 0) continue;
        std::string q = TDbSqlLexer::QuoteName(name);
        checks += ", CONSTRAINT " + TDbSqlLexer::QuoteName(LengthCheckName(name)) + " CHECK (";
        // Binary values are measured in bytes. For text, length counts characters and the cast to
        // BLOB makes it count bytes, so VARCHAR(30) allows 30 characters and at most 30 times
        // BytesPerChar bytes.
        if (binary) checks += "length(" + q + ") <= " + std::to_string(n) + ")";
        else
            checks += "length(" + q + ") <= " + std::to_string(n) + " AND length(CAST(" + q +
                      " AS BLOB)) <= " + std::to_string(n * TDbTypes::BytesPerChar) + ")";
    }
    // The checks go just before the closing bracket, behind the last column, because table
    // constraints have to follow the columns. Their leading comma separates them from what stands
    // there.
    return text.substr(0, close) + checks + text.substr(close);
}

} // namespace dblib
