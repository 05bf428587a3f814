// TSaDs: bookmarks, and finding a record again by its identity.
#include "dataaccess/TSaDs.h"

#include "dataaccess/TSaBookmark.h"
#include "dataaccess/TSaDb.h"
#include "db/DbConsts.h"

void TSaDs::SetupIdent() {
    std::vector<int> keys;
    for (int i = 0; i < FOrder.Count(); ++i) {
        const TSaOrderItem* item = FOrder.Items(i);
        if (!item->IsKey()) continue;
        if (item->ColumnIndex < 0 || item->ColumnIndex >= int(FCols.size())) {
            // A key the result does not hold: the records are told apart by all their values.
            keys.clear();
            break;
        }
        keys.push_back(item->ColumnIndex);
    }
    FIdent.Setup(&FCols, std::move(keys));
}

// A window record's identity: the values it was read with, or for a record inserted in cached
// mode the values it was given.
std::string TSaDs::IdentOf(const TSaRecord& rec) const {
    bool inserted = (rec.State & TSaRecord::rsInserted) && rec.Link;
    return FIdent.Of(inserted ? rec.Link->Data() : rec.Data());
}

bool TSaDs::HoldsIdent(int index, const std::string& ident) const {
    if (index < 0 || index >= int(FWindow.size())) return false;
    const TSaRecord* rec = FWindow[size_t(index)].get();
    return rec && !(rec->State & TSaRecord::rsDeleted) && IdentOf(*rec) == ident;
}

int TSaDs::FindIdent(const std::string& ident) const {
    for (int i = 0; i < int(FWindow.size()); ++i)
        if (HoldsIdent(i, ident)) return i;
    return -1;
}

bool TSaDs::Accepts(const uint8_t* data) {
    if (!OnFilterRecord) return true;
    std::unique_ptr<TRecordBuffer> probe = AllocRecordBuffer();
    Buf(*probe).CopyFrom(data);
    return FilterRecord(*probe);
}

bool TSaDs::AcceptsAt(int index) {
    const TSaRecord& rec = *FWindow[size_t(index)];
    return Accepts(rec.Link ? rec.Link->Data() : rec.Data());
}

bool TSaDs::FetchOne(const TSaFlt& filter, bool backward, TSaRecord& found) {
    // The slots the filter's parameters are bound to belong to the caller's records.
    struct TUnbind {
        TSaParams& Params;
        ~TUnbind() {
            for (int i = 0; i < Params.Count(); ++i)
                if (Params[i].FromColumn()) Params[i].SetValue(TVariant::Null());
        }
    } unbind{FParams};
    TSaDsBase search(FStmt.DbBase());
    std::string text = FParams.ParseParams(BuildSelect(backward, &filter));
    FParsed = true;
    FFilter.BindParams(FParams);
    filter.BindParams(FParams);
    search.OpenCursor(text, TSaDsBase::cfNoScroll, &FParams);
    int status = search.Fetch(true, false, 1);
    if (status != TSaDsBase::fsOk && status != TSaDsBase::fsRowChanged) return false;
    ++FFetchedRows;
    TSaTranslator translator = FSaDb ? FSaDb->Translator() : stNone;
    for (const TSaFieldDesc& col : FCols) search.ReadColumn(true, col.Index, translator, found.Data() + col.Offset);
    return true;
}

bool TSaDs::FetchByKey(const std::string& ident, TSaRecord& found) {
    TRecPtr probe = NewRecord();
    probe->InitNull(FSlotOffsets);
    if (!FIdent.Fill(ident, probe->Data())) return false;
    TSaFlt keys;
    TSaFltNode* all = keys.AddNode(nullptr, 0);
    for (int c : FIdent.KeyColumns()) {
        const TSaFieldDesc& col = FCols[size_t(c)];
        keys.AddCond(all, 0, TSaFltSlotRef{probe->Data() + col.Offset, &col}, col.Name);
    }
    return FetchOne(keys, false, found) && FIdent.Of(found.Data()) == ident;
}

