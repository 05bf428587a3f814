/*
 * Serves a dataset from FWindow, a run of records read through one engine cursor. Record number
 * FTopRecNo + i belongs to entry i, FCurIndex is the current entry and FCursorIdx the entry the
 * engine cursor stands on; an empty entry marks the end of the data on that side. Opening goes
 * from BuildSelect through OpenText to Fill, and GetRecord moves by StepIndex, which calls
 * ScrollTo at an edge. In keyed mode a turn of direction reopens the SELECT from the edge record's
 * key values; otherwise the same cursor is moved. Code that shifts the window has to adjust all
 * three positions together.
 */
#include "dataaccess/TSaDs.h"

#include "core/Text.h"
#include "dataaccess/SaException.h"
#include "dataaccess/SaMessages.h"
#include "dataaccess/TSABlobStream.h"
#include "dataaccess/TSaBookmark.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaSlotValue.h"

#include <cstring>

TSaDs::TSaDs() = default;

TSaDs::~TSaDs() {
    // The two try blocks are separate so that a failure while closing cannot prevent the
    // detaching: the database component holds a plain pointer to this dataset, which must be gone
    // from its list before the object is.
    try {
        FCached = false;
        FChanges.clear();
        CloseForDestruction();
    } catch (...) {}
    FUpdateDs.reset();
    try {
        SetSaDb(nullptr);
    } catch (...) {}
}

// --- Properties ---

void TSaDs::SetSaDb(TSaDb* db) {
    if (db == FSaDb) return;
    // Disconnecting comes first, while FStmt is still bound to the old component and can release
    // its statement there. AddDataSet comes last, because it calls SetConnected on this object at
    // once and FStmt must be bound by then.
    SetConnected(false);
    if (FSaDb) FSaDb->RemoveDataSet(this);
    FSaDb = db;
    FStmt.SetDbBase(db ? &db->DbBase() : nullptr);
    if (FSaDb) FSaDb->AddDataSet(this);
}

void TSaDs::SetConnected(bool connected) {
    if (connected == FConnected) return;
    FConnected = connected;
    if (connected) return;
    try {
        // Unpreparing and closing are tried separately, so that an error on a lost connection
        // stops neither the other step nor the forgetting of the parameters.
        FStmt.UnPrepare();
    } catch (...) {}
    try {
        Close();
    } catch (...) {}
    ForgetParams();
}

void TSaDs::CloseProp() { Close(); }

// Drops the values as well as the list; the next access parses the text again through
// EnsureParsed.
void TSaDs::ForgetParams() {
    FParams.Clear();
    FParsed = false;
}

void TSaDs::SetDsType(TSaDsType value) {
    if (value == FDsType) return;
    CloseProp();
    FDsType = value;
    ForgetParams();
}

void TSaDs::SetQuerySql(const std::string& value) {
    if (value == FQuerySql) return;
    CloseProp();
    FQuerySql = value;
    ForgetParams();
}

// The parameters survive this change, as they do in SetTblFields: for a table they are parsed from
// the WHERE text alone in EnsureParsed.
void TSaDs::SetTblNames(const std::string& value) {
    if (value == FTblNames) return;
    CloseProp();
    FTblNames = value;
}

void TSaDs::SetTblFields(const std::string& value) {
    if (value == FTblFields) return;
    CloseProp();
    FTblFields = value;
}

void TSaDs::SetTblKeys(const std::string& value) {
    if (value == FTblKeys) return;
    CloseProp();
    FTblKeys = value;
    RebuildOrder();
}

void TSaDs::SetTblWhere(const std::string& value) {
    if (value == FTblWhere) return;
    CloseProp();
    FTblWhere = value;
    ForgetParams();
}

// Does not close the dataset. An open one is refreshed instead, which runs the SELECT again with
// the new ORDER BY.
void TSaDs::SetTblOrder(const std::string& value) {
    if (value == FTblOrder) return;
    FTblOrder = value;
    RebuildOrder();
    if (Active()) Refresh();
}

