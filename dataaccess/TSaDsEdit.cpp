// TSaDs: the writing half. Posts and deletes are recorded as changes against the window and sent
// at once (or kept, with Cached) as statements keyed by TblKeys through the update dataset.
#include "dataaccess/TSaDs.h"

#include "core/Text.h"
#include "dataaccess/SaException.h"
#include "dataaccess/SaMessages.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaTransaction.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Enables the change list for one post or delete outside cached mode and disables it again,
// discarding whatever was not committed.
struct TChangeScope {
    std::function<void()> Off;
    ~TChangeScope() {
        if (Off) Off();
    }
};

} // namespace

void TSaDs::SetCached(bool value) {
    if (value == FCached) return;
    FCached = value;
    if (value) {
        ChangesEnable();
    } else {
        ChangesCancel(true);
        FChangesOn = false;
    }
}

void TSaDs::ChangesEnable() { FChangesOn = true; }

void TSaDs::ChangesDisable() {
    ChangesCancel(false);
    FChangesOn = false;
}

// The cursor stands on the very record the buffer was read from, so that a change is keyed by
// that record's values and never by a neighbour's that took its number.
bool TSaDs::IsCurrentWindowRecord(const TSaRecBuf& buffer) const { return HoldsIdent(FCurIndex, buffer.Ident); }

TSaRecord* TSaDs::AttachChange(TSaRecord& windowRec) {
    TRecPtr change = NewRecord();
    change->InitNull(FSlotOffsets);
    change->Link = &windowRec;
    windowRec.Link = change.get();
    FChanges.push_back(std::move(change));
    return FChanges.back().get();
}

void TSaDs::RecordEdit(const TSaRecBuf& active) {
    if (!IsCurrentWindowRecord(active)) return;
    TSaRecord& rec = *FWindow[size_t(FCurIndex)];
    if (!rec.Link) {
        AttachChange(rec);
        rec.State |= TSaRecord::rsEdited;
    }
    rec.Link->CopyFrom(active.Data());
}

void TSaDs::RecordDelete() {
    if (FCurIndex < 0 || FCurIndex >= int(FWindow.size()) || !FWindow[size_t(FCurIndex)]) return;
    TSaRecord& rec = *FWindow[size_t(FCurIndex)];
    if (rec.State & TSaRecord::rsDeleted) return;
    if (rec.Link && (rec.State & TSaRecord::rsInserted)) {
        for (auto it = FChanges.begin(); it != FChanges.end(); ++it) {
            if (it->get() == rec.Link) {
                FChanges.erase(it);
                break;
            }
        }
        rec.Link = nullptr;
        rec.State |= TSaRecord::rsRemove;
        CompactWindow();
        return;
    }
    if (rec.Link) rec.Link->InitNull(FSlotOffsets);
    else AttachChange(rec);
    rec.State = (rec.State & ~uint32_t(TSaRecord::rsEdited | TSaRecord::rsInserted)) | TSaRecord::rsDeleted;
}

void TSaDs::RecordInsert(const TSaRecBuf& active) {
    if (FCurIndex == 0 && (FWindow.empty() || !FWindow[0])) FCurIndex = 1;
    if (FWindow.size() < 2) FWindow.resize(2);
    FCurIndex = std::clamp(FCurIndex, 0, int(FWindow.size()));
    TRecPtr rec = NewRecord();
    rec->InitNull(FSlotOffsets);
    rec->State = TSaRecord::rsInserted;
    TSaRecord& placed = *rec;
    FWindow.insert(FWindow.begin() + FCurIndex, std::move(rec));
    if (FCursorIdx >= FCurIndex) ++FCursorIdx;
    AttachChange(placed)->CopyFrom(active.Data());
}

