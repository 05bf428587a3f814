#pragma once
// The engine of saisql: cuts a script into statements and runs each one on a connected database
// component, printing result sets as aligned text under their column names. Statements end with
// ";" outside quotes, comments and BEGIN ... END blocks (BEGIN TRANSACTION is a statement of its
// own), or with a line holding only "go": the engine's script scanner cuts them. BEGIN, COMMIT
// and ROLLBACK run as the database component's transaction operations.

#include <iosfwd>
#include <string>
#include <vector>

class TSaDb;

class TSaIsql {
public:
    TSaIsql(TSaDb& db, std::ostream& out) : FDb(db), FOut(out) {}

    // Adds text; complete statements are taken out into `ready`.
    void Feed(const std::string& text, std::vector<std::string>& ready);
    // What is left after the last terminator (a last statement without one).
    std::string TakeRest();
    bool Pending() const;

    // Runs one statement; raises SaException on failure.
    void Run(const std::string& statement);

    // The statements of a whole script.
    static std::vector<std::string> Split(const std::string& script);

private:
    void PrintTable(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows,
                    const std::vector<bool>& rightAligned);

    TSaDb& FDb;
    std::ostream& FOut;
    std::string FBuffer;
};
