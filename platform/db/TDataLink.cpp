/*
 * Connects a control to a dataset through a data source and keeps a window of Buffers rows over
 * the dataset's record buffers. Notifications enter through DataEvent, which first brings the
 * link's state or window up to date and then calls the matching handler. FirstRecord is the buffer
 * index of the window's top row, and Reposition keeps the active record inside the window.
 * UpdateState derives the active and editing flags and reports only their changes.
 */
#include "db/TDataLink.h"

#include "db/TDataSet.h"
#include "db/TDataSource.h"

#include <algorithm>

TDataLink::~TDataLink() {
    // No notification reaches the derived part, which is gone already.
    IsActive = false;
    IsEditing = false;
    if (Source) {
        TDataSource* source = Source;
        Source = nullptr;
        source->RemoveDataLink(this);
    }
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == Source) return;
    if (Source) {
        TDataSource* old = Source;
        // Cleared before the old source is told, so a call back into this link finds it already
        // detached.
        Source = nullptr;
        old->RemoveDataLink(this);
    }
    Source = source;
    if (Source) Source->AddDataLink(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return Source ? Source->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool value) {
    if (value == IsReadOnly) return;
    IsReadOnly = value;
    UpdateState();
}

void TDataLink::UpdateState() {
    TDataSetState state = Source ? Source->State() : dsInactive;
    bool active = state != dsInactive && DataSet();
    if (active != IsActive) {
        // Flag and window are set before the handler runs, so it can already read rows, and a
        // nested UpdateState doesn't report the same change twice.
        IsActive = active;
        if (active) {
            FirstRecord = 0;
            Reposition(0);
        }
        ActiveChanged();
    }
    bool editing = IsActive && !IsReadOnly && (state == dsEdit || state == dsInsert);
    if (editing != IsEditing) {
        IsEditing = editing;
        EditingChanged();
    }
}

void TDataLink::SetBufferCount(int value) {
    if (value < 1) value = 1;
    if (value == Buffers) return;
    Buffers = value;
    if (TDataSet* ds = DataSet()) {
        // Reposition depends on the window size as well as on the dataset's buffers, so it runs
        // for the new size and again after UpdateBufferCount.
        if (IsActive) Reposition(0);
        ds->UpdateBufferCount();
        if (IsActive) Reposition(0);
    }
}

// Needs a dataset. Returns how far the window moved beyond shift: with 5 rows from 0, 10 buffered
// records, active record 5 and shift 0, the window starts at 1 and the result is 1.
int TDataLink::Reposition(int shift) {
    TDataSet* ds = DataSet();
    int first = FirstRecord + shift;
    int active = ds->ActiveRec;
    int last = first + Buffers - 1;
    int moved = 0;
    if (active > last) moved = active - last;
    else if (active < first) moved = active - first;
    int newFirst = first + moved;
    // Show as many records as the dataset holds: no empty rows below while there are some above.
    int maxFirst = std::max(0, ds->BufRecordCount - Buffers);
    if (newFirst > maxFirst) newFirst = maxFirst;
    if (newFirst < 0) newFirst = 0;
    FirstRecord = newFirst;
    return newFirst - first;
}

int TDataLink::RecordCount() const {
    TDataSet* ds = DataSet();
    if (!IsActive || !ds) return 0;
    return std::clamp(ds->BufRecordCount - FirstRecord, 0, Buffers);
}

int TDataLink::ActiveRecord() const {
    TDataSet* ds = DataSet();
    return IsActive && ds ? ds->ActiveRec - FirstRecord : 0;
}

// Takes a row of the window and writes the dataset's own index, so other links on that dataset see
// the change too.
void TDataLink::SetActiveRecord(int value) {
    if (TDataSet* ds = DataSet(); IsActive && ds) ds->ActiveRec = value + FirstRecord;
}

bool TDataLink::Bof() const { return DataSet() ? DataSet()->Bof() : true; }
bool TDataLink::Eof() const { return DataSet() ? DataSet()->Eof() : true; }

int TDataLink::MoveBy(int distance) { return DataSet() ? DataSet()->MoveBy(distance) : 0; }

bool TDataLink::Edit() {
    if (!IsEditing && Source && !IsReadOnly) Source->Edit();
    // The answer is the link's flag, which UpdateState sets, not a result of the Edit call.
    return IsEditing;
}

void TDataLink::UpdateRecord() {
    // While set, DataEvent holds back field and record changes, so the values UpdateData writes
    // don't come back to the control. It must be reset on an exception too, or the link would stay
    // deaf to them.
    Updating = true;
    try {
        UpdateData();
    } catch (...) {
        Updating = false;
        throw;
    }
    Updating = false;
}

void TDataLink::DataEvent(TDataEvent event, TField* field, int info) {
    // Handled ahead of the IsActive check, because this event is what wakes an inactive link.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!IsActive) return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        // A null field tells the handler that the whole record changed.
        if (!Updating) RecordChanged(event == deFieldChange ? field : nullptr);
        break;
    case deDataSetChange:
        Reposition(0);
        DataSetChanged();
        break;
    case deDataSetScroll: DataSetScrolled(Reposition(info)); break;
    case deLayoutChange:
        Reposition(0);
        LayoutChanged();
        break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    default: break;
    }
}