void TSaDs::CompactWindow() {
    int removedBefore = 0;
    std::vector<TRecPtr> kept;
    for (int i = 0; i < int(FWindow.size()); ++i) {
        if (FWindow[size_t(i)] && (FWindow[size_t(i)]->State & TSaRecord::rsRemove)) {
            if (i < FCurIndex) ++removedBefore;
            if (i < FCursorIdx) --FCursorIdx;
            continue;
        }
        kept.push_back(std::move(FWindow[size_t(i)]));
    }
    FWindow = std::move(kept);
    if (FWindow.size() < 2) FWindow.resize(2);
    FCurIndex = std::clamp(FCurIndex - removedBefore, 0, int(FWindow.size()) - 1);
    FCursorIdx = std::clamp(FCursorIdx, 0, int(FWindow.size()) - 1);
}

void TSaDs::ChangesCommitLocal() {
    bool compact = false;
    for (auto& change : FChanges) {
        TSaRecord* rec = change->Link;
        if (!rec) continue;
        if (rec->State & TSaRecord::rsDeleted) {
            rec->State |= TSaRecord::rsRemove;
            compact = true;
        } else {
            rec->CopyFrom(change->Data());
            rec->State &= ~uint32_t(TSaRecord::rsEdited | TSaRecord::rsInserted | TSaRecord::rsDeleted);
        }
        rec->Link = nullptr;
    }
    FChanges.clear();
    if (compact) CompactWindow();
}

void TSaDs::ChangesCancel(bool resync) {
    bool pending = !FChanges.empty();
    bool compact = false;
    for (auto& change : FChanges) {
        TSaRecord* rec = change->Link;
        if (!rec) continue;
        if (rec->State & TSaRecord::rsInserted) {
            rec->State |= TSaRecord::rsRemove;
            compact = true;
        }
        rec->State &= ~uint32_t(TSaRecord::rsEdited | TSaRecord::rsInserted | TSaRecord::rsDeleted);
        rec->Link = nullptr;
    }
    FChanges.clear();
    if (compact) CompactWindow();
    if (resync && pending && !FWindow.empty() && Active()) {
        CursorPosChanged();
        Resync(0);
    }
}

TSaDs& TSaDs::UpdateDs() {
    if (!FUpdateDs) FUpdateDs = std::make_unique<TSaDs>();
    FUpdateDs->SetSaDb(FSaDb);
    return *FUpdateDs;
}

bool TSaDs::ChangesApply() {
    if (FChanges.empty()) return true;
    UpdateDs();
    bool ok = true;
    try {
        for (size_t i = 0; i < FChanges.size(); ++i) {
            TSaRecord* rec = FChanges[i]->Link;
            if (!rec) continue;
            FApplyIndex = int(i) + 1;
            TUpdateKind kind = (rec->State & TSaRecord::rsDeleted)    ? ukDelete
                               : (rec->State & TSaRecord::rsInserted) ? ukInsert
                                                                      : ukModify;
            TSaUpdateAction action = auaContinue;
            if (OnUpdateRecord) OnUpdateRecord(*this, *FUpdateDs, kind, action);
            if (action == auaContinue) ApplyImmediate();
            else if (action == auaStop) {
                ok = false;
                break;
            }
        }
    } catch (...) {
        FApplyIndex = 0;
        throw;
    }
    FApplyIndex = 0;
    if (FSaDb) FSaDb->CommitUnlessInTransaction();
    return ok;
}

std::string TSaDs::KeyCondition(const TSaRecord& old, std::vector<int>& keyCols) const {
    std::vector<int> cols;
    if (!Trim(FTblKeys).empty() && FOrder.Count() > 0) {
        for (int i = 0; i < FOrder.Count(); ++i) {
            const TSaOrderItem* item = FOrder.Items(i);
            if (item->IsKey() && item->ColumnIndex >= 0) cols.push_back(item->ColumnIndex);
        }
    } else {
        for (const TSaFieldDesc& col : FCols) cols.push_back(col.Index);
    }
    std::string text;
    for (int c : cols) {
        const TSaFieldDesc& col = FCols[size_t(c)];
        if (!text.empty()) text += " and ";
        if (TSaColumnSlot::IsNull(old.Data() + col.Offset)) {
            text += col.Name + " IS NULL";
        } else {
            text += col.Name + " = :W_" + col.Name;
            keyCols.push_back(c);
        }
    }
    return text;
}

