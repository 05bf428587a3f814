#include "TDbVariables.h"

#include "TDbDriver.h"
#include "TDbException.h"
#include "core/Text.h"
#include "dblib7.h"
#include "sql/TDbSqlLexer.h"

#include <algorithm>
#include <cctype>

namespace dblib {

namespace {

bool IsIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// The table of a connection's variables: one value column of SQLite's, a text and a binary one on
// the server.
const char* TableOf(TDbFlavour f) {
    return f == TDbFlavour::Server ? "pg_temp.dblib_variables" : "temp.dblib_variables";
}

const char* ValueColumn(TDbFlavour f, bool binary) {
    return f == TDbFlavour::Embedded ? "value" : binary ? "bvalue" : "tvalue";
}

} // namespace

// The value of a variable; names are identifiers, so the literal needs no escaping.
std::string TDbVariables::Read(const std::string& key) const {
    bool binary = binary_.count(key) && binary_.at(key);
    return std::string("(SELECT ") + ValueColumn(db_.Flavour(), binary) + " FROM " + TableOf(db_.Flavour()) +
           " WHERE name = '" + key + "')";
}

std::string TDbVariables::Key(const std::string& name) {
    if (!IsIdentifier(name)) throw TDbException(SQLE_SYNTAX_ERROR, name);
    return UpperCaseAscii(name);
}

bool TDbVariables::Has(const std::string& name) const { return IsIdentifier(name) && binary_.count(Key(name)) != 0; }

void TDbVariables::Create(const std::string& name, bool binary) {
    std::string key = Key(name);
    if (binary_.count(key)) throw TDbException(SQLE_VARIABLE_EXISTS, name);
    bool server = db_.Flavour() == TDbFlavour::Server;
    // The server's table may go with a rolled-back block: it is made again when missing.
    if (!tableMade_ || server) {
        db_.Exec(server ? "CREATE TEMP TABLE IF NOT EXISTS dblib_variables (name text PRIMARY KEY, tvalue text, "
                          "bvalue bytea)"
                        : "CREATE TEMP TABLE IF NOT EXISTS dblib_variables (name TEXT PRIMARY KEY, value)");
        tableMade_ = true;
    }
    db_.Exec(std::string("INSERT INTO ") + TableOf(db_.Flavour()) + " (name) VALUES ('" + key + "')");
    binary_[key] = binary;
}

void TDbVariables::Drop(const std::string& name) {
    std::string key = Key(name);
    if (!binary_.count(key)) throw TDbException(SQLE_VARIABLE_NOT_FOUND, name);
    db_.Exec(std::string("DELETE FROM ") + TableOf(db_.Flavour()) + " WHERE name = '" + key + "'");
    binary_.erase(key);
}

std::string TDbVariables::Assignment(const std::string& name, const std::string& expr) const {
    std::string key = Key(name);
    auto it = binary_.find(key);
    if (it == binary_.end()) throw TDbException(SQLE_VARIABLE_NOT_FOUND, name);
    bool server = db_.Flavour() == TDbFlavour::Server;
    std::string value = it->second ? "CAST((" + expr + ") AS " + (server ? "bytea" : "BLOB") + ")" : "(" + expr + ")";
    return std::string("UPDATE ") + TableOf(db_.Flavour()) + " SET " + ValueColumn(db_.Flavour(), it->second) + " = " +
           value + " WHERE name = '" + key + "'";
}

std::string TDbVariables::Substitute(const std::string& text) const {
    if (binary_.empty()) return text;
    auto t = TDbSqlLexer::Tokens(text);
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != TDbToken::Word) continue;
        // A name qualified by a table or a function call is not a variable (parameter markers are
        // tokens of their own).
        bool qualified =
            (k > 0 && t[k - 1].IsPunct(".")) || (k + 1 < t.size() && (t[k + 1].IsPunct(".") || t[k + 1].IsPunct("(")));
        std::string key = UpperCaseAscii(t[k].text);
        if (!qualified && binary_.count(key)) t[k].text = Read(key);
    }
    return TDbSqlLexer::Join(t);
}

} // namespace dblib
