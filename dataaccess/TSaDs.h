#pragma once
// The program's dataset: records from an engine cursor through the statement wrapper. Either it
// runs the caller's statement (dsQuery) or it builds its SELECT from TblNames, TblFields, TblWhere,
// its filter tree, its order list (TblOrder, TblKeys) and null substitutes (dsTable).
//
// Records live in a sliding window around the current one; the cursor follows the user. A keyed
// table (dsTable, cDynScroll, TblKeys set) reopens its cursor in the opposite order with a seek
// condition from the record at the window's edge, so Last, First and refresh cost one reopen
// instead of a scan. Seek conditions order NULL as the engine does: first in an ascending order,
// last in a descending one (unless a null substitute stands in for it). Record numbers count from
// the first record (after First), from the last (after Last) or from a record found by a search
// or a bookmark; each change of origin bumps Generation.
//
// Bookmarks carry the record number, the generation and the record's identity: its key values
// when the dataset has its TblKeys among its columns, else a fingerprint of all its values. A
// bookmark either brings its own record back or reports itself invalid (BookmarkValid false,
// GotoBookmark fails with "Запись не найдена" and the current record stays); it never leads to
// another record.
//   - A keyed table finds the record by its key wherever it has gone, in the window or by one
//     SELECT and a reopen: across posts (its own too, even one that moves it in the order),
//     deletes of other records, refreshes, reopening, First, Last, searches, filter changes and
//     other users' changes, for as long as the record is in the dataset's result (not deleted,
//     key unchanged, let through by TblWhere, the filter tree and the record filter event).
//     With pending cached changes only the window is searched.
//   - Other datasets find the record under its number while the numbering lasts, else anywhere in
//     the window. A record whose values changed (by a post, or seen changed after a refresh) is
//     another record to them; so is one that went out of the window after a delete, an insert or
//     a refresh renumbered it.
// CompareBookmarks orders bookmarks of one generation by record number, which follows the
// dataset's order; bookmarks of different generations by generation. It gives 0 only for equal
// bookmarks (or when one is missing).
//
// Editing: a post or delete is recorded as a change against the window and sent at once as an
// UPDATE, INSERT (or a put through the cursor) or DELETE keyed by TblKeys, checked for exactly one
// row; with Cached the changes stay recorded until the dataset closes. The change is keyed by the
// values of the very record the platform buffer was read from (a post or delete fails when the
// cursor cannot find that record again), and a post that changes no field sends nothing.
//
// Not connected -> connected (SaDb active) -> open (cursor open, window allocated) -> closed.

#include "dataaccess/TSaDbDataSet.h"
#include "dataaccess/TSaDsBase.h"
#include "dataaccess/TSaFieldDesc.h"
#include "dataaccess/TSaFlt.h"
#include "dataaccess/TSaNullSubs.h"
#include "dataaccess/TSaOrder.h"
#include "dataaccess/TSaParams.h"
#include "dataaccess/TSaRecIdent.h"
#include "dataaccess/TSaRecord.h"
#include "db/TDataSet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSaDb;
class TSaDs;
struct TSaBookmark;

enum TSaDsType : uint8_t { dsQuery, dsTable };
enum TSaCursorType : uint8_t { cDynScroll, cNoScroll, cInsensitive };
enum TSaDsOpt : uint8_t { soInsertInToCursor, soCheckReq, soResetValidChars, soAutoUnPrepare };
using TSaDsOpts = TSaSet<TSaDsOpt>;
enum TSaUpdateAction : uint8_t { auaContinue, auaSkip, auaStop };
using TSaOnUpDateRecord =
    std::function<void(TDataSet& DataSet, TSaDs& UpdateDs, TUpdateKind UpdateKind, TSaUpdateAction& UpdateAction)>;

class TSaDs : public TDataSet, public TSaDbDataSet {
    friend class TSABlobStream;

public:
    TSaDs();
    ~TSaDs() override;

    // --- Properties ---
    TSaDb* SaDb() const { return FSaDb; }
    void SetSaDb(TSaDb* db) override;
    TSaDsType DsType() const { return FDsType; }
    void SetDsType(TSaDsType value);
    const std::string& QuerySql() const { return FQuerySql; }
    void SetQuerySql(const std::string& value);
    const std::string& TblNames() const { return FTblNames; }
    void SetTblNames(const std::string& value);
    const std::string& TblFields() const { return FTblFields; }
    void SetTblFields(const std::string& value);
    const std::string& TblKeys() const { return FTblKeys; }
    void SetTblKeys(const std::string& value);
    const std::string& TblWhere() const { return FTblWhere; }
    void SetTblWhere(const std::string& value);
    const std::string& TblOrder() const { return FTblOrder; }
    void SetTblOrder(const std::string& value);
    const std::string& TblNullSubs() const { return FTblNullSubs; }
    void SetTblNullSubs(const std::string& value);
    TSaDsOpts Options = {soInsertInToCursor, soResetValidChars, soAutoUnPrepare};
    TSaCursorType CursorType() const { return FCursorType; }
    void SetCursorType(TSaCursorType value);
    int InitBufSize = 0;
    bool Cached() const { return FCached; }
    void SetCached(bool value);
    TSaOnUpDateRecord OnUpdateRecord;
    std::function<void(TSaDs& sender)> OnRefresh;