bool TSaDs::SeekRecord(const TSaBookmark& mark, bool reposition) {
    if (!Active() || FWindow.empty()) return false;
    bool byKey = KeyedMode() && FIdent.ByKey();
    // The record under its number, while the numbering is the bookmark's; a keyed table looks
    // only in the window, where reaching the number costs no reading.
    if (mark.Generation == FGeneration) {
        if (!byKey) StepGoto(mark.RecNo);
        int i = mark.RecNo - FTopRecNo;
        if (HoldsIdent(i, mark.Ident)) {
            FCurIndex = i;
            return AcceptsAt(i);
        }
    }
    if (int i = FindIdent(mark.Ident); i >= 0) {
        FCurIndex = i;
        return AcceptsAt(i);
    }
    // Pending cached changes live in the window only; a reopen would lose them.
    if (!byKey || Pending()) return false;
    TSaRecord found(FRecSize, FLongOffsets);
    if (!FetchByKey(mark.Ident, found) || !Accepts(found.Data())) return false;
    if (!reposition) return true;
    Reposition(found, mark.RecNo);
    // Numbered from the bookmark's record: the numbering is the bookmark's own only when it
    // belongs to the current generation.
    if (mark.Generation != FGeneration) {
        ++FGeneration;
        FFromFound = true;
    }
    if (HoldsIdent(FCurIndex, mark.Ident)) return true;
    // Gone between the two readings: back to the active record.
    RepositionOnActive();
    return false;
}

void TSaDs::SetToRecord(const TSaRecBuf& buffer) {
    int i = buffer.RecNo - FTopRecNo;
    if (HoldsIdent(i, buffer.Ident)) {
        FCurIndex = i;
        return;
    }
    if (i = FindIdent(buffer.Ident); i >= 0) {
        FCurIndex = i;
        return;
    }
    // Out of the window and numbered otherwise since: a keyed table reads the record by its key
    // and reopens next to it.
    if (KeyedMode() && FIdent.ByKey() && !Pending()) {
        TSaRecord found(FRecSize, FLongOffsets);
        if (FetchByKey(buffer.Ident, found)) {
            Reposition(found, buffer.RecNo);
            ++FGeneration;
            FFromFound = true;
            return;
        }
    }
    StepGoto(buffer.RecNo);
}

void TSaDs::GetBookmarkData(const TRecordBuffer& buffer, TBookmark& data) {
    data = TSaBookmark{Buf(buffer).RecNo, FGeneration, Buf(buffer).Ident}.Encode();
}

void TSaDs::SetBookmarkData(TRecordBuffer& buffer, const TBookmark& data) {
    TSaBookmark mark;
    if (!TSaBookmark::Decode(data, mark)) return;
    Buf(buffer).RecNo = mark.RecNo;
    Buf(buffer).Ident = mark.Ident;
}

TBookmarkFlag TSaDs::GetBookmarkFlag(const TRecordBuffer& buffer) { return Buf(buffer).Flag; }

void TSaDs::SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) { Buf(buffer).Flag = flag; }

void TSaDs::InternalSetToRecord(TRecordBuffer& buffer) { SetToRecord(Buf(buffer)); }

void TSaDs::InternalGotoBookmark(const TBookmark& bookmark) {
    TSaBookmark mark;
    bool found = TSaBookmark::Decode(bookmark, mark) && SeekRecord(mark, true);
    CursorPosChanged();
    if (!found) throw EDatabaseError(DbConsts::SRecordNotFound);
}

bool TSaDs::BookmarkValid(const TBookmark& bookmark) {
    TSaBookmark mark;
    if (!TSaBookmark::Decode(bookmark, mark)) return false;
    bool valid = SeekRecord(mark, false);
    CursorPosChanged();
    return valid;
}

int TSaDs::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
    TSaBookmark x, y;
    if (!TSaBookmark::Decode(a, x) || !TSaBookmark::Decode(b, y)) return 0;
    if (x.Generation == y.Generation && x.RecNo != y.RecNo) return x.RecNo - y.RecNo;
    return TSaBookmark::Compare(x, y);
}
