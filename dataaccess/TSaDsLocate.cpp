// TSaDs: searching, by SQL on keyed tables and in the window otherwise.
#include "dataaccess/TSaDs.h"

#include "core/Text.h"
#include "dataaccess/SaException.h"
#include "dataaccess/SaMessages.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaLocate.h"

// SQL cannot call an OnFilterRecord handler, so a handler rules the SQL search out and leaves the
// work to the window search, which runs it on each row.
bool TSaDs::CanExLocate() { return KeyedMode() && !Pending() && !OnFilterRecord; }

bool TSaDs::Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    // Neither direction bit is set, so the search does not start from the active record.
    // xlEmptyIsNull is always passed, so an empty search text also finds NULL. Of the options only
    // loPartialKey is carried over.
    unsigned bits = xlEmptyIsNull | ((options & loPartialKey) ? xlPrefix : 0u);
    return ExLocate(bits, keyFields, nullptr, keyValues);
}

bool TSaDs::ExLocate(unsigned options, const std::string& fieldNames, TSaFlt* filter,
                     const std::vector<TVariant>& values) {
    if (!Active()) return false;
    // Conflicting bits are settled here, before either search reads them: contains wins over
    // prefix, and backward over forward.
    if (options & xlContains) options &= ~unsigned(xlPrefix);
    if (options & xlBackward) options &= ~unsigned(xlForward);
    bool bySql = CanExLocate();
    // A caller's filter can only be rendered as SQL and the window search has no argument for it,
    // so it raises an error there instead of being dropped silently.
    if (filter && !bySql) RaiseSaError(SaException::ekCheck, 0, SaFormat(SaMsg::BadCallState, "TSaDs.ExLocate"));
    std::vector<int> cols;
    std::vector<TVariant> wanted;
    size_t n = 0;
    for (const std::string& piece : TSaOrder::SplitQuoted(fieldNames, ';')) {
        // k counts every listed name, known or not, so that values stay with their names: for
        // "a;x;b" with 1, 2, 3 and no column x, b still gets 3. A single value is used for every
        // column; otherwise a name without a value gets NULL.
        size_t k = n++;
        std::string name = Trim(piece);
        for (const TSaFieldDesc& col : FCols) {
            if (!SameTextAscii(col.Name, name)) continue;
            cols.push_back(col.Index);
            if (values.size() == 1) wanted.push_back(values[0]);
            else wanted.push_back(k < values.size() ? values[k] : TVariant::Null());
            break;
        }
    }
    CheckBrowseMode();
    if (bySql) return ExLocateSql(options, cols, filter, wanted);
    return ExLocateWindow(options, cols, wanted);
}

