/*
 * Keeps a sliding window of record buffers over a cursor that a derived class moves, and runs
 * browsing, editing and searching on top of it. Movement and editing settle pending edits first,
 * then reposition the cursor and refill the window through GetNextRecord and GetPriorRecord, and
 * finally send a DataEvent to the attached sources. ActiveRec, BufRecordCount and CurrentRecord
 * describe the same buffer array, so code that rotates or drops buffers has to adjust them
 * together. Resync rebuilds the window from wherever the cursor stands, which is why its callers
 * place the cursor first.
 */
#include "db/TDataSet.h"

#include "core/Text.h"
#include "db/DbConsts.h"
#include "db/EAbort.h"
#include "db/TDataLink.h"
#include "db/TDataSource.h"

#include <algorithm>

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
    // The concrete part is gone: free what the base holds without calling back into it.
    Buffers.clear();
    // With no buffers left, UpdateBufferCount returns at once, so a source that detaches below
    // cannot lead to AllocRecordBuffer, which is pure virtual here.
    WindowSize = 0;
    BufRecordCount = 0;
    CurState = dsInactive;
    // The loop walks a copy because RemoveDataSource erases from DataSources.
    for (TDataSource* source : std::vector<TDataSource*>(DataSources)) source->SetDataSet(nullptr);
    FieldList.clear();
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError(DbConsts::SDataSetClosed);
}

// --- Opening and closing ---

void TDataSet::SetActive(bool value) {
    if (Active() == value) return;
    if (value) {
        Fire(BeforeOpen);
        OpenCursor();
        // The state changes after the cursor, fields and first records are ready, so links told of
        // the opening find a filled window. If OpenCursor throws, the dataset is still inactive.
        SetState(dsBrowse);
        Fire(AfterOpen);
        if (!IsEmpty()) Fire(AfterScroll);
    } else {
        if (!Destroying) Fire(BeforeClose);
        // The reverse order of opening: links hear of the closing while the fields still exist,
        // and CloseCursor destroys them afterwards.
        SetState(dsInactive);
        CloseCursor();
        if (!Destroying) Fire(AfterClose);
    }
}

void TDataSet::CloseForDestruction() {
    Destroying = true;
    SetActive(false);
}

void TDataSet::OpenCursor() {
    try {
        InternalInitFieldDefs();
        InternalOpen();
        // InternalOpen may already have made the fields; they are built from the definitions just
        // when it did not.
        if (FieldList.empty()) CreateFields();
        int count = 1;
        for (TDataSource* source : DataSources)
            for (TDataLink* link : source->Links) count = std::max(count, link->BufferCount());
        Buffers.clear();
        // The loop bound is inclusive to make room for the spare: links asking for 3 and 8 rows
        // give a window of 8 and 9 buffers.
        for (int i = 0; i <= count; ++i) Buffers.push_back(AllocRecordBuffer());
        WindowSize = count;
        ClearBuffers();
        GetNextRecords();
        // Reading the first record cleared the flag in ActivateBuffers, yet the dataset stands at
        // its start. With no records both flags are still true from ClearBuffers.
        AtBof = true;
    } catch (...) {
        // A second failure during cleanup is swallowed so that the caller gets the error that
        // stopped the opening.
        try {
            CloseCursor();
        } catch (...) {}
        throw;
    }
}

// Buffers and fields are released on both paths, so an exception from InternalClose still leaves
// the base empty before it travels on.
void TDataSet::CloseCursor() {
    FilterBuf = nullptr;
    try {
        InternalClose();
    } catch (...) {
        Buffers.clear();
        WindowSize = 0;
        ClearBuffers();
        DestroyFields();
        throw;
    }
    Buffers.clear();
    WindowSize = 0;
    ClearBuffers();
    DestroyFields();
}

void TDataSet::CreateFields() {
    FieldList.clear();
    for (int i = 0; i < Defs.Count(); ++i) FieldList.push_back(std::make_unique<TField>(*this, Defs[i], i));
}

void TDataSet::DestroyFields() { FieldList.clear(); }

TField* TDataSet::FindField(const std::string& name) const {
    for (const auto& field : FieldList)
        if (SameTextAscii(field->FieldName(), name)) return field.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
    TField* field = FindField(name);
    if (!field) throw EDatabaseError(DbFormat(DbConsts::SFieldNotFound, {name}));
    return *field;
}

