/*
 * Sets up and administers a journal inside a PostgreSQL database. Create fills a SQL template with
 * the database's names and runs it in one transaction, then adds the collations and lets a
 * callback make the journal's tables under the journal's own administrator role.
 * UpgradeTextCollation later moves those tables to the ICU collation. The user methods hold little
 * logic: they fold the name, make a password verifier where one is needed and call SQL functions
 * from the template, which check the caller and change the roles. The C++ code and the template
 * both derive role names from the database name plus a dot, so the two must stay in step.
 */
#include "TDbPgCatalog.h"

#include "TDbCollation.h"
#include "TDbException.h"
#include "TDbPg.h"
#include "TDbSecret.h"
#include "TDbTransaction.h"
#include "core/Text.h"
#include "dblib7.h"
#include "sql/TDbSqlLexer.h"

#include <cstdint>

namespace dblib {

namespace {

// Builds a SQL string literal by doubling each single quote: O'Neil becomes 'O''Neil'. Backslashes
// pass through unchanged, so this relies on the server reading them as ordinary characters.
std::string Literal(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// A role name such as shop.dba holds a dot, which outside a quoted identifier would separate a
// schema from an object.
std::string Name(const std::string& s) { return TDbSqlLexer::QuoteName(s); }

std::string Replace(std::string text, const std::string& marker, const std::string& value) {
    // The search resumes after the inserted value, so a value that contains its own marker is not
    // expanded again and the loop ends.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}

// The catalogue. @P@ stands for the role prefix as a literal, @PLEN@ for its length in characters,
// @DBA@ and @PUBLIC@ for the two roles as names, @DBALIT@ for the administrator's role as a literal,
// @DB@ for the database as a name, @VERIFIER@ for the administrator's password verifier.
const char* kCatalogue = R"SQL(
CREATE TABLE sys_engine (
  name  varchar(128) NOT NULL PRIMARY KEY,
  value varchar(255)
);
CREATE TABLE sysinfo (
  case_sensitivity  char(1) NOT NULL,
  blank_padding     char(1) NOT NULL,
  default_collation varchar(40) NOT NULL,
  page_size         integer NOT NULL,
  catalogue_version integer NOT NULL
);
CREATE TABLE dummy (
  dummy_col integer NOT NULL
);
INSERT INTO dummy (dummy_col) VALUES (0);
INSERT INTO sysinfo VALUES ('N', 'N', 'UTF-8', current_setting('block_size')::integer, 1);
INSERT INTO sys_engine (name, value) VALUES ('catalogue_version', '1'), ('role_prefix', @P@);

CREATE VIEW sysuserperms AS
  SELECT 0 AS user_id, CAST('SYS' AS varchar(128)) AS user_name, CAST('N' AS char(1)) AS resourceauth,
         CAST('N' AS char(1)) AS dbaauth, CAST('N' AS char(1)) AS scheduleauth, CAST('Y' AS char(1)) AS user_group,
         CAST('N' AS char(1)) AS publishauth, CAST('N' AS char(1)) AS remotedbaauth, CAST(NULL AS varchar(255)) AS remarks,
         CAST('N' AS char(1)) AS connectauth
  UNION ALL
  SELECT 2, CAST('PUBLIC' AS varchar(128)), CAST('N' AS char(1)), CAST('N' AS char(1)), CAST('N' AS char(1)),
         CAST('Y' AS char(1)), CAST('N' AS char(1)), CAST('N' AS char(1)), CAST(NULL AS varchar(255)), CAST('N' AS char(1))
  UNION ALL
  SELECT CASE WHEN r.rolname = @DBALIT@ THEN 1 ELSE CAST(r.oid AS integer) END,
         CAST(coalesce(pg_catalog.shobj_description(r.oid, 'pg_authid'), substr(r.rolname, @PLEN@ + 1)) AS varchar(128)),
         CAST(CASE WHEN r.rolname = @DBALIT@ THEN 'Y' ELSE 'N' END AS char(1)),
         CAST(CASE WHEN r.rolname = @DBALIT@ THEN 'Y' ELSE 'N' END AS char(1)), CAST('N' AS char(1)),
         CAST(CASE WHEN r.rolname = @DBALIT@ THEN 'Y' ELSE 'N' END AS char(1)), CAST('N' AS char(1)), CAST('N' AS char(1)),
         CAST(NULL AS varchar(255)), CAST(CASE WHEN r.rolcanlogin THEN 'Y' ELSE 'N' END AS char(1))
  FROM pg_catalog.pg_roles r
  WHERE left(r.rolname, @PLEN@) = @P@ AND r.rolname <> @P@ || 'public';

CREATE VIEW sysgroup AS
  SELECT 0 AS group_id, 2 AS group_member
  UNION ALL
  SELECT 2, u.user_id FROM sysuserperms u WHERE u.user_id NOT IN (0, 2)
  UNION ALL
  SELECT 1, CAST(m.member AS integer)
  FROM pg_catalog.pg_auth_members m JOIN pg_catalog.pg_roles g ON g.oid = m.roleid
  WHERE g.rolname = @DBALIT@;

CREATE FUNCTION user_id() RETURNS integer LANGUAGE sql STABLE AS $fn$
  SELECT CASE WHEN session_user = @DBALIT@ THEN 1
              ELSE (SELECT CAST(oid AS integer) FROM pg_catalog.pg_roles WHERE rolname = session_user) END
$fn$;

-- substr counting a negative start from the end.
CREATE FUNCTION dblib_substr(s text, start bigint, len bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $fn$
  SELECT pg_catalog.substr(s, CAST(CASE WHEN start < 0 THEN pg_catalog.char_length(s) + start + 1 ELSE start END AS integer),
                           CAST(len AS integer))
$fn$;
CREATE FUNCTION dblib_substr(s text, start bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $fn$
  SELECT pg_catalog.substr(s, CAST(CASE WHEN start < 0 THEN pg_catalog.char_length(s) + start + 1 ELSE start END AS integer))
$fn$;

-- Keys: a row without its key (or with NULL) gets the next number; a row with a key of its own
-- moves the numbering past it.
CREATE FUNCTION dblib_key_fill() RETURNS trigger LANGUAGE plpgsql AS $fn$
BEGIN
  IF pg_catalog.to_jsonb(NEW) -> TG_ARGV[0] = 'null'::jsonb THEN
    NEW := pg_catalog.jsonb_populate_record(NEW, pg_catalog.jsonb_build_object(TG_ARGV[0],
             pg_catalog.nextval(pg_catalog.pg_get_serial_sequence(
               pg_catalog.quote_ident(TG_TABLE_SCHEMA) || '.' || pg_catalog.quote_ident(TG_TABLE_NAME), TG_ARGV[0]))));
  END IF;
  RETURN NEW;
END
$fn$;
CREATE FUNCTION dblib_key_sync() RETURNS trigger LANGUAGE plpgsql AS $fn$
DECLARE
  seq text := pg_catalog.pg_get_serial_sequence(
                pg_catalog.quote_ident(TG_TABLE_SCHEMA) || '.' || pg_catalog.quote_ident(TG_TABLE_NAME), TG_ARGV[0]);
  top bigint;
  last bigint;
  called boolean;
BEGIN
  EXECUTE pg_catalog.format('SELECT max(%I) FROM %I.%I', TG_ARGV[0], TG_TABLE_SCHEMA, TG_TABLE_NAME) INTO top;
  IF top IS NULL OR seq IS NULL THEN
    RETURN NULL;
  END IF;
  EXECUTE 'SELECT last_value, is_called FROM ' || seq INTO last, called;
  IF top > last OR (top = last AND NOT called) THEN
    PERFORM pg_catalog.setval(seq, top);
  END IF;
  RETURN NULL;
END
$fn$;

-- The database check: one text with the findings.
CREATE FUNCTION dblib_validate() RETURNS text LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
  ext name;
  found text := '';
  r record;
  problem text;
BEGIN
  SELECT n.nspname INTO ext FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace WHERE e.extname = 'amcheck';
  IF ext IS NULL THEN
    RETURN 'Проверка базы данных на сервере не поддерживается: на сервере нет расширения amcheck';
  END IF;
  FOR r IN SELECT c.oid, c.relname, c.relkind, a.amname
           FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_am a ON a.oid = c.relam
           WHERE n.nspname = 'public' AND c.relkind IN ('r', 'i') AND c.relpersistence = 'p'
           ORDER BY c.relkind DESC, c.relname LOOP
    BEGIN
      IF r.relkind = 'i' THEN
        IF r.amname = 'btree' THEN
          EXECUTE format('SELECT %I.bt_index_check($1, true)', ext) USING r.oid::regclass;
        END IF;
      ELSE
        FOR problem IN EXECUTE format('SELECT msg FROM %I.verify_heapam($1)', ext) USING r.oid::regclass LOOP
          found := found || r.relname || ': ' || problem || E'\n';
        END LOOP;
      END IF;
    EXCEPTION WHEN OTHERS THEN
      found := found || r.relname || ': ' || SQLERRM || E'\n';
    END;
  END LOOP;
  RETURN CASE WHEN found = '' THEN 'Ошибок не обнаружено' ELSE rtrim(found, E'\n') END;
END
$fn$;

-- Users, administered by the journal's administrator account alone.
CREATE FUNCTION dblib_grant_connect(p_name text, p_display text, p_verifier text) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
  role text := @P@ || p_name;
BEGIN
  IF session_user <> @DBALIT@ THEN
    RAISE EXCEPTION USING ERRCODE = 'GA121', MESSAGE = 'изменять пользователей может только DBA';
  END IF;
  IF coalesce(p_name, '') IN ('', 'public', 'sys') THEN
    RAISE EXCEPTION USING ERRCODE = 'GA140', MESSAGE = coalesce(p_display, '');
  END IF;
  IF octet_length(role) > 63 THEN
    RAISE EXCEPTION USING ERRCODE = 'GA638', MESSAGE = 'имя пользователя';
  END IF;
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = role) THEN
    EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', role, p_verifier);
  ELSE
    EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', role, p_verifier, @P@ || 'public');
    EXECUTE format('COMMENT ON ROLE %I IS %L', role, p_display);
  END IF;
END
$fn$;
CREATE FUNCTION dblib_revoke_connect(p_name text, p_display text) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
  role text := @P@ || p_name;
BEGIN
  IF session_user <> @DBALIT@ THEN
    RAISE EXCEPTION USING ERRCODE = 'GA121', MESSAGE = 'изменять пользователей может только DBA';
  END IF;
  IF coalesce(p_name, '') IN ('', 'public', 'sys') OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = role) THEN
    RAISE EXCEPTION USING ERRCODE = 'GA140', MESSAGE = coalesce(p_display, '');
  END IF;
  IF p_name = 'dba' THEN
    -- A group keeps its members and loses the right to connect.
    EXECUTE format('ALTER ROLE %I NOLOGIN PASSWORD NULL', role);
    RETURN;
  END IF;
  BEGIN
    EXECUTE format('DROP ROLE %I', role);
  EXCEPTION WHEN dependent_objects_still_exist THEN
    EXECUTE format('REASSIGN OWNED BY %I TO %I', role, @DBALIT@);
    EXECUTE format('DROP OWNED BY %I', role);
    EXECUTE format('DROP ROLE %I', role);
  END;
END
$fn$;
CREATE FUNCTION dblib_grant_membership(p_group text, p_group_display text, p_member text, p_member_display text)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
BEGIN
  IF session_user <> @DBALIT@ THEN
    RAISE EXCEPTION USING ERRCODE = 'GA121', MESSAGE = 'изменять пользователей может только DBA';
  END IF;
  IF coalesce(p_group, '') NOT IN ('dba', 'public') THEN
    RAISE EXCEPTION USING ERRCODE = 'GA146', MESSAGE = coalesce(p_group_display, '');
  END IF;
  IF coalesce(p_member, '') IN ('', 'public', 'sys') OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = @P@ || p_member) THEN
    RAISE EXCEPTION USING ERRCODE = 'GA140', MESSAGE = coalesce(p_member_display, '');
  END IF;
  IF p_group = 'dba' AND p_member <> 'dba' THEN
    EXECUTE format('GRANT %I TO %I', @DBALIT@, @P@ || p_member);
  END IF;
END
$fn$;

CREATE ROLE @PUBLIC@ NOLOGIN;
CREATE ROLE @DBA@ LOGIN PASSWORD @VERIFIER@ IN ROLE @PUBLIC@;
COMMENT ON ROLE @DBA@ IS 'DBA';
COMMENT ON ROLE @PUBLIC@ IS 'PUBLIC';
REVOKE CONNECT, TEMPORARY ON DATABASE @DB@ FROM PUBLIC;
GRANT CONNECT, TEMPORARY ON DATABASE @DB@ TO @PUBLIC@;
GRANT USAGE, CREATE ON SCHEMA public TO @DBA@;
GRANT USAGE ON SCHEMA public TO @PUBLIC@;
GRANT SELECT ON sys_engine, sysinfo, dummy, sysuserperms, sysgroup TO @PUBLIC@;
REVOKE ALL ON FUNCTION dblib_validate(), dblib_grant_connect(text, text, text), dblib_revoke_connect(text, text),
  dblib_grant_membership(text, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dblib_validate(), dblib_grant_connect(text, text, text), dblib_revoke_connect(text, text),
  dblib_grant_membership(text, text, text, text) TO @PUBLIC@;
)SQL";

// A name of a journal: what a role name and the catalogue's texts can carry.
void CheckDatabaseName(const std::string& db) {
    // The limit is in bytes. Forty bytes and the dot of the prefix take 41 of the 63 that
    // dblib_grant_connect allows for a role name, which leaves 22 for the user's part.
    bool ok = !db.empty() && db.size() <= 40;
    // Unsigned, so that the bytes of UTF-8 letters (0x80 and up) are not negative and pass the
    // control character test. The dollar is barred because the name lands inside $fn$ bodies. The
    // dot is barred because it ends the prefix: roles of a database "a.b" would also match the
    // prefix "a." of a database "a".
    for (unsigned char c : db)
        if (c < 0x20 || c == '\'' || c == '"' || c == '$' || c == '\\' || c == '.') ok = false;
    if (!ok)
        throw TDbException(SQLE_INVALID_PARAMETER,
                           "имя базы данных журнала: до 40 байт, без кавычек, точек, \"$\" и \"\\\"");
}

// The database name keeps its case here; only the user's part of a role name is folded.
std::string Prefix(const std::string& database) { return database + "."; }

// The SQL functions compare p_name with 'dba', 'public' and 'sys' in lower case, so every name
// sent to them has to pass through here first.
std::string Folded(const std::string& user) { return AnsiLowerCase(Trim(user)); }

// The journal's texts compare as on the embedded back end (TDbCollation): ICU's collator at the
// strength that ignores case, blanks and punctuation letters of the order. Nondeterministic, so
// that "=" ignores case as "<" does; LIKE takes its own collation (dblib_fold) from the dialect,
// as the server serves no LIKE on a nondeterministic one.
std::string TextCollation(const std::string& name) {
    // Level 2 drops case differences but keeps accents apart, and ka-noignore keeps blanks and
    // punctuation significant. The name goes in unquoted, so it has to be a plain lower-case
    // identifier, as both callers pass.
    return "CREATE COLLATION " + name + " (provider = icu, locale = '" + TDbCollation::Locale +
           "-u-ks-level2-ka-noignore', deterministic = false)";
}

// Runs script as the journal's administrator account (the server's administrator may take the
// role it made for the length of the transaction), so that what it makes is that account's.
void AsJournalAdministrator(TDbPg& admin, const std::function<void()>& script) {
    // Needs an open transaction, since SET LOCAL ends with it. The grant comes first because
    // CURRENT_USER must still mean the connected administrator, and because without membership the
    // role could not be taken. If script throws, the last statement is skipped; the grant then
    // disappears with the caller's uncommitted transaction.
    const std::string dba = Name(TDbPgCatalog::RoleOf(admin.Database(), "DBA"));
    admin.Exec("GRANT " + dba + " TO CURRENT_USER;\nSET LOCAL ROLE " + dba);
    script();
    // The role is reset before the revoke, otherwise CURRENT_USER would name the journal's role
    // and the connected administrator would remain its member.
    admin.Exec("RESET ROLE;\nREVOKE " + dba + " FROM CURRENT_USER");
}

} // namespace

// For the database "shop", " Ivan " gives "shop.ivan". An empty user gives the bare prefix
// "shop.", so callers have to rule that out themselves.
std::string TDbPgCatalog::RoleOf(const std::string& database, const std::string& user) {
    return Prefix(database) + Folded(user);
}

// The checks run before the transaction opens and change nothing. The order after that matters:
// the catalogue script makes the roles and sysinfo, which the collation fallback and the default
// privileges then use.
void TDbPgCatalog::Create(TDbPg& admin, const std::string& dbaPassword, const std::function<void()>& asAdministrator) {
    const std::string db = admin.Database();
    CheckDatabaseName(db);
    const std::string p = Prefix(db);
    // Counts tables, views, materialized views, sequences, foreign and partitioned tables of the
    // schema public. Functions or types alone do not make the database count as occupied.
    auto rows = admin.Query("SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                            "ON n.oid = c.relnamespace WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v', 'm', "
                            "'S', 'f', 'p')");
    if (rows.empty() || rows[0][0] != "0")
        throw TDbException(SQLE_ERROR, "база данных " + db + " на сервере не пуста: журнал создаётся в пустой");
    // Roles outlive a dropped database, so an empty database may still have accounts left from an
    // earlier journal of the same name. left() counts characters, hence Utf8Length: a prefix of
    // five Cyrillic letters and the dot is 6 characters but 11 bytes.
    rows = admin.Query("SELECT count(*) FROM pg_catalog.pg_roles WHERE left(rolname, $1) = $2",
                       {std::to_string(Utf8Length(p)), p});
    if (rows.empty() || rows[0][0] != "0")
        throw TDbException(SQLE_ERROR, "на сервере уже есть учётные записи журнала " + db);
    // Creating the two roles needs this right, and so do the SECURITY DEFINER functions later on,
    // because they run as the administrator who creates them here.
    rows = admin.Query("SELECT rolsuper OR rolcreaterole FROM pg_catalog.pg_roles WHERE rolname = current_user");
    if (rows.empty() || rows[0][0] != "t")
        throw TDbException(SQLE_PERMISSION_DENIED, "администратору сервера нужно право создавать роли (CREATEROLE)");
    const std::string dba = RoleOf(db, "DBA");
    // The verifier is made for this exact role name and stands in the script in place of the
    // password.
    TDbSecret verifier(admin.PasswordVerifier(dba, dbaPassword));
    std::string script = kCatalogue;
    // The values are fixed into the views and function bodies, whereas RoleOf works from the name
    // of the connected database. The two therefore agree only as long as the database keeps its
    // name. For "shop" the prefix has 5 characters, so sysuserperms cuts the user name out from
    // character 6.
    script = Replace(script, "@PLEN@", std::to_string(Utf8Length(p)));
    script = Replace(script, "@DBALIT@", Literal(dba));
    script = Replace(script, "@DBA@", Name(dba));
    script = Replace(script, "@PUBLIC@", Name(p + "public"));
    script = Replace(script, "@DB@", Name(db));
    script = Replace(script, "@P@", Literal(p));
    // Replaced last, so that no later pass searches the verifier's text for markers.
    script = Replace(script, "@VERIFIER@", Literal(verifier.Value()));
    // The finished script contains the verifier, so it moves into a TDbSecret as well; script must
    // not be read after this.
    TDbSecret text(std::move(script));
    TDbTransaction tx(admin);
    // What this makes belongs to the connected administrator, not to the journal's role; the
    // tables made by asAdministrator further down belong to that role.
    admin.Exec(text.Value());
    // A server without ICU compares the bytes, and its sysinfo says that case counts.
    try {
        admin.Exec(TextCollation("dblib_text"));
    } catch (const TDbException&) {
        // The name stays the same, so the tables can name dblib_text on either kind of server.
        // UpgradeTextCollation recognises this fallback by its provider.
        admin.Exec("CREATE COLLATION dblib_text FROM \"C\"");
        // Overwrites the 'N' that the catalogue script inserted, so it has to come after that
        // script.
        admin.Exec("UPDATE sysinfo SET case_sensitivity = 'Y'");
    }
    // Case folding for LIKE: ICU's root locale where the server has ICU, else the C library's.
    bool folding = false;
    // Tried in order of preference; the first one the server accepts ends the loop. The two C
    // spellings cover systems that name the same locale differently.
    for (const char* how : {"(provider = icu, locale = 'und')", "FROM \"C.utf8\"", "FROM \"C.UTF-8\""}) {
        try {
            admin.Exec(std::string("CREATE COLLATION dblib_fold ") + how);
            folding = true;
            break;
        } catch (const TDbException&) {
            // The next way.
        }
    }
    // Rewritten LIKE conditions name a folding collation explicitly, so one has to exist even if
    // its folding is only what the database's default locale offers.
    if (!folding) admin.Exec("CREATE COLLATION dblib_fold FROM \"default\"");
    // The database check, where the server has amcheck and the administrator may install it.
    try {
        // dblib_validate looks the extension up each time it runs, so installing amcheck later is
        // enough to enable the check.
        admin.Exec("CREATE EXTENSION IF NOT EXISTS amcheck");
    } catch (const TDbException&) {
        // The check then says that the server cannot do it.
    }
    // What the journal's administrator makes, every account may use.
    AsJournalAdministrator(admin, [&] {
        std::string pub = Name(p + "public");
        // Default privileges cover only objects that the current role creates afterwards. They
        // must therefore be set while acting as the journal's administrator and before
        // asAdministrator makes the tables. Sequences are included because the key triggers run
        // with the rights of the account that inserts, and they call nextval and setval.
        admin.Exec("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON TABLES TO " + pub +
                   ";\nALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON SEQUENCES TO " + pub);
        // An empty callback is allowed and leaves a catalogue without journal tables.
        if (asAdministrator) asAdministrator();
    });
    tx.Commit();
}

// Can be repeated: once the collation is ICU and nondeterministic it returns false before any
// transaction opens. Unlike Create it has no fallback, so a failure to make the ICU collation
// reaches the caller.
bool TDbPgCatalog::UpgradeTextCollation(TDbPg& admin) {
    if (!IsEngineDatabase(admin)) throw TDbException(SQLE_ERROR, "в базе данных нет журнала");
    // Yields "t" only if both conditions hold; the "C" collation that Create falls back to yields
    // "f".
    auto rows = admin.Query("SELECT collprovider = 'i' AND NOT collisdeterministic FROM pg_catalog.pg_collation "
                            "WHERE collname = 'dblib_text' AND collnamespace = 'public'::regnamespace");
    if (rows.empty()) throw TDbException(SQLE_ERROR, "в журнале нет порядка сравнения текста dblib_text");
    if (rows[0][0] == "t") return false;
    TDbTransaction tx(admin);
    // Needs a temporary name, because the columns still depend on dblib_text until they have
    // moved.
    admin.Exec(TextCollation("dblib_text_new"));
    std::vector<std::string> moves;
    for (const auto& row :
         admin.Query("SELECT format('ALTER TABLE %I ALTER COLUMN %I TYPE %s COLLATE dblib_text_new', c.relname, "
                     "a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod)) "
                     "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                     "JOIN pg_catalog.pg_collation k ON k.oid = a.attcollation "
                     "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' AND a.attnum > 0 "
                     "AND NOT a.attisdropped AND k.collname = 'dblib_text' ORDER BY c.relname, a.attnum"))
        moves.push_back(*row[0]);
    // ALTER TABLE requires ownership, and the journal's tables belong to its administrator role.
    AsJournalAdministrator(admin, [&] {
        for (const std::string& move : moves) admin.Exec(move);
    });
    // Runs as the connected administrator again. DROP without CASCADE fails if anything still uses
    // the old collation, so nothing is lost silently. Columns refer to a collation by its
    // identity, not its name, so they follow the rename.
    admin.Exec("DROP COLLATION dblib_text;\nALTER COLLATION dblib_text_new RENAME TO dblib_text;\n"
               "UPDATE sysinfo SET case_sensitivity = 'N'");
    tx.Commit();
    return true;
}

// Looks only for a relation named sys_engine in the schema public; the catalogue version is not
// read.
bool TDbPgCatalog::IsEngineDatabase(TDbPg& db) {
    auto rows = db.Query("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                         "WHERE n.nspname = 'public' AND c.relname = 'sys_engine'");
    return !rows.empty();
}

// Compares the login itself, as the SQL functions do with session_user. A user who was granted
// membership in the DBA group is not the administrator account and gets false.
bool TDbPgCatalog::IsDba(const TDbPg& db) { return db.User() == RoleOf(db.Database(), "DBA"); }

// Serves for new and existing accounts: dblib_grant_connect creates a missing role, and gives an
// existing one the new password and the right to log in. That also restores a DBA account whose
// connect right was revoked.
void TDbPgCatalog::GrantConnect(TDbPg& db, const std::string& user, const std::string& password) {
    std::string name = Folded(user);
    // Checked before the verifier is made, which would otherwise be for the bare prefix.
    if (name.empty()) throw TDbException(SQLE_USER_NOT_FOUND, user);
    TDbSecret verifier(db.PasswordVerifier(RoleOf(db.Database(), user), password));
    // The folded name selects the role; the trimmed one keeps its case and becomes the comment of
    // a new role, which sysuserperms shows as the user name.
    db.Query("SELECT dblib_grant_connect($1, $2, $3)", {name, Trim(user), verifier.Value()}, true);
}

// Needs no check for an empty name, as the SQL function refuses it along with unknown and reserved
// names. DBA only loses its login, so its members and tables stay. Another user's role is dropped,
// and if it owns objects they first pass to the DBA role.
void TDbPgCatalog::RevokeConnect(TDbPg& db, const std::string& user) {
    db.Query("SELECT dblib_revoke_connect($1, $2)", {Folded(user), Trim(user)}, true);
}

// The SQL function accepts only DBA and PUBLIC as groups. For PUBLIC it changes nothing once the
// member is found to exist, since accounts join that role when they are created; granting DBA to
// itself is likewise a no-op.
void TDbPgCatalog::GrantMembership(TDbPg& db, const std::string& group, const std::string& member) {
    db.Query("SELECT dblib_grant_membership($1, $2, $3, $4)",
             {Folded(group), Trim(group), Folded(member), Trim(member)}, true);
}

} // namespace dblib