bool TSaDs::ExLocateSql(unsigned options, const std::vector<int>& cols, TSaFlt* filter,
                        const std::vector<TVariant>& values) {
    std::unique_ptr<TSaFlt> own;
    if (!filter) {
        own = std::make_unique<TSaFlt>();
        filter = own.get();
    }
    TSaFltNode* all = filter->AddNode(nullptr, TSaFlt::nkAnd);
    for (size_t i = 0; i < cols.size(); ++i) {
        const TSaFieldDesc& col = FCols[size_t(cols[i])];
        const TVariant& value = values[i];
        bool text = col.FieldType == ftString || col.FieldType == ftMemo;
        if (text && (options & (xlPrefix | xlContains | xlEmptyIsNull))) {
            TSaFltItem* parent = all;
            std::string s = value.IsNull() ? std::string() : value.AsString();
            // Neither = nor LIKE is true for a NULL column, so an empty text needs an OR with a
            // NULL test. As new items go in front, an exact search for "" in city renders like
            // (city=:_1) or (city  is null) when there is no NULL substitute.
            if ((options & xlEmptyIsNull) && !value.IsNull() && s.empty()) {
                parent = filter->AddNode(all, TSaFlt::nkOr);
                filter->AddCond(parent, TSaFlt::ckEqual, TVariant::Null(), col.Name);
            }
            if (options & xlContains) filter->AddCond(parent, TSaFlt::ckLike, TVariant("%" + s + "%"), col.Name);
            else if (options & xlPrefix) filter->AddCond(parent, TSaFlt::ckLike, TVariant(s + "%"), col.Name);
            else filter->AddCond(parent, TSaFlt::ckEqual, value, col.Name);
        } else {
            filter->AddCond(all, TSaFlt::ckEqual, value, col.Name);
        }
    }
    TRecordBuffer* active = ActiveBuffer();
    std::unique_ptr<TSaRecord> from;
    TSaFltItem* seek = nullptr;
    if ((options & (xlBackward | xlForward)) && active) {
        // Seek conditions can hold pointers to a record's column slots, so the seek is built on a
        // private copy that lives until this method returns.
        from = NewRecord();
        from->CopyFrom(Buf(*active).Data());
        seek = AddSeek(*filter, from->Data(), false);
    }
    int activeNo = active ? Buf(*active).RecNo : 0;
    bool backward = (options & xlBackward) != 0;

    // Runs on every exit from here on, also on a miss or an exception. Being declared after own
    // and from, it is destroyed before them, so the seek is removed while its filter and its
    // record still exist. Without a seek, Delete gets null and does nothing.
    struct TRestore {
        TSaDs& Ds;
        TSaFlt* Filter;
        TSaFltItem* Seek;
        ~TRestore() {
            Filter->Delete(Seek);
            Ds.EnableControls();
        }
    } restore{*this, filter, seek};
    DisableControls();

    TSaRecord found(FRecSize, FLongOffsets);
    if (!FetchOne(*filter, backward, found)) return false;
    if (BeforeScroll) BeforeScroll(*this);
    // The new number is counted from the active record: from 7 it is 8, or 6 when searching
    // backward. Without an active record the count starts at 0.
    Reposition(found, activeNo + (backward ? -1 : 1));
    // The window is numbered from the found record now, not as the rows lie.
    ++FGeneration;
    FFromFound = true;
    CursorPosChanged();
    Resync(0);
    if (AfterScroll) AfterScroll(*this);
    return true;
}

bool TSaDs::ExLocateWindow(unsigned options, const std::vector<int>& cols, const std::vector<TVariant>& values) {
    TSaLocate items;
    for (size_t i = 0; i < cols.size(); ++i) {
        const TSaFieldDesc& col = FCols[size_t(cols[i])];
        items.Add(col.Offset, col.FieldType, values[i]);
    }
    TRecordBuffer* active = ActiveBuffer();
    bool caseSensitive = FSaDb && FSaDb->DbBase().CaseSensitive();
    bool backward = (options & xlBackward) != 0;
    // Both are saved before the first step, because stepping can reopen the cursor. A miss
    // compares the generation to notice that, and uses fromEnd to reopen from the same end as
    // before.
    bool fromEnd = FFromEnd;
    uint32_t generation = FGeneration;
    if (active) SetToRecord(Buf(*active));
    if (!(options & (xlBackward | xlForward))) StepFirst();
    bool found = false;
    // Records the record filter hides are not candidates.
    std::unique_ptr<TRecordBuffer> probe = OnFilterRecord ? AllocRecordBuffer() : nullptr;
    for (;;) {
        // The step comes before the test, so a search with a direction begins with the neighbour
        // of the active record and does not find that record again.
        if (!StepIndex(!backward)) break;
        const TSaRecord* rec = FWindow[size_t(FCurIndex)].get();
        if (FSaDb && FSaDb->OfferWait(true)) {
            found = true;
            break;
        }
        const uint8_t* data = rec->Link ? rec->Link->Data() : rec->Data();
        if (probe) {
            // FilterRecord works on a record buffer, so each row is copied into this one probe,
            // which is reused for the whole search.
            Buf(*probe).CopyFrom(data);
            if (!FilterRecord(*probe)) continue;
        }
        if (items.Match(data, caseSensitive, options)) {
            found = true;
            break;
        }
    }
    if (!found) {
        // The platform's records keep their numbers: a search that reopened from the first record
        // brings their numbering back before the cursor returns to the active one (a keyed table
        // finds it by its key instead).
        if (active && FGeneration != generation && !KeyedMode()) {
            if (fromEnd) StepOpenLast(false);
            else StepOpenFirst(false);
        }
        if (active) SetToRecord(Buf(*active));
        CursorPosChanged();
        return false;
    }
    // Scroll events are raised only for a successful search; the miss above has already returned.
    if (BeforeScroll) BeforeScroll(*this);
    CursorPosChanged();
    Resync(0);
    if (AfterScroll) AfterScroll(*this);
    return true;
}
