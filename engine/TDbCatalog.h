// The engine's catalogue inside a database file: the users (with their connect right, DBA
// authority and group membership), the database properties in sysinfo and the one-row DUMMY
// table. Passwords are kept only as salted argon2id hashes.
//
// Tables (names as SQL sees them):
//   sys_user(user_id, user_name, password, connect_auth, dba_auth, resource_auth, is_group)
//   sys_group(group_id, group_member)      -- membership, both columns user ids
//   sys_table_perm(table_name, grantee, select_auth, insert_auth, delete_auth, update_auth,
//                  alter_auth, reference_auth, grantor)    -- filled by GRANT, later
//   sys_engine(name, value)                -- "catalogue_version", "collation_version"
//   sysinfo(case_sensitivity, blank_padding, default_collation, page_size, catalogue_version)
//   DUMMY(dummy_col)
// Views: SYSUSERPERMS(user_id, user_name, resourceauth, dbaauth, scheduleauth, user_group,
//   publishauth, remotedbaauth, remarks, connectauth) and SYSGROUP(group_id, group_member).
// Users: SYS (0, group), DBA (1, group with DBA authority, may connect), PUBLIC (2, group).
// DBA authority belongs to the accounts that have it themselves; membership of a group gives
// no authority. The catalogue's tables are written only by the engine's own statements (see
// TDbCatalogGuard), and the password hashes are read only by the login.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dblib {

class TDbSqlite;

class TDbCatalog {
public:
    static constexpr int CatalogueVersion = 1;
    // argon2id with 32 MiB and three passes: still slow to guess, but a login does not lift the
    // memory of a browsing program by the 64 MiB of the library's interactive preset. The stored
    // string carries its own parameters, so hashes made with other settings still verify.
    static constexpr unsigned long long OpsLimit = 3;
    static constexpr size_t MemLimit = 32u * 1024 * 1024;

    // Creates the catalogue in an empty database, inside the caller's transaction when one is
    // open, else inside one of its own.
    static void Create(TDbSqlite& db, const std::string& dbaPassword);
    // True when the database carries this engine's catalogue.
    static bool IsEngineDatabase(TDbSqlite& db);
    // Throws SQLE_INVALID_LOGON unless the user exists, may connect and the password matches;
    // returns the user's id. A failure costs one password check whatever its reason.
    static int64_t CheckLogin(TDbSqlite& db, const std::string& user, const std::string& password);
    // The hash a login under this name checks its password against: the user's own when the
    // user may connect (own set, id given), else StandInHash.
    static std::string LoginHash(TDbSqlite& db, const std::string& user, bool& own, int64_t* id = nullptr);
    // True when the user's own account has DBA authority.
    static bool IsDba(TDbSqlite& db, int64_t userId);
    // GRANT CONNECT: creates the user, or gives it the right to connect and the new password.
    static void GrantConnect(TDbSqlite& db, const std::string& user, const std::string& password);
    // REVOKE CONNECT: an ordinary user is removed (with its memberships); a group keeps its
    // members and loses the right to connect.
    static void RevokeConnect(TDbSqlite& db, const std::string& user);
    static void GrantMembership(TDbSqlite& db, const std::string& group, const std::string& member);
    // The stored form of a password (argon2id, salted); throws on failure.
    static std::string HashPassword(const std::string& password);
    // The hash failed logins without a password of their own are checked against.
    static const char* StandInHash();

    // The catalogue's tables and views, by name without regard to case.
    static bool IsCatalogueObject(std::string_view name);
    // The column that holds the password hashes.
    static bool IsSecretColumn(std::string_view table, std::string_view column);
};

} // namespace dblib