void TSaDs::SetTblNullSubs(const std::string& source) {
    std::string value = Trim(source);
    if (value == FTblNullSubs) return;
    CloseProp();
    FTblNullSubs = value;
    if (!FNullSubs) FNullSubs = std::make_unique<TSaNullSubs>();
    FNullSubs->Parse(value);
}

void TSaDs::SetCursorType(TSaCursorType value) {
    if (value == FCursorType) return;
    CloseProp();
    FStmt.UnPrepare();
    FCursorType = value;
}

// The sort columns go in first and the key columns after them. Clearing loses the column indexes,
// so they are set again from FCols; on a closed dataset FCols is empty and DefineFields sets them
// at the next opening.
void TSaDs::RebuildOrder() {
    FOrder.Clear();
    FOrder.Parse(FTblOrder, false);
    FOrder.Parse(FTblKeys, true);
    for (const TSaFieldDesc& col : FCols) FOrder.SetColumnIndex(col.Name, col.Index);
    SetupIdent();
}

// --- Parameters ---

void TSaDs::EnsureParsed() {
    if (FParsed) return;
    FParams.ParseParams(FDsType == dsTable ? FTblWhere : FQuerySql);
    FParsed = true;
}

void TSaDs::SetParam(int n, const TVariant& value) {
    EnsureParsed();
    // An index outside the visible parameters is ignored. GetParam likewise leaves the caller's
    // value as it was.
    if (n >= 0 && n < FParams.VisibleCount()) FParams.Visible(n).SetValue(value);
}

void TSaDs::GetParam(int n, TVariant& value) {
    EnsureParsed();
    if (n >= 0 && n < FParams.VisibleCount()) value = FParams.Visible(n).Value();
}

TSaParam* TSaDs::ParamObject(int n) {
    EnsureParsed();
    if (n < 0 || n >= FParams.VisibleCount()) return nullptr;
    return &FParams.Visible(n);
}

void TSaDs::ExecSql() {
    if (!FConnected) return;
    Close();
    std::string text = FParams.ParseParams(Trim(FQuerySql));
    FParsed = true;
    // A destructor does the unpreparing so that it also happens when ExecSql raises. Its own
    // errors are swallowed, since a throw during unwinding would end the program.
    struct TUnprepare {
        TSaDs& Ds;
        ~TUnprepare() {
            if (Ds.Options.Contains(soAutoUnPrepare)) {
                try {
                    Ds.FStmt.UnPrepare();
                } catch (...) {}
            }
        }
    } unprepare{*this};
    FStmt.ExecSql(text, &FParams);
    FRowsAffected = FStmt.RowCount();
}

void TSaDs::ExecImmediate() {
    if (!FConnected) return;
    Close();
    FStmt.ExecImmediate(Trim(FQuerySql));
}

// --- Modes ---

bool TSaDs::KeyedMode() const { return FDsType == dsTable && FCursorType == cDynScroll && !Trim(FTblKeys).empty(); }

int TSaDs::CursorFlags() const {
    switch (FCursorType) {
    case cNoScroll: return TSaDsBase::cfNoScroll;
    case cInsensitive: return TSaDsBase::cfInsensitive;
    default: return TSaDsBase::cfDynamicScroll;
    }
}

bool TSaDs::KeepAll() {
    // True when ScrollTo must lengthen the window instead of dropping records at the far side:
    // while it is still short, with changes pending, during FetchAll, for a cursor that cannot go
    // back, or with a filter handler. With BufferCount() 10 a window of 8 entries still grows, as
    // 8 < 11.
    return int(FWindow.size()) < BufferCount() + 1 || Pending() || FForceAll || FCursorType == cNoScroll ||
           bool(OnFilterRecord);
}

// --- The SELECT ---

