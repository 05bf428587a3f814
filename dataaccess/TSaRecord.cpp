/*
 * Manages the raw slot bytes of a record together with the heap copies its long slots own. The
 * long offsets tell which slots own memory; they are walked on destruction, reset and copy.
 */
#include "dataaccess/TSaRecord.h"

#include "dataaccess/TSaColumnSlot.h"

#include <cstring>

TSaRecData::TSaRecData(int size, TLongOffsets longOffsets)
    : FData(size_t(size), 0), FLongOffsets(std::move(longOffsets)) {
    // Marks the long slots from the start, so they are recognisable as long before a value is
    // stored.
    if (FLongOffsets)
        for (int off : *FLongOffsets) FData[size_t(off)] = TSaColumnSlot::ssLong;
}

TSaRecData::~TSaRecData() { FreeLongs(); }

void TSaRecData::FreeLongs() {
    if (!FLongOffsets) return;
    for (int off : *FLongOffsets) TSaColumnSlot::FreeLong(FData.data() + off);
}

void TSaRecData::InitNull(const std::vector<int>& slotOffsets) {
    // Must come before the fill, which wipes the pointers.
    FreeLongs();
    std::fill(FData.begin(), FData.end(), 0);
    for (int off : slotOffsets) FData[size_t(off)] = TSaColumnSlot::ssNull;
    if (FLongOffsets)
        for (int off : *FLongOffsets) FData[size_t(off)] = TSaColumnSlot::ssNull | TSaColumnSlot::ssLong;
}

void TSaRecData::CopyFrom(const uint8_t* data) {
    // Copying onto itself would free the long values before reading them.
    if (data == FData.data()) return;
    FreeLongs();
    // This also copies the source's long pointers; the loop below has to replace every one of
    // them, or two records would free the same memory.
    std::memcpy(FData.data(), data, FData.size());
    if (!FLongOffsets) return;
    for (int off : *FLongOffsets) {
        uint8_t* slot = FData.data() + off;
        const uint8_t* src = data + off;
        if (TSaColumnSlot::IsNull(src)) {
            // Never share the source's pointer.
            std::memset(slot, 0, size_t(TSaColumnSlot::LongSlotSize));
            slot[0] = TSaColumnSlot::ssNull | TSaColumnSlot::ssLong;
        } else {
            TSaColumnSlot::SetLong(slot, TSaColumnSlot::Bytes(src));
        }
    }
}
