#pragma once
// A byte stream. A dataset hands one out for reading or writing a blob or memo field
// (TDataSet::CreateBlobStream); the stream writes into the record, and the record reaches the
// database when it is posted.

#include <cstdint>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
public:
    virtual ~TStream() = default;
    // Bytes read (at most count).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // The count written as the stream reports it.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // The new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    int64_t Size() {
        int64_t pos = Seek(0, soCurrent);
        int64_t size = Seek(0, soEnd);
        Seek(pos, soBeginning);
        return size;
    }
};