std::string TSaDs::BuildSelect(bool reverse, const TSaFlt* extra) const {
    if (FDsType == dsQuery) return FQuerySql;
    std::string fields = Trim(FTblFields);
    std::string text = "SELECT " + (fields.empty() ? std::string("* ") : FTblFields);
    text += Trim(FTblNames).empty() ? std::string(" FROM DUMMY") : " FROM " + FTblNames;
    std::string where = Trim(FTblWhere);
    if (!where.empty()) where = " ( " + where + " ) ";
    // FFilter and the seek condition are each put in parentheses and joined with "and", so an OR
    // inside one of them cannot weaken the other.
    for (const TSaFlt* tree : {&FFilter, extra}) {
        if (!tree) continue;
        std::string r = tree->Render(FOrder, FNullSubs.get(), reverse);
        if (r.empty()) continue;
        where = where.empty() ? " ( " + r + " ) " : where + " and ( " + r + " ) ";
    }
    if (!where.empty()) text += " WHERE " + where;
    std::string order;
    for (int i = 0; i < FOrder.Count(); ++i) {
        const TSaOrderItem* item = FOrder.Items(i);
        std::string sub = FOrder.NullSubAt(i, FNullSubs.get());
        if (!order.empty()) order += ", ";
        // A column with a null substitute is sorted by ISNULL, which gives its null rows a
        // definite place in the order.
        order += sub.empty() ? item->Name : "ISNULL( " + item->Name + ", " + sub + " )";
        // Reversing flips each column by itself: "b DESC, a" becomes "b, a DESC". Every column has
        // to flip, or the reversed cursor would not be the exact mirror of the forward one.
        if (item->Descending() != reverse) order += " DESC";
    }
    if (!order.empty()) text += " ORDER BY " + order;
    return text;
}

void TSaDs::OpenText(bool reverse, const TSaFlt* extra) {
    // Parsing has to come before BindParams, which works on the parameters just found in the text,
    // and binding has to come before the cursor is opened with them.
    std::string text = FParams.ParseParams(BuildSelect(reverse, extra));
    FParsed = true;
    if (FDsType == dsTable) {
        FFilter.BindParams(FParams);
        if (extra) extra->BindParams(FParams);
    }
    FStmt.OpenCursor(text, CursorFlags(), &FParams);
    FCursorStale = false;
    // The engine took the values at opening; slots of temporary records must not stay bound.
    for (int i = 0; i < FParams.Count(); ++i)
        if (FParams[i].FromColumn() && FParams[i].Hidden()) FParams[i].SetValue(TVariant::Null());
}

// --- Opening and closing ---

void TSaDs::InternalOpen() {
    if (!FSaDb || !FSaDb->Active()) RaiseSaError(SaException::ekCheck, 0, SaMsg::NotConnected);
    StepOpenFirst(true);
    FCursorIsOpen = true;
}

void TSaDs::InternalClose() {
    FCursorIsOpen = false;
    FPosted.reset();
    StepClose(true);
}

void TSaDs::DefineFields() {
    FStmt.DescribeColumns(FCols);
    FRecSize = 0;
    // A fresh list is built and put in place at the end; records are created with the shared list,
    // so the current one is not edited.
    auto longOffsets = std::make_shared<std::vector<int>>();
    FSlotOffsets.clear();
    FieldDefs().Clear();
    for (const TSaFieldDesc& col : FCols) {
        FRecSize += col.SlotSize;
        FSlotOffsets.push_back(col.Offset);
        if (col.IsLong) longOffsets->push_back(col.Offset);
        FOrder.SetColumnIndex(col.Name, col.Index);
        TFieldDef& def =
            FieldDefs().Add(col.Name, col.FieldType, col.DataSize, Options.Contains(soCheckReq) && !col.Nullable);
        if (col.FieldType == ftBCD || col.FieldType == ftFMTBcd) def.Precision = col.Precision;
    }
    FLongOffsets = std::move(longOffsets);
    SetupIdent();
}

void TSaDs::AllocWindow() {
    FWindow.clear();
    // At least 2 entries, so that half a window is never 0: an InitBufSize of 1 gives 2 entries
    // and a step of 1. FHalfWindow keeps this value when the window grows later.
    FWindow.resize(size_t(std::max(InitBufSize, 2)));
    FHalfWindow = int(FWindow.size()) / 2;
}

