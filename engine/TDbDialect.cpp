#include "TDbDialect.h"
#include "TDbText.h"

#include "TDbException.h"
#include "TDbSecret.h"
#include "TDbSqlLexer.h"
#include "TDbSqlRewriter.h"
#include "TDbTypes.h"
#include "dblib7.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace dblib {

namespace {

// Upper-cased words of a text with runs of blanks made one blank.
std::string Words(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (std::isspace((unsigned char)c)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += (char)std::toupper((unsigned char)c);
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Splits at top-level commas (outside quotes and brackets).
std::vector<std::string> SplitTop(const std::string& s) {
    std::vector<std::string> parts;
    int depth = 0;
    char quote = 0;
    size_t start = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        char c = s[k];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') quote = c == '[' ? ']' : c;
        else if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (c == ',' && depth == 0) {
            parts.push_back(Trim(s.substr(start, k - start)));
            start = k + 1;
        }
    }
    parts.push_back(Trim(s.substr(start)));
    return parts;
}

// Position of a keyword at top level (outside quotes and brackets), as a whole word.
size_t FindTop(const std::string& s, const std::string& upperWord, size_t from = 0) {
    int depth = 0;
    char quote = 0;
    for (size_t k = from; k < s.size(); ++k) {
        char c = s[k];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            quote = c == '[' ? ']' : c;
            continue;
        }
        if (c == '(') {
            ++depth;
            continue;
        }
        if (c == ')') {
            --depth;
            continue;
        }
        if (depth != 0 || k + upperWord.size() > s.size()) continue;
        bool before = k == 0 || !(std::isalnum((unsigned char)s[k - 1]) || s[k - 1] == '_');
        size_t e = k + upperWord.size();
        bool after = e >= s.size() || !(std::isalnum((unsigned char)s[e]) || s[e] == '_');
        if (before && after && Upper(s.substr(k, upperWord.size())) == upperWord) return k;
    }
    return std::string::npos;
}

// True when position pos lies outside quotes and brackets.
bool AtTop(const std::string& s, size_t pos) {
    int depth = 0;
    char quote = 0;
    for (size_t k = 0; k < pos && k < s.size(); ++k) {
        char c = s[k];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') quote = c == '[' ? ']' : c;
        else if (c == '(') ++depth;
        else if (c == ')') --depth;
    }
    return depth == 0 && !quote;
}

std::string Unquote(std::string name) {
    if (name.size() >= 2 && (name[0] == '"' || name[0] == '[' || name[0] == '`'))
        name = name.substr(1, name.size() - 2);
    return name;
}

std::string Quote(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The significant tokens of a statement (blanks and comments dropped).
std::vector<TDbToken> Significant(const std::string& text) {
    std::vector<TDbToken> out;
    auto all = TDbSqlLexer::Tokens(text);
    for (auto& t : all)
        if (t.kind != TDbToken::Space) out.push_back(t);
    for (auto& t : all) TDbSecret::Wipe(t.text);
    return out;
}

bool IsName(const TDbToken& t) { return t.kind == TDbToken::Word || t.kind == TDbToken::QuotedName; }

// GRANT CONNECT TO name IDENTIFIED BY 'password' / REVOKE CONNECT FROM name /
// GRANT MEMBERSHIP IN GROUP group TO member. Names may be quoted identifiers. False when the
// statement is none of these.
bool UserStatement(const std::string& text, TDbSql& sql) {
    auto t = Significant(text);
    auto word = [&](size_t k, const char* w) { return k < t.size() && t[k].IsWord(w); };
    auto bad = [&]() -> bool { throw TDbException(SQLE_SYNTAX_ERROR, t.empty() ? std::string() : t[0].text); };
    if (word(0, "GRANT") && word(1, "CONNECT")) {
        if (!(word(2, "TO") && t.size() == 7 && IsName(t[3]) && word(4, "IDENTIFIED") && word(5, "BY") &&
              (t[6].kind == TDbToken::Literal || IsName(t[6]))))
            return bad();
        sql.kind = TDbSql::GrantConnect;
        sql.name = t[3].Name();
        sql.secret = t[6].kind == TDbToken::Literal ? TDbSqlLexer::LiteralValue(t[6].text) : t[6].Name();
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
        sql.name = t[4].Name();
        sql.text = t[6].Name();
        return true;
    }
    return false;
}

} // namespace

TDbSql::~TDbSql() { TDbSecret::Wipe(secret); }

TDbSql TDbDialect::Translate(const std::string& textIn) {
    TDbSql sql;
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
    std::string w = Words(text);
    if (w == "BEGIN" || w == "BEGIN TRANSACTION" || w == "BEGIN TRAN" || w == "BEGIN WORK") sql.kind = TDbSql::Begin;
    else if (w == "COMMIT" || w == "COMMIT WORK" || w == "COMMIT TRANSACTION" || w == "COMMIT TRAN" || w == "END")
        sql.kind = TDbSql::Commit;
    else if (w == "ROLLBACK" || w == "ROLLBACK WORK" || w == "ROLLBACK TRANSACTION" || w == "ROLLBACK TRAN")
        sql.kind = TDbSql::Rollback;
    else if (StartsWith(w, "SET OPTION ") || StartsWith(w, "SET TEMPORARY OPTION ")) {
        // SET [TEMPORARY] OPTION [public.]name = value: recorded for the connection.
        auto t = Significant(text);
        size_t k = t.size() > 1 && t[1].IsWord("TEMPORARY") ? 3 : 2;
        if (k + 1 < t.size() && t[k].IsWord("PUBLIC") && t[k + 1].IsPunct(".")) k += 2;
        if (!(k + 2 < t.size() && IsName(t[k]) && t[k + 1].IsPunct("="))) throw TDbException(SQLE_SYNTAX_ERROR, text);
        sql.kind = TDbSql::SetOption;
        sql.name = t[k].Name();
        std::string value;
        for (size_t j = k + 2; j < t.size(); ++j)
            value += t[j].kind == TDbToken::Literal ? TDbSqlLexer::LiteralValue(t[j].text) : t[j].text;
        sql.text = value;
    } else if (StartsWith(w, "CREATE VARIABLE ") || StartsWith(w, "DROP VARIABLE ")) {
        // CREATE VARIABLE name type / DROP VARIABLE name
        bool create = w[0] == 'C';
        std::string rest = Trim(text.substr(Upper(text).find("VARIABLE") + 8));
        size_t blank = rest.find_first_of(" \t\r\n");
        sql.kind = create ? TDbSql::CreateVariable : TDbSql::DropVariable;
        sql.name = rest.substr(0, blank);
        std::string type = blank == std::string::npos ? std::string() : Words(rest.substr(blank));
        sql.type = type.find("BINARY") != std::string::npos || type.find("BLOB") != std::string::npos ? 1 : 0;
    } else if (StartsWith(w, "SET ") && text.find('=') != std::string::npos) {
        // SET name = expression
        size_t eq = text.find('=');
        std::string name = Trim(text.substr(3, eq - 3));
        if (!name.empty() && name.find_first_of(" \t\r\n") == std::string::npos) {
            sql.kind = TDbSql::SetVariable;
            sql.name = name;
            sql.text = Trim(text.substr(eq + 1));
        }
    } else if (StartsWith(w, "MESSAGE '") && w.size() > 10 && (w.substr(w.size() - 10) == " TO CLIENT")) {
        // MESSAGE 'text' [TYPE INFO|WARNING|ACTION|STATUS] TO CLIENT: sent to the message callback.
        size_t open = text.find('\'');
        std::string body;
        size_t k = open + 1;
        for (; k < text.size(); ++k) {
            if (text[k] == '\'') {
                if (k + 1 < text.size() && text[k + 1] == '\'') {
                    body += '\'';
                    ++k;
                    continue;
                }
                break;
            }
            body += text[k];
        }
        std::string rest = Words(text.substr(std::min(k + 1, text.size())));
        sql.kind = TDbSql::Message;
        sql.text = body;
        sql.type = rest.find("TYPE WARNING") != std::string::npos  ? 1
                   : rest.find("TYPE ACTION") != std::string::npos ? 2
                   : rest.find("TYPE STATUS") != std::string::npos ? 3
                                                                   : 0;
    } else if ((StartsWith(w, "GRANT ") || StartsWith(w, "REVOKE ")) && UserStatement(text, sql)) {
        // The copies of the statement hold the password.
        TDbSecret::Wipe(text);
        TDbSecret::Wipe(w);
    } else if (StartsWith(w, "CALL SA_VALIDATE") || StartsWith(w, "SA_VALIDATE"))
        // The database check: one row, one text column with the findings.
        sql.text = "SELECT CASE WHEN group_concat(integrity_check, char(10)) = 'ok' "
                   "THEN 'Ошибок не обнаружено' ELSE group_concat(integrity_check, char(10)) END AS Messages "
                   "FROM pragma_integrity_check";
    else if (StartsWith(w, "DELETE ALL FROM ")) {
        size_t at = Upper(text).find("ALL");
        sql.text = text.substr(0, at) + text.substr(at + 4);
    } else if (StartsWith(w, "CREATE TABLE ") || StartsWith(w, "CREATE GLOBAL TEMPORARY TABLE ")) {
        sql.kind = TDbSql::Ddl;
        sql.text = AddLengthChecks(text);
    } else if (StartsWith(w, "CREATE ") || StartsWith(w, "DROP ") || StartsWith(w, "ALTER ")) {
        sql.kind = TDbSql::Ddl;
    }
    if (sql.kind == TDbSql::Plain || sql.kind == TDbSql::Ddl || sql.kind == TDbSql::SetVariable)
        sql.text = TDbSqlRewriter::Rewrite(sql.text);
    return sql;
}

std::vector<std::string> TDbDialect::SplitStatements(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    char quote = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            quote = c == '[' ? ']' : c;
            continue;
        }
        if (c == '-' && k + 1 < text.size() && text[k + 1] == '-') {
            size_t e = text.find('\n', k);
            k = e == std::string::npos ? text.size() : e;
            continue;
        }
        if (c == '/' && k + 1 < text.size() && text[k + 1] == '*') {
            size_t e = text.find("*/", k + 2);
            k = e == std::string::npos ? text.size() : e + 1;
            continue;
        }
        if (c != ';') continue;
        std::string piece = text.substr(start, k - start);
        std::string w = Words(piece);
        bool trigger = StartsWith(w, "CREATE TRIGGER ") || StartsWith(w, "CREATE TEMP TRIGGER ") ||
                       StartsWith(w, "CREATE TEMPORARY TRIGGER ");
        // A trigger's body holds statements of its own; it ends with END.
        if (trigger && !(w.size() >= 3 && w.substr(w.size() - 3) == "END" && (w.size() == 3 || w[w.size() - 4] == ' ')))
            continue;
        if (!Trim(piece).empty()) out.push_back(Trim(piece));
        start = k + 1;
    }
    std::string last = Trim(text.substr(std::min(start, text.size())));
    if (!last.empty()) out.push_back(last);
    return out;
}