    // --- Operations ---
    void SetConnected(bool connected) override;
    bool Connected() const { return FConnected; }
    // The n-th visible parameter of TblWhere (dsTable) or QuerySql (dsQuery).
    void SetParam(int n, const TVariant& value);
    void GetParam(int n, TVariant& value);
    TSaParam* ParamObject(int n);
    // QuerySql as a statement without result (only while connected).
    void ExecSql();
    void ExecImmediate();
    int RowsAffected() const { return FRowsAffected; }
    void FetchAll();
    void Reopen();
    int OrderDirection(const std::string& fieldName) const { return FOrder.Direction(fieldName); }
    bool CanExLocate();
    // Options: 1 prefix, 2 substring, 4 backward from the current record, 8 forward from it,
    // 0x10 an empty text also matches NULL. values: one per name, or one for all.
    bool ExLocate(unsigned options, const std::string& fieldNames, TSaFlt* filter, const std::vector<TVariant>& values);
    // Sends the change being applied (from OnUpdateRecord or the apply loop).
    void ApplyImmediate();

    TSaFlt& Filter() { return FFilter; }
    TSaOrder& Order() { return FOrder; }
    const std::vector<TSaFieldDesc>& Columns() const { return FCols; }
    int RecSize() const { return FRecSize; }
    // Rows fetched with data since the dataset was created (for measuring how much a move reads).
    int64_t FetchedRows() const { return FFetchedRows; }
    // The generation of bookmarks and the window state, for diagnostics.
    uint32_t Generation() const { return FGeneration; }
    int WindowSize() const { return int(FWindow.size()); }
    bool Reversed() const { return FReversed; }

    // --- Platform operations ---
    bool Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues, TLocateOptions options) override;
    bool BookmarkValid(const TBookmark& bookmark) override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) override;
    std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) override;
    bool IsSequenced() override { return false; }

protected:
    std::unique_ptr<TRecordBuffer> AllocRecordBuffer() override;
    int GetRecordSize() override { return FRecSize; }
    TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) override;
    void GetBookmarkData(const TRecordBuffer& buffer, TBookmark& data) override;
    void SetBookmarkData(TRecordBuffer& buffer, const TBookmark& data) override;
    TBookmarkFlag GetBookmarkFlag(const TRecordBuffer& buffer) override;
    void SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() override { return FCursorIsOpen; }
    void InternalFirst() override { StepFirst(); }
    void InternalLast() override { StepLast(); }
    void InternalSetToRecord(TRecordBuffer& buffer) override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void InternalInitRecord(TRecordBuffer& buffer) override;
    void InternalPost() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    bool GetFieldData(const TField& field, TVariant& value) override;
    void SetFieldData(TField& field, const TVariant& value) override;
    bool GetCanModify() override;
    void DoAfterPost() override;

