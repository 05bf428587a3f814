#pragma once
// The dataset base: records reached through a cursor that a concrete dataset provides, with a
// window of record buffers around the active record for the controls to show.
//
// States: inactive -> (Open) browse -> (Edit/Insert/Append) edit or insert -> (Post/Cancel) browse
// -> (Close) inactive. Leaving edit or insert by moving (First, Next...) posts when the record was
// modified and cancels otherwise.
//
// Buffers: as many as the largest data link of the dataset's data sources asks for (at least 1),
// plus one spare for fetching. WindowRecordCount is how many hold records, ActiveRecordIndex the
// index of the active one. Moving past the window's ends fetches the next or prior record
// through GetRecord and shifts the window; data links learn of the shift with deDataSetScroll.
// Bof is true after First or a move that hit the start, Eof likewise at the end; on an empty
// dataset both are true.
//
// A concrete dataset implements the protected virtual operations (the cursor moves, the record
// buffers, field data, bookmarks, posting and deleting) and calls CloseForDestruction() in its own
// destructor, since the base cannot reach them once the concrete part is gone.
//
// Events fire in the class library's order: BeforeX, the operation, the state change and the
// notification of the controls, AfterX. An exception in a Before event stops the operation and
// leaves the state as it was. OnPostError/OnDeleteError/OnEditError may turn a failure into a
// silent stop (daAbort) or a retry (daRetry).

#include "db/DbTypes.h"
#include "db/EDatabaseError.h"
#include "db/TField.h"
#include "db/TFieldDefs.h"
#include "db/TRecordBuffer.h"
#include "db/TStream.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDataSource;

class TDataSet {
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
    using TDataSetErrorEvent = std::function<void(TDataSet& dataSet, EDatabaseError& error, TDataAction& action)>;
    using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;

    TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;
    virtual ~TDataSet();

    // Opening and closing.
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool Active() const { return CurState != dsInactive; }
    void SetActive(bool value);
    TDataSetState State() const { return CurState; }

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves up to distance records; returns how many it moved (negative backward).
    int MoveBy(int distance);
    bool Bof() const { return AtBof; }
    bool Eof() const { return AtEof; }
    bool IsEmpty() const { return ActiveRec >= BufRecordCount; }

    // Editing.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    // Posts a modified record, cancels an unmodified one; nothing in browse state.
    void CheckBrowseMode();
    // Asks the controls to write their pending edits into the record.
    void UpdateRecord();
    bool Modified() const { return IsModified; }
    bool CanModify() { return Active() && GetCanModify(); }

    // Searches the records for the first whose fields (names separated by ";") hold the values
    // (one value for all fields, or one each), makes it active and returns true; else the active
    // record stays. The base reads the records from the first one through the cursor (the record
    // filter applies) without moving the window; a concrete dataset may search its own way.
    virtual bool Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues, TLocateOptions options);

    // Bookmarks.
    TBookmark GetBookmark();
    void GotoBookmark(const TBookmark& bookmark);
    void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
    virtual bool BookmarkValid(const TBookmark& bookmark);
    // <0, 0, >0 by the records' order; 0 when either is empty.
    virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b);

    // Controls: while disabled (calls nest), no notification reaches the data sources except that
    // of closing; enabling sends the state and one deDataSetChange (deLayoutChange when the layout
    // changed or the dataset was closed meanwhile).
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return DisableCount > 0; }

    // Fields, made from FieldDefs when the dataset opens and destroyed when it closes.
    TFieldDefs& FieldDefs() { return Defs; }
    int FieldCount() const { return static_cast<int>(FieldList.size()); }
    TField& Fields(int index) const { return *FieldList.at(index); }
    TField* FindField(const std::string& name) const;
    TField& FieldByName(const std::string& name) const;

    // The number of records and the active one's number when the dataset knows them; -1 otherwise.
    virtual int RecordCount() { return -1; }
    virtual int RecNo() { return -1; }
    // Whether RecNo and RecordCount give true positions (a scroll bar can show them); otherwise
    // controls show only start, middle or end.
    virtual bool IsSequenced() { return false; }

    // A stream over a blob or memo field of the active record for reading or writing in pieces;
    // none when the dataset has no streams of its own. Fields themselves read and write the whole
    // value as field data.
    virtual std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode);

    // Re-reads the window of buffers around the active record (see TResyncMode).
    void Resync(unsigned mode);
    // Puts the cursor back on the active record; forgets where the cursor stands.
    void UpdateCursorPos();
    void CursorPosChanged() { CurrentRecord = -1; }

    // The notifications; sent to the data sources unless controls are disabled. A concrete dataset
    // sends deFieldChange with the field from SetFieldData.
    virtual void DataEvent(TDataEvent event, TField* field = nullptr, int info = 0);

    // Events.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
    // The record filter: a concrete dataset asks it about each record it reads (FilterRecord) and
    // skips the rejected ones, in both directions.
    TFilterRecordEvent OnFilterRecord;