TSaDs::TRecPtr TSaDs::NewRecord() const { return std::make_unique<TSaRecord>(FRecSize, FLongOffsets); }

// Drops the window, the changes and the cursor. A full close also forgets the columns and record
// layout; a partial one keeps them, because the step functions run the SELECT again for the same
// columns.
void TSaDs::StepClose(bool full) {
    FChanges.clear();
    for (auto& rec : FWindow)
        if (rec) rec->Link = nullptr;
    FWindow.clear();
    if (full) {
        FCols.clear();
        FLongOffsets = std::make_shared<const std::vector<int>>();
        FSlotOffsets.clear();
        FieldDefs().Clear();
        FRecSize = 0;
        // An index of -1 makes AddSeek leave the column out.
        for (int i = 0; i < FOrder.Count(); ++i) FOrder.Items(i)->ColumnIndex = -1;
        FIdent.Setup(&FCols, {});
    }
    FStmt.CloseCursor();
    if (full && Options.Contains(soAutoUnPrepare)) FStmt.UnPrepare();
    FTopRecNo = FCurIndex = FCursorIdx = 0;
}

void TSaDs::StepOpenFirst(bool full) {
    StepClose(full);
    OpenText(false, nullptr);
    FReversed = false;
    if (full) DefineFields();
    AllocWindow();
    // Entry 0 stays empty to mark the start of the data. With 5 entries and 3 rows, entries 1 to 3
    // are filled and the failed fetch leaves entry 4 empty as the end mark. FCurIndex 0 stands
    // before the first record, so a step forward lands on entry 1.
    Fill(true, 1, -1);
    FTopRecNo = 0;
    FCurIndex = 0;
    if (FFromEnd || FFromFound) {
        // Numbers now count from the start again and not from the earlier position, so a new
        // generation tells old marks from new ones.
        ++FGeneration;
        FFromEnd = FFromFound = false;
    }
}

void TSaDs::StepOpenLast(bool full) {
    StepClose(full);
    if (KeyedMode()) {
        // The reversed SELECT delivers the last records first, so the cursor need not run through
        // the data.
        OpenText(true, nullptr);
        FReversed = true;
    } else {
        OpenText(false, nullptr);
        // Goes to the last row and then one beyond it, without reading either. Fill's first
        // backward fetch then returns the last row: with 10 rows the cursor is on 10, then after
        // it, then on 10 again.
        FStmt.Fetch(false, true, -1);
        FStmt.Fetch(false, false, 1);
        FReversed = false;
    }
    if (full) DefineFields();
    AllocWindow();
    // Fills downwards from the entry before the last, which stays empty as the end mark and is
    // where FCurIndex is put.
    Fill(false, int(FWindow.size()) - 2, -1);
    FTopRecNo = 0;
    FCurIndex = int(FWindow.size()) - 1;
    if (!FFromEnd || FFromFound) {
        ++FGeneration;
        FFromEnd = true;
        FFromFound = false;
    }
}

// Reads rows into entries from start on, up to the window's edge when count is negative. Returns 0
// when it got that far, else the index of the entry that found no row plus 1, so that a miss at
// entry 0 gives 1 and differs from success.
int TSaDs::Fill(bool forward, int start, int count) {
    TSaTranslator translator = FSaDb ? FSaDb->Translator() : stNone;
    int n = 0;
    for (int i = start; i >= 0 && i < int(FWindow.size()) && (count < 0 || n < count); i += forward ? 1 : -1, ++n) {
        // The offset is 1 when the wanted direction is the one the cursor's SELECT runs in, else
        // -1. Filling backwards on a reversed cursor therefore fetches with 1.
        int status = FStmt.Fetch(true, false, forward != FReversed ? 1 : -1);
        FCursorIdx = i;
        if (status == TSaDsBase::fsNotFound) return i + 1;
        ++FFetchedRows;
        TRecPtr rec = NewRecord();
        for (const TSaFieldDesc& col : FCols) FStmt.ReadColumn(true, col.Index, translator, rec->Data() + col.Offset);
        // A row that is gone or changed still takes an entry, so that distances between entries
        // equal distances between cursor rows; ScrollTo relies on this.
        if (status == TSaDsBase::fsNoCurrentRow) rec->State |= TSaRecord::rsNoRow;
        if (status == TSaDsBase::fsRowChanged) rec->State |= TSaRecord::rsChanged;
        FWindow[size_t(i)] = std::move(rec);
    }
    return 0;
}