std::vector<std::string> TDbDialect::SelectList(const std::string& text) {
    size_t select = FindTop(text, "SELECT");
    if (select == std::string::npos) return {};
    size_t from = FindTop(text, "FROM", select + 6);
    std::string list = text.substr(select + 6, from == std::string::npos ? std::string::npos : from - select - 6);
    std::string w = Words(list);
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
        size_t blank = item.find_last_of(" \t\r\n");
        if (blank == std::string::npos || !AtTop(item, blank)) continue;
        std::string alias = item.substr(blank + 1), head = Trim(item.substr(0, blank));
        std::string ua = Upper(alias);
        char last = head.empty() ? ' ' : head.back();
        bool word = !alias.empty() && (std::isalpha((unsigned char)alias[0]) || alias[0] == '_' || alias[0] == '"');
        for (char ch : alias)
            if (!(std::isalnum((unsigned char)ch) || ch == '_' || ch == '"' || (unsigned char)ch >= 0x80)) word = false;
        bool complete = last == ')' || last == '\'' || last == '"' || std::isalnum((unsigned char)last) || last == '_';
        if (word && complete && ua != "END" && ua != "NULL" && ua != "DESC" && ua != "ASC") item = head;
    }
    return items;
}

std::vector<std::string> TDbDialect::FromTables(const std::string& text) {
    size_t from = FindTop(text, "FROM");
    if (from == std::string::npos) return {};
    size_t end = text.size();
    for (const char* kw : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "LIMIT", "FOR"}) {
        size_t at = FindTop(text, kw, from + 4);
        if (at != std::string::npos) end = std::min(end, at);
    }
    std::string list = text.substr(from + 4, end - from - 4);
    std::vector<std::string> tables;
    for (auto& part : SplitTop(list)) {
        // "a JOIN b ON ..." pieces: take the first word of each piece between JOINs.
        std::string rest = part;
        while (!rest.empty()) {
            std::string name = Trim(rest);
            size_t blank = name.find_first_of(" \t\r\n");
            tables.push_back(Unquote(blank == std::string::npos ? name : name.substr(0, blank)));
            size_t join = FindTop(rest, "JOIN");
            if (join == std::string::npos) break;
            rest = rest.substr(join + 4);
        }
    }
    return tables;
}

