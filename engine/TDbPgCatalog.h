// The engine's catalogue in a server's database: the users are the server's roles, the
// properties and the one-row DUMMY table are tables, and the catalogue's views and functions are
// made once, by garagio-dbinit --server, with the server's administrator.
//
// Roles are the server's, shared by all its databases, so a journal's accounts carry its
// database's name: the user "Ivan" of the journal "garagio" logs in as the role "garagio.ivan"
// (user names compare without regard to case; the role's comment keeps the name as given). The
// journal's administrator is "garagio.dba"; every account is a member of "garagio.public", which
// may read and change the journal's tables, as every user may on the embedded back end. Only
// the administrator account itself administers users (GRANT CONNECT, REVOKE CONNECT, GRANT
// MEMBERSHIP): through functions that run with the catalogue owner's rights and check who calls
// them, and that never see a password (the server keeps a SCRAM verifier made by the client).
//
// Objects, all in the schema public: sys_engine (catalogue_version, role_prefix), sysinfo, DUMMY,
// the views SYSUSERPERMS and SYSGROUP over the roles (SYS 0, DBA 1, PUBLIC 2, others their oid),
// user_id(), the text collations of TDbPgSchema, dblib_substr, the key triggers of
// TDbPgSchema's tables, dblib_validate() (amcheck where the server has it) and the user functions.
#pragma once

#include <functional>
#include <string>

namespace dblib {

class TDbPg;

class TDbPgCatalog {
public:
    static constexpr int CatalogueVersion = 1;

    // The role of a journal's user on the server.
    static std::string RoleOf(const std::string& database, const std::string& user);
    // Creates the catalogue and the administrator's account in the (empty) database the
    // server's administrator is connected to, in one transaction; then, acting as the journal's
    // administrator account in the same transaction, sets it up (every account may use the tables
    // it makes) and runs asAdministrator (which makes the journal's tables, so that they are the
    // administrator's). Refuses a database that holds tables or whose journal accounts exist
    // already.
    static void Create(TDbPg& admin, const std::string& dbaPassword,
                       const std::function<void()>& asAdministrator = nullptr);
    // Brings a journal whose texts compare byte by byte (made before they compared as on the
    // embedded back end) to the text collation of Create, in one transaction: the collation is
    // made, every text column of the journal's tables moves to it (their indexes are rebuilt with
    // them), the old one is dropped and sysinfo says again that case is ignored. False when the
    // journal has that collation already; raises when the server has no ICU.
    static bool UpgradeTextCollation(TDbPg& admin);
    // True when the database carries the engine's catalogue.
    static bool IsEngineDatabase(TDbPg& db);
    // True when the connection is the journal's administrator account itself.
    static bool IsDba(const TDbPg& db);
    static void GrantConnect(TDbPg& db, const std::string& user, const std::string& password);
    static void RevokeConnect(TDbPg& db, const std::string& user);
    static void GrantMembership(TDbPg& db, const std::string& group, const std::string& member);
};

} // namespace dblib
