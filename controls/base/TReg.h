#pragma once
// The program's settings store: a tree of named keys held in memory, each key optionally holding one
// typed value, addressed by backslash-separated paths relative to the current key, and saved to and
// loaded from a text file of its own ("KwtRegFile"). It never touches any system registry.
//
// Keys live in a node table indexed from 1; key 1 is the root (no name, no value, never deleted).
// Freed entries go onto a free list and are reused by the next key created. Children keep the
// order in which they were created; names compare case-sensitively and are looked up through an
// index, so a key with many children is found at once.
//
// Every name must survive a save and a load: an empty name (an empty path element), one that
// begins with "{" or "}" or one holding a line break is refused when the key would be created
// (the operation gives 0), and so is a key deeper than MaxKeyDepth levels or with a path longer
// than MaxKeyPathLength bytes. A file beyond those limits is refused whole, as a foreign file is.
// Walking paths, saving and deleting never recurse, whatever the depth.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum TRegValueType : uint8_t {
    rvNone = 0,
    rvInteg = 1, // 32-bit signed integer
    rvI64r = 2,  // 64-bit value as two 32-bit halves, low half first
    rvReal = 3,  // double, written with 15 significant digits
    rvStr = 4,   // byte string of any length
    rvBytes = 5, // byte array of any length
    rvBool = 6,  // boolean in a 4-byte cell, only its first byte counts
    rvEReal = 7, // double, kept bit-exact
    rvPtr = 8,   // 32-bit pointer-sized value
};

struct TValueDesc {
    const char* Keyword;
    int Size; // negative for variable-sized types
};

// Indexed by TRegValueType.
extern const TValueDesc ValueDescs[9];

enum TRegAction { raFind, raOpen, raNew };

class TReg {
public:
    // Far beyond anything the program writes; the limits of a file that is read back.
    static constexpr int MaxKeyDepth = 100;
    static constexpr size_t MaxKeyPathLength = 4096;

    explicit TReg(int growStep = 1);
    virtual ~TReg() = default;
    TReg(const TReg&) = delete;
    TReg& operator=(const TReg&) = delete;

    int FindKey(const std::string& path);
    int OpenKey(const std::string& path);
    int CreateKey(const std::string& path);
    int ValueAction(int parent, TRegAction action, const std::string& path);
    // Frees the key's descendants and, unless childrenOnly or the key is the root, the key itself.
    bool DeleteKey(const std::string& path, bool childrenOnly);

    int CurrentKey() const { return Current; }
    void SetCurrentKey(int index);
    int GetParent(int index) const;
    std::string GetKeyName(int index) const;
    std::string GetKeyPath(int index) const;
    bool IsLiveKey(int index) const;

    // Child enumeration: a cursor on the key's first child (index 0 means the root), 0 when none.
    int OpenChildEnum(int index) const;
    bool NextChild(int& cursor, int& index) const;
    void CloseChildEnum(int& cursor) const { cursor = 0; }

    int ValueSize(int index) const;
    TRegValueType ValueType(int index) const;
    bool SetValue(int index, TRegValueType type, int length, const void* source);
    // True when the key exists and holds a value of exactly this type; copies at most *size bytes
    // when size is given and sets it to the number copied.
    bool GetValue(int index, TRegValueType type, int* size, void* destination) const;

    std::string ReadString(const std::string& path, const std::string& defaultValue);
    void WriteString(const std::string& path, const std::string& text);
    int ReadInteger(const std::string& path, int defaultValue);
    void WriteInteger(const std::string& path, int value);
    bool ReadBool(const std::string& path, bool defaultValue);
    void WriteBool(const std::string& path, bool value);
    int ReadBytes(const std::string& path, void* buffer, int size);
    void WriteBytes(const std::string& path, const void* buffer, int size);

    // Toolbar positions are kept under "ToolBars\" + toolbar name + "\" + value name.
    int ToolBarReadInteger(const std::string& toolbar, const std::string& name, int defaultValue);
    std::string ToolBarReadString(const std::string& toolbar, const std::string& name, const std::string& defaultValue);
    void ToolBarWriteInteger(const std::string& toolbar, const std::string& name, int value);
    void ToolBarWriteString(const std::string& toolbar, const std::string& name, const std::string& value);

    // Writes the file format for the key's subtree (0 means the root); the key's own line is left
    // out when skipOwn is set or the key is the root. False when a write failed.
    bool SaveToStream(int index, std::ostream& stream, bool skipOwn);
    // Reads the file format (lines ended by CR LF or LF). By default it merges into the keys there
    // are (replacing their values); with createNew it adds a new set of keys. False, with nothing
    // changed, for a foreign file or one beyond the depth and path limits.
    bool LoadFromStream(std::istream& stream, bool createNew);

    // A name that a key may carry (see above).
    static bool IsValidName(std::string_view name);

private:
    struct TRegKey {
        bool InUse = false;
        int NextFree = 0;
        int Parent = 0;
        int FirstChild = 0;
        int NextSibling = 0;
        int PrevSibling = 0; // the first child's points at the last child
        int NextSame = 0;    // the next sibling of the same name (names may repeat)
        bool HasName = false;
        std::string Name;
        TRegValueType Type = rvNone;
        uint8_t Inline[8] = {};
        std::vector<uint8_t> Data; // variable-sized values
    };

    struct TLoadLine;

    int NewKey(int parent, const std::string& name);
    void FreeKey(int index);
    void FreeChildren(int index);
    void Unlink(int index);
    int FindChild(int parent, std::string_view name) const;
    // Writes key `first` with its subtree, and its next siblings with theirs when `siblings`.
    bool WriteKeys(std::ostream& stream, int first, bool siblings);
    std::string ValueText(const TRegKey& key) const;
    void StoreValueText(int index, TRegValueType type, const std::string& text);
    const TRegKey* Key(int index) const;
    void IndexChild(int index);
    void UnindexChild(int index);
    static std::string IndexKey(int parent, std::string_view name);

    std::vector<TRegKey> Keys; // Keys[0] is unused
    // Parent and name -> the first child of that name; the others follow through NextSame.
    std::unordered_map<std::string, int> Children;
    int Capacity = 0;
    int GrowStep = 1;
    int Current = 1;
    int FreeHead = 0;
    int HighIndex = 0;
};