// Steps 3 and 4: brings the window one half further; nonzero when the data ended.
int TSaDs::ScrollTo(bool forward) {
    int size = int(FWindow.size());
    if (size == 0) return 1;
    int edge = forward ? size - 1 : 0;
    // An empty edge entry means the data ended there earlier, so there is nothing to read; the
    // position is put at that end.
    if (!FWindow[size_t(edge)]) {
        if (forward) StepLast();
        else StepFirst();
        return 1;
    }
    if (KeyedMode()) {
        // Reopens when the cursor runs against the wanted direction or has become stale. The seek
        // includes the edge record itself, and the fetch below steps onto it without reading, so
        // that Fill goes on with its neighbour.
        if (forward == FReversed || FCursorStale) {
            TSaFlt seek;
            AddSeek(seek, FWindow[size_t(edge)]->Data(), true);
            FStmt.CloseCursor();
            FReversed = !forward;
            OpenText(FReversed, &seek);
            FStmt.Fetch(false, false, 1);
        }
        FCursorIdx = edge;
    } else {
        // Brings the cursor back to the edge entry before more is read. From entry 3 to edge 7 it
        // moves by 4, or by -4 if its SELECT is reversed.
        int distance = edge - FCursorIdx;
        if (distance != 0) {
            int status = FStmt.Fetch(false, false, FReversed ? -distance : distance);
            if (status == TSaDsBase::fsNotFound) {
                // The row expected at the edge is missing. The engine's count corrects the
                // position: at edge 7 a count of -2 gives entry 5, and entries 5 to 7 are emptied,
                // which turns them into the end mark.
                int moved = FSaDb ? FSaDb->DbBase().SaGetSqlCount() : 0;
                FCursorIdx = std::clamp(edge + moved, 0, size - 1);
                if (forward) {
                    for (int i = FCursorIdx; i < size; ++i) FWindow[size_t(i)].reset();
                } else {
                    for (int i = FCursorIdx; i >= 0; --i) FWindow[size_t(i)].reset();
                }
                return 1;
            }
        }
        FCursorIdx = edge;
    }
    int half = std::max(FHalfWindow, 1);
    if (forward) {
        if (KeepAll()) {
            FWindow.resize(FWindow.size() + size_t(half));
        } else {
            // With 8 entries and a half of 4, records 4 to 7 move to entries 0 to 3 and entries 4
            // to 7 are read anew. FTopRecNo rises by 4 while both indexes fall by 4, so their
            // sums, the record numbers, stay the same.
            FWindow.erase(FWindow.begin(), FWindow.begin() + half);
            FWindow.resize(size_t(size));
            FTopRecNo += half;
            FCurIndex -= half;
            FCursorIdx -= half;
        }
        return Fill(true, int(FWindow.size()) - half, -1);
    }
    // Going back, the far half is cut off unless it must be kept, and empty entries are put in
    // front to be filled from half - 1 down to 0. FTopRecNo can go below zero this way, for
    // example after opening from the end, where it starts at 0.
    if (!KeepAll()) FWindow.resize(size_t(size - half));
    std::vector<TRecPtr> moved(static_cast<size_t>(half));
    for (auto& rec : FWindow) moved.push_back(std::move(rec));
    FWindow = std::move(moved);
    FTopRecNo -= half;
    FCurIndex += half;
    FCursorIdx += half;
    return Fill(false, half - 1, -1);
}

int TSaDs::ScrollForward() { return ScrollTo(true); }
int TSaDs::ScrollBackward() { return ScrollTo(false); }