// --- States and notifications ---

void TDataSet::SetState(TDataSetState state) {
    if (CurState == state) return;
    CurState = state;
    // Each real state change starts unmodified; setting the state it already has returns earlier
    // and keeps the flag.
    IsModified = false;
    DataEvent(deUpdateState);
}

// Writes the state directly, so the modified flag survives and no deUpdateState goes out. Raising
// DisableCount mutes DataEvent meanwhile; every call needs a matching RestoreState, on the
// exception path too, or the controls stay muted.
TDataSetState TDataSet::SetTempState(TDataSetState state) {
    TDataSetState old = CurState;
    CurState = state;
    ++DisableCount;
    return old;
}

// Unlike EnableControls, lowering the count here sends nothing, as the links were never told of
// the temporary state.
void TDataSet::RestoreState(TDataSetState state) {
    CurState = state;
    --DisableCount;
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int info) {
    if (event == deFieldChange && field) {
        // The record is marked before OnChange runs, so a handler already sees Modified as true.
        // Both steps happen even while controls are disabled.
        if (CurState == dsEdit || CurState == dsInsert) SetModified(true);
        if (field->OnChange) field->OnChange(*field);
    }
    // Closing reaches the links even while controls are disabled: they must let go of the fields,
    // which the dataset is about to destroy.
    bool closing = event == deUpdateState && CurState == dsInactive;
    if (!ControlsDisabled() || closing) {
        // A notified source may cause others to be attached or detached. The copy keeps the
        // iteration valid, and the lookup skips a source that has left the list since.
        for (TDataSource* source : std::vector<TDataSource*>(DataSources))
            if (std::find(DataSources.begin(), DataSources.end(), source) != DataSources.end())
                source->DataEvent(event, field, info);
    }
    // Remembers that a plain record change will not be enough when the controls are enabled again.
    if (ControlsDisabled() && (closing || event == deLayoutChange)) EnableEvent = deLayoutChange;
}

void TDataSet::DisableControls() {
    // The outermost call alone records the state and resets the pending event; nested calls just
    // count.
    if (DisableCount == 0) {
        DisableState = CurState;
        EnableEvent = deDataSetChange;
    }
    ++DisableCount;
}

void TDataSet::EnableControls() {
    // A surplus call is ignored, so the count cannot go negative.
    if (DisableCount == 0) return;
    if (--DisableCount > 0) return;
    // The links compare the state themselves; a dataset closed and reopened meanwhile becomes
    // active for them again here.
    DataEvent(deUpdateState);
    // Skipped when the dataset was closed at the time of disabling or is closed now; the state
    // event above then says it all. Open, disabled, closed and reopened sends deLayoutChange,
    // because the closing set EnableEvent.
    if (DisableState != dsInactive && CurState != dsInactive) DataEvent(EnableEvent);
}

bool TDataSet::FilterRecord(TRecordBuffer& buffer) {
    if (!OnFilterRecord) return true;
    TDataSetState saved = SetTempState(dsFilter);
    // The previous buffer is kept so that a filter call made during another one puts the outer
    // record back.
    TRecordBuffer* savedBuffer = FilterBuf;
    FilterBuf = &buffer;
    bool accept = true;
    try {
        OnFilterRecord(*this, accept);
    } catch (...) {
        FilterBuf = savedBuffer;
        RestoreState(saved);
        throw;
    }
    FilterBuf = savedBuffer;
    RestoreState(saved);
    return accept;
}

// --- Data sources and buffer count ---

void TDataSet::AddDataSource(TDataSource* source) {
    DataSources.push_back(source);
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    DataSources.erase(std::remove(DataSources.begin(), DataSources.end(), source), DataSources.end());
    UpdateBufferCount();
}

void TDataSet::UpdateBufferCount() {
    // A closed dataset has no buffers to resize; OpenCursor counts the links' wishes itself.
    if (Buffers.empty()) return;
    int count = 1;
    for (TDataSource* source : DataSources)
        for (TDataLink* link : source->Links) count = std::max(count, link->BufferCount());
    SetBufferCount(count);
}

