// garagio-dbinit --server: the journal in an empty database on a PostgreSQL server.
#pragma once

#include <string>

// Creates the catalogue, the administrator's account (with password) and, when script is not
// empty, the schema, all in one transaction, in the database that connect names ("uid=ADMIN;
// pwd=...;dbn=DB;links=tcpip{host=H;port=P}", the server administrator's own account). The
// exit code: 0 done, 1 failed (with a Russian message on stderr).
int InitServer(const std::string& connect, const std::string& password, const std::string& script);

// Brings the journal in the database that connect names to the current form (its texts compared
// as on the embedded back end), in one transaction; says what it did. The exit code as above.
int UpgradeServer(const std::string& connect);
