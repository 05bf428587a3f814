/*
 * Stores a tree of named, typed values in one vector and refers to keys by index, with 0 meaning
 * none and 1 the root. Paths are resolved from the current key by ValueAction, which the read,
 * write and delete methods reach through FindKey and OpenKey. Sibling links keep the order of
 * children, a separate index finds a child by name, and freed slots form a list for reuse; NewKey,
 * Unlink and FreeKey must keep all three in step. Saving walks the tree into an indented text with
 * braces, and loading parses and checks the whole text before it changes the tree.
 */
#include "controls/base/TReg.h"

#include "core/Text.h"

#include <charconv>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>

// Entries are looked up by the numeric value of TRegValueType, so their order must follow it. A
// size of -1 marks a type of variable length. The keywords are written to files and matched on
// loading, so changing one makes values saved earlier lose their type.
const TValueDesc ValueDescs[9] = {
    {"none", 0},   {"integ", 4}, {"i64r", 8},  {"real", 8}, {"str", -1},
    {"bytes", -1}, {"bool", 4},  {"ereal", 8}, {"ptr", 4},
};

namespace {

// Variable values live in Data, fixed ones in Inline.
bool IsVariable(TRegValueType type) { return ValueDescs[type].Size < 0; }

// Cuts at the first separator only, so in str='a=b' the value keeps its own equals sign. Without a
// separator the whole text is the head.
void SplitAt(const std::string& text, char separator, std::string& head, std::string& tail) {
    size_t pos = text.find(separator);
    if (pos == std::string::npos) {
        head = Trim(text);
        tail.clear();
    } else {
        head = Trim(std::string_view(text).substr(0, pos));
        tail = Trim(std::string_view(text).substr(pos + 1));
    }
}

const char HexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, uint8_t byte) {
    out += HexDigits[byte >> 4];
    out += HexDigits[byte & 15];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An empty text succeeds with no bytes. After a failure the output may hold the bytes read so far,
// so callers must use it only on success.
bool ParseHex(const std::string& text, std::vector<uint8_t>& bytes) {
    if (text.size() % 2) return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

// Text that is no number, or one out of range, gives zero, and characters after the number are
// ignored: 12x gives 12.
template <typename T> T ParseNumber(const std::string& text) {
    T value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars does not accept a leading plus.
    if (first != last && *first == '+') ++first;
    std::from_chars(first, last, value);
    return value;
}

// Shortest decimal form with at most 15 significant digits, "." as separator, exponents like "1E-5".
std::string RealText(double value) {
    char buf[64];
    // to_chars ignores the locale, so the separator stays a point on every system.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    size_t e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    bool negative = exponent[0] == '-';
    // to_chars pads exponents to two digits: 1e-05 is split into 1 and -05, the sign and zero are
    // skipped, and 1E-5 results.
    size_t digits = exponent.find_first_not_of("+-0");
    return mantissa + "E" + (negative ? "-" : "") + (digits == std::string::npos ? "0" : exponent.substr(digits));
}

// Keeps a value on one line, as the file format needs: a quote is doubled, and a line break
// becomes a quote with two hex digits, a line feed giving '0A. The outer quotes also protect
// blanks at the ends from trimming.
std::string QuotedText(const std::vector<uint8_t>& bytes) {
    std::string out = "'";
    for (uint8_t b : bytes) {
        if (b == '\'') {
            out += "''";
        } else if (b == '\r' || b == '\n') {
            out += '\'';
            AppendHex(out, b);
        } else {
            out += static_cast<char>(b);
        }
    }
    return out + "'";
}

// Reverses QuotedText. A quote followed by neither a second quote nor two hex digits is kept as it
// is.
bool UnquoteText(const std::string& text, std::string& out) {
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return false;
    out.clear();
    const std::string inner = text.substr(1, text.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\'') {
            out += inner[i];
        } else if (i + 1 < inner.size() && inner[i + 1] == '\'') {
            out += '\'';
            ++i;
        } else if (i + 2 < inner.size() && HexValue(inner[i + 1]) >= 0 && HexValue(inner[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(inner[i + 1]) * 16 + HexValue(inner[i + 2]));
            i += 2;
        } else {
            out += '\'';
        }
    }
    return true;
}

// Reads one line: bytes up to a line end (CR LF, LF or a lone CR), trimmed at both ends.
bool ReadLine(std::istream& stream, std::string& line) {
    line.clear();
    // False means the stream is used up; an empty line returns true, so callers can tell the two
    // apart.
    if (stream.peek() == std::char_traits<char>::eof()) return false;
    char c;
    while (stream.get(c)) {
        if (c == '\n') break;
        if (c == '\r') {
            // The line feed of a CR LF pair is consumed here, or it would be read as an extra
            // empty line.
            if (stream.peek() == '\n') stream.get(c);
            break;
        }
        line += c;
    }
    line = Trim(line);
    return true;
}

// The next element of a backslash-separated path, trimmed; `at` moves past it and its "\".
// False when the path is used up: like "A\", a path that ends in a separator has no element
// after it.
bool NextName(std::string_view path, size_t& at, std::string_view& name) {
    // The value npos in at marks a finished path.
    if (at == std::string_view::npos || at > path.size()) return false;
    size_t sep = path.find('\\', at);
    std::string_view raw = path.substr(at, sep == std::string_view::npos ? std::string_view::npos : sep - at);
    // For A\B the first call gives A and moves at to 2; the second gives B and sets npos.
    at = sep == std::string_view::npos ? std::string_view::npos : sep + 1;
    size_t b = 0, e = raw.size();
    while (b < e && static_cast<unsigned char>(raw[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(raw[e - 1]) <= ' ') --e;
    name = raw.substr(b, e - b);
    // The text after the last separator counts only when something stands there.
    if (at != std::string_view::npos) {
        size_t rest = at;
        while (rest < path.size() && static_cast<unsigned char>(path[rest]) <= ' ') ++rest;
        if (rest == path.size()) at = std::string_view::npos;
    }
    return true;
}

// The names of a path, as ValueAction walks them.
std::vector<std::string_view> PathNames(std::string_view path) {
    // The views point into the caller's path, which must outlive them. An empty path gives one
    // empty name, not an empty list.
    std::vector<std::string_view> names;
    size_t at = 0;
    std::string_view name;
    while (NextName(path, at, name)) names.push_back(name);
    return names;
}

const uint8_t NoBytes = 0; // the source of an empty value: a value, not "no source"

} // namespace

TReg::TReg(int growStep) : GrowStep(growStep < 1 ? 1 : growStep) {
    // Slot 0 is reserved so that a zero link can mean no key.
    Keys.resize(1);
    int root = NewKey(0, std::string());
    Keys[root].HasName = false;
}

// The check every index from outside goes through: in range and in use. The pointer is good only
// until NewKey enlarges the vector.
const TReg::TRegKey* TReg::Key(int index) const {
    if (index < 1 || index > HighIndex || !Keys[index].InUse) return nullptr;
    return &Keys[index];
}

bool TReg::IsLiveKey(int index) const { return Key(index) != nullptr; }

// Keeps out names the file or a path could not carry: a leading brace would read as structure, a
// backslash as a separator, a line break would split the line, and outer blanks would be trimmed
// on loading.
bool TReg::IsValidName(std::string_view name) {
    if (name.empty() || name.front() == '{' || name.front() == '}') return false;
    if (static_cast<unsigned char>(name.front()) <= ' ' || static_cast<unsigned char>(name.back()) <= ' ') return false;
    return name.find_first_of("\r\n\\") == std::string_view::npos;
}

std::string TReg::IndexKey(int parent, std::string_view name) {
    // The parent's index goes in front as a fixed number of bytes, so equal names under different
    // parents never collide.
    std::string key(reinterpret_cast<const char*>(&parent), sizeof parent);
    key.append(name);
    return key;
}

void TReg::IndexChild(int index) {
    TRegKey& key = Keys[index];
    if (!key.HasName || key.Parent == 0) return;
    // The index holds the first key of a name and the others hang on its NextSame chain, so
    // FindChild returns the earliest one.
    auto [it, added] = Children.try_emplace(IndexKey(key.Parent, key.Name), index);
    if (added) return;
    // A repeated name: the new key is the last of its name, as it is the last child.
    int last = it->second;
    while (Keys[last].NextSame != 0) last = Keys[last].NextSame;
    Keys[last].NextSame = index;
}

// Needs the key's name and parent intact, so it has to run before the slot is cleared.
void TReg::UnindexChild(int index) {
    TRegKey& key = Keys[index];
    if (!key.HasName || key.Parent == 0) return;
    auto it = Children.find(IndexKey(key.Parent, key.Name));
    if (it == Children.end()) return;
    if (it->second == index) {
        // The next key of the same name takes over the entry; the entry goes away with the last of
        // them.
        if (key.NextSame != 0) it->second = key.NextSame;
        else Children.erase(it);
    } else {
        int before = it->second;
        while (before != 0 && Keys[before].NextSame != index) before = Keys[before].NextSame;
        if (before != 0) Keys[before].NextSame = key.NextSame;
    }
    key.NextSame = 0;
}

int TReg::NewKey(int parent, const std::string& name) {
    int index;
    // Freed slots are used before the vector grows, the most recently freed first. An index kept
    // after its key was deleted may therefore come to name a different key.
    if (FreeHead != 0) {
        index = FreeHead;
        if (Keys[index].InUse) throw std::runtime_error("TReg.ValueAction.raNew.1");
        FreeHead = Keys[index].NextFree;
    } else {
        if (HighIndex == Capacity) {
            Capacity += GrowStep;
            // Growing can move all keys, so references into the vector must be taken after this
            // point, as the one below is. The extra element is the reserved slot 0.
            Keys.resize(Capacity + 1);
        }
        index = ++HighIndex;
    }
    TRegKey& key = Keys[index];
    // A reused slot still carries its free-list link, which is cleared here.
    key = TRegKey{};
    key.InUse = true;
    key.Parent = parent;
    key.HasName = !name.empty();
    key.Name = name;
    if (parent != 0) {
        if (!Key(parent)) throw std::runtime_error("TReg.ValueAction.raNew.2");
        TRegKey& p = Keys[parent];
        if (p.FirstChild == 0) {
            p.FirstChild = index;
            // The first child's PrevSibling points to the last child, itself when alone, so
            // appending needs no walk. With children A, B and C, A points back to C, while C's
            // NextSibling is 0.
            key.PrevSibling = index;
        } else {
            int last = Keys[p.FirstChild].PrevSibling;
            if (!Key(last)) throw std::runtime_error("TReg.ValueAction.raNew.3");
            Keys[last].NextSibling = index;
            key.PrevSibling = last;
            Keys[p.FirstChild].PrevSibling = index;
        }
        IndexChild(index);
    }
    return index;
}

int TReg::FindChild(int parent, std::string_view name) const {
    if (!Key(parent)) return 0;
    auto it = Children.find(IndexKey(parent, name));
    return it == Children.end() ? 0 : it->second;
}

// Finds, opens or creates the key at a path below parent and returns its index, or 0 on failure.
// raFind creates nothing, raOpen creates what is missing, and raNew skips the search and creates
// every element, even beside keys of the same name.
int TReg::ValueAction(int parent, TRegAction action, const std::string& path) {
    std::vector<std::string_view> names = PathNames(path);
    if (names.empty() || !Key(parent)) return 0;
    size_t k = 0;
    if (action != raNew) {
        // Walk down as far as the names exist.
        for (; k < names.size(); ++k) {
            int child = FindChild(parent, names[k]);
            if (child == 0) break;
            parent = child;
        }
        // Every name was found, so find and open both end here.
        if (k == names.size()) return parent;
        if (action == raFind) return 0;
    }
    // Create the rest; nothing is created unless every new key can be.
    {
        int depth = 0;
        size_t length = 0;
        // Counts the levels and path length already above the new keys; the root adds to neither.
        for (const TRegKey* p = Key(parent); p && p->Parent != 0; p = Key(p->Parent)) {
            ++depth;
            length += p->Name.size() + 1;
        }
        for (size_t j = k; j < names.size(); ++j) {
            if (!IsValidName(names[j])) return 0;
            ++depth;
            length += names[j].size() + 1;
        }
        // Each name was counted with a separator, one more than the path has: A\BC sums to 5 and
        // is 4 long.
        if (depth > MaxKeyDepth || length - 1 > MaxKeyPathLength) return 0;
    }
    for (; k < names.size(); ++k) parent = NewKey(parent, std::string(names[k]));
    return parent;
}

int TReg::FindKey(const std::string& path) { return ValueAction(Current, raFind, path); }
int TReg::OpenKey(const std::string& path) { return ValueAction(Current, raOpen, path); }
int TReg::CreateKey(const std::string& path) { return ValueAction(Current, raNew, path); }

// The key must have no children left and be out of its sibling list, or that list must be going
// away as a whole, since clearing the slot wipes its links.
void TReg::FreeKey(int index) {
    // Comes first because it looks the key up by the name and parent that are cleared next.
    UnindexChild(index);
    TRegKey& key = Keys[index];
    key = TRegKey{};
    key.NextFree = FreeHead;
    FreeHead = index;
}

// Uses its own stack instead of recursion. The key it starts from stays alive and merely loses its
// children.
void TReg::FreeChildren(int index) {
    // Depth first, each child list from its last child back, every child after its own
    // children: the order in which entries go onto the free list.
    struct TFrame {
        int Parent;
        int Next; // the child to visit next, 0 when all are done
    };
    auto lastChild = [&](int key) { return Keys[key].FirstChild ? Keys[Keys[key].FirstChild].PrevSibling : 0; };
    std::vector<TFrame> stack{{index, lastChild(index)}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.Next == 0) {
            int done = top.Parent;
            stack.pop_back();
            Keys[done].FirstChild = 0;
            // The last frame is the starting key, which the caller keeps or frees itself.
            if (!stack.empty()) FreeKey(done);
            continue;
        }
        int child = top.Next;
        // Advance before the child is pushed: freeing the child wipes its links, and push_back may
        // move the frame that top refers to. The first child ends the walk explicitly, as its
        // PrevSibling leads round to the last.
        top.Next = child == Keys[top.Parent].FirstChild ? 0 : Keys[child].PrevSibling;
        stack.push_back({child, lastChild(child)});
    }
}

// Takes a key out of its parent's list while its links are still intact, so it must come before
// FreeKey. The root has no parent and must not be passed.
void TReg::Unlink(int index) {
    TRegKey& key = Keys[index];
    TRegKey& parent = Keys[key.Parent];
    int first = parent.FirstChild;
    int last = Keys[first].PrevSibling;
    if (index == first) {
        parent.FirstChild = key.NextSibling;
        // The new first child inherits the pointer to the last one. For an only child there is
        // nobody to inherit it, and FirstChild has become 0.
        if (key.NextSibling) Keys[key.NextSibling].PrevSibling = last;
    } else {
        Keys[key.PrevSibling].NextSibling = key.NextSibling;
        if (key.NextSibling) Keys[key.NextSibling].PrevSibling = key.PrevSibling;
        else Keys[first].PrevSibling = key.PrevSibling;
    }
}

bool TReg::DeleteKey(const std::string& path, bool childrenOnly) {
    // An empty path means the root, which FindKey would not return for it. The root loses its
    // children but is never freed itself.
    int index = Trim(path).empty() ? 1 : FindKey(path);
    if (index == 0) return false;
    FreeChildren(index);
    if (!childrenOnly && index != 1) {
        if (Current == index) Current = 1;
        Unlink(index);
        FreeKey(index);
    }
    // The current key may have been anywhere in the deleted subtree; it then falls back to the
    // root.
    if (!Key(Current)) Current = 1;
    return true;
}

void TReg::SetCurrentKey(int index) { Current = Key(index) ? index : 1; }

int TReg::GetParent(int index) const {
    const TRegKey* k = Key(index);
    return k ? k->Parent : 0;
}

std::string TReg::GetKeyName(int index) const {
    const TRegKey* k = Key(index);
    return k ? k->Name : std::string();
}

// Builds the path from the key upwards, putting each parent's name in front. The root adds no
// name, so its own path is empty, as is that of a dead index.
std::string TReg::GetKeyPath(int index) const {
    std::string path;
    for (const TRegKey* k = Key(index); k && k->Parent != 0; k = Key(k->Parent))
        path = path.empty() ? k->Name : k->Name + "\\" + path;
    return path;
}

// Returns the first child as the cursor for NextChild, or 0 when there is none; index 0 stands for
// the root.
int TReg::OpenChildEnum(int index) const {
    const TRegKey* k = Key(index == 0 ? 1 : index);
    return k ? k->FirstChild : 0;
}

bool TReg::NextChild(int& cursor, int& index) const {
    if (!Key(cursor)) return false;
    index = cursor;
    // The cursor already stands on the next sibling when a key is handed out, so deleting that key
    // does not break the walk.
    cursor = Keys[cursor].NextSibling;
    return true;
}

int TReg::ValueSize(int index) const {
    const TRegKey* k = Key(index);
    if (!k || k->Type == rvNone) return 0;
    return IsVariable(k->Type) ? static_cast<int>(k->Data.size()) : ValueDescs[k->Type].Size;
}

TRegValueType TReg::ValueType(int index) const {
    const TRegKey* k = Key(index);
    return k ? k->Type : rvNone;
}

// Replaces the value and its type. A null source, a negative length or a type outside the table
// leaves the key without a value and still returns true; false means that the key does not exist.
bool TReg::SetValue(int index, TRegValueType type, int length, const void* source) {
    if (!Key(index)) return false;
    TRegKey& k = Keys[index];
    // The old value is dropped before the new one is copied, so the source must not point into
    // this key's own data.
    k.Data.clear();
    k.Data.shrink_to_fit();
    std::memset(k.Inline, 0, sizeof k.Inline);
    if (type == rvNone || type > rvPtr || !source || length < 0) {
        k.Type = rvNone;
        return true;
    }
    k.Type = type;
    const auto* bytes = static_cast<const uint8_t*>(source);
    if (IsVariable(type)) k.Data.assign(bytes, bytes + length);
    else std::memcpy(k.Inline, bytes, static_cast<size_t>(ValueDescs[type].Size));
    return true;
}

// The stored type must match exactly; nothing is converted. A null destination merely tests for
// the value. With size given, at most that many bytes are copied and size receives the count;
// without it the destination must have room for the whole value.
bool TReg::GetValue(int index, TRegValueType type, int* size, void* destination) const {
    const TRegKey* k = Key(index);
    if (!k || k->Type != type || type == rvNone) return false;
    if (destination) {
        int n = ValueSize(index);
        if (size) {
            n = std::min(n, *size);
            *size = n;
        }
        const uint8_t* from = IsVariable(type) ? k->Data.data() : k->Inline;
        if (n > 0) std::memcpy(destination, from, static_cast<size_t>(n));
    }
    return true;
}

std::string TReg::ReadString(const std::string& path, const std::string& defaultValue) {
    int index = FindKey(path);
    // A missing key has index 0, which reports rvNone, so it needs no test of its own.
    if (ValueType(index) != rvStr) return defaultValue;
    const auto& data = Keys[index].Data;
    return std::string(data.begin(), data.end());
}

void TReg::WriteString(const std::string& path, const std::string& text) {
    // OpenKey creates the path when needed. When it refuses the path it returns 0, and SetValue
    // then changes nothing.
    SetValue(OpenKey(path), rvStr, static_cast<int>(text.size()), text.data());
}

int TReg::ReadInteger(const std::string& path, int defaultValue) {
    int value = defaultValue;
    return GetValue(FindKey(path), rvInteg, nullptr, &value) ? value : defaultValue;
}

void TReg::WriteInteger(const std::string& path, int value) { SetValue(OpenKey(path), rvInteg, 4, &value); }

bool TReg::ReadBool(const std::string& path, bool defaultValue) {
    // A bool occupies four bytes in the table, so the buffer must be that large, though its first
    // byte alone decides.
    uint8_t cell[4] = {};
    return GetValue(FindKey(path), rvBool, nullptr, cell) ? cell[0] != 0 : defaultValue;
}

void TReg::WriteBool(const std::string& path, bool value) {
    uint8_t cell[4] = {static_cast<uint8_t>(value ? 1 : 0), 0, 0, 0};
    SetValue(OpenKey(path), rvBool, 4, cell);
}

// Returns the number of bytes copied. A value longer than the buffer is cut to its front part, and
// a missing key or another type gives 0.
int TReg::ReadBytes(const std::string& path, void* buffer, int size) {
    int n = size;
    return GetValue(FindKey(path), rvBytes, &n, buffer) ? n : 0;
}

void TReg::WriteBytes(const std::string& path, const void* buffer, int size) {
    SetValue(OpenKey(path), rvBytes, size, buffer ? buffer : "");
}

// The toolbar methods build a path under ToolBars, which is resolved from the current key like any
// other.
int TReg::ToolBarReadInteger(const std::string& toolbar, const std::string& name, int defaultValue) {
    return ReadInteger("ToolBars\\" + toolbar + "\\" + name, defaultValue);
}

std::string TReg::ToolBarReadString(const std::string& toolbar, const std::string& name,
                                    const std::string& defaultValue) {
    return ReadString("ToolBars\\" + toolbar + "\\" + name, defaultValue);
}

void TReg::ToolBarWriteInteger(const std::string& toolbar, const std::string& name, int value) {
    WriteInteger("ToolBars\\" + toolbar + "\\" + name, value);
}

void TReg::ToolBarWriteString(const std::string& toolbar, const std::string& name, const std::string& value) {
    WriteString("ToolBars\\" + toolbar + "\\" + name, value);
}

// Produces the text after the equals sign in the file, in the form StoreValueText reads back for
// the same type.
std::string TReg::ValueText(const TRegKey& key) const {
    std::string out;
    auto u32 = [&](int offset) {
        uint32_t v;
        std::memcpy(&v, key.Inline + offset, 4);
        return v;
    };
    switch (key.Type) {
    case rvInteg: return std::to_string(static_cast<int32_t>(u32(0)));
    // Two unsigned 32-bit halves in the order they lie in memory, separated by a colon.
    case rvI64r: return std::to_string(u32(0)) + ":" + std::to_string(u32(4));
    case rvReal: {
        double d;
        std::memcpy(&d, key.Inline, 8);
        return RealText(d);
    }
    case rvStr: return QuotedText(key.Data);
    case rvBytes:
        for (uint8_t b : key.Data) AppendHex(out, b);
        return out;
    case rvBool: return key.Inline[0] ? "true" : "false";
    case rvEReal:
        // The raw bytes are written instead of a decimal number, so no bit is lost on the way
        // through the file.
        for (int i = 0; i < 8; ++i) AppendHex(out, key.Inline[i]);
        return out;
    case rvPtr:
        // Runs from the top four bits down and always gives eight digits: 255 becomes 000000FF.
        for (int shift = 28; shift >= 0; shift -= 4) out += HexDigits[(u32(0) >> shift) & 15];
        return out;
    default: return out;
    }
}

// Writes keys without recursion, with open holding the path of unfinished blocks and also setting
// the indent. With siblings false it writes the first key and its subtree. A parent A with an
// integer child B of 5 gives the lines A, {, B\integ=5 indented by one blank, and }.
bool TReg::WriteKeys(std::ostream& stream, int first, bool siblings) {
    std::vector<int> open; // keys whose "{" is written and whose "}" is due
    auto indent = [&] { return std::string(open.size(), ' '); };
    // Past the first key's own level only siblings inside its subtree follow.
    auto next = [&](int key) { return siblings || !open.empty() ? Keys[key].NextSibling : 0; };
    int key = first;
    while (stream) {
        if (key != 0) {
            const TRegKey& k = Keys[key];
            stream << indent() << k.Name;
            if (k.Type != rvNone) stream << '\\' << ValueDescs[k.Type].Keyword << '=' << ValueText(k);
            stream << "\r\n";
            if (k.FirstChild != 0) {
                stream << indent() << "{\r\n";
                open.push_back(key);
                key = k.FirstChild;
            } else {
                key = next(key);
            }
            continue;
        }
        // No key is left on this level; with no open block the whole job is done.
        if (open.empty()) break;
        int parent = open.back();
        // Popping before the brace is written gives it the same indent as its opening brace.
        open.pop_back();
        stream << indent() << "}\r\n";
        key = next(parent);
    }
    return static_cast<bool>(stream);
}

// Index 0 stands for the root. The header lines must keep the wording and order that
// LoadFromStream checks.
bool TReg::SaveToStream(int index, std::ostream& stream, bool skipOwn) {
    if (index == 0) index = 1;
    if (!Key(index)) return false;
    stream << "KwtRegFile\r\nVersion=1\r\nKey=" << GetKeyPath(Current) << "\r\nValues\r\n";
    // The root has no name to write, so it is saved through its children even when skipOwn is
    // false.
    if (skipOwn || index == 1) {
        if (Keys[index].FirstChild != 0) WriteKeys(stream, Keys[index].FirstChild, true);
    } else {
        WriteKeys(stream, index, false);
    }
    return static_cast<bool>(stream);
}

// Numbers that cannot be read are stored as 0, while a malformed string or byte list leaves the
// key's value as it was.
void TReg::StoreValueText(int index, TRegValueType type, const std::string& text) {
    switch (type) {
    case rvInteg: {
        int32_t v = ParseNumber<int32_t>(text);
        SetValue(index, type, 4, &v);
        break;
    }
    case rvI64r: {
        std::string lo, hi;
        SplitAt(text, ':', lo, hi);
        // Both halves are read as unsigned, low offset first, matching the order ValueText writes.
        uint32_t halves[2] = {ParseNumber<uint32_t>(lo), ParseNumber<uint32_t>(hi)};
        SetValue(index, type, 8, halves);
        break;
    }
    case rvReal: {
        double d = ParseNumber<double>(text);
        SetValue(index, type, 8, &d);
        break;
    }
    case rvStr: {
        std::string s;
        if (UnquoteText(text, s)) SetValue(index, type, static_cast<int>(s.size()), s.data());
        break;
    }
    case rvBytes: {
        std::vector<uint8_t> bytes;
        if (ParseHex(text, bytes))
            SetValue(index, type, static_cast<int>(bytes.size()), bytes.empty() ? &NoBytes : bytes.data());
        break;
    }
    case rvBool: {
        // Any text other than true, compared without case, is stored as false.
        uint8_t cell[4] = {static_cast<uint8_t>(SameTextAscii(text, "true") ? 1 : 0), 0, 0, 0};
        SetValue(index, type, 4, cell);
        break;
    }
    case rvEReal: {
        std::vector<uint8_t> bytes;
        // Sixteen digits make the eight bytes that SetValue copies whatever length it is told, so
        // a shorter text must not get through.
        if (text.size() == 16 && ParseHex(text, bytes)) SetValue(index, type, 8, bytes.data());
        break;
    }
    case rvPtr: {
        uint32_t v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v, 16);
        SetValue(index, type, 4, &v);
        break;
    }
    default: break;
    }
}

// One line of the values part: an opening and a closing brace may stand before a key's text.
struct TReg::TLoadLine {
    bool Open = false;
    bool Close = false;
    bool HasKey = false;
    std::string Name;
    TRegValueType Type = rvNone;
    std::string Value;
};

// Works in two passes: the first parses all lines and checks depth and path length, the second
// builds the keys. Each return of false comes before the second pass, so a refused file leaves the
// tree as it was. The second pass must follow braces by the same rules as the first, or the
// checked lengths would not be those of the keys created.
bool TReg::LoadFromStream(std::istream& stream, bool createNew) {
    std::string line;
    if (!ReadLine(stream, line) || line != "KwtRegFile") return false;
    if (!ReadLine(stream, line) || line != "Version=1") return false;
    std::string path;
    if (ReadLine(stream, line)) {
        size_t pos = line.find("Key=");
        if (pos != std::string::npos) path = Trim(line.substr(pos + 4));
    }
    // Skips any further header lines. If Values never comes, the stream is read to its end and no
    // keys follow.
    while (line != "Values" && ReadLine(stream, line)) {}

    // The load key's depth and path length, then every key of the file checked against the
    // limits before anything changes.
    int baseDepth = 0;
    size_t baseLength = 0;
    if (!path.empty()) {
        if (path.size() > MaxKeyPathLength) return false;
        // A load path is resolved from the current key, so that key's own depth and length count
        // too. With no path the keys go under the root, and both bases stay 0.
        for (const TRegKey* k = Key(Current); k && k->Parent != 0; k = Key(k->Parent)) {
            ++baseDepth;
            baseLength += k->Name.size() + 1;
        }
        for (std::string_view name : PathNames(path)) {
            if (!IsValidName(name)) return false;
            ++baseDepth;
            baseLength += name.size() + 1;
        }
        // Drops the separator counted after the last name.
        --baseLength;
        if (baseDepth > MaxKeyDepth || baseLength > MaxKeyPathLength) return false;
    }
    std::vector<TLoadLine> lines;
    std::vector<size_t> openLengths; // path lengths of the keys whose "{" is open
    bool haveLast = false;
    size_t lastLength = 0;
    while (ReadLine(stream, line)) {
        if (line.empty()) continue;
        TLoadLine l;
        if (line[0] == '{') {
            line = TrimLeft(line.substr(1));
            l.Open = true;
            // A brace after no valid key opens no level here, just as the second pass descends
            // only when last is not 0.
            if (haveLast) openLengths.push_back(lastLength);
            haveLast = false;
        }
        if (!line.empty() && line[0] == '}') {
            line = TrimLeft(line.substr(1));
            l.Close = true;
            if (!openLengths.empty()) openLengths.pop_back();
            haveLast = false;
        }
        if (!line.empty()) {
            std::string rest, keyword;
            SplitAt(line, '\\', l.Name, rest);
            if (rest.find('=') != std::string::npos) {
                SplitAt(rest, '=', keyword, l.Value);
                // An unknown keyword leaves the type at rvNone, so the key is still created but no
                // value is stored.
                for (int t = rvInteg; t <= rvPtr; ++t)
                    if (keyword == ValueDescs[t].Keyword) l.Type = static_cast<TRegValueType>(t);
            }
            l.HasKey = true;
            // An invalid name is not measured, because ValueAction will refuse it; a block that
            // follows it then attaches to the enclosing key.
            haveLast = IsValidName(l.Name);
            if (haveLast) {
                size_t parentLength = openLengths.empty() ? baseLength : openLengths.back();
                // Under a parent path of length 1 the name BC gives 1 + 1 + 2 = 4; directly under
                // the root no separator is added.
                lastLength = parentLength == 0 ? l.Name.size() : parentLength + 1 + l.Name.size();
                int depth = baseDepth + static_cast<int>(openLengths.size()) + 1;
                if (depth > MaxKeyDepth || lastLength > MaxKeyPathLength) return false;
            }
        }
        lines.push_back(std::move(l));
    }

    // With createNew, keys are added beside existing ones of the same name; otherwise the file is
    // merged into them.
    const TRegAction action = createNew ? raNew : raOpen;
    int parent = path.empty() ? 1 : ValueAction(Current, action, path);
    int last = 0, depth = 0;
    for (const TLoadLine& l : lines) {
        if (l.Open) {
            if (last != 0) {
                ++depth;
                parent = last;
            }
            // Cleared so that a second opening brace without a key between them does not descend
            // again.
            last = 0;
        }
        if (l.Close) {
            // Surplus closing braces are ignored, so the file cannot climb above the key it is
            // loaded into.
            if (depth > 0) {
                --depth;
                parent = GetParent(parent);
            }
            last = 0;
        }
        if (!l.HasKey) continue;
        int key = ValueAction(parent, action, l.Name);
        // A line without a recognised value leaves the value of an existing key in place.
        if (key != 0 && l.Type != rvNone) StoreValueText(key, l.Type, l.Value);
        last = key;
    }
    if (!Key(Current)) Current = 1;
    return true;
}