void TSaDs::StepFirst() {
    while (!FWindow.empty() && FWindow.front()) {
        // Reopening would clear FChanges and the window, so with changes pending, or while
        // fetching everything, the start is reached by scrolling until the first entry is empty.
        if (Pending() || FForceAll) {
            ScrollBackward();
            continue;
        }
        StepOpenFirst(false);
        return;
    }
    FCurIndex = 0;
    for (int i = 0; i < int(FWindow.size()); ++i) {
        if (FWindow[size_t(i)]) {
            // Stands on the empty entry just before the first record, so that a step forward
            // reaches that record.
            FCurIndex = std::max(i - 1, 0);
            break;
        }
    }
}

void TSaDs::StepLast() {
    while (!FWindow.empty() && FWindow.back()) {
        // A no-scroll cursor joins the cases that read on to the end, because StepOpenLast would
        // have to move it backwards.
        if (Pending() || FForceAll || FCursorType == cNoScroll) {
            while (FWindow.back() && ScrollForward() == 0) {}
            continue;
        }
        StepOpenLast(false);
        return;
    }
    FCurIndex = 0;
    for (int i = int(FWindow.size()) - 1; i >= 0; --i) {
        if (FWindow[size_t(i)]) {
            FCurIndex = std::min(i + 1, int(FWindow.size()) - 1);
            break;
        }
    }
}

int TSaDs::StepGoto(int recNo) {
    // The wanted index may lie outside the window; scrolling brings it inside. Record 25 with
    // FTopRecNo 16 is index 9; in a window of 8 that slides by 4, FTopRecNo becomes 20 and the
    // index 5.
    FCurIndex = recNo - FTopRecNo;
    while (FCurIndex < 0) {
        // A nonzero result means the data ended. If the index is still outside, the number does
        // not exist and the position goes to that end.
        if (ScrollBackward() != 0 && FCurIndex < 0) {
            StepFirst();
            break;
        }
    }
    while (FCurIndex >= int(FWindow.size())) {
        if (ScrollForward() != 0 && FCurIndex >= int(FWindow.size())) {
            StepLast();
            break;
        }
    }
    int size = int(FWindow.size());
    if (FCurIndex >= 0 && FCurIndex < size && !FWindow[size_t(FCurIndex)]) {
        // On an empty entry the nearest record before it is taken, or else the nearest one after
        // it. The result is then -3, as the number reached differs from the one asked for.
        int i = FCurIndex;
        while (i >= 0 && !FWindow[size_t(i)]) --i;
        if (i < 0) {
            i = FCurIndex;
            while (i < size && !FWindow[size_t(i)]) ++i;
            if (i >= size) i = FCurIndex;
        }
        FCurIndex = i;
    }
    return FTopRecNo + FCurIndex == recNo ? 0 : -3;
}

void TSaDs::StepRefresh() {
    if (KeyedMode()) {
        RepositionOnActive();
        return;
    }
    // The active record again, else the one under its number.
    TRecordBuffer* active = ActiveBuffer();
    TSaBookmark mark;
    if (active) mark = {Buf(*active).RecNo, FGeneration, Buf(*active).Ident};
    if (FFromEnd) StepOpenLast(false);
    else StepOpenFirst(false);
    if (active && !SeekRecord(mark, false)) StepGoto(mark.RecNo);
}

void TSaDs::RepositionOnActive() {
    if (FPosted) {
        // Moved out so that it serves one refresh only: the row just posted is looked for by its
        // own values, which may differ from those in the active buffer.
        TRecPtr posted = std::move(FPosted);
        TRecordBuffer* active = ActiveBuffer();
        Reposition(*posted, active ? Buf(*active).RecNo : 0);
        return;
    }
    TRecordBuffer* active = ActiveBuffer();
    if (!active || Buf(*active).Flag != bfCurrent) {
        StepOpenFirst(false);
        return;
    }
    TSaRecord copy(FRecSize, FLongOffsets);
    copy.CopyFrom(Buf(*active).Data());
    Reposition(copy, Buf(*active).RecNo);
}

