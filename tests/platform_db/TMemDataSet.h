#pragma once
// A dataset over rows held in memory, for exercising the dataset base without a database. Each row
// has a fixed id that its bookmark carries; the cursor is a row index, -1 before the first row and
// the row count after the last. Counts the records it reads so that tests see what was fetched.

#include "db/TDataSet.h"

#include <string>
#include <vector>

struct TMemColumn {
    std::string Name;
    TFieldType Type;
    int Size = 0;
    bool Required = false;
};

class TMemDataSet : public TDataSet {
public:
    explicit TMemDataSet(std::vector<TMemColumn> columns) : Columns(std::move(columns)) {}
    ~TMemDataSet() override { CloseForDestruction(); }

    // Rows as stored (outside the dataset's buffers); values by column.
    void AddRow(std::vector<TVariant> values);
    int RowCount() const { return static_cast<int>(Rows.size()); }
    const std::vector<TVariant>& Row(int index) const { return Rows.at(index).Values; }
    // As another user would: the cursor stays on its record.
    void RemoveRowDirectly(int index) {
        Rows.erase(Rows.begin() + index);
        if (index < Cursor) --Cursor;
    }

    bool BookmarkValid(const TBookmark& bookmark) override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) override;
    int RecordCount() override { return RowCount(); }

    int Fetches = 0;
    bool ReadOnlySet = false;
    bool FailOpen = false;

protected:
    std::unique_ptr<TRecordBuffer> AllocRecordBuffer() override;
    TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) override;
    void GetBookmarkData(const TRecordBuffer& buffer, TBookmark& data) override;
    void SetBookmarkData(TRecordBuffer& buffer, const TBookmark& data) override;
    TBookmarkFlag GetBookmarkFlag(const TRecordBuffer& buffer) override;
    void SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) override;
    void InternalOpen() override;
    void InternalClose() override { IsOpen = false; }
    bool IsCursorOpen() override { return IsOpen; }
    void InternalFirst() override { Cursor = -1; }
    void InternalLast() override { Cursor = RowCount(); }
    void InternalSetToRecord(TRecordBuffer& buffer) override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void InternalInitRecord(TRecordBuffer& buffer) override;
    void InternalPost() override;
    void InternalDelete() override;
    bool GetFieldData(const TField& field, TVariant& value) override;
    void SetFieldData(TField& field, const TVariant& value) override;
    bool GetCanModify() override { return !ReadOnlySet; }

private:
    struct StoredRow {
        int Id;
        std::vector<TVariant> Values;
    };
    int IndexOfId(int id) const;
    static int IdOf(const TBookmark& bookmark);

    std::vector<TMemColumn> Columns;
    std::vector<StoredRow> Rows;
    int NextId = 1;
    int Cursor = -1;
    bool IsOpen = false;
};