// Links hold an index into Buffers, so when the buffers shift by some rows, the active links'
// first row must shift equally to keep showing the same records.
void TDataSet::AdjustLinksFirstRecord(int delta) {
    if (delta == 0) return;
    for (TDataSource* source : DataSources)
        for (TDataLink* link : source->Links)
            if (link->Active()) link->FirstRecord += delta;
}

void TDataSet::SetBufferCount(int count) {
    if (count == WindowSize) return;
    int delta = 0;
    if (count < WindowSize && BufRecordCount > 0) {
        // The smaller window keeps the rows the remaining links show, as far as it can while it
        // holds the active record: records go from the start up to the first row any link shows,
        // the rest from the end.
        int start = ActiveRec;
        for (TDataSource* source : DataSources)
            for (TDataLink* link : source->Links)
                if (link->Active()) start = std::min(start, link->FirstRecord);
        // Number of rows dropped from the top. With ActiveRec 7, a link starting at 5 and a new
        // size of 4, the range is 4 to 7 and delta is 5, leaving the active record in row 2. A
        // link starting at 2 would give 4, which puts the active record in the last row.
        delta = std::clamp(start, std::max(0, ActiveRec - count + 1), ActiveRec);
    }
    if (delta > 0) {
        std::rotate(Buffers.begin(), Buffers.begin() + delta, Buffers.end());
        ActiveRec -= delta;
        BufRecordCount -= delta;
        // If the cursor's row was dropped, its position becomes unknown and the next
        // SetCurrentRecord places it anew.
        CurrentRecord = CurrentRecord >= delta ? CurrentRecord - delta : -1;
    }
    if (count < WindowSize) {
        // Cuts from the end, which after the rotation holds the dropped top rows and surplus
        // bottom rows; one spare remains.
        Buffers.resize(count + 1);
    } else {
        while (static_cast<int>(Buffers.size()) < count + 1) Buffers.push_back(AllocRecordBuffer());
    }
    WindowSize = count;
    if (BufRecordCount > count) BufRecordCount = count;
    if (CurrentRecord >= BufRecordCount) CurrentRecord = -1;
    AdjustLinksFirstRecord(-delta);
    if (CurState != dsInactive && BufRecordCount > 0 && IsCursorOpen()) {
        // Free rows are filled downward first, then upward. Records added on top push the others
        // down, so the links move by the number GetPriorRecords returns.
        GetNextRecords();
        AdjustLinksFirstRecord(GetPriorRecords());
    }
    // Each link takes its place in the new window again (showing as many rows as there are) and
    // shows them.
    if (CurState != dsInactive) DataEvent(deDataSetChange);
}

TRecordBuffer* TDataSet::ActiveBuffer() const {
    return ActiveRec < BufRecordCount ? Buffers[ActiveRec].get() : nullptr;
}

// --- The window of buffers ---

void TDataSet::ClearBuffers() {
    // The buffers stay allocated; just the bookkeeping is reset, and an empty window counts as
    // both start and end.
    BufRecordCount = 0;
    ActiveRec = 0;
    CurrentRecord = -1;
    AtBof = true;
    AtEof = true;
}

// Declares Buffers[0] the single, active record. Callers put the record there first, set
// CurrentRecord themselves and raise AtBof or AtEof again where it applies.
void TDataSet::ActivateBuffers() {
    BufRecordCount = 1;
    ActiveRec = 0;
    AtBof = false;
    AtEof = false;
}

// Moves one buffer and slides those between by one place: 0 to 3 turns A B C D into B C D A, and 3
// to 0 turns it into D A B C. Pointers move, not contents, so references to a TRecordBuffer stay
// valid.
void TDataSet::MoveBuffer(int from, int to) {
    if (from < to) std::rotate(Buffers.begin() + from, Buffers.begin() + from + 1, Buffers.begin() + to + 1);
    else if (from > to) std::rotate(Buffers.begin() + to, Buffers.begin() + from, Buffers.begin() + from + 1);
}

void TDataSet::SetCurrentRecord(int index) {
    if (CurrentRecord == index) return;
    TRecordBuffer& buffer = *Buffers[index];
    // The flag decides how to reach the row: a record goes by its own buffer, while a new row in
    // an empty dataset or at the end has no record and stands for a crack.
    switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted: InternalSetToRecord(buffer); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
    }
    CurrentRecord = index;
}