void TSaDs::Reposition(const TSaRecord& record, int recNo) {
    // The seek is built before the window is dropped. The partial close keeps FCols, whose
    // elements the seek points to.
    TSaFlt seek;
    AddSeek(seek, record.Data(), true);
    StepClose(false);
    OpenText(false, &seek);
    AllocWindow();
    FTopRecNo = recNo;
    FCurIndex = 0;
    FReversed = false;
    // A result of 1 means that no row lies at or after the sought one. The reversed SELECT then
    // brings the rows before it.
    if (Fill(true, 0, -1) == 1) {
        FStmt.CloseCursor();
        OpenText(true, &seek);
        int size = int(FWindow.size());
        // Gives the empty last entry the number recNo: for 20 and 8 entries FTopRecNo is 13, and
        // 13 + 7 is 20.
        FTopRecNo = recNo - size + 1;
        FCurIndex = size - 1;
        FReversed = true;
        Fill(false, size - 2, -1);
    }
}

// Builds the condition for rows after a given record in sort order. For ascending a, b, c it is a
// > A, or a = A and b > B, or a = A and b = B and c > C; inclusive turns the last comparison into
// >=. Values are referred to in data and not copied, so the record must live until the cursor is
// open.
TSaFltItem* TSaDs::AddSeek(TSaFlt& tree, const uint8_t* data, bool inclusive) const {
    std::vector<const TSaOrderItem*> keys;
    for (int i = 0; i < FOrder.Count(); ++i) {
        const TSaOrderItem* item = FOrder.Items(i);
        // Sort columns that the SELECT does not return have no value in the record and are left
        // out; with no usable column the node stays empty.
        if (item->ColumnIndex >= 0 && item->ColumnIndex < int(FCols.size())) keys.push_back(item);
    }
    TSaFltNode* top = tree.AddNode(nullptr, TSaFlt::nkAnd);
    int m = int(keys.size());
    auto ref = [&](const TSaOrderItem* item) {
        const TSaFieldDesc& col = FCols[size_t(item->ColumnIndex)];
        return TSaFltSlotRef{data + col.Offset, &col};
    };
    auto last = [&](TSaFltItem* parent, int i) {
        // Just the comparison on the final key may include equality. On an earlier key it would
        // let in rows that come before the record by a later key.
        uint8_t kind = inclusive && i == m - 1 ? TSaFltItem::fkSeekGreaterEqual : TSaFltItem::fkSeekGreater;
        TSaFltSlotRef r = ref(keys[size_t(i)]);
        tree.AddItem(parent, kind, TVariant(), &r, keys[size_t(i)]->Name);
    };
    if (m == 1) {
        last(top, 0);
    } else if (m >= 2) {
        TSaFltNode* any = tree.AddNode(top, TSaFlt::nkOr);
        // Lists render in the reverse order of creation: the branches come out as k0 first, each
        // as its equalities in key order followed by its final comparison, the form the engine
        // bounds into an index range.
        for (int i = m - 1; i >= 0; --i) {
            TSaFltNode* branch = tree.AddNode(any, TSaFlt::nkAnd);
            last(branch, i);
            for (int k = i - 1; k >= 0; --k) {
                TSaFltSlotRef r = ref(keys[size_t(k)]);
                tree.AddItem(branch, TSaFltItem::fkSeekEqual, TVariant(), &r, keys[size_t(k)]->Name);
            }
        }
    }
    return top;
}

void TSaDs::FetchAll() {
    if (!Active() || FWindow.empty()) return;
    // With both edge entries empty, the window already holds the data from end to end.
    if (!FWindow.front() && !FWindow.back()) return;
    TRecordBuffer* active = ActiveBuffer();
    // Makes KeepAll true, so the two steps below lengthen the window and drop nothing. It is reset
    // when a fetch raises too, or the window would go on growing.
    FForceAll = true;
    try {
        StepLast();
        StepFirst();
    } catch (...) {
        FForceAll = false;
        throw;
    }
    FForceAll = false;
    if (active) SetToRecord(Buf(*active));
    CursorPosChanged();
    Resync(0);
}

