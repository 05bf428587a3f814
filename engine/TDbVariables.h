// Server-side variables of one connection (CREATE VARIABLE, SET, DROP VARIABLE): kept in a
// temporary table of the connection, outside transactions of the database file. Statements
// that name a variable read it through a sub-select put in place of the name.
#pragma once

#include <map>
#include <string>

namespace dblib {

class TDbDriver;

class TDbVariables {
public:
    explicit TDbVariables(TDbDriver& db) : db_(db) {}

    bool Empty() const { return binary_.empty(); }
    bool Has(const std::string& name) const;
    void Create(const std::string& name, bool binary);
    void Drop(const std::string& name);
    // The statement that assigns expr (already substituted) to the variable.
    std::string Assignment(const std::string& name, const std::string& expr) const;
    // The text with every variable name outside quotes replaced by a read of its value.
    std::string Substitute(const std::string& text) const;

private:
    static std::string Key(const std::string& name);
    std::string Read(const std::string& key) const;

    TDbDriver& db_;
    std::map<std::string, bool> binary_; // upper-cased name -> LONG BINARY
    bool tableMade_ = false;
};

} // namespace dblib