std::string TDbDialect::AddLengthChecks(const std::string& text) {
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return text;
    auto items = SplitTop(text.substr(open + 1, close - open - 1));
    std::string checks;
    for (auto& item : items) {
        std::string w = Words(item);
        if (w.empty() || StartsWith(w, "CONSTRAINT ") || StartsWith(w, "PRIMARY ") || StartsWith(w, "UNIQUE") ||
            StartsWith(w, "CHECK") || StartsWith(w, "FOREIGN "))
            continue;
        // Column name (maybe quoted), then its type.
        std::string t = Trim(item);
        size_t nameEnd;
        if (t[0] == '"' || t[0] == '[' || t[0] == '`') {
            char q = t[0] == '[' ? ']' : t[0];
            nameEnd = t.find(q, 1);
            if (nameEnd == std::string::npos) continue;
            ++nameEnd;
        } else {
            nameEnd = t.find_first_of(" \t\r\n(");
            if (nameEnd == std::string::npos) continue;
        }
        std::string name = Unquote(t.substr(0, nameEnd));
        std::string type = Words(t.substr(nameEnd));
        if (StartsWith(type, "LONG ")) continue;
        bool binary = StartsWith(type, "BINARY") || StartsWith(type, "VARBINARY");
        bool text = StartsWith(type, "CHAR") || StartsWith(type, "VARCHAR") || StartsWith(type, "NCHAR") ||
                    StartsWith(type, "NVARCHAR") || StartsWith(type, "CHARACTER");
        if (!binary && !text) continue;
        size_t lp = type.find('(');
        if (lp == std::string::npos) continue;
        long n = std::strtol(type.c_str() + lp + 1, nullptr, 10);
        if (n <= 0) continue;
        std::string q = Quote(name);
        checks += ", CONSTRAINT " + Quote(LengthCheckName(name)) + " CHECK (";
        if (binary) checks += "length(" + q + ") <= " + std::to_string(n) + ")";
        else
            checks += "length(" + q + ") <= " + std::to_string(n) + " AND length(CAST(" + q +
                      " AS BLOB)) <= " + std::to_string(n * TDbTypes::BytesPerChar) + ")";
    }
    return text.substr(0, close) + checks + text.substr(close);
}

} // namespace dblib
