#pragma once
// The column slot: the per-column unit of a record buffer. A status byte (bit 0 NULL, bit 1 long
// value) followed by the value, laid out by the variable's current type:
//   DT_TIMESTAMP_STRUCT        8-byte TDateTime
//   short text and binary      1 length byte, then the bytes (room for the length word's worth)
//   long value                 32-bit length, then a pointer to a heap copy (malloc) that the
//                              record owns and frees with FreeLong
//   DT_DOUBLE, DT_FLOAT        8-byte double
//   DT_DECIMAL                 34-byte TBcd
//   DT_INT, DT_UNSINT          32-bit integer
//   DT_SMALLINT, DT_UNSSMALLINT, DT_TINYINT   16-bit integer
//   DT_BIGINT, DT_UNSBIGINT    64-bit integer
//   DT_BIT                     1 byte, 0 or 1

#include <cstdint>
#include <string>
#include <string_view>

struct sqlvar;

class TSaColumnSlot {
public:
    enum : uint8_t { ssNull = 1, ssLong = 2 };

    // The variable's type code without the nullable bit, and as the engine described it (the
    // gateway keeps that in the name length word).
    static int CurrentType(const sqlvar& var);
    static int DescribedType(const sqlvar& var);
    // A character or binary column whose value does not fit a short slot, or a long type.
    static bool IsLong(const sqlvar& var);
    // Slot size, status byte included; raises "Тип поля не поддерживается: SQLType=n" for a type
    // without a slot.
    static int SlotSize(const sqlvar& var);
    static constexpr int LongSlotSize = 1 + 4 + int(sizeof(void*));
    // A short slot is the status byte, a 16-bit length and the bytes. The engine describes text in
    // UTF-8 bytes, up to 3 a character, so a short slot holds 255 characters of any kind.
    static constexpr int ShortHeader = 3;
    static constexpr int ShortMaxBytes = 3 * 255;

    static bool IsNull(const uint8_t* slot) { return !slot || (slot[0] & ssNull) != 0; }
    // The bytes of a text or binary slot (short or long).
    static std::string_view Bytes(const uint8_t* slot);
    // Puts bytes into a short slot with room for `room` bytes, cut to fit.
    static void SetShort(uint8_t* slot, int room, std::string_view bytes);
    // Puts a heap copy into a long slot (the slot's previous copy is not freed).
    static void SetLong(uint8_t* slot, std::string_view bytes);
    // Frees a long slot's heap copy and leaves it NULL.
    static void FreeLong(uint8_t* slot);

    template <typename T> static T Get(const uint8_t* slot);
    template <typename T> static void Put(uint8_t* slot, T value);
};

#include <cstring>

template <typename T> T TSaColumnSlot::Get(const uint8_t* slot) {
    T value;
    std::memcpy(&value, slot + 1, sizeof(T));
    return value;
}

template <typename T> void TSaColumnSlot::Put(uint8_t* slot, T value) { std::memcpy(slot + 1, &value, sizeof(T)); }
