// garagio-dbcopy: a whole journal from one database to another, a database file or a database
// on a server on either side. The target is a journal made by garagio-dbinit with the same
// schema and still empty (no rows in its tables, no accounts but the administrator); it is
// filled in one transaction: every table's rows with their keys as they are (parents first, in
// the order the schema made the tables), and the source's accounts and memberships. Passwords are
// not copied (a file keeps hashes, a server its own verifiers): each copied account gets a random
// one, and the administrator gives the users new passwords.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dblib {

class JournalCopy {
public:
    // Progress lines ("tblCars: 1000"), for the tool's output.
    using Report = std::function<void(const std::string& line)>;

    // Copies; throws std::exception with a Russian message on failure (nothing is changed then).
    static void Run(const std::string& from, const std::string& to, const Report& report);
};

} // namespace dblib
