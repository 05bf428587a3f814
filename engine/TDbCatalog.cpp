/*
 * Creates the system tables of an engine database inside SQLite and keeps its accounts: who may
 * log in, with which password, and who belongs to which group. Create writes the schema, the
 * version rows and the built-in accounts; after that the login check reads sys_user, while the
 * grant and revoke functions change it together with sys_group. Passwords are stored only as
 * salted hashes. Nothing is cached in memory, so each call sees the current rows. Apart from
 * Create, the functions open no transaction, so a caller that needs several changes to stand or
 * fall together has to provide one.
 */
#include "TDbCatalog.h"

#include "TDbCollation.h"
#include "TDbException.h"
#include "TDbSecret.h"
#include "TDbSqlite.h"
#include "TDbTransaction.h"
#include "dblib7.h"

#include <sodium.h>

#include <cctype>
#include <memory>
#include <optional>

namespace dblib {

namespace {

// Run as one script by Create. User names compare without regard to ASCII case, so "dba" finds
// DBA. SYS (0) and PUBLIC (2) are added here, but DBA (1) is left to Create, because its hash has
// to be computed. SYSUSERPERMS leaves the password out and gives a constant 'N' for authorities
// that are not kept. With foreign keys enforced, deleting a user removes its memberships and the
// permissions granted to it, but is refused while it is the grantor of others.
const char* kSchema = R"SQL(
CREATE TABLE sys_engine (
  name  VARCHAR(128) NOT NULL PRIMARY KEY,
  value VARCHAR(255)
);
CREATE TABLE sys_user (
  user_id       INTEGER NOT NULL PRIMARY KEY,
  user_name     VARCHAR(128) NOT NULL UNIQUE COLLATE NOCASE,
  password      VARCHAR(255),
  connect_auth  CHAR(1) NOT NULL DEFAULT 'N' CHECK (connect_auth IN ('Y', 'N')),
  dba_auth      CHAR(1) NOT NULL DEFAULT 'N' CHECK (dba_auth IN ('Y', 'N')),
  resource_auth CHAR(1) NOT NULL DEFAULT 'N' CHECK (resource_auth IN ('Y', 'N')),
  is_group      CHAR(1) NOT NULL DEFAULT 'N' CHECK (is_group IN ('Y', 'N'))
);
CREATE TABLE sys_group (
  group_id     INTEGER NOT NULL REFERENCES sys_user (user_id) ON DELETE CASCADE,
  group_member INTEGER NOT NULL REFERENCES sys_user (user_id) ON DELETE CASCADE,
  PRIMARY KEY (group_id, group_member)
);
CREATE TABLE sys_table_perm (
  table_name     VARCHAR(128) NOT NULL COLLATE NOCASE,
  grantee        INTEGER NOT NULL REFERENCES sys_user (user_id) ON DELETE CASCADE,
  select_auth    CHAR(1) NOT NULL DEFAULT 'N',
  insert_auth    CHAR(1) NOT NULL DEFAULT 'N',
  delete_auth    CHAR(1) NOT NULL DEFAULT 'N',
  update_auth    CHAR(1) NOT NULL DEFAULT 'N',
  alter_auth     CHAR(1) NOT NULL DEFAULT 'N',
  reference_auth CHAR(1) NOT NULL DEFAULT 'N',
  grantor        INTEGER NOT NULL REFERENCES sys_user (user_id),
  PRIMARY KEY (table_name, grantee)
);
CREATE TABLE sysinfo (
  case_sensitivity  CHAR(1) NOT NULL,
  blank_padding     CHAR(1) NOT NULL,
  default_collation VARCHAR(40) NOT NULL,
  page_size         INTEGER NOT NULL,
  catalogue_version INTEGER NOT NULL
);
CREATE TABLE DUMMY (
  dummy_col INTEGER NOT NULL
);
INSERT INTO DUMMY (dummy_col) VALUES (0);
CREATE VIEW SYSUSERPERMS AS
  SELECT user_id, user_name, resource_auth AS resourceauth, dba_auth AS dbaauth, 'N' AS scheduleauth,
         is_group AS user_group, 'N' AS publishauth, 'N' AS remotedbaauth, NULL AS remarks,
         connect_auth AS connectauth
  FROM sys_user;
CREATE VIEW SYSGROUP AS SELECT group_id, group_member FROM sys_group;
INSERT INTO sys_user (user_id, user_name, is_group) VALUES (0, 'SYS', 'Y');
INSERT INTO sys_user (user_id, user_name, is_group) VALUES (2, 'PUBLIC', 'Y');
INSERT INTO sys_group (group_id, group_member) VALUES (0, 2);
)SQL";

// The hash a failed login checks the password against when the name has no password of its own
// (no such user, a group, no right to connect), so that such a failure takes as long as a wrong
// password and does not tell which names exist. It is the hash of random bytes nobody kept, made
// with the parameters of HashPassword.
const char* kStandInHash =
    "$argon2id$v=19$m=32768,t=3,p=1$TwLai74HCHfK2AOETx6LvA$/LSi5Mm5JC11qUnaIwS8lWBypyezTlVjRgaw2bpT+ME";

// Has to list the same tables and views as kSchema: one added there and not here is not recognised
// by IsCatalogueObject.
const char* const kCatalogueObjects[] = {"sys_engine", "sys_user", "sys_group",    "sys_table_perm",
                                         "sysinfo",    "DUMMY",    "SYSUSERPERMS", "SYSGROUP"};

// Compares names byte by byte without regard to case. The casts are needed because tolower is
// undefined for negative values, which the bytes of non-ASCII text have where char is signed.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (std::tolower((unsigned char)a[k]) != std::tolower((unsigned char)b[k])) return false;
    return true;
}

} // namespace