private:
    using TRecPtr = std::unique_ptr<TSaRecord>;

    // Modes.
    bool KeyedMode() const;
    int CursorFlags() const;
    bool KeepAll();
    bool Pending() const { return !FChanges.empty(); }

    // Statement text and opening.
    std::string BuildSelect(bool reverse, const TSaFlt* extra) const;
    void OpenText(bool reverse, const TSaFlt* extra);
    void ForgetParams();
    void EnsureParsed();
    void RebuildOrder();
    void CloseProp();
    void DefineFields();
    void AllocWindow();
    TRecPtr NewRecord() const;
    TSaRecBuf& Buf(TRecordBuffer& buffer) const { return static_cast<TSaRecBuf&>(buffer); }
    const TSaRecBuf& Buf(const TRecordBuffer& buffer) const { return static_cast<const TSaRecBuf&>(buffer); }

    // Engine steps.
    int Fill(bool forward, int start, int count);
    void StepClose(bool full);
    void StepOpenFirst(bool full);
    void StepOpenLast(bool full);
    int ScrollForward();
    int ScrollBackward();
    int ScrollTo(bool forward);
    void StepFirst();
    void StepLast();
    void StepRefresh();
    int StepGoto(int recNo);
    void Reposition(const TSaRecord& record, int recNo);
    // Keyed refresh: repositions on the record just posted, else on the active record (the first
    // record when there is none).
    void RepositionOnActive();
    // Adds the seek conditions from a record to tree (under a new top-level AND node, returned).
    TSaFltItem* AddSeek(TSaFlt& tree, const uint8_t* data, bool inclusive) const;
    // Moves CurIndex to the next visible entry in a direction, scrolling at the ends; false at an
    // empty entry (the end of the data).
    bool StepIndex(bool forward);
    bool ExLocateSql(unsigned options, const std::vector<int>& cols, TSaFlt* filter,
                     const std::vector<TVariant>& values);
    bool ExLocateWindow(unsigned options, const std::vector<int>& cols, const std::vector<TVariant>& values);
    const uint8_t* FieldRecord() const;

    // Bookmarks and record identity (TSaDsBookmark.cpp).
    void SetupIdent();
    std::string IdentOf(const TSaRecord& rec) const;
    // Window entry index holds a visible record with that identity.
    bool HoldsIdent(int index, const std::string& ident) const;
    int FindIdent(const std::string& ident) const;
    // The record filter event lets the record through (true without one).
    bool Accepts(const uint8_t* data);
    bool AcceptsAt(int index);
    // Makes the bookmark's record current; false when it is not in the dataset. A keyed table that
    // must read it from the database reopens next to it only with reposition (a validity check
    // only asks).
    bool SeekRecord(const TSaBookmark& mark, bool reposition);
    // Puts the cursor on the record a buffer was read from.
    void SetToRecord(const TSaRecBuf& buffer);
    // Reads the first row of the SELECT with an extra filter (reversed when backward) through a
    // statement of its own; the cursor and the window stay.
    bool FetchOne(const TSaFlt& filter, bool backward, TSaRecord& found);
    // Reads the row of the dataset's result with the key values of an identity.
    bool FetchByKey(const std::string& ident, TSaRecord& found);
    uint8_t* FieldRecordForWrite();

    // Change list (TSaDsEdit.cpp).
    void ChangesEnable();
    void ChangesDisable();
    void ChangesCancel(bool resync);
    bool ChangesApply();
    void ChangesCommitLocal();
    void RecordEdit(const TSaRecBuf& active);
    void RecordDelete();
    void RecordInsert(const TSaRecBuf& active);
    void CompactWindow();
    TSaRecord* AttachChange(TSaRecord& windowRec);
    bool IsCurrentWindowRecord(const TSaRecBuf& buffer) const;
    std::string KeyCondition(const TSaRecord& old, std::vector<int>& keyCols) const;
    std::string UnchangedSinceRead(const TSaRecord& old, const std::vector<int>& changedCols,
                                   const std::vector<int>& keyCols,
                                   std::vector<std::pair<int, const TSaRecord*>>& binds) const;
    void RunUpdate(const std::string& text, const std::vector<std::pair<int, const TSaRecord*>>& binds);
    // Runs an UPDATE or DELETE that must hit exactly one row, undoing it when it hits another number.
    void RunChecked(const std::string& text, const std::vector<std::pair<int, const TSaRecord*>>& binds,
                    const char* noRow, const char* manyRows);
    TSaDs& UpdateDs();

    // Properties.
    TSaDb* FSaDb = nullptr;
    bool FConnected = false;
    TSaDsType FDsType = dsQuery;
    std::string FQuerySql, FTblNames, FTblFields, FTblKeys, FTblWhere, FTblOrder, FTblNullSubs;
    TSaCursorType FCursorType = cDynScroll;
    bool FCached = false;

    // Statement and result.
    TSaParams FParams;
    bool FParsed = false;
    TSaFlt FFilter;
    TSaOrder FOrder;
    std::unique_ptr<TSaNullSubs> FNullSubs;
    TSaDsBase FStmt;
    std::vector<TSaFieldDesc> FCols;
    TSaRecData::TLongOffsets FLongOffsets = std::make_shared<const std::vector<int>>();
    std::vector<int> FSlotOffsets;
    int FRecSize = 0;

    // Window.
    std::vector<TRecPtr> FWindow;
    int FHalfWindow = 1;
    int FTopRecNo = 0;
    int FCurIndex = 0;
    int FCursorIdx = 0;
    bool FReversed = false;
    bool FFromEnd = false;
    // The current numbering was started from a record a search or a bookmark found.
    bool FFromFound = false;
    uint32_t FGeneration = 0;
    bool FForceAll = false;
    int FRowsAffected = 0;
    bool FCursorIsOpen = false;
    int64_t FFetchedRows = 0;
    TSaRecIdent FIdent;

    // Editing.
    bool FChangesOn = false;
    std::vector<TRecPtr> FChanges;
    int FApplyIndex = 0;
    bool FRefreshAfterPost = false;
    // The record as posted, for the refresh after the post.
    TRecPtr FPosted;
    // A write through another statement made the engine restart the cursor by position, so its
    // place no longer follows the window: a keyed scroll reopens next to the window's edge.
    bool FCursorStale = false;
    std::unique_ptr<TSaDs> FUpdateDs;
};
