/*
 * Decides whether one access by an SQL statement is allowed, answering with an empty string for
 * yes or a Russian text with the reason for no. Accesses marked as the engine's own pass before
 * any other check; the rest are judged by kind, with TDbCatalog telling which names belong to the
 * catalogue.
 */
#include "TDbCatalogGuard.h"

#include "TDbCatalog.h"

#include <cctype>

namespace dblib {

namespace {

bool Is(std::string_view name, std::string_view lower) {
    // Equal lengths keep lower[k] in range below; lower must be given in lower case, as only name
    // is folded.
    if (name.size() != lower.size()) return false;
    for (size_t k = 0; k < name.size(); ++k)
        if (std::tolower((unsigned char)name[k]) != lower[k]) return false;
    return true;
}

// Pragmas whose argument names the table, index or schema to report on, not a new setting.
bool ArgumentOnlyNamesSubject(std::string_view pragma) {
    for (const char* p : {"table_info", "table_xinfo", "table_list", "index_list", "index_info", "index_xinfo",
                          "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check"})
        if (Is(pragma, p)) return true;
    return false;
}

std::string Name(std::string_view s) { return std::string(s); }

} // namespace

std::string TDbCatalogGuard::Refusal(const TDbAccess& a) {
    if (a.engine) return {};
    // An access without a schema name counts as one to main; the read and write checks below apply
    // to main only.
    const bool main = a.database.empty() || Is(a.database, "main");
    switch (a.kind) {
    case TDbAccess::Read:
        if (main && TDbCatalog::IsSecretColumn(a.object, a.detail))
            return "столбец " + Name(a.object) + "." + Name(a.detail) + " не читается";
        return {};
    case TDbAccess::Insert:
    case TDbAccess::Update:
    case TDbAccess::Delete:
        if (main && TDbCatalog::IsCatalogueObject(a.object))
            return "таблицу каталога " + Name(a.object) + " изменяют только операторы GRANT и REVOKE";
        return {};
    case TDbAccess::Create:
    case TDbAccess::Drop:
    case TDbAccess::Alter:
        // Both names are checked, and in whatever schema, since either may be the catalogue's.
        if (TDbCatalog::IsCatalogueObject(a.object)) return "объект каталога " + Name(a.object) + " не изменяется";
        if (TDbCatalog::IsCatalogueObject(a.detail)) return "объект каталога " + Name(a.detail) + " не изменяется";
        return {};
    case TDbAccess::Attach:
    case TDbAccess::Detach: return "другие файлы баз данных не присоединяются";
    case TDbAccess::Pragma:
        if (!a.hasDetail || ArgumentOnlyNamesSubject(a.object)) return {};
        return "параметр PRAGMA " + Name(a.object) + " не изменяется";
    case TDbAccess::Function:
        if (Is(a.object, "load_extension")) return "расширения не загружаются";
        return {};
    case TDbAccess::Other: return {};
    }
    return {};
}

} // namespace dblib
