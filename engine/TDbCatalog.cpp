#include "TDbCatalog.h"

#include "TDbException.h"
#include "TDbSqlite.h"
#include "dblib7.h"

#include <sodium.h>

namespace dblib {

namespace {

const char *kSchema = R"SQL(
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
INSERT INTO sys_user (user_id, user_name, is_group) VALUES (0, 'SYS', 'Y');
INSERT INTO sys_user (user_id, user_name, is_group) VALUES (2, 'PUBLIC', 'Y');
INSERT INTO sys_group (group_id, group_member) VALUES (0, 2);
)SQL";

} // namespace

std::string TDbCatalog::HashPassword(const std::string &password)
{
    if (sodium_init() < 0) throw TDbException(SQLE_ERROR, "libsodium");
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw TDbException(SQLE_NO_MEMORY);
    return hash;
}

void TDbCatalog::Create(TDbSqlite &db, const std::string &dbaPassword)
{
    db.Exec("BEGIN");
    try {
        db.Exec(kSchema);
        auto ver = db.Prepare("INSERT INTO sys_engine (name, value) VALUES ('catalogue_version', ?)");
        ver->Bind(1, TDbValue::OfText(std::to_string(CatalogueVersion)));
        ver->Step();
        auto info = db.Prepare("INSERT INTO sysinfo (case_sensitivity, blank_padding, default_collation, "
                               "page_size, catalogue_version) VALUES ('N', 'N', 'UTF-8', ?, ?)");
        auto page = db.Prepare("PRAGMA page_size");
        page->Step();
        info->Bind(1, page->Column(0));
        info->Bind(2, TDbValue::OfInt(CatalogueVersion));
        info->Step();
        std::string hash = HashPassword(dbaPassword);
        auto dba = db.Prepare("INSERT INTO sys_user (user_id, user_name, password, connect_auth, dba_auth, "
                              "resource_auth, is_group) VALUES (1, 'DBA', ?, 'Y', 'Y', 'Y', 'Y')");
        dba->Bind(1, TDbValue::OfText(hash));
        dba->Step();
        sodium_memzero(hash.data(), hash.size());
        db.Exec("INSERT INTO sys_group (group_id, group_member) VALUES (2, 1)");
        db.Exec("COMMIT");
    } catch (...) {
        try { db.Exec("ROLLBACK"); } catch (...) {}
        throw;
    }
}

bool TDbCatalog::IsEngineDatabase(TDbSqlite &db)
{
    try {
        auto q = db.Prepare("SELECT value FROM sys_engine WHERE name = 'catalogue_version'");
        return q && q->Step();
    } catch (const TDbException &) {
        return false;
    }
}

void TDbCatalog::CheckLogin(TDbSqlite &db, const std::string &user, const std::string &password)
{
    auto q = db.Prepare("SELECT password, connect_auth FROM sys_user WHERE user_name = ?");
    q->Bind(1, TDbValue::OfText(user));
    bool ok = false;
    if (!user.empty() && q->Step()) {
        TDbValue hash = q->Column(0);
        TDbValue connect = q->Column(1);
        if (hash.kind == TDbValue::Text && connect.kind == TDbValue::Text && connect.s == "Y") {
            std::string stored(hash.s);
            ok = sodium_init() >= 0 &&
                 crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
        }
    }
    q->Reset();
    if (!ok) throw TDbException(SQLE_INVALID_LOGON);
}

} // namespace dblib
