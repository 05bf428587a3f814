#pragma once
// Records of the dataset TSaDs. Both hold RecSize bytes of column slots whose long values are
// heap copies they own (freed on destruction, duplicated on copy).
//   TSaRecord: a record of the window, or a change record holding the new values of one; State
//     bits 1 no current row when fetched, 2 changed since read, 4 edited, 8 inserted, 0x10
//     deleted, 0x20 to be removed; Link joins a window record and its change record both ways.
//   TSaRecBuf: a platform record buffer: the data, the state word, the bookmark flag, the
//     record number and the identity of the record it holds.

#include "db/DbTypes.h"
#include "db/TRecordBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSaRecData {
public:
    // The offsets of the long slots are shared with the dataset and outlive its closing, so that
    // buffers freed after the columns are gone still free their long values.
    using TLongOffsets = std::shared_ptr<const std::vector<int>>;
    TSaRecData(int size, TLongOffsets longOffsets);
    ~TSaRecData();
    TSaRecData(const TSaRecData&) = delete;
    TSaRecData& operator=(const TSaRecData&) = delete;

    uint8_t* Data() { return FData.data(); }
    const uint8_t* Data() const { return FData.data(); }
    int Size() const { return int(FData.size()); }
    // Every slot NULL (long slots NULL and long), long values freed.
    void InitNull(const std::vector<int>& slotOffsets);
    // Copies another record's data, duplicating its long values.
    void CopyFrom(const uint8_t* data);
    void FreeLongs();

private:
    std::vector<uint8_t> FData;
    TLongOffsets FLongOffsets;
};

class TSaRecord : public TSaRecData {
public:
    enum : uint32_t { rsNoRow = 1, rsChanged = 2, rsEdited = 4, rsInserted = 8, rsDeleted = 0x10, rsRemove = 0x20 };
    using TSaRecData::TSaRecData;
    uint32_t State = 0;
    TSaRecord* Link = nullptr;
};

class TSaRecBuf : public TRecordBuffer, public TSaRecData {
public:
    using TSaRecData::TSaRecData;
    uint32_t State = 0;
    TBookmarkFlag Flag = bfCurrent;
    int32_t RecNo = 0;
    // The identity of the window record it was read from (TSaRecIdent), kept while its data is
    // edited.
    std::string Ident;
};
