/*
 * Rewrites CREATE TABLE, CREATE INDEX and ALTER TABLE ADD, token by token, into PostgreSQL
 * statements, and returns them as text without running them. CreateTable and AlterTable pass each
 * column through TranslateColumn, which yields the definition and the extra statements the column
 * needs, and Script joins these in the order they must run. CreateTable also calls CreateIndex for
 * the primary key. A statement whose shape is not recognised comes back unchanged.
 */
#include "TDbPgSchema.h"

#include "TDbPgNames.h"
#include "TDbTypes.h"
#include "core/Text.h"
#include "dblib7.h"
#include "sql/TDbSqlLexer.h"

#include <cstdlib>
#include <vector>

namespace dblib {

namespace {

using Tokens = std::vector<TDbToken>;

bool IsName(const TDbToken& t) { return t.kind == TDbToken::Word || t.kind == TDbToken::QuotedName; }

std::string Join(const Tokens& t, size_t b, size_t e) {
    std::string out;
    for (size_t k = b; k < e && k < t.size(); ++k) out += t[k].text;
    return out;
}

size_t NextSignificant(const Tokens& t, size_t k) {
    while (k < t.size() && t[k].kind == TDbToken::Space) ++k;
    return k;
}

// The index of the bracket that closes the one at open (t.size() when none).
size_t Closing(const Tokens& t, size_t open) {
    // The count starts at the bracket at open itself, so depth returns to 0 at its partner and
    // nested pairs are passed over.
    int depth = 0;
    for (size_t k = open; k < t.size(); ++k) {
        if (t[k].IsPunct("(")) ++depth;
        else if (t[k].IsPunct(")") && --depth == 0) return k;
    }
    return t.size();
}

// Tokens [b, e) split at top-level commas.
std::vector<Tokens> SplitItems(const Tokens& t, size_t b, size_t e) {
    // There is always at least one item, so an empty range gives one empty item, which callers
    // must allow for. The comma in "NUMERIC(12,2)" is inside brackets and does not split.
    std::vector<Tokens> items(1);
    int depth = 0;
    for (size_t k = b; k < e; ++k) {
        if (t[k].IsPunct("(")) ++depth;
        else if (t[k].IsPunct(")")) --depth;
        else if (depth == 0 && t[k].IsPunct(",")) {
            items.emplace_back();
            continue;
        }
        items.back().push_back(t[k]);
    }
    return items;
}

// Doubling the quotes keeps a name such as "it's" inside its literal; the result is 'it''s'.
std::string Literal(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// The name the server gives a column or table written as this token.
std::string ServerName(const TDbToken& t) {
    // Catalogue lookups need the stored form: Id becomes "id", while a quoted "Id" keeps its
    // capital.
    return t.kind == TDbToken::QuotedName ? t.Name() : TDbPgNames::Folded(t.text);
}

// One column of a CREATE TABLE or ALTER TABLE ... ADD in the server's words.
struct Column {
    std::string definition; // name, type and constraints
    // Kept apart from the definition because CreateTable puts it after all the columns, while
    // AlterTable adds it with a statement of its own.
    std::string check;      // a table constraint it needs, or ""
    std::string comment;    // the statement that keeps its declaration
    // Complete statements that name the table, so they must run after it and the column exist.
    std::vector<std::string> triggers;
    std::string primaryKey; // the column's name when it is the primary key
};

bool IsConstraintWord(const TDbToken& t) {
    for (const char* w : {"CONSTRAINT", "NOT", "NULL", "PRIMARY", "UNIQUE", "CHECK", "DEFAULT", "REFERENCES", "COLLATE",
                          "GENERATED", "AUTOINCREMENT", "IDENTITY", "COMPUTE", "AS"})
        if (t.IsWord(w)) return true;
    return false;
}

// Splits the item into name, type and constraints, maps the type to the server's, then builds the
// statements around it. The item must hold a name as its first significant token; both callers
// check this, and it is read here without a test.
Column TranslateColumn(const std::string& table, const Tokens& item) {
    Column out;
    size_t k = NextSignificant(item, 0);
    const TDbToken& nameToken = item[k];
    std::string name = nameToken.text, spelling = nameToken.Name();
    // The type: up to the first constraint word at the top level.
    size_t typeBegin = k + 1, typeEnd = typeBegin;
    int depth = 0;
    // Brackets are counted so that the arguments of a type stay with it. For "Name VARCHAR(20) NOT
    // NULL" the type is "VARCHAR(20)" and the constraints begin at NOT.
    for (; typeEnd < item.size(); ++typeEnd) {
        if (item[typeEnd].IsPunct("(")) ++depth;
        else if (item[typeEnd].IsPunct(")")) --depth;
        else if (depth == 0 && IsConstraintWord(item[typeEnd])) break;
    }
    std::string type = Trim(Join(item, typeBegin, typeEnd));
    // The constraints, without SQLite's own words and collations, noting NOT NULL, an inline
    // primary key and DEFAULT AUTOINCREMENT.
    Tokens rest;
    bool notNull = false, primary = false, autoincrement = false;
    for (size_t j = typeEnd; j < item.size(); ++j) {
        const TDbToken& t = item[j];
        size_t next = NextSignificant(item, j + 1);
        if (t.IsWord("AUTOINCREMENT")) continue;
        // Both words are dropped, since an identity column takes the place of this default.
        // Setting j to next makes the loop go on after the second word.
        if (t.IsWord("DEFAULT") && next < item.size() && item[next].IsWord("AUTOINCREMENT")) {
            autoincrement = true;
            j = next;
            continue;
        }
        // The collation's name goes with the word. Text columns get TextCollation as part of their
        // type instead.
        if (t.IsWord("COLLATE") && next < item.size()) {
            j = next;
            continue;
        }
        // NOT NULL is only noted here: its tokens still go into rest, because the server must
        // enforce it as well. The flag is for the comment.
        if (t.IsWord("NOT") && next < item.size() && item[next].IsWord("NULL")) notNull = true;
        if (t.IsWord("PRIMARY")) primary = true;
        rest.push_back(t);
    }
    std::string constraints = Trim(TDbSqlLexer::Join(rest));
    std::string upperType = UpperCaseAscii(type);
    TDbType engine;
    bool known = TDbTypes::FromDecl(type, engine);
    std::string server = type;
    // Only the exact type INTEGER makes an inline primary key count by itself, as in SQLite; "INT
    // PRIMARY KEY" stays an ordinary key unless it is declared AUTOINCREMENT.
    bool key = autoincrement || (primary && upperType == "INTEGER");
    long length = 0;
    {
        size_t open = type.find('(');
        // strtol stops at the first character that is no digit, so "VARCHAR(20)" gives 20. For
        // "NUMERIC(12,2)" it gives 12, which is not used: the decimal case reads precision and
        // scale from engine.len.
        if (open != std::string::npos) length = std::strtol(type.c_str() + open + 1, nullptr, 10);
    }
    // The declared spelling goes into the constraint's name, quoted so that its capitals survive.
    // The server reports this name when a value is too long.
    std::string quotedSpelling = TDbSqlLexer::QuoteName("len_" + spelling);
    if (known) {
        switch (engine.type) {
        case DT_INT: server = "integer"; break;
        case DT_BIGINT: server = "bigint"; break;
        case DT_SMALLINT:
        case DT_TINYINT:
        case DT_BIT: server = "smallint"; break;
        case DT_DOUBLE: server = "double precision"; break;
        case DT_DECIMAL:
            // Precision and scale are unpacked from the one length field of the engine's type.
            server = "numeric(" + std::to_string(DECIMAL_PRECISION(engine.len)) + "," +
                     std::to_string(DECIMAL_SCALE(engine.len)) + ")";
            break;
        case DT_DATE: server = "date"; break;
        case DT_TIME: server = "time"; break;
        case DT_TIMESTAMP: server = "timestamp"; break;
        case DT_FIXCHAR:
        case DT_VARCHAR:
            // The server's type carries no length; the named check takes its place. It limits
            // characters and also bytes, at BytesPerChar for each character, so a value fits the
            // engine's limit in both measures. Without a length there is no check.
            server = std::string("varchar COLLATE ") + TDbPgSchema::TextCollation;
            if (length > 0)
                out.check = "CONSTRAINT " + quotedSpelling + " CHECK (char_length(" + name +
                            ") <= " + std::to_string(length) + " AND octet_length(" + name +
                            ") <= " + std::to_string(length * TDbTypes::BytesPerChar) + ")";
            break;
        case DT_LONGVARCHAR: server = std::string("text COLLATE ") + TDbPgSchema::TextCollation; break;
        case DT_BINARY:
            // bytea takes no length on the server, so BINARY(16) is limited by a check on its
            // bytes alone.
            server = "bytea";
            if (length > 0)
                out.check = "CONSTRAINT " + quotedSpelling + " CHECK (octet_length(" + name +
                            ") <= " + std::to_string(length) + ")";
            break;
        case DT_LONGBINARY: server = "bytea"; break;
        default: break; // a type the engine does not know: as written
        }
    }
    if (key) {
        // BIGINT and SMALLINT keep their width, and the server accepts both for identity columns.
        if (engine.type != DT_BIGINT && engine.type != DT_SMALLINT) server = "integer";
        // BY DEFAULT lets a row bring its own key; with ALWAYS the server would refuse an ordinary
        // INSERT that does.
        server += " GENERATED BY DEFAULT AS IDENTITY";
        std::string column = Literal(ServerName(nameToken));
        std::string suffix = ServerName(nameToken);
        // This has to be a BEFORE trigger for each row: the server tests NOT NULL after such
        // triggers, so a NULL key can still be filled. The server keeps trigger names per table,
        // so the column's name is enough to make them distinct.
        out.triggers.push_back("CREATE TRIGGER " + TDbSqlLexer::QuoteName("dblib_key_" + suffix) +
                               " BEFORE INSERT ON " + table + " FOR EACH ROW EXECUTE FUNCTION dblib_key_fill(" +
                               column + ")");
        // A key given by the caller does not advance the identity's sequence. This trigger
        // therefore runs after the insert, once per statement rather than once per row.
        out.triggers.push_back("CREATE TRIGGER " + TDbSqlLexer::QuoteName("dblib_keys_" + suffix) +
                               " AFTER INSERT ON " + table + " FOR EACH STATEMENT EXECUTE FUNCTION dblib_key_sync(" +
                               column + ")");
    }
    if (primary) out.primaryKey = name;
    out.definition = name + " " + server + (constraints.empty() ? "" : " " + constraints);
    // The comment keeps the type as declared, not the server's. A column without a type is
    // recorded as LONG VARCHAR, because TDbPgNames::Column ignores a comment with no type in it
    // and the spelling would be lost too.
    out.comment = "COMMENT ON COLUMN " + table + "." + name + " IS " +
                  Literal(TDbPgNames::ColumnComment(spelling, type.empty() ? "LONG VARCHAR" : type, notNull));
    return out;
}

bool IsTableConstraint(const TDbToken& t) {
    return t.IsWord("CONSTRAINT") || t.IsWord("PRIMARY") || t.IsWord("UNIQUE") || t.IsWord("CHECK") ||
           t.IsWord("FOREIGN") || t.IsWord("EXCLUDE");
}

// The separator stands only between statements, so a script of one statement has no semicolon
// added.
std::string Script(const std::vector<std::string>& statements) {
    std::string out;
    for (auto& s : statements) {
        if (!out.empty()) out += ";\n";
        out += s;
    }
    return out;
}

} // namespace

std::string TDbPgSchema::CreateTable(const std::string& text) {
    Tokens t = TDbSqlLexer::Tokens(text);
    // CREATE [GLOBAL] [TEMPORARY|TEMP] TABLE [IF NOT EXISTS] name ( ... ) rest
    size_t k = 0;
    while (k < t.size() && !t[k].IsWord("TABLE")) ++k;
    k = NextSignificant(t, k + 1);
    if (k < t.size() && t[k].IsWord("IF")) {
        k = NextSignificant(t, k + 1); // NOT
        k = NextSignificant(t, k + 1); // EXISTS
        k = NextSignificant(t, k + 1);
    }
    size_t nameBegin = k;
    while (k < t.size() && !t[k].IsPunct("(") && !t[k].IsWord("AS")) ++k;
    // CREATE TABLE ... AS SELECT reaches AS before any bracket and is returned as written.
    if (k == t.size() || !t[k].IsPunct("(")) return text;
    std::string table = Trim(Join(t, nameBegin, k));
    // The last name before the bracket is the table's own: for "main.Orders" it is Orders. The
    // comment and the index name use it, while table keeps the full text for the statements.
    const TDbToken* last = nullptr;
    for (size_t j = nameBegin; j < k; ++j)
        if (IsName(t[j])) last = &t[j];
    if (!last) return text;
    size_t close = Closing(t, k);
    if (close == t.size()) return text;
    std::vector<std::string> definitions, checks, after;
    std::string primaryKey; // its columns
    for (const Tokens& item : SplitItems(t, k + 1, close)) {
        size_t first = NextSignificant(item, 0);
        if (first == item.size()) continue;
        // Table constraints pass through in the caller's words. They take their place among the
        // definitions in the order written.
        if (IsTableConstraint(item[first]) || !IsName(item[first])) {
            definitions.push_back(Trim(TDbSqlLexer::Join(item)));
            size_t primary = first;
            while (primary < item.size() && !item[primary].IsWord("PRIMARY")) ++primary;
            size_t open = primary;
            while (open < item.size() && !item[open].IsPunct("(")) ++open;
            // "PRIMARY KEY (a, b)" gives "a, b", the column list for the second index built at the
            // end. Other constraints never reach a bracket here, because the search for PRIMARY
            // has already run to the end of the item.
            if (open < item.size()) primaryKey = Trim(Join(item, open + 1, Closing(item, open)));
            continue;
        }
        Column c = TranslateColumn(table, item);
        if (!c.primaryKey.empty()) primaryKey = c.primaryKey;
        definitions.push_back(c.definition);
        if (!c.check.empty()) checks.push_back(c.check);
        after.push_back(c.comment);
        for (auto& trigger : c.triggers) after.push_back(trigger);
    }
    std::string create = Join(t, 0, k) + "(";
    bool firstItem = true;
    // Columns come first and the length checks last, with one flag for both lists so that commas
    // stay right when either is empty.
    for (auto* list : {&definitions, &checks})
        for (auto& d : *list) {
            create += firstItem ? "\n  " : ",\n  ";
            create += d;
            firstItem = false;
        }
    create += "\n)" + Join(t, close + 1, t.size());
    // The order matters: the table must exist before its comment, the column comments, the
    // triggers and the index can refer to it.
    std::vector<std::string> script{Trim(create), "COMMENT ON TABLE " + table + " IS " + Literal(last->Name())};
    script.insert(script.end(), after.begin(), after.end());
    // The primary key's own index keeps NULL last, which an order with NULL the smallest
    // (TDbPgForms) cannot walk: a second one in that order.
    if (!primaryKey.empty())
        script.push_back(CreateIndex("CREATE INDEX " + TDbSqlLexer::QuoteName(last->Name() + "_key_order") + " ON " +
                                     table + " (" + primaryKey + ")"));
    return Script(script);
}

// Uses the same column translation as CreateTable, so an added column gets the same type, check,
// comment and triggers as one declared with the table.
std::string TDbPgSchema::AlterTable(const std::string& text) {
    Tokens t = TDbSqlLexer::Tokens(text);
    // ALTER TABLE name ADD [COLUMN] definition
    size_t k = 0;
    while (k < t.size() && !t[k].IsWord("TABLE")) ++k;
    size_t nameBegin = NextSignificant(t, k + 1);
    size_t add = nameBegin;
    while (add < t.size() && !t[add].IsWord("ADD")) ++add;
    if (add == t.size()) return text;
    std::string table = Trim(Join(t, nameBegin, add));
    size_t def = NextSignificant(t, add + 1);
    if (def < t.size() && t[def].IsWord("COLUMN")) def = NextSignificant(t, def + 1);
    // ADD CONSTRAINT and the like begin with a word that IsName would accept, hence the separate
    // test.
    if (def == t.size() || !IsName(t[def]) || IsTableConstraint(t[def])) return text;
    Tokens item(t.begin() + (ptrdiff_t)def, t.end());
    Column c = TranslateColumn(table, item);
    std::vector<std::string> script{"ALTER TABLE " + table + " ADD COLUMN " + c.definition};
    // A separate statement after the column is added, because the check refers to that column.
    if (!c.check.empty()) script.push_back("ALTER TABLE " + table + " ADD " + c.check);
    script.push_back(c.comment);
    script.insert(script.end(), c.triggers.begin(), c.triggers.end());
    return Script(script);
}

// Rewrites only the list in brackets; the text before it and after it, such as a WHERE clause, is
// kept. "(a, lower(b) DESC)" becomes "(a NULLS FIRST, (lower(b)) DESC NULLS LAST)".
std::string TDbPgSchema::CreateIndex(const std::string& text) {
    Tokens t = TDbSqlLexer::Tokens(text);
    size_t on = 0;
    while (on < t.size() && !t[on].IsWord("ON")) ++on;
    size_t open = on;
    while (open < t.size() && !t[open].IsPunct("(")) ++open;
    if (open == t.size()) return text;
    size_t close = Closing(t, open);
    if (close == t.size()) return text;
    std::vector<std::string> items;
    for (const Tokens& item : SplitItems(t, open + 1, close)) {
        std::vector<size_t> sig;
        for (size_t j = 0; j < item.size(); ++j)
            if (item[j].kind != TDbToken::Space) sig.push_back(j);
        if (sig.empty()) return text;
        // A trailing ASC or DESC stays outside the brackets.
        size_t end = sig.size();
        // A lone token is never taken for a direction, so at least one is left for the expression.
        if (end > 1 && (item[sig[end - 1]].IsWord("ASC") || item[sig[end - 1]].IsWord("DESC"))) --end;
        // A single name needs no brackets; everything else gets them, even a function call, for
        // which the server would not require them.
        bool plain = end == 1 && IsName(item[sig[0]]);
        std::string expr = Trim(Join(item, sig[0], sig[end - 1] + 1));
        std::string order = end < sig.size() ? " " + item[sig[end]].text : "";
        // In the order the statements ask for (TDbPgForms: NULL the smallest), so that an ordered
        // read walks the index.
        bool desc = end < sig.size() && item[sig[end]].IsWord("DESC");
        // The server's own defaults are the opposite, NULLS LAST ascending and NULLS FIRST
        // descending, so the order is written out for every item. Read backwards, an ascending
        // index with NULLS FIRST also serves DESC NULLS LAST.
        items.push_back((plain ? expr : "(" + expr + ")") + order + (desc ? " NULLS LAST" : " NULLS FIRST"));
    }
    std::string out = Join(t, 0, open + 1);
    for (size_t k = 0; k < items.size(); ++k) out += (k ? ", " : "") + items[k];
    return out + Join(t, close, t.size());
}

} // namespace dblib