bool TDbCatalog::IsCatalogueObject(std::string_view name) {
    for (const char* object : kCatalogueObjects)
        if (SameName(name, object)) return true;
    return false;
}

// Expects bare names: a table name with a schema prefix or quotes differs in length and does not
// match.
bool TDbCatalog::IsSecretColumn(std::string_view table, std::string_view column) {
    return SameName(table, "sys_user") && SameName(column, "password");
}

const char* TDbCatalog::StandInHash() { return kStandInHash; }

// The salt is random, so hashing one password twice gives two different strings; a password can
// only be checked with crypto_pwhash_str_verify, not by comparing hashes. The string also holds
// the limits it was made with, so stored hashes still verify after OpsLimit or MemLimit change.
// kStandInHash then has to be made anew, or failed logins for unknown names take a different time
// from wrong passwords.
std::string TDbCatalog::HashPassword(const std::string& password) {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and repeated calls are harmless.
    if (sodium_init() < 0) throw TDbException(SQLE_ERROR, "libsodium");
    // The size includes the terminating zero, so the array can be returned as a C string.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), OpsLimit, MemLimit) != 0)
        throw TDbException(SQLE_NO_MEMORY);
    return hash;
}

void TDbCatalog::Create(TDbSqlite& db, const std::string& dbaPassword) {
    TDbSqlite::EngineScope engine(db);
    // Inside the caller's transaction when there is one, else in a transaction of its own.
    std::optional<TDbTransaction> tx;
    // SQLite does not nest transactions opened with BEGIN, so one is started only when none is
    // open.
    if (db.AutoCommit()) tx.emplace(db);
    db.Exec(kSchema);
    // This row is also the mark by which IsEngineDatabase recognises the file.
    auto ver = db.Prepare("INSERT INTO sys_engine (name, value) VALUES ('catalogue_version', ?)");
    ver->Bind(1, TDbValue::OfText(std::to_string(CatalogueVersion)));
    ver->Step();
    // The collator the indexes of text are built with (TDbSchemaUpgrade rebuilds them for another).
    auto coll = db.Prepare("INSERT INTO sys_engine (name, value) VALUES ('collation_version', ?)");
    coll->Bind(1, TDbValue::OfText(TDbCollation::Version()));
    coll->Step();
    auto info = db.Prepare("INSERT INTO sysinfo (case_sensitivity, blank_padding, default_collation, "
                           "page_size, catalogue_version) VALUES ('N', 'N', 'UTF-8', ?, ?)");
    // Asks SQLite for the page size the file really has, so that sysinfo does not repeat an
    // assumed value.
    auto page = db.Prepare("PRAGMA page_size");
    page->Step();
    info->Bind(1, page->Column(0));
    info->Bind(2, TDbValue::OfInt(CatalogueVersion));
    info->Step();
    TDbSecret hash(HashPassword(dbaPassword));
    auto dba = db.Prepare("INSERT INTO sys_user (user_id, user_name, password, connect_auth, dba_auth, "
                          "resource_auth, is_group) VALUES (1, 'DBA', ?, 'Y', 'Y', 'Y', 'Y')");
    dba->Bind(1, TDbValue::OfText(hash.Value()));
    dba->Step();
    // Makes DBA a member of PUBLIC. It has to follow the insert of DBA, because group_member
    // refers to sys_user.
    db.Exec("INSERT INTO sys_group (group_id, group_member) VALUES (2, 1)");
    // Inside a caller's transaction nothing is committed here; that stays with the caller.
    if (tx) tx->Commit();
}