void TDataSet::UpdateCursorPos() {
    if (BufRecordCount > 0) SetCurrentRecord(ActiveRec);
}

// Reads the record after the last buffered one into the window (shifting it when full).
bool TDataSet::GetNextRecord() {
    TGetMode mode = gmNext;
    if (BufRecordCount > 0) {
        SetCurrentRecord(BufRecordCount - 1);
        if (CurState == dsInsert && CurrentRecord == ActiveRec && GetBookmarkFlag(*Buffers[ActiveRec]) == bfCurrent)
            mode = gmCurrent;
    }
    // Reads into the first buffer past the held records, so a failed read leaves the window's rows
    // intact.
    bool ok = GetRecord(*Buffers[BufRecordCount], mode, true) == grOK;
    if (ok) {
        // While the window has room, counting the buffer in is enough. When full, the first buffer
        // goes to the end as the new spare: A B C with D read becomes B C D. ActiveRec keeps its
        // index and so names the following record, which MoveBy relies on.
        if (BufRecordCount == 0) ActivateBuffers();
        else if (BufRecordCount < WindowSize) ++BufRecordCount;
        else MoveBuffer(0, BufRecordCount);
        CurrentRecord = BufRecordCount - 1;
    } else {
        // After a failed read the cursor may stand on a crack, so its row is forgotten.
        CursorPosChanged();
    }
    return ok;
}

// Reads the record before the first buffered one into the window (shifting it when full).
bool TDataSet::GetPriorRecord() {
    if (BufRecordCount > 0) SetCurrentRecord(0);
    bool ok = GetRecord(*Buffers[BufRecordCount], gmPrior, true) == grOK;
    if (ok) {
        if (BufRecordCount == 0) {
            ActivateBuffers();
        } else {
            MoveBuffer(BufRecordCount, 0);
            // With room left, all rows slid down by one, so ActiveRec follows to keep the same
            // record active. In a full window the index stays and names the record before; the old
            // last row becomes the spare.
            if (BufRecordCount < WindowSize) {
                ++BufRecordCount;
                ++ActiveRec;
            }
        }
        CurrentRecord = 0;
    } else {
        CursorPosChanged();
    }
    return ok;
}

// Stops at a full window, so it never pushes a row out, or at the last record.
int TDataSet::GetNextRecords() {
    int n = 0;
    while (BufRecordCount < WindowSize && GetNextRecord()) ++n;
    return n;
}

int TDataSet::GetPriorRecords() {
    int n = 0;
    while (BufRecordCount < WindowSize && GetPriorRecord()) ++n;
    return n;
}

void TDataSet::Resync(unsigned mode) {
    if (Buffers.empty()) return;
    TRecordBuffer& spare = *Buffers[BufRecordCount];
    if (mode & rmExact) {
        CursorPosChanged();
        // The exact mode accepts no neighbour: if the cursor's record cannot be read, the caller
        // gets an error and the window stays as it was.
        if (GetRecord(spare, gmCurrent, true) != grOK) throw EDatabaseError(DbConsts::SRecordNotFound);
    } else if (GetRecord(spare, gmCurrent, false) != grOK && GetRecord(spare, gmNext, false) != grOK &&
               GetRecord(spare, gmPrior, false) != grOK) {
        // Neither the current, the next nor the prior record could be read, so the dataset is
        // shown as empty.
        ClearBuffers();
        DataEvent(deDataSetChange);
        return;
    }
    // Rows wanted above the record: 3 for a centred window of 7, 1 for one of 4. Otherwise the
    // record keeps its former row.
    int count = (mode & rmCenter) ? (WindowSize - 1) / 2 : ActiveRec;
    // The buffer just read moves to the front before ActivateBuffers resets the count that locates
    // it.
    MoveBuffer(BufRecordCount, 0);
    ActivateBuffers();
    CurrentRecord = 0;
    try {
        while (count > 0 && GetPriorRecord()) --count;
        GetNextRecords();
        // Near the end of the data too few records follow, so the rest is filled from above. In a
        // window of 5 centred with one record following, 2 prior, 1 next and then 1 more prior
        // record put the active one in row 3.
        GetPriorRecords();
    } catch (...) {
        // The old window is already gone, so the links must redraw what was read before the error
        // goes on.
        DataEvent(deDataSetChange);
        throw;
    }
    DataEvent(deDataSetChange);
}

