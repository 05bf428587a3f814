#pragma once
// A control's connection to a data source. A link asks for a number of record buffers (a grid: its
// visible rows) and sees a window of that many of the dataset's buffered records that always holds
// the active record; ActiveRecord is the active record's row in that window. A control derives from
// it and overrides the notifications it cares about:
//   ActiveChanged     the dataset opened or closed (or the link got another source)
//   DataSetChanged    the records changed; DataSetScrolled and LayoutChanged pass here by default,
//                     so moving to another record is reported as a dataset change too; by default
//                     it passes on to RecordChanged with no field
//   DataSetScrolled   the active record moved; distance = rows the window moved
//   RecordChanged     a field of the active record (field given) or the record as a whole changed
//   EditingChanged    the dataset entered or left edit/insert state
//   UpdateData        write pending edits into the record
//   CheckBrowseMode   the dataset is about to leave edit/insert state
// A link unregisters itself from its data source when destroyed.

#include "db/DbTypes.h"

class TDataSet;
class TDataSource;
class TField;

class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const { return Source; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const { return IsActive; }
    bool Editing() const { return IsEditing; }
    // A read-only link never reports editing.
    bool ReadOnly() const { return IsReadOnly; }
    void SetReadOnly(bool value);

    int BufferCount() const { return Buffers; }
    void SetBufferCount(int value);
    // Records in the window (at most BufferCount).
    int RecordCount() const;
    // Row of the active record in the window; setting it makes another buffered record active for
    // a moment (to read its fields), the caller puts the old value back.
    int ActiveRecord() const;
    void SetActiveRecord(int value);

    bool Bof() const;
    bool Eof() const;
    int MoveBy(int distance);
    // Puts the dataset into edit state through the data source; true when it is editing.
    bool Edit();
    // Calls UpdateData, during which the link ignores field changes of its own making.
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int) { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField*) {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}

private:
    friend class TDataSource;
    friend class TDataSet;

    void DataEvent(TDataEvent event, TField* field, int info);
    void UpdateState();
    // Keeps the active record inside the window after the buffers shifted by `shift`; returns how
    // many rows the window moved.
    int Reposition(int shift);

    TDataSource* Source = nullptr;
    int Buffers = 1;
    // Index of the dataset buffer shown in the window's first row.
    int FirstRecord = 0;
    bool IsActive = false;
    bool IsEditing = false;
    bool IsReadOnly = false;
    bool Updating = false;
};