protected:
    // --- What a concrete dataset implements. ---
    // Record buffers.
    virtual std::unique_ptr<TRecordBuffer> AllocRecordBuffer() = 0;
    virtual int GetRecordSize() { return 0; }
    // Reads the current (gmCurrent), next or prior record of the cursor into buffer, moving the
    // cursor; grBOF/grEOF when there is none in that direction (the cursor then stands on the
    // crack). With doCheck a failure raises; without it GetRecord reports grError.
    virtual TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) = 0;
    // Bookmark data and flag of a buffer.
    virtual void GetBookmarkData(const TRecordBuffer& buffer, TBookmark& data) = 0;
    virtual void SetBookmarkData(TRecordBuffer& buffer, const TBookmark& data) = 0;
    virtual TBookmarkFlag GetBookmarkFlag(const TRecordBuffer& buffer) = 0;
    virtual void SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) = 0;
    // The cursor: open, leaving it before the first record, with FieldDefs filled (here or in
    // InternalInitFieldDefs, which the base calls first); close; test.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual bool IsCursorOpen() = 0;
    virtual void InternalInitFieldDefs() {}
    // Cursor to the crack before the first / after the last record.
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    // Cursor to the record of a buffer / of a bookmark.
    virtual void InternalSetToRecord(TRecordBuffer& buffer) = 0;
    virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
    // An empty new record (all fields Null).
    virtual void InternalInitRecord(TRecordBuffer& buffer) = 0;
    // Writes the active buffer as the new or changed record; the base checks required fields.
    virtual void InternalPost();
    virtual void InternalDelete() = 0;
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalCancel() {}
    virtual void InternalRefresh() {}
    // Field data of the record the state points at (ActiveBuffer in browse, edit and insert;
    // FilterBuffer in dsFilter; the dataset's own choice in dsOldValue/dsNewValue): false and
    // Null when the value is Null or there is no record. SetFieldData receives the native kind,
    // or Null, and sends deFieldChange when the value changed. Blob and memo values pass whole.
    virtual bool GetFieldData(const TField& field, TVariant& value) = 0;
    virtual void SetFieldData(TField& field, const TVariant& value) = 0;
    virtual bool GetCanModify() { return true; }

    // The AfterPost step, for a concrete dataset that does more after a post (a refresh).
    virtual void DoAfterPost() { Fire(AfterPost); }

    // --- What the base offers a concrete dataset. ---
    // Closes as Close does but without BeforeClose/AfterClose, whose handlers may belong to
    // objects already gone; for the concrete dataset's destructor.
    void CloseForDestruction();
    // The active record's buffer; none while the window holds no record.
    TRecordBuffer* ActiveBuffer() const;
    // The record the filter event is looking at (dsFilter).
    TRecordBuffer* FilterBuffer() const { return FilterBuf; }
    // Calls OnFilterRecord for buffer; true when there is no filter or it accepts the record.
    bool FilterRecord(TRecordBuffer& buffer);
    // Temporary states (dsFilter, dsOldValue, dsNewValue) that no control hears of.
    TDataSetState SetTempState(TDataSetState state);
    void RestoreState(TDataSetState state);
    void SetState(TDataSetState state);
    // Fields from FieldDefs; the base does it after InternalOpen when there are none yet.
    void CreateFields();
    void DestroyFields();
    void CheckRequiredFields();
    void CheckActive() const;
    // Buffers of the window (index 0 .. BufferCount; the last is the spare).
    int BufferCount() const { return WindowSize; }
    int WindowRecordCount() const { return BufRecordCount; }
    int ActiveRecordIndex() const { return ActiveRec; }

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;

    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void UpdateBufferCount();
    void SetBufferCount(int count);
    void SetModified(bool value) { IsModified = value; }
    void Fire(const TDataSetNotifyEvent& event) {
        if (event) event(*this);
    }
    template <typename Op> void CheckOperation(Op op, const TDataSetErrorEvent& onError);
    void OpenCursor();
    void CloseCursor();
    void BeginInsertAppend();
    void EndInsertAppend();
    void InitRecord(TRecordBuffer& buffer);
    void ClearBuffers();
    void ActivateBuffers();
    void MoveBuffer(int from, int to);
    void SetCurrentRecord(int index);
    bool GetNextRecord();
    bool GetPriorRecord();
    int GetNextRecords();
    int GetPriorRecords();
    bool BookmarkAvailable();
    void AdjustLinksFirstRecord(int delta);

    TDataSetState CurState = dsInactive;
    TDataSetState DisableState = dsInactive;
    TDataEvent EnableEvent = deDataSetChange;
    int DisableCount = 0;
    bool IsModified = false;
    bool Destroying = false;
    bool AtBof = true;
    bool AtEof = true;
    TFieldDefs Defs;
    std::vector<std::unique_ptr<TField>> FieldList;
    std::vector<TDataSource*> DataSources;
    // Buffers[0 .. WindowSize]; the last is the spare.
    std::vector<std::unique_ptr<TRecordBuffer>> Buffers;
    int WindowSize = 0;
    int BufRecordCount = 0;
    int ActiveRec = 0;
    // Index of the buffer the cursor stands on; -1 unknown.
    int CurrentRecord = -1;
    TRecordBuffer* FilterBuf = nullptr;
};
