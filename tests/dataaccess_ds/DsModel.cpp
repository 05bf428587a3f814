/*
 * Predicts which rows a dataset shows, in what order, and where it stands. An order text becomes a
 * list of items, Compare walks them, and VisibleIds filters and sorts Rows through it afresh on
 * each call. The moves and SeekFrom work on that list of ids, so a change to Rows or to a filter
 * counts at once. Active, Bof and Eof are the position the moves share; a change to Rows does not
 * touch them, so Settle has to follow one that affects the active row.
 */
#include "DsModel.h"

#include "core/Text.h"

#include <algorithm>

namespace {

template <typename T> int Cmp(const T& a, const T& b) { return a < b ? -1 : b < a ? 1 : 0; }

template <typename T> int CmpNullFirst(const std::optional<T>& a, const std::optional<T>& b) {
    // With at least one side null the difference of the two flags decides: null against a value
    // gives 0 - 1 = -1, two nulls give 0.
    if (!a || !b) return int(bool(a)) - int(bool(b));
    return Cmp(*a, *b);
}

// Overload resolution prefers this plain function to the template, so names go through CompareText
// and not through the byte order of std::string.
int CmpNullFirst(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return int(bool(a)) - int(bool(b));
    return CompareText(*a, *b);
}

// The code points of a UTF-8 text, small letters for capitals (Latin, Cyrillic, Ё).
std::vector<uint32_t> Folded(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t k = 0; k < s.size();) {
        unsigned char b = (unsigned char)s[k];
        uint32_t c = b;
        // The lead byte tells how many continuation bytes follow, and 0x3F >> n keeps its payload
        // bits. "Ё" is D0 81: n = 1, 0xD0 & 0x1F = 0x10, then (0x10 << 6) | 0x01 = 0x401, which
        // folds to 0x451.
        int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (n) c = b & (0x3F >> n);
        for (int i = 1; i <= n && k + size_t(i) < s.size(); ++i)
            c = (c << 6) | ((unsigned char)s[k + size_t(i)] & 0x3F);
        k += size_t(n) + 1;
        if (c >= 'A' && c <= 'Z') c += 32;
        else if (c >= 0x410 && c <= 0x42F) c += 32; // А..Я
        else if (c == 0x401) c = 0x451;             // Ё
        out.push_back(c);
    }
    return out;
}

// Place in the order without the difference of "ё" from "е".
int Primary(uint32_t c) {
    // Takes folded code points only. The groups do not overlap: blank 1, digits 10 to 19, Cyrillic
    // 100 to 131, Latin 200 to 225, the rest from 1000 up.
    static const std::u32string kCyrillic = U"абвгдежзийклмнопрстуфхцчшщъыьэюя";
    if (c == ' ') return 1;
    if (c >= '0' && c <= '9') return 10 + int(c - '0');
    if (c == 0x451) c = U'е';
    size_t at = kCyrillic.find(char32_t(c));
    if (at != std::u32string::npos) return 100 + int(at);
    if (c >= 'a' && c <= 'z') return 200 + int(c - 'a');
    return 1000 + int(c);
}

} // namespace

int CompareText(const std::string& a, const std::string& b) {
    std::vector<uint32_t> x = Folded(a), y = Folded(b);
    // The first differing letter decides, with "ё" equal to "е": "ёж" comes before "ель" because ж
    // (106) is below л (111).
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (int c = Cmp(Primary(x[i]), Primary(y[i]))) return c;
    if (int c = Cmp(x.size(), y.size())) return c;
    // Reached only with equal lengths, so y[i] stays in range. "еж" against "ёж" gives -1 here.
    for (size_t i = 0; i < x.size(); ++i)
        if (int c = Cmp(x[i] == 0x451, y[i] == 0x451)) return c;
    return 0;
}

bool StartsWithText(const std::string& text, const std::string& prefix) {
    std::vector<uint32_t> t = Folded(text), p = Folded(prefix);
    // Compares folded code points and not Primary, which keeps "ё" apart from "е". The length test
    // must come first, since std::equal reads p.size() elements of t. An empty prefix fits every
    // text.
    return p.size() <= t.size() && std::equal(p.begin(), p.end(), t.begin());
}

std::string Describe(const TModelRow& row) {
    return "(" + std::to_string(row.Id) + ", " + (row.Name ? "'" + *row.Name + "'" : "NULL") + ", " +
           (row.Val ? std::to_string(*row.Val) : "NULL") + ")";
}

