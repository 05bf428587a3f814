#include "TDbCollation.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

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

bool EndsInTop(const char* s, size_t n) {
    const std::string_view top = TDbCollation::Top;
    return n >= top.size() && std::memcmp(s + n - top.size(), top.data(), top.size()) == 0;
}

// Whether ICU's comparison of the UTF-8 bytes as they are would differ from the engine's: a
// U+FFFF in the text, or Top at its end.
bool NeedsMapping(const char* s, size_t n) {
    if (EndsInTop(s, n)) return true;
    const char* end = s + n;
    for (const char* p = s; p < end && (p = static_cast<const char*>(std::memchr(p, 0xEF, size_t(end - p)))); ++p)
        if (end - p >= 3 && (unsigned char)p[1] == 0xBF && (unsigned char)p[2] == 0xBF) return true;
    return false;
}

// The text as the engine compares it, in UTF-16: malformed bytes (as ICU reads UTF-8) and U+FFFF
// as U+FFFD, Top at the end as U+FFFF.
bool Mapped(const char* s, size_t n, std::u16string& out) {
    const bool top = EndsInTop(s, n);
    if (top) n -= TDbCollation::Top.size();
    out.assign(n + 1, u'\0'); // never more UTF-16 units than UTF-8 bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), (int32_t)out.size(), &length, s, (int32_t)n, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return false;
    out.resize((size_t)length);
    std::replace(out.begin(), out.end(), u'\uFFFF', u'\uFFFD');
    if (top) out.push_back(u'\uFFFF');
    return true;
}

int Sign(UCollationResult r) { return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0; }

int CompareWith(UCollator* c, const char* a, size_t na, const char* b, size_t nb) {
    if (na == nb && std::memcmp(a, b, na) == 0) return 0;
    if (NeedsMapping(a, na) || NeedsMapping(b, nb)) {
        try {
            std::u16string ua, ub;
            if (Mapped(a, na, ua) && Mapped(b, nb, ub))
                return Sign(ucol_strcoll(c, ua.data(), (int32_t)ua.size(), ub.data(), (int32_t)ub.size()));
        } catch (const std::bad_alloc&) {
            // Compared as the bytes are, below.
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(c, a, (int32_t)na, b, (int32_t)nb, &status);
    if (U_FAILURE(status)) {
        // Cannot happen for valid lengths; a total order all the same.
        int m = std::memcmp(a, b, std::min(na, nb));
        return m != 0 ? m : na < nb ? -1 : na > nb ? 1 : 0;
    }
    return Sign(r);
}

// What of the collator's contractions (and prefix rules) the prefix ranges need: the code points
// that have another one after them in one, and the pairs that stand next to each other in one.
// Known is false when ICU cannot tell (then every character counts as joining).
struct TContractions {
    bool Known = false;
    std::set<uint32_t> Before;
    std::set<std::pair<uint32_t, uint32_t>> Pairs;
    TContractions() {
        TCollator collator = OpenCollator();
        USet* set = uset_openEmpty();
        if (!collator || !set) {
            if (set) uset_close(set);
            return;
        }
        UErrorCode status = U_ZERO_ERROR;
        ucol_getContractionsAndExpansions(collator.get(), set, nullptr, true, &status);
        const int32_t items = U_SUCCESS(status) ? uset_getItemCount(set) : 0;
        for (int32_t i = 0; i < items && U_SUCCESS(status); ++i) {
            UChar32 from = 0, to = 0;
            UChar text[256];
            const int32_t length = uset_getItem(set, i, &from, &to, text, 256, &status);
            // Single code points (a range, length 0) join nothing.
            bool first = true;
            uint32_t previous = 0;
            for (int32_t k = 0; k < length && U_SUCCESS(status);) {
                UChar32 cp = 0;
                U16_NEXT(text, k, length, cp);
                if (!first) Pairs.insert({previous, (uint32_t)cp});
                if (k < length) Before.insert((uint32_t)cp);
                previous = (uint32_t)cp;
                first = false;
            }
        }
        uset_close(set);
        Known = U_SUCCESS(status);
    }
};

const TContractions& Contractions() {
    static const TContractions contractions;
    return contractions;
}

// The canonical combining class of the first or last code point of the character's canonical
// decomposition (of the character itself when it has none); 0 for a starter.
uint8_t EdgeClass(uint32_t c, bool last) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status)) return 1;
    UChar text[32];
    const int32_t length = unorm2_getDecomposition(nfd, (UChar32)c, text, 32, &status);
    if (U_FAILURE(status) || length <= 0) return u_getCombiningClass((UChar32)c);
    UChar32 edge = 0;
    if (last) {
        int32_t k = length;
        U16_PREV(text, 0, k, edge);
    } else {
        int32_t k = 0;
        U16_NEXT(text, k, length, edge);
    }
    return u_getCombiningClass(edge);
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

bool TDbCollation::EndsOpen(uint32_t c) {
    const TContractions& contractions = Contractions();
    return !contractions.Known || contractions.Before.count(c) != 0 || EdgeClass(c, true) != 0;
}

bool TDbCollation::Joins(uint32_t a, uint32_t b) {
    const TContractions& contractions = Contractions();
    if (!contractions.Known || contractions.Pairs.count({a, b}) != 0) return true;
    // Marks after a contraction's first character may join it from further on.
    return contractions.Before.count(a) != 0 && EdgeClass(b, false) != 0;
}

std::string TDbCollation::Version() {
    UVersionInfo v;
    ucol_getVersion(&ThreadCollator(), v);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(v, text);
    return text;
}

} // namespace dblib
