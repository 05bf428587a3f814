#pragma once
// The stream the dataset hands out for a blob or memo field. It works on the long value in the
// column slot of the record the dataset's field data refers to at each call (the active record,
// the record being filtered, or a version of the change being applied); writing changes only
// that record, which reaches the database when it is posted. Without a record nothing moves.

#include "db/DbTypes.h"
#include "db/TStream.h"

#include <cstdint>

class TField;
class TSaDs;

class TSABlobStream : public TStream {
public:
    // Write mode empties the value (NULL); read mode takes the value's length as the size.
    TSABlobStream(TField& field, TBlobStreamMode mode);

    int64_t Read(void* buffer, int64_t count) override;
    // Stores at most up to the field's size; reports count.
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override { FSize = size; }

private:
    uint8_t* Slot() const;

    TField& FField;
    TSaDs& FDataSet;
    TBlobStreamMode FMode;
    int64_t FSize = 0;
    int64_t FPosition = 0;
};
