#include "controls/base/TReg.h"

#include "core/Text.h"

#include <charconv>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>

const TValueDesc ValueDescs[9] = {
    {"none", 0},   {"integ", 4}, {"i64r", 8},  {"real", 8}, {"str", -1},
    {"bytes", -1}, {"bool", 4},  {"ereal", 8}, {"ptr", 4},
};

namespace {

bool IsVariable(TRegValueType type) { return ValueDescs[type].Size < 0; }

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

template <typename T> T ParseNumber(const std::string& text) {
    T value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    std::from_chars(first, last, value);
    return value;
}

// Shortest decimal form with at most 15 significant digits, "." as separator, exponents like "1E-5".
std::string RealText(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    size_t e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    bool negative = exponent[0] == '-';
    size_t digits = exponent.find_first_not_of("+-0");
    return mantissa + "E" + (negative ? "-" : "") + (digits == std::string::npos ? "0" : exponent.substr(digits));
}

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

// Reads one line: bytes up to a carriage return, the byte after it skipped, trimmed at both ends.
bool ReadLine(std::istream& stream, std::string& line) {
    line.clear();
    if (stream.peek() == std::char_traits<char>::eof()) return false;
    char c;
    while (stream.get(c)) {
        if (c == '\r') {
            stream.get(c);
            break;
        }
        line += c;
    }
    line = Trim(line);
    return true;
}

} // namespace

TReg::TReg(int growStep) : GrowStep(growStep < 1 ? 1 : growStep) {
    Keys.resize(1);
    int root = NewKey(0, std::string());
    Keys[root].HasName = false;
}

const TReg::TRegKey* TReg::Key(int index) const {
    if (index < 1 || index > HighIndex || !Keys[index].InUse) return nullptr;
    return &Keys[index];
}

bool TReg::IsLiveKey(int index) const { return Key(index) != nullptr; }

int TReg::NewKey(int parent, const std::string& name) {
    int index;
    if (FreeHead != 0) {
        index = FreeHead;
        if (Keys[index].InUse) throw std::runtime_error("TReg.ValueAction.raNew.1");
        FreeHead = Keys[index].NextFree;
    } else {
        if (HighIndex == Capacity) {
            Capacity += GrowStep;
            Keys.resize(Capacity + 1);
        }
        index = ++HighIndex;
    }
    TRegKey& key = Keys[index];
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
            key.PrevSibling = index;
        } else {
            int last = Keys[p.FirstChild].PrevSibling;
            if (!Key(last)) throw std::runtime_error("TReg.ValueAction.raNew.3");
            Keys[last].NextSibling = index;
            key.PrevSibling = last;
            Keys[p.FirstChild].PrevSibling = index;
        }
    }
    return index;
}

int TReg::FindChild(int parent, const std::string& name) const {
    const TRegKey* p = Key(parent);
    if (!p) return 0;
    for (int child = p->FirstChild; child != 0; child = Keys[child].NextSibling)
        if (Keys[child].Name == name) return child;
    return 0;
}

int TReg::ValueAction(int parent, TRegAction action, const std::string& path) {
    std::string head, tail;
    SplitAt(path, '\\', head, tail);
    switch (action) {
    case raFind: {
        int child = FindChild(parent, head);
        if (child != 0 && !tail.empty()) return ValueAction(child, raFind, tail);
        return child;
    }
    case raOpen: {
        int child = FindChild(parent, head);
        if (child == 0) return ValueAction(parent, raNew, path);
        if (!tail.empty()) return ValueAction(child, raOpen, tail);
        return child;
    }
    case raNew: {
        int child = NewKey(parent, head);
        if (!tail.empty()) return ValueAction(child, raNew, tail);
        return child;
    }
    }
    return 0;
}

int TReg::FindKey(const std::string& path) { return ValueAction(Current, raFind, path); }
int TReg::OpenKey(const std::string& path) { return ValueAction(Current, raOpen, path); }
int TReg::CreateKey(const std::string& path) { return ValueAction(Current, raNew, path); }

