#pragma once
// A bookmark of TSaDs as the bytes the platform keeps: the record number, the generation of the
// numbering it belongs to, then the record's identity (TSaRecIdent). TSaDs.h says what a bookmark
// promises.

#include "db/DbTypes.h"

#include <cstdint>
#include <string>

struct TSaBookmark {
    int32_t RecNo = 0;
    uint32_t Generation = 0;
    std::string Ident;

    TBookmark Encode() const;
    // False for bytes that are not a bookmark of this form.
    static bool Decode(const TBookmark& bytes, TSaBookmark& out);
    // <0, 0, >0: by generation, then record number, then identity; 0 only for equal bookmarks.
    static int Compare(const TSaBookmark& a, const TSaBookmark& b);
};
