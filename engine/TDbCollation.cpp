#include "TDbCollation.h"

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace dblib {

namespace {

struct TCollatorClose {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using TCollator = std::unique_ptr<UCollator, TCollatorClose>;

TCollator OpenCollator() {
    UErrorCode status = U_ZERO_ERROR;
    TCollator c(ucol_open(TDbCollation::Locale, &status));
    if (U_FAILURE(status) || !c) return nullptr;
    ucol_setStrength(c.get(), UCOL_SECONDARY);
    // Blanks and punctuation are letters of the order (blanks first), not ignored.
    ucol_setAttribute(c.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) return nullptr;
    return c;
}

int CompareWith(UCollator* c, const char* a, size_t na, const char* b, size_t nb) {
    if (na == nb && std::memcmp(a, b, na) == 0) return 0;
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(c, a, (int32_t)na, b, (int32_t)nb, &status);
    if (U_FAILURE(status)) {
        // Cannot happen for valid lengths; a total order all the same.
        int m = std::memcmp(a, b, std::min(na, nb));
        return m != 0 ? m : na < nb ? -1 : na > nb ? 1 : 0;
    }
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Called from inside SQLite; ICU raises nothing.
int SqliteCompare(void* collator, int na, const void* a, int nb, const void* b) {
    return CompareWith(static_cast<UCollator*>(collator), static_cast<const char*>(a), (size_t)na,
                       static_cast<const char*>(b), (size_t)nb);
}

void SqliteDestroy(void* collator) { ucol_close(static_cast<UCollator*>(collator)); }

UCollator& ThreadCollator() {
    thread_local TCollator collator = OpenCollator();
    if (!collator) throw std::runtime_error("ICU: no collator for the locale \"ru\"");
    return *collator;
}

} // namespace

int TDbCollation::Compare(std::string_view a, std::string_view b) {
    return CompareWith(&ThreadCollator(), a.data(), a.size(), b.data(), b.size());
}

int TDbCollation::Register(sqlite3* db) {
    TCollator collator = OpenCollator();
    if (!collator) return SQLITE_ERROR;
    int rc = sqlite3_create_collation_v2(db, Name, SQLITE_UTF8, collator.get(), SqliteCompare, SqliteDestroy);
    // SQLite owns the collator once registered (and never when registering failed).
    if (rc == SQLITE_OK) collator.release();
    return rc;
}

std::string TDbCollation::Version() {
    UVersionInfo v;
    ucol_getVersion(&ThreadCollator(), v);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(v, text);
    return text;
}

} // namespace dblib