bool TDbCatalog::IsEngineDatabase(TDbSqlite& db) {
    try {
        auto q = db.Prepare("SELECT value FROM sys_engine WHERE name = 'catalogue_version'");
        // A file without sys_engine makes Prepare throw, which counts as "no". Any other
        // TDbException gives the same answer, so false does not prove that the file is a plain
        // database.
        return q && q->Step();
    } catch (const TDbException&) {
        return false;
    }
}

// Always returns a hash to check against. `own` tells whether it belongs to the user; `id` may be
// null and is written only when `own` becomes true.
std::string TDbCatalog::LoginHash(TDbSqlite& db, const std::string& user, bool& own, int64_t* id) {
    TDbSqlite::EngineScope engine(db);
    own = false;
    auto q = db.Prepare("SELECT password, connect_auth, user_id FROM sys_user WHERE user_name = ?");
    q->Bind(1, TDbValue::OfText(user));
    std::string stored = kStandInHash;
    if (!user.empty() && q->Step()) {
        TDbValue hash = q->Column(0);
        TDbValue connect = q->Column(1);
        if (hash.kind == TDbValue::Text && connect.kind == TDbValue::Text && connect.s == "Y") {
            // Copied before the statement is reset, since SQLite's column memory does not outlive
            // the reset.
            stored.assign(hash.s);
            own = true;
            if (id) *id = q->Column(2).i;
        }
    }
    q->Reset();
    return stored;
}

int64_t TDbCatalog::CheckLogin(TDbSqlite& db, const std::string& user, const std::string& password) {
    bool own = false;
    int64_t id = -1;
    // Every failure checks the password against a hash, its own or the stand-in.
    std::string stored = LoginHash(db, user, own, &id);
    // Runs before `own` is looked at. Testing `own` first would skip the slow verification for
    // unknown names and make them answer faster. If libsodium cannot start, nothing matches and
    // the login is refused.
    bool matches =
        sodium_init() >= 0 && crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
    if (!(own && matches)) throw TDbException(SQLE_INVALID_LOGON);
    return id;
}

bool TDbCatalog::IsDba(TDbSqlite& db, int64_t userId) {
    // The account's own authority only: membership of the DBA group gives no authority.
    TDbSqlite::EngineScope engine(db);
    auto q = db.Prepare("SELECT 1 FROM sys_user WHERE user_id = ? AND dba_auth = 'Y'");
    q->Bind(1, TDbValue::OfInt(userId));
    return q->Step();
}

namespace {

// The id of a user by name, or -1.
int64_t UserIdOf(TDbSqlite& db, const std::string& name, bool* isGroup = nullptr) {
    // When the name is not found, *isGroup is left as it was, so callers set it beforehand. SYS
    // has id 0, so "not found" has to be tested as below zero.
    auto q = db.Prepare("SELECT user_id, is_group FROM sys_user WHERE user_name = ?");
    q->Bind(1, TDbValue::OfText(name));
    if (!q->Step()) return -1;
    if (isGroup) *isGroup = q->Column(1).s == "Y";
    return q->Column(0).i;
}

} // namespace

