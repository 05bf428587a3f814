/*
 * Builds quoted catalogue statements and runs them one by one over the caller's connection. Apply
 * drives the work: it opens the transaction, reads the current members through GroupMembers, and
 * sends each statement through Exec before committing.
 */
#include "shell/TElUserCatalog.h"

#include "core/Text.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDs.h"
#include "db/TField.h"

namespace {

// With a single quote as the delimiter, it's becomes 'it''s'; empty text gives just the two
// delimiters.
std::string Quote(const std::string& text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        if (c == quote) out += quote;
        out += c;
    }
    return out + quote;
}

} // namespace

std::string TElUserCatalog::QuoteIdentifier(const std::string& name) { return Quote(name, '"'); }

std::string TElUserCatalog::QuoteString(const std::string& text) { return Quote(text, '\''); }

std::vector<std::string> TElUserCatalog::GroupMembers() {
    TSaDs ds;
    ds.SetSaDb(&Db);
    ds.SetDsType(dsQuery);
    ds.SetQuerySql("SELECT A.user_name FROM SYS.SYSUSERPERMS A, SYS.SYSGROUP B WHERE A.user_id = B.group_member "
                   "AND B.group_id = user_id( * )");
    ds.Open();
    std::vector<std::string> members;
    // The names are copied out and the dataset closed before Apply starts revoking, so no revoke
    // runs while this query is being read.
    for (; !ds.Eof(); ds.Next()) members.push_back(ds.Fields(0).AsString());
    ds.Close();
    return members;
}

// Catalogue statements run as they are, without looking for parameter markers in them: a colon in
// a quoted name is part of the name.
void TElUserCatalog::Exec(const std::string& statement) {
    TSaDs ds;
    ds.SetSaDb(&Db);
    ds.SetQuerySql(statement);
    ds.ExecImmediate();
}

void TElUserCatalog::Apply(const std::string& userName, const std::string& password) {
    // A name of blanks only counts as empty and so changes DBA's password; the password itself is
    // not trimmed.
    const std::string name = Trim(userName);
    Db.StartTransaction();
    try {
        if (!name.empty()) {
            for (const std::string& member : GroupMembers()) Exec("REVOKE CONNECT FROM " + QuoteIdentifier(member));
            Exec("GRANT CONNECT TO " + QuoteIdentifier(name) + " IDENTIFIED BY " + QuoteString(password));
            Exec("GRANT MEMBERSHIP IN GROUP DBA TO " + QuoteIdentifier(name));
        } else {
            Exec("GRANT CONNECT TO DBA IDENTIFIED BY " + QuoteString(password));
        }
        Db.Commit();
    } catch (...) {
        // A failing rollback is swallowed so that the caller gets the original error.
        try {
            Db.Rollback();
        } catch (...) {}
        throw;
    }
}