// --- Navigation ---

void TDataSet::First() {
    CheckBrowseMode();
    Fire(BeforeScroll);
    ClearBuffers();
    try {
        InternalFirst();
        // The first read makes the record active in row 0; GetNextRecords then adds rows below
        // without moving it.
        GetNextRecord();
        GetNextRecords();
    } catch (...) {
        AtBof = true;
        DataEvent(deDataSetChange);
        throw;
    }
    AtBof = true;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

void TDataSet::Last() {
    CheckBrowseMode();
    Fire(BeforeScroll);
    ClearBuffers();
    try {
        InternalLast();
        // The last record starts in row 0, and each prior record read pushes it down, so it ends
        // in the lowest filled row.
        GetPriorRecord();
        GetPriorRecords();
    } catch (...) {
        AtEof = true;
        DataEvent(deDataSetChange);
        throw;
    }
    AtEof = true;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    int moved = 0;
    // Tested after CheckBrowseMode, since posting or cancelling resyncs the window and clears the
    // end flags.
    if (!((distance > 0 && !AtEof) || (distance < 0 && !AtBof))) return 0;
    Fire(BeforeScroll);
    AtBof = false;
    AtEof = false;
    // How far the buffered records shifted in the window; the links follow it.
    int shift = 0;
    try {
        for (; distance > 0; --distance, ++moved) {
            if (ActiveRec < BufRecordCount - 1) {
                ++ActiveRec;
                continue;
            }
            // Must be read before the fetch, which changes BufRecordCount when there was room.
            bool full = BufRecordCount >= WindowSize;
            if (!GetNextRecord()) {
                // Only completed steps count: MoveBy(5) on the last record returns 0, but Eof
                // becomes true and AfterScroll still fires.
                AtEof = true;
                break;
            }
            // A full window rolled by one row. With 3 full rows and row 1 active, MoveBy(3) steps
            // once inside the window and fetches twice, giving shift -2 and row 2.
            if (full) --shift;
            // Steps just when the fetch added a row; after a roll the last row already holds the
            // new record.
            if (ActiveRec < BufRecordCount - 1) ++ActiveRec;
        }
        for (; distance < 0; ++distance, --moved) {
            if (ActiveRec > 0) {
                --ActiveRec;
                continue;
            }
            bool full = BufRecordCount >= WindowSize;
            if (!GetPriorRecord()) {
                AtBof = true;
                break;
            }
            if (full) ++shift;
            if (ActiveRec > 0) --ActiveRec;
        }
    } catch (...) {
        // Rows may have shifted before the failure, and the links need that amount to stay
        // aligned.
        DataEvent(deDataSetScroll, nullptr, shift);
        throw;
    }
    DataEvent(deDataSetScroll, nullptr, shift);
    Fire(AfterScroll);
    return moved;
}

// --- Editing ---

void TDataSet::UpdateRecord() {
    if (CurState != dsEdit && CurState != dsInsert) throw EDatabaseError(DbConsts::SNotEditing);
    DataEvent(deUpdateRecord);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (CurState == dsEdit || CurState == dsInsert) {
        // Controls write their edits first, as this may set IsModified and so decide between
        // posting and cancelling.
        UpdateRecord();
        if (IsModified) Post();
        else Cancel();
    }
}

template <typename Op> void TDataSet::CheckOperation(Op op, const TDataSetErrorEvent& onError) {
    for (;;) {
        try {
            // Repeated on each attempt, because a failed operation or the error handler may have
            // moved the cursor.
            UpdateCursorPos();
            op();
            return;
        } catch (EDatabaseError& e) {
            // Without a handler the error passes on. A handler that chooses neither daFail nor
            // daAbort makes the loop try again.
            TDataAction action = daFail;
            if (onError) onError(*this, e, action);
            if (action == daFail) throw;
            if (action == daAbort) throw EAbort();
        }
    }
}

void TDataSet::InitRecord(TRecordBuffer& buffer) {
    InternalInitRecord(buffer);
    SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    // Checked before any buffer is touched, so a refusal leaves the window unchanged.
    if (!CanModify()) throw EDatabaseError(DbConsts::SDataSetReadOnly);
    Fire(BeforeInsert);
    Fire(BeforeScroll);
}

void TDataSet::EndInsertAppend() {
    SetState(dsInsert);
    try {
        Fire(OnNewRecord);
    } catch (...) {
        // The new row's buffer still tells where it was placed, so the cursor goes there before
        // Resync rebuilds the window without the row.
        UpdateCursorPos();
        SetState(dsBrowse);
        Resync(0);
        throw;
    }
    // Defaults set by OnNewRecord do not count as changes, so leaving an untouched new record
    // cancels it instead of posting.
    IsModified = false;
    DataEvent(deDataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Insert() {
    BeginInsertAppend();
    // Taken before the rotation, which puts an empty buffer in the active row.
    TBookmark current = GetBookmark();
    // The new row takes the active place and pushes the rest down: with A B C full and B active,
    // the window becomes A, new, B, and C's buffer is the spare.
    MoveBuffer(BufRecordCount, ActiveRec);
    CursorPosChanged();
    TRecordBuffer& buffer = *Buffers[ActiveRec];
    InitRecord(buffer);
    if (BufRecordCount == 0) SetBookmarkFlag(buffer, bfBOF);
    else SetBookmarkData(buffer, current);
    if (BufRecordCount < WindowSize) ++BufRecordCount;
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append() {
    BeginInsertAppend();
    ClearBuffers();
    TRecordBuffer& buffer = *Buffers[0];
    InitRecord(buffer);
    // This flag makes SetCurrentRecord go to InternalLast, so GetPriorRecords fills the rows above
    // with the dataset's last records. In a window of 3 the new row ends at index 2.
    SetBookmarkFlag(buffer, bfEOF);
    BufRecordCount = 1;
    AtBof = false;
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Edit() {
    if (CurState == dsEdit || CurState == dsInsert) return;
    if (BufRecordCount == 0) {
        // There is no record to change in an empty dataset, so editing starts a new one.
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify()) throw EDatabaseError(DbConsts::SDataSetReadOnly);
    Fire(BeforeEdit);
    // Runs before the state change, so a failure leaves the dataset browsing.
    CheckOperation([this] { InternalEdit(); }, OnEditError);
    SetState(dsEdit);
    DataEvent(deRecordChange);
    Fire(AfterEdit);
}

void TDataSet::Post() {
    UpdateRecord();
    DataEvent(deCheckBrowseMode);
    // Fires after the controls have written their edits, so the handler sees the values about to
    // be stored. An exception here or in the posting leaves the edit or insert state in place.
    Fire(BeforePost);
    CheckOperation([this] { InternalPost(); }, OnPostError);
    SetState(dsBrowse);
    Resync(0);
    DoAfterPost();
}

// An override that still wants the required-field check must call this or CheckRequiredFields.
void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::CheckRequiredFields() {
    // Stops at the first missing value in field order; read-only fields are exempt even when
    // required.
    for (const auto& field : FieldList)
        if (field->Required() && !field->ReadOnly() && field->IsNull())
            throw EDatabaseError(DbFormat(DbConsts::SFieldRequired, {field->DisplayName()}));
}

void TDataSet::Cancel() {
    if (CurState != dsEdit && CurState != dsInsert) return;
    DataEvent(deCheckBrowseMode);
    Fire(BeforeCancel);
    // Saved now because SetState below overwrites it; dropping a new row also counts as a scroll.
    bool wasInsert = CurState == dsInsert;
    if (wasInsert) Fire(BeforeScroll);
    // Done while the row's buffer is still in the window; Resync then starts from that place and
    // picks a neighbour if no record is there.
    UpdateCursorPos();
    InternalCancel();
    SetState(dsBrowse);
    Resync(0);
    Fire(AfterCancel);
    if (wasInsert) Fire(AfterScroll);
}

void TDataSet::Delete() {
    CheckActive();
    if (CurState == dsInsert) {
        Cancel();
        return;
    }
    if (BufRecordCount == 0) throw EDatabaseError(DbConsts::SDataSetEmpty);
    DataEvent(deCheckBrowseMode);
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    CheckOperation([this] { InternalDelete(); }, OnDeleteError);
    // Deleting during an edit ends the edit too. Resync then takes the record at the cursor, else
    // the next, else the prior one.
    SetState(dsBrowse);
    Resync(0);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    // The refresh and the Resync after it both start from the active record, not from where
    // fetching left the cursor.
    UpdateCursorPos();
    InternalRefresh();
    Resync(0);
}

// --- Bookmarks and searching ---

bool TDataSet::BookmarkAvailable() {
    // The emptiness test must come before the buffer access. New rows carry another flag, so
    // GetBookmark returns an empty bookmark for them.
    return Active() && !IsEmpty() && GetBookmarkFlag(*Buffers[ActiveRec]) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() {
    TBookmark bookmark;
    if (BookmarkAvailable()) GetBookmarkData(*Buffers[ActiveRec], bookmark);
    return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    // An empty bookmark is ignored before any pending edit is settled or event fired.
    if (bookmark.empty()) return;
    CheckBrowseMode();
    Fire(BeforeScroll);
    InternalGotoBookmark(bookmark);
    Resync(rmExact | rmCenter);
    Fire(AfterScroll);
}

bool TDataSet::BookmarkValid(const TBookmark&) { return false; }

int TDataSet::CompareBookmarks(const TBookmark&, const TBookmark&) { return 0; }

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField&, TBlobStreamMode) { return nullptr; }

namespace {

bool FieldMatches(const TField& field, const TVariant& key, TLocateOptions options) {
    TVariant value = field.AsVariant();
    // Null matches Null and nothing else, not even an empty text.
    if (key.IsNull() || value.IsNull()) return key.IsNull() && value.IsNull();
    // Other types compare as variants, so the options have no effect on them.
    if (field.DataType() != ftString && field.DataType() != ftMemo) return value == key;
    std::string text = value.AsString(), wanted = key.AsString();
    if (options & loCaseInsensitive) {
        text = AnsiUpperCase(text);
        wanted = AnsiUpperCase(wanted);
    }
    // The key must be a prefix: "Smi" finds "Smith", while a text shorter than the key fails. An
    // empty key matches any text that is not Null.
    if (options & loPartialKey) return text.compare(0, wanted.size(), wanted) == 0;
    return text == wanted;
}

} // namespace

bool TDataSet::Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    std::vector<TField*> fields;
    size_t start = 0;
    // Splits at semicolons and skips blank parts: "A; B" gives A and B. An unknown name raises
    // before the cursor moves.
    while (start <= keyFields.size()) {
        size_t end = keyFields.find(';', start);
        if (end == std::string::npos) end = keyFields.size();
        std::string name = Trim(keyFields.substr(start, end - start));
        if (!name.empty()) fields.push_back(&FieldByName(name));
        start = end + 1;
    }
    if (fields.empty()) return false;
    auto keyOf = [&](size_t i) {
        // One value serves all fields; with several, a field without its own value is compared
        // with Null.
        if (keyValues.size() == 1) return keyValues[0];
        return i < keyValues.size() ? keyValues[i] : TVariant::Null();
    };
    // Walk the cursor through the spare buffer, reading each candidate as the filter does; the
    // window and the controls see only the outcome.
    TRecordBuffer& spare = *Buffers[WindowSize];
    bool found = false;
    // The search takes the cursor away from the window's rows. After a miss it stays unknown, so
    // the next fetch or edit returns it to the row it needs.
    CursorPosChanged();
    InternalFirst();
    while (!found && GetRecord(spare, gmNext, true) == grOK) {
        TDataSetState saved = SetTempState(dsFilter);
        TRecordBuffer* savedBuffer = FilterBuf;
        FilterBuf = &spare;
        try {
            found = true;
            for (size_t i = 0; i < fields.size() && found; ++i) found = FieldMatches(*fields[i], keyOf(i), options);
        } catch (...) {
            FilterBuf = savedBuffer;
            RestoreState(saved);
            throw;
        }
        FilterBuf = savedBuffer;
        RestoreState(saved);
    }
    if (found) {
        Fire(BeforeScroll);
        // The cursor still stands on the match, so the window is rebuilt around that very record.
        Resync(rmExact | rmCenter);
        Fire(AfterScroll);
    }
    return found;
}
