#include "TDbVariables.h"

#include "TDbException.h"
#include "TDbSqlite.h"
#include "dblib7.h"

#include <algorithm>
#include <cctype>

namespace dblib {

namespace {

bool IsIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// The value of a variable; names are identifiers, so the literal needs no escaping.
std::string Read(const std::string& key) {
    return "(SELECT value FROM temp.dblib_variables WHERE name = '" + key + "')";
}

} // namespace

std::string TDbVariables::Key(const std::string& name) {
    if (!IsIdentifier(name)) throw TDbException(SQLE_SYNTAX_ERROR, name);
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return (char)std::toupper(c); });
    return key;
}

bool TDbVariables::Has(const std::string& name) const { return IsIdentifier(name) && binary_.count(Key(name)) != 0; }

void TDbVariables::Create(const std::string& name, bool binary) {
    std::string key = Key(name);
    if (binary_.count(key)) throw TDbException(SQLE_VARIABLE_EXISTS, name);
    if (!tableMade_) {
        db_.Exec("CREATE TEMP TABLE IF NOT EXISTS dblib_variables (name TEXT PRIMARY KEY, value)");
        tableMade_ = true;
    }
    db_.Exec("INSERT INTO temp.dblib_variables (name, value) VALUES ('" + key + "', NULL)");
    binary_[key] = binary;
}

void TDbVariables::Drop(const std::string& name) {
    std::string key = Key(name);
    if (!binary_.count(key)) throw TDbException(SQLE_VARIABLE_NOT_FOUND, name);
    db_.Exec("DELETE FROM temp.dblib_variables WHERE name = '" + key + "'");
    binary_.erase(key);
}

std::string TDbVariables::Assignment(const std::string& name, const std::string& expr) const {
    std::string key = Key(name);
    auto it = binary_.find(key);
    if (it == binary_.end()) throw TDbException(SQLE_VARIABLE_NOT_FOUND, name);
    std::string value = it->second ? "CAST((" + expr + ") AS BLOB)" : "(" + expr + ")";
    return "UPDATE temp.dblib_variables SET value = " + value + " WHERE name = '" + key + "'";
}

std::string TDbVariables::Substitute(const std::string& text) const {
    if (binary_.empty()) return text;
    std::string out;
    char quote = 0;
    for (size_t k = 0; k < text.size();) {
        char c = text[k];
        if (quote) {
            out += c;
            if (c == quote) quote = 0;
            ++k;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            quote = c == '[' ? ']' : c;
            out += c;
            ++k;
            continue;
        }
        if (std::isalpha((unsigned char)c) || c == '_') {
            size_t e = k;
            while (e < text.size() && (std::isalnum((unsigned char)text[e]) || text[e] == '_')) ++e;
            std::string word = text.substr(k, e - k);
            char before = k > 0 ? text[k - 1] : ' ';
            char after = e < text.size() ? text[e] : ' ';
            std::string key = word;
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char ch) { return (char)std::toupper(ch); });
            // A name qualified by a table, a parameter marker or a function call is not a variable.
            if (before != '.' && before != ':' && before != '@' && after != '.' && after != '(' && binary_.count(key))
                out += Read(key);
            else out += word;
            k = e;
            continue;
        }
        out += c;
        ++k;
    }
    return out;
}

} // namespace dblib