void TSaDs::Reopen() {
    if (!Active()) return;
    StepOpenFirst(false);
    CursorPosChanged();
    Resync(0);
}

void TSaDs::InternalRefresh() {
    // Refused because the refresh reopens through StepClose, which clears FChanges and would lose
    // the pending changes.
    if (Pending()) RaiseSaError(SaException::ekCheck, 0, SaFormat(SaMsg::BadCallState, "TSaDs.ReFresh"));
    StepRefresh();
    CursorPosChanged();
    if (OnRefresh) OnRefresh(*this);
}

// --- Records ---

std::unique_ptr<TRecordBuffer> TSaDs::AllocRecordBuffer() {
    return std::make_unique<TSaRecBuf>(FRecSize, FLongOffsets);
}

void TSaDs::InternalInitRecord(TRecordBuffer& buffer) {
    TSaRecBuf& b = Buf(buffer);
    b.InitNull(FSlotOffsets);
    b.State = 0;
    b.Flag = bfCurrent;
    b.RecNo = 0;
}

bool TSaDs::StepIndex(bool forward) {
    const int dir = forward ? 1 : -1;
    int i = FCurIndex + dir;
    for (;;) {
        int size = int(FWindow.size());
        while (i >= 0 && i < size && FWindow[size_t(i)] && (FWindow[size_t(i)]->State & TSaRecord::rsDeleted)) i += dir;
        if (i < 0 || i >= size) {
            int edge = forward ? size - 1 : 0;
            if (size == 0 || !FWindow[size_t(edge)]) return false;
            // Record numbers stay with their records while the window moves.
            int wanted = FTopRecNo + i;
            if (forward) ScrollForward();
            else ScrollBackward();
            // Turns the wanted number back into an index after the shift. Entry 8 of a window with
            // FTopRecNo 0 is number 8; after sliding by 4 it is found at entry 4.
            i = wanted - FTopRecNo;
            if (i < 0 || i >= int(FWindow.size())) return false;
            continue;
        }
        // An empty entry is the end of the data: the cursor stays where it is, next to it, so that
        // a step back finds the record it left.
        if (!FWindow[size_t(i)]) return false;
        FCurIndex = i;
        return true;
    }
}

TGetResult TSaDs::GetRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) {
    TSaRecBuf& b = Buf(buffer);
    try {
        for (;;) {
            if (mode == gmNext || mode == gmPrior) {
                if (!StepIndex(mode == gmNext)) {
                    b.Flag = mode == gmNext ? bfEOF : bfBOF;
                    return mode == gmNext ? grEOF : grBOF;
                }
            }
            int size = int(FWindow.size());
            TSaRecord* rec = FCurIndex >= 0 && FCurIndex < size ? FWindow[size_t(FCurIndex)].get() : nullptr;
            // Reached by a request for the current record that stands on an empty or deleted
            // entry, as StepIndex stops on live records alone. The search then continues forwards.
            if (!rec || (rec->State & TSaRecord::rsDeleted)) {
                mode = gmNext;
                continue;
            }
            // A linked record supplies the data in place of the row read from the engine, while
            // the identity and state still come from the window's own entry.
            b.CopyFrom(rec->Link ? rec->Link->Data() : rec->Data());
            b.Ident = IdentOf(*rec);
            b.State = rec->State;
            b.RecNo = FTopRecNo + FCurIndex;
            b.Flag = bfCurrent;
            // The buffer is filled first because the filter judges its contents. A rejected record
            // is passed over in the direction of the request; a request for the current one goes
            // on forwards.
            if (OnFilterRecord && !FilterRecord(buffer)) {
                if (mode == gmCurrent) mode = gmNext;
                continue;
            }
            return grOK;
        }
    } catch (...) {
        if (doCheck) throw;
        return grError;
    }
}