std::vector<TModelOrderItem> ParseModelOrder(const std::string& text) {
    std::vector<TModelOrderItem> items;
    size_t start = 0;
    while (start < text.size()) {
        // Splits at each comma, quoted or not, so a substitute must not contain one. "sName desc '
        // ', iVal 0" gives a descending name with substitute " ", then iVal with substitute 0,
        // then the key.
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = Trim(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        size_t blank = piece.find(' ');
        std::string name = AnsiUpperCase(piece.substr(0, blank));
        std::string rest = blank == std::string::npos ? "" : Trim(piece.substr(blank));
        TModelOrderItem item;
        item.Column = name == "SNAME"  ? TModelOrderItem::cName
                      : name == "IVAL" ? TModelOrderItem::cVal
                                       : TModelOrderItem::cId;
        if (AnsiUpperCase(rest.substr(0, 4)) == "DESC") {
            item.Desc = true;
            rest = Trim(rest.substr(4));
        }
        if (!rest.empty()) {
            if (item.Column == TModelOrderItem::cName) item.NameSub = rest.substr(1, rest.size() - 2); // quoted
            else item.ValSub = std::stoi(rest);
        }
        items.push_back(item);
    }
    // The key makes the order total: rows with equal names and values still differ by idRec, so
    // sorting has one possible result.
    bool hasKey = std::any_of(items.begin(), items.end(), [](auto& i) { return i.Column == TModelOrderItem::cId; });
    if (!hasKey) items.push_back(TModelOrderItem{});
    return items;
}

int TDsModel::Compare(const TModelRow& a, const TModelRow& b) const {
    for (const TModelOrderItem& item : Order) {
        int c = 0;
        switch (item.Column) {
        case TModelOrderItem::cId: c = Cmp(a.Id, b.Id); break;
        case TModelOrderItem::cName:
            // The substitute stands in before comparing, so a null name with substitute ' ' ties
            // with a name of one blank. Without a substitute both stay null and sort as nulls.
            c = CmpNullFirst(a.Name ? a.Name : item.NameSub, b.Name ? b.Name : item.NameSub);
            break;
        case TModelOrderItem::cVal: c = CmpNullFirst(a.Val ? a.Val : item.ValSub, b.Val ? b.Val : item.ValSub); break;
        }
        // Negating the whole result also turns the place of nulls round, which puts them last in a
        // descending item.
        if (c != 0) return item.Desc ? -c : c;
    }
    return 0;
}

bool TDsModel::PassesSql(const TModelRow& row) const {
    // A null fails a set filter, as a comparison with NULL does in an SQL condition.
    if (FilterName && !(row.Name && CompareText(*row.Name, *FilterName) >= 0)) return false;
    return !FilterMin || (row.Val && *row.Val >= *FilterMin);
}

// Null passes, 9 and 0 are hidden, 10 stays.
bool TDsModel::PassesEvent(const TModelRow& row) const { return !EventFilter || !row.Val || *row.Val % 3 != 0; }

std::vector<int> TDsModel::VisibleIds() const {
    std::vector<const TModelRow*> visible;
    for (const TModelRow& row : Rows)
        if (Visible(row)) visible.push_back(&row);
    // Sorts pointers into Rows, which stay valid because nothing changes Rows before the ids are
    // copied out.
    std::sort(visible.begin(), visible.end(), [this](auto* a, auto* b) { return Compare(*a, *b) < 0; });
    std::vector<int> ids;
    for (const TModelRow* row : visible) ids.push_back(row->Id);
    return ids;
}

const TModelRow* TDsModel::Find(int id) const {
    for (const TModelRow& row : Rows)
        if (row.Id == id) return &row;
    return nullptr;
}

TModelRow* TDsModel::Find(int id) { return const_cast<TModelRow*>(static_cast<const TDsModel*>(this)->Find(id)); }

void TDsModel::Erase(int id) {
    Rows.erase(std::remove_if(Rows.begin(), Rows.end(), [id](auto& r) { return r.Id == id; }), Rows.end());
}

void TDsModel::First() {
    std::vector<int> ids = VisibleIds();
    Active = ids.empty() ? std::nullopt : std::optional<int>(ids.front());
    Bof = true;
    // With a single visible row Bof is true and Eof false; both are true only when nothing is
    // visible.
    Eof = ids.empty();
}

void TDsModel::Last() {
    std::vector<int> ids = VisibleIds();
    Active = ids.empty() ? std::nullopt : std::optional<int>(ids.back());
    Eof = true;
    Bof = ids.empty();
}

void TDsModel::MoveBy(int distance) {
    // Also guards the dereference of Active below: an empty model has both flags set and returns
    // here. Otherwise Active must name a visible row.
    if (!((distance > 0 && !Eof) || (distance < 0 && !Bof))) return;
    std::vector<int> ids = VisibleIds();
    int pos = int(std::find(ids.begin(), ids.end(), *Active) - ids.begin());
    Bof = Eof = false;
    int wanted = pos + distance;
    // Only overshooting sets a flag. With 5 rows and pos 3, MoveBy(1) lands on index 4 with Eof
    // false; the next MoveBy(1) wants 5, stays on 4 and sets Eof.
    if (wanted >= int(ids.size())) {
        wanted = int(ids.size()) - 1;
        Eof = true;
    } else if (wanted < 0) {
        wanted = 0;
        Bof = true;
    }
    Active = ids[size_t(wanted)];
}

void TDsModel::Settle(std::optional<int> active) {
    Active = active;
    // Landing on a record clears both flags even if it is the first or last one.
    Bof = Eof = !active;
}

std::optional<int> TDsModel::SeekFrom(const TModelRow& values) const {
    std::vector<int> ids = VisibleIds();
    // The values need not belong to a row still in Rows, so a deleted row's copy can be passed. In
    // key order with ids 1, 2, 4, the values of 3 lead to 4, and those of 5 fall back to 4 as the
    // last.
    for (int id : ids)
        if (Compare(*Find(id), values) >= 0) return id;
    if (ids.empty()) return std::nullopt;
    return ids.back();
}