void TReg::FreeKey(int index) {
    TRegKey& key = Keys[index];
    key = TRegKey{};
    key.NextFree = FreeHead;
    FreeHead = index;
}

void TReg::FreeChildren(int index) {
    int first = Keys[index].FirstChild;
    if (first == 0) return;
    int child = Keys[first].PrevSibling;
    while (true) {
        int prev = Keys[child].PrevSibling;
        FreeChildren(child);
        bool wasFirst = child == first;
        FreeKey(child);
        if (wasFirst) break;
        child = prev;
    }
    Keys[index].FirstChild = 0;
}

void TReg::Unlink(int index) {
    TRegKey& key = Keys[index];
    TRegKey& parent = Keys[key.Parent];
    int first = parent.FirstChild;
    int last = Keys[first].PrevSibling;
    if (index == first) {
        parent.FirstChild = key.NextSibling;
        if (key.NextSibling) Keys[key.NextSibling].PrevSibling = last;
    } else {
        Keys[key.PrevSibling].NextSibling = key.NextSibling;
        if (key.NextSibling) Keys[key.NextSibling].PrevSibling = key.PrevSibling;
        else Keys[first].PrevSibling = key.PrevSibling;
    }
}

bool TReg::DeleteKey(const std::string& path, bool childrenOnly) {
    int index = Trim(path).empty() ? 1 : FindKey(path);
    if (index == 0) return false;
    FreeChildren(index);
    if (!childrenOnly && index != 1) {
        if (Current == index) Current = 1;
        Unlink(index);
        FreeKey(index);
    }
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

std::string TReg::GetKeyPath(int index) const {
    std::string path;
    for (const TRegKey* k = Key(index); k && k->Parent != 0; k = Key(k->Parent))
        path = path.empty() ? k->Name : k->Name + "\\" + path;
    return path;
}

int TReg::OpenChildEnum(int index) const {
    const TRegKey* k = Key(index == 0 ? 1 : index);
    return k ? k->FirstChild : 0;
}

bool TReg::NextChild(int& cursor, int& index) const {
    if (!Key(cursor)) return false;
    index = cursor;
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

bool TReg::SetValue(int index, TRegValueType type, int length, const void* source) {
    if (!Key(index)) return false;
    TRegKey& k = Keys[index];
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
    if (ValueType(index) != rvStr) return defaultValue;
    const auto& data = Keys[index].Data;
    return std::string(data.begin(), data.end());
}

void TReg::WriteString(const std::string& path, const std::string& text) {
    SetValue(OpenKey(path), rvStr, static_cast<int>(text.size()), text.data());
}

int TReg::ReadInteger(const std::string& path, int defaultValue) {
    int value = defaultValue;
    return GetValue(FindKey(path), rvInteg, nullptr, &value) ? value : defaultValue;
}

void TReg::WriteInteger(const std::string& path, int value) { SetValue(OpenKey(path), rvInteg, 4, &value); }

bool TReg::ReadBool(const std::string& path, bool defaultValue) {
    uint8_t cell[4] = {};
    return GetValue(FindKey(path), rvBool, nullptr, cell) ? cell[0] != 0 : defaultValue;
}

void TReg::WriteBool(const std::string& path, bool value) {
    uint8_t cell[4] = {static_cast<uint8_t>(value ? 1 : 0), 0, 0, 0};
    SetValue(OpenKey(path), rvBool, 4, cell);
}

int TReg::ReadBytes(const std::string& path, void* buffer, int size) {
    int n = size;
    return GetValue(FindKey(path), rvBytes, &n, buffer) ? n : 0;
}

void TReg::WriteBytes(const std::string& path, const void* buffer, int size) {
    SetValue(OpenKey(path), rvBytes, size, buffer ? buffer : "");
}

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

std::string TReg::ValueText(const TRegKey& key) const {
    std::string out;
    auto u32 = [&](int offset) {
        uint32_t v;
        std::memcpy(&v, key.Inline + offset, 4);
        return v;
    };
    switch (key.Type) {
    case rvInteg: return std::to_string(static_cast<int32_t>(u32(0)));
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
        for (int i = 0; i < 8; ++i) AppendHex(out, key.Inline[i]);
        return out;
    case rvPtr:
        for (int shift = 28; shift >= 0; shift -= 4) out += HexDigits[(u32(0) >> shift) & 15];
        return out;
    default: return out;
    }
}

void TReg::WriteKey(std::ostream& stream, int index, int depth) {
    const TRegKey& key = Keys[index];
    const std::string indent(static_cast<size_t>(depth), ' ');
    stream << indent << key.Name;
    if (key.Type != rvNone) stream << '\\' << ValueDescs[key.Type].Keyword << '=' << ValueText(key);
    stream << "\r\n";
    if (key.FirstChild == 0) return;
    stream << indent << "{\r\n";
    for (int child = key.FirstChild; child != 0 && stream; child = Keys[child].NextSibling)
        WriteKey(stream, child, depth + 1);
    stream << indent << "}\r\n";
}

bool TReg::SaveToStream(int index, std::ostream& stream, bool skipOwn) {
    if (index == 0) index = 1;
    if (!Key(index)) return false;
    stream << "KwtRegFile\r\nVersion=1\r\nKey=" << GetKeyPath(Current) << "\r\nValues\r\n";
    if (skipOwn || index == 1) {
        for (int child = Keys[index].FirstChild; child != 0 && stream; child = Keys[child].NextSibling)
            WriteKey(stream, child, 0);
    } else {
        WriteKey(stream, index, 0);
    }
    return static_cast<bool>(stream);
}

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
        if (ParseHex(text, bytes)) SetValue(index, type, static_cast<int>(bytes.size()), bytes.data());
        break;
    }
    case rvBool: {
        uint8_t cell[4] = {static_cast<uint8_t>(SameTextAscii(text, "true") ? 1 : 0), 0, 0, 0};
        SetValue(index, type, 4, cell);
        break;
    }
    case rvEReal: {
        std::vector<uint8_t> bytes;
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

bool TReg::LoadFromStream(std::istream& stream, bool createNew) {
    std::string line;
    if (!ReadLine(stream, line) || line != "KwtRegFile") return false;
    if (!ReadLine(stream, line) || line != "Version=1") return false;
    std::string path;
    if (ReadLine(stream, line)) {
        size_t pos = line.find("Key=");
        if (pos != std::string::npos) path = Trim(line.substr(pos + 4));
    }
    while (line != "Values" && ReadLine(stream, line)) {}

    const int savedCurrent = Current;
    int parent = path.empty() ? 1 : (createNew ? CreateKey(path) : OpenKey(path));
    int last = 0, depth = 0;
    while (ReadLine(stream, line)) {
        if (line.empty()) continue;
        if (line[0] == '{') {
            line = TrimLeft(line.substr(1));
            if (last != 0) {
                ++depth;
                parent = last;
            }
            last = 0;
        }
        if (!line.empty() && line[0] == '}') {
            line = TrimLeft(line.substr(1));
            if (depth > 0) {
                --depth;
                parent = GetParent(parent);
            }
            last = 0;
        }
        if (line.empty()) continue;
        Current = parent;
        std::string name, rest, keyword, valueText;
        SplitAt(line, '\\', name, rest);
        size_t eq = rest.find('=');
        TRegValueType type = rvNone;
        if (eq != std::string::npos) {
            SplitAt(rest, '=', keyword, valueText);
            for (int t = rvInteg; t <= rvPtr; ++t)
                if (keyword == ValueDescs[t].Keyword) type = static_cast<TRegValueType>(t);
        }
        int key = createNew ? CreateKey(name) : OpenKey(name);
        if (type != rvNone) StoreValueText(key, type, valueText);
        last = key;
    }
    Current = Key(savedCurrent) ? savedCurrent : 1;
    return true;
}