void TSaDs::RunUpdate(const std::string& text, const std::vector<std::pair<int, const TSaRecord*>>& binds) {
    TSaDs& upd = UpdateDs();
    upd.SetQuerySql(text);
    for (size_t i = 0; i < binds.size(); ++i) {
        TSaParam* param = upd.ParamObject(int(i));
        if (!param) continue;
        const TSaFieldDesc& col = FCols[size_t(binds[i].first)];
        param->BindColumn(&col, binds[i].second->Data() + col.Offset);
    }
    upd.ExecSql();
}

void TSaDs::ApplyImmediate() {
    if (FDsType != dsTable || FApplyIndex <= 0 || FApplyIndex > int(FChanges.size()))
        RaiseSaError(SaException::ekCheck, 0, SaFormat(SaMsg::BadCallState, "TSaDs.ApplyImmediate"));
    TSaRecord& change = *FChanges[size_t(FApplyIndex - 1)];
    TSaRecord& old = *change.Link;
    const std::string& table = FTblNames;

    if (old.State & TSaRecord::rsInserted) {
        TSaTranslator translator = FSaDb ? FSaDb->Translator() : stNone;
        if (Options.Contains(soInsertInToCursor)) {
            for (const TSaFieldDesc& col : FCols)
                FStmt.WriteColumn(true, col.Index, translator, change.Data() + col.Offset);
            FStmt.PutRow();
            FStmt.RestoreCharLengths();
            for (const TSaFieldDesc& col : FCols) {
                // Long values are not given back by a put; the record keeps its own.
                if (col.IsLong) continue;
                FStmt.ReadColumn(true, col.Index, translator, change.Data() + col.Offset);
            }
            return;
        }
        std::string names, markers;
        std::vector<std::pair<int, const TSaRecord*>> binds;
        for (const TSaFieldDesc& col : FCols) {
            if (!names.empty()) {
                names += ", ";
                markers += ", ";
            }
            names += col.Name;
            markers += ":U_" + col.Name;
            binds.emplace_back(col.Index, &change);
        }
        RunUpdate("INSERT INTO " + table + " ( " + names + " ) VALUES ( " + markers + " )", binds);
        return;
    }

    std::vector<int> keyCols;
    std::string where = KeyCondition(old, keyCols);
    std::vector<std::pair<int, const TSaRecord*>> binds;
    if (old.State & TSaRecord::rsDeleted) {
        for (int c : keyCols) binds.emplace_back(c, &old);
        RunChecked("DELETE FROM " + table + " WHERE " + where, binds, SaMsg::DeleteNoRow, SaMsg::DeleteManyRows);
        return;
    }

    std::string set;
    std::vector<int> changedCols;
    for (const TSaFieldDesc& col : FCols) {
        const uint8_t* a = old.Data() + col.Offset;
        const uint8_t* b = change.Data() + col.Offset;
        bool changed;
        if (TSaColumnSlot::IsNull(a) != TSaColumnSlot::IsNull(b)) changed = true;
        else if (TSaColumnSlot::IsNull(a)) changed = false;
        else if (col.IsLong) changed = TSaColumnSlot::Bytes(a) != TSaColumnSlot::Bytes(b);
        else changed = std::memcmp(a + 1, b + 1, size_t(col.SlotSize - 1)) != 0;
        if (!changed) continue;
        if (!set.empty()) set += ", ";
        set += col.Name + " = :U_" + col.Name;
        binds.emplace_back(col.Index, &change);
        changedCols.push_back(col.Index);
    }
    if (set.empty()) return;
    for (int c : keyCols) binds.emplace_back(c, &old);
    where += UnchangedSinceRead(old, changedCols, keyCols, binds);
    RunChecked("UPDATE " + table + " SET " + set + " WHERE " + where, binds, SaMsg::UpdateNoRow, SaMsg::UpdateManyRows);
}

