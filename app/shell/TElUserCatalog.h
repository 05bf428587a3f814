#pragma once
// The statements on the engine's user catalogue that the user administration runs. The workshop
// has the administrator DBA and at most one ordinary user, a member of the group DBA: naming a new
// user takes the permission to connect from every member of the group and gives it to the new
// one; an empty name changes the administrator's password. Names go into the statements as quoted
// identifiers and passwords as quoted strings, each with its quote character doubled, so that no
// typed text changes what a statement does.

#include <string>
#include <vector>

class TSaDb;

class TElUserCatalog {
public:
    explicit TElUserCatalog(TSaDb& db) : Db(db) {}

    // The members of the administrator's group.
    std::vector<std::string> GroupMembers();
    // Applies the change in one transaction; rolls back and raises on any error.
    void Apply(const std::string& userName, const std::string& password);

    static std::string QuoteIdentifier(const std::string& name);
    static std::string QuoteString(const std::string& text);

private:
    void Exec(const std::string& statement);

    TSaDb& Db;
};