// Creates the user, or gives an existing one a new password and the right to connect; the existing
// one keeps its id, memberships and permissions.
void TDbCatalog::GrantConnect(TDbSqlite& db, const std::string& user, const std::string& password) {
    TDbSqlite::EngineScope engine(db);
    if (user.empty()) throw TDbException(SQLE_USER_NOT_FOUND, user);
    // Computed before any row is touched, so a failure to hash leaves the account unchanged.
    TDbSecret hash(HashPassword(password));
    int64_t id = UserIdOf(db, user);
    std::unique_ptr<TDbDriverStmt> q;
    if (id >= 0) {
        q = db.Prepare("UPDATE sys_user SET password = ?, connect_auth = 'Y' WHERE user_id = ?");
        q->Bind(2, TDbValue::OfInt(id));
    } else {
        // New users get ids above the built-in ones; PUBLIC membership as every user has.
        q = db.Prepare("INSERT INTO sys_user (user_id, user_name, password, connect_auth) "
                       "VALUES ((SELECT max(100, max(user_id) + 1) FROM sys_user), ?2, ?1, 'Y')");
        q->Bind(2, TDbValue::OfText(user));
    }
    q->Bind(1, TDbValue::OfText(hash.Value()));
    q->Step();
    if (id < 0) {
        auto pub = db.Prepare("INSERT OR IGNORE INTO sys_group (group_id, group_member) VALUES (2, ?)");
        // The INSERT chose the id itself, so it is read back by name.
        pub->Bind(1, TDbValue::OfInt(UserIdOf(db, user)));
        pub->Step();
    }
}

void TDbCatalog::RevokeConnect(TDbSqlite& db, const std::string& user) {
    TDbSqlite::EngineScope engine(db);
    bool group = false;
    int64_t id = UserIdOf(db, user, &group);
    if (id < 0) throw TDbException(SQLE_USER_NOT_FOUND, user);
    // A group keeps its row, and with it its members and permissions, and loses only its login;
    // this applies to DBA too, which is marked as a group. A plain user is deleted.
    auto q = db.Prepare(group ? "UPDATE sys_user SET connect_auth = 'N', password = NULL WHERE user_id = ?"
                              : "DELETE FROM sys_user WHERE user_id = ?");
    q->Bind(1, TDbValue::OfInt(id));
    q->Step();
}

void TDbCatalog::GrantMembership(TDbSqlite& db, const std::string& group, const std::string& member) {
    TDbSqlite::EngineScope engine(db);
    bool isGroup = false;
    int64_t g = UserIdOf(db, group, &isGroup);
    // An ordinary user named as the group is reported just like a name that does not exist.
    if (g < 0 || !isGroup) throw TDbException(SQLE_GROUP_NOT_FOUND, group);
    int64_t m = UserIdOf(db, member);
    if (m < 0) throw TDbException(SQLE_USER_NOT_FOUND, member);
    // Groups never form a circle: the group itself and every group it belongs to, directly or
    // through others, cannot become its member (DBA belongs to PUBLIC, which belongs to SYS).
    // Otherwise a later REVOKE CONNECT from the group's members would reach the group itself.
    auto up = db.Prepare("WITH RECURSIVE up(id) AS (SELECT ?1 UNION SELECT g.group_id FROM sys_group g "
                         "JOIN up ON g.group_member = up.id) SELECT 1 FROM up WHERE id = ?2");
    // Starts from the group and climbs to everything it belongs to. Making SYS a member of DBA
    // gives the set 1, 2, 0, which contains SYS (0), so it is refused; user 100 is not in it and
    // may join. The group itself is the first row, which covers self-membership, and UNION drops
    // repeated ids, so the climb ends.
    up->Bind(1, TDbValue::OfInt(g));
    up->Bind(2, TDbValue::OfInt(m));
    if (up->Step())
        throw TDbException(SQLE_ERROR, "членство " + member + " в группе " + group + " замкнуло бы группы в круг");
    // Granting a membership that already exists changes nothing and is not an error.
    auto q = db.Prepare("INSERT OR IGNORE INTO sys_group (group_id, group_member) VALUES (?, ?)");
    q->Bind(1, TDbValue::OfInt(g));
    q->Bind(2, TDbValue::OfInt(m));
    q->Step();
}

} // namespace dblib