// When the row is found by its key, another desk may have changed it since it was read: the
// columns about to be written must still hold the values read, so that the other desk's change is
// refused like a deleted row rather than silently overwritten. Long values are never compared
// through parameters; dates and times are left out too, as a database file keeps them as text
// whose form depends on how they were written.
std::string TSaDs::UnchangedSinceRead(const TSaRecord& old, const std::vector<int>& changedCols,
                                      const std::vector<int>& keyCols,
                                      std::vector<std::pair<int, const TSaRecord*>>& binds) const {
    if (Trim(FTblKeys).empty() || FOrder.Count() == 0) return {}; // every column is in the condition
    std::string text;
    for (int c : changedCols) {
        const TSaFieldDesc& col = FCols[size_t(c)];
        bool comparable =
            !col.IsLong && col.FieldType != ftDate && col.FieldType != ftTime && col.FieldType != ftDateTime;
        if (!comparable || std::find(keyCols.begin(), keyCols.end(), c) != keyCols.end()) continue;
        if (TSaColumnSlot::IsNull(old.Data() + col.Offset)) {
            text += " and " + col.Name + " IS NULL";
        } else {
            text += " and " + col.Name + " = :O_" + col.Name;
            binds.emplace_back(c, &old);
        }
    }
    return text;
}

void TSaDs::RunChecked(const std::string& text, const std::vector<std::pair<int, const TSaRecord*>>& binds,
                       const char* noRow, const char* manyRows) {
    // Outside the program's own transaction the statement runs in one of its own, so that a
    // statement that hit several rows is undone rather than committed.
    std::optional<TSaTransaction> transaction;
    if (FSaDb) transaction.emplace(FSaDb->DbBase());
    RunUpdate(text, binds);
    int rows = FUpdateDs->RowsAffected();
    if (rows != 1) RaiseSaError(SaException::ekCheck, 0, rows == 0 ? noRow : manyRows);
    if (transaction) transaction->Commit();
}

void TSaDs::InternalPost() {
    TDataSet::InternalPost();
    FRefreshAfterPost = false;
    FPosted.reset();
    TRecordBuffer* active = ActiveBuffer();
    if (State() == dsEdit && (!active || !IsCurrentWindowRecord(Buf(*active))))
        RaiseSaError(SaException::ekCheck, 0, SaMsg::UpdateNoRow);
    if (!active) return;
    TChangeScope scope;
    if (!FCached) {
        ChangesEnable();
        scope.Off = [this] { ChangesDisable(); };
    }
    if (State() == dsInsert) RecordInsert(Buf(*active));
    else RecordEdit(Buf(*active));
    if (!FCached) {
        if (ChangesApply()) ChangesCommitLocal();
        FRefreshAfterPost = KeyedMode();
        FCursorStale = true;
        // The refresh after the post finds the record at its new place, also when the record
        // filter event now hides it and the platform has moved on to a neighbour.
        if (FRefreshAfterPost && FCurIndex >= 0 && FCurIndex < int(FWindow.size()) && FWindow[size_t(FCurIndex)]) {
            FPosted = NewRecord();
            FPosted->CopyFrom(FWindow[size_t(FCurIndex)]->Data());
        }
    }
}

void TSaDs::InternalDelete() {
    TRecordBuffer* active = ActiveBuffer();
    if (!active || !IsCurrentWindowRecord(Buf(*active))) RaiseSaError(SaException::ekCheck, 0, SaMsg::DeleteNoRow);
    TChangeScope scope;
    if (!FCached) {
        ChangesEnable();
        scope.Off = [this] { ChangesDisable(); };
    }
    RecordDelete();
    if (!FCached) {
        // Neighbours on both sides in the window, so that the next record takes the deleted one's
        // place and the window still shows whether records lie before it.
        for (int guard = 0; guard < 4 && FCurIndex >= int(FWindow.size()) - 1 && FWindow.back(); ++guard)
            if (ScrollForward() != 0) break;
        for (int guard = 0; guard < 4 && FCurIndex == 0 && !FWindow.empty() && FWindow.front(); ++guard)
            if (ScrollBackward() != 0) break;
        if (ChangesApply()) ChangesCommitLocal();
        FCursorStale = true;
    }
}

void TSaDs::DoAfterPost() {
    if (FRefreshAfterPost) {
        FRefreshAfterPost = false;
        Refresh();
    }
    TDataSet::DoAfterPost();
}
