/*
 * Implements the dataset base's storage hooks over a vector of rows. The cursor is positioned
 * first, then GetRecord copies a row into a buffer together with its id and bookmark flag. Field
 * writes change the active buffer, and the stored row stays as it was until InternalPost copies
 * the values back, which is also how old values remain readable. Bookmarks carry the row id and
 * not the index, so they survive insertions and deletions of other rows.
 */
#include "TMemDataSet.h"

#include <cstring>

namespace {

struct TMemRecord : TRecordBuffer {
    std::vector<TVariant> Values;
    int Id = 0;
    TBookmarkFlag Flag = bfCurrent;
};

// The unchecked downcast holds because AllocRecordBuffer creates this record type for the dataset.
TMemRecord& Rec(TRecordBuffer& buffer) { return static_cast<TMemRecord&>(buffer); }
const TMemRecord& Rec(const TRecordBuffer& buffer) { return static_cast<const TMemRecord&>(buffer); }

} // namespace

// Resizing makes the row exactly as wide as the columns, so indexing by field number stays in
// range; surplus values are dropped.
void TMemDataSet::AddRow(std::vector<TVariant> values) {
    values.resize(Columns.size());
    Rows.push_back({NextId++, std::move(values)});
}

int TMemDataSet::IndexOfId(int id) const {
    for (int i = 0; i < RowCount(); ++i)
        if (Rows[i].Id == id) return i;
    return -1;
}

// A bookmark of the wrong size gives 0. Ids start at 1, so 0 matches no row and the lookup then
// reports -1.
int TMemDataSet::IdOf(const TBookmark& bookmark) {
    int id = 0;
    if (bookmark.size() == sizeof id) std::memcpy(&id, bookmark.data(), sizeof id);
    return id;
}

std::unique_ptr<TRecordBuffer> TMemDataSet::AllocRecordBuffer() { return std::make_unique<TMemRecord>(); }

void TMemDataSet::InternalOpen() {
    if (FailOpen) throw EDatabaseError("Нет соединения с БД");
    FieldDefs().Clear();
    for (const TMemColumn& c : Columns) FieldDefs().Add(c.Name, c.Type, c.Size, c.Required);
    Cursor = -1;
    IsOpen = true;
}

// Repeats until a row passes the filter or an end is reached. With three rows and the cursor at 2,
// gmNext moves it to 3 and returns grEOF; a following gmPrior then reads row 2 again.
TGetResult TMemDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode, bool) {
    for (;;) {
        if (mode == gmNext) {
            if (Cursor >= RowCount() - 1) {
                Cursor = RowCount();
                return grEOF;
            }
            ++Cursor;
        } else if (mode == gmPrior) {
            if (Cursor <= 0) {
                Cursor = -1;
                return grBOF;
            }
            --Cursor;
        } else if (Cursor < 0) {
            return grBOF;
        } else if (Cursor >= RowCount()) {
            return grEOF;
        }
        TMemRecord& r = Rec(buffer);
        r.Values = Rows[Cursor].Values;
        r.Id = Rows[Cursor].Id;
        r.Flag = bfCurrent;
        // Counted before filtering, so rejected rows are included.
        ++Fetches;
        if (FilterRecord(buffer)) return grOK;
        // A rejected current row would be read again forever, so the search goes on forward.
        if (mode == gmCurrent) mode = gmNext;
    }
}

void TMemDataSet::GetBookmarkData(const TRecordBuffer& buffer, TBookmark& data) {
    int id = Rec(buffer).Id;
    data.resize(sizeof id);
    std::memcpy(data.data(), &id, sizeof id);
}

void TMemDataSet::SetBookmarkData(TRecordBuffer& buffer, const TBookmark& data) { Rec(buffer).Id = IdOf(data); }

TBookmarkFlag TMemDataSet::GetBookmarkFlag(const TRecordBuffer& buffer) { return Rec(buffer).Flag; }

void TMemDataSet::SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) { Rec(buffer).Flag = flag; }

void TMemDataSet::InternalSetToRecord(TRecordBuffer& buffer) {
    int index = IndexOfId(Rec(buffer).Id);
    // An unknown id leaves the cursor where it is, unlike a bookmark jump, which throws.
    if (index >= 0) Cursor = index;
}

void TMemDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
    int index = IndexOfId(IdOf(bookmark));
    if (index < 0) throw EDatabaseError("Запись не найдена");
    Cursor = index;
}

bool TMemDataSet::BookmarkValid(const TBookmark& bookmark) { return IndexOfId(IdOf(bookmark)) >= 0; }

int TMemDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
    if (a.empty() || b.empty()) return 0;
    // The sign follows row position, not id, because a row inserted in the middle has a higher id
    // than the rows after it.
    return IndexOfId(IdOf(a)) - IndexOfId(IdOf(b));
}

void TMemDataSet::InternalInitRecord(TRecordBuffer& buffer) {
    TMemRecord& r = Rec(buffer);
    r.Values.assign(Columns.size(), TVariant::Null());
    r.Id = 0;
}

void TMemDataSet::InternalPost() {
    TDataSet::InternalPost();
    TMemRecord& r = Rec(*ActiveBuffer());
    if (State() == dsEdit) {
        // An edit is written at the cursor, so the cursor must stand on the active record here.
        Rows[Cursor].Values = r.Values;
        return;
    }
    // A new record goes before the record it was inserted at, or at the end when appended.
    int at = r.Flag == bfEOF ? RowCount() : r.Flag == bfBOF ? 0 : std::max(Cursor, 0);
    // Inserting with the cursor at 2 puts the new row at 2 and moves the former one to 3. In an
    // empty table a cursor of -1 is raised to 0.
    Rows.insert(Rows.begin() + at, {NextId++, r.Values});
    Cursor = at;
}

// The cursor keeps its index, so it now denotes the following row, or equals the row count if the
// last row went.
void TMemDataSet::InternalDelete() { Rows.erase(Rows.begin() + Cursor); }

bool TMemDataSet::GetFieldData(const TField& field, TVariant& value) {
    const std::vector<TVariant>* values = nullptr;
    switch (State()) {
    case dsFilter: values = &Rec(*FilterBuffer()).Values; break;
    case dsOldValue: {
        // The stored row of the active record: its values before the pending change.
        TRecordBuffer* active = ActiveBuffer();
        int index = active ? IndexOfId(Rec(*active).Id) : -1;
        // A buffer flagged as other than current belongs to a record not yet stored, so it has no
        // old values and yields null.
        if (index >= 0 && Rec(*active).Flag == bfCurrent) values = &Rows[index].Values;
        break;
    }
    default:
        if (TRecordBuffer* active = ActiveBuffer()) values = &Rec(*active).Values;
        break;
    }
    value = values ? (*values)[field.FieldNo() - 1] : TVariant::Null();
    return !value.IsNull();
}

void TMemDataSet::SetFieldData(TField& field, const TVariant& value) {
    TVariant& slot = Rec(*ActiveBuffer()).Values[field.FieldNo() - 1];
    // Equality works across kinds, so a smallint 5 equals an int64 5; comparing the kind too lets
    // a change of kind through. An identical value raises no event.
    if (slot.VarType() == value.VarType() && slot == value) return;
    slot = value;
    // Sent after the slot is filled, so that handlers read the new value.
    DataEvent(deFieldChange, &field);
}
