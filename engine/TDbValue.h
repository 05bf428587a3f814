// One SQL value as the engine passes it between SQLite and the descriptor areas.
// Text and blob values are views: they point into memory owned by whoever made the value
// (a SQLite statement until its next step, a cursor's row store, or a descriptor buffer).
#pragma once

#include <cstdint>
#include <string_view>

namespace dblib {

struct TDbValue {
    enum Kind : uint8_t { Null, Int, Real, Text, Blob };

    Kind kind = Null;
    int64_t i = 0;
    double d = 0;
    std::string_view s;

    static TDbValue OfNull() { return {}; }
    static TDbValue OfInt(int64_t v) {
        TDbValue x;
        x.kind = Int;
        x.i = v;
        return x;
    }
    static TDbValue OfReal(double v) {
        TDbValue x;
        x.kind = Real;
        x.d = v;
        return x;
    }
    static TDbValue OfText(std::string_view v) {
        TDbValue x;
        x.kind = Text;
        x.s = v;
        return x;
    }
    static TDbValue OfBlob(std::string_view v) {
        TDbValue x;
        x.kind = Blob;
        x.s = v;
        return x;
    }

    bool IsNull() const { return kind == Null; }
    bool operator==(const TDbValue& o) const {
        if (kind != o.kind) return false;
        switch (kind) {
        case Null: return true;
        case Int: return i == o.i;
        case Real: return d == o.d;
        default: return s == o.s;
        }
    }
};

} // namespace dblib
