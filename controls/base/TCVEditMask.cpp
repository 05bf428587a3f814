/*
 * Applies mask and number rules to plain text and caret positions. Typing and erasing both start
 * from the full blank text when the text is empty, change single positions, and pass the result
 * through Conform, which restores the mask's length and literals.
 */
#include "controls/base/TCVEditMask.h"

namespace {

bool IsOpen(char16_t m) { return m == u'#' || m == u'9'; }

} // namespace

// With the format dd.mm.yyyy and a dot in keep, the mask is 99.99.9999.
std::u16string TCVEditMask::OfFormat(const std::u16string& format, const std::u16string& keep) {
    std::u16string mask = format;
    for (char16_t& c : mask)
        if (keep.find(c) == std::u16string::npos) c = u'9';
    return mask;
}

bool TCVEditMask::Accepts(size_t pos, char16_t c) const {
    if (pos >= FMask.size()) return false;
    if (FMask[pos] == u'#') return true;
    if (FMask[pos] == u'9') return c >= u'0' && c <= u'9';
    return false;
}

char16_t TCVEditMask::Blank(size_t pos) const { return IsOpen(FMask[pos]) ? u' ' : FMask[pos]; }

std::u16string TCVEditMask::EmptyText() const {
    std::u16string out;
    for (size_t i = 0; i < FMask.size(); ++i) out += Blank(i);
    return out;
}

std::u16string TCVEditMask::Conform(const std::u16string& text) const {
    std::u16string out;
    // Positions that are absent or do not fit fall back to their blank, so short, long or wrong
    // text still comes out at mask length.
    for (size_t i = 0; i < FMask.size(); ++i) out += i < text.size() && Accepts(i, text[i]) ? text[i] : Blank(i);
    return out == EmptyText() ? std::u16string() : out;
}

bool TCVEditMask::Type(std::u16string& text, size_t start, size_t, char16_t c, size_t& caret) const {
    if (!Accepts(start, c)) return false;
    std::u16string t = text.empty() ? EmptyText() : text;
    if (start < t.size()) t[start] = c;
    else t += c;
    // The caret jumps over literals: in 99.99 typing at position 1 moves it to 3.
    size_t next = start + 1;
    while (next < FMask.size() && !IsOpen(FMask[next])) ++next;
    text = Conform(t);
    // Conform may have emptied the text, for instance after a blank typed into #, and the caret
    // must then return to 0.
    caret = std::min(next, text.size());
    return true;
}

void TCVEditMask::Erase(std::u16string& text, size_t start, size_t end, bool backspace, size_t& caret) const {
    std::u16string t = text.empty() ? EmptyText() : text;
    // With no selection, backspace takes the position before the caret and Delete the one at it.
    if (backspace && start == end && start > 0) --start;
    if (start == end) end = start + 1;
    // Literals blank to themselves, so a selection may run across them.
    for (size_t i = start; i < end && i < t.size() && i < FMask.size(); ++i) t[i] = Blank(i);
    text = Conform(t);
    caret = std::min(start, text.size());
}

bool TCVEditNumberInput::Accepts(const std::u16string& text, size_t caret, char16_t c) const {
    const bool hasMinus = text.find(u'-') != std::u16string::npos;
    if (c == u'-') return Signed && !hasMinus && caret == 0;
    // With the caret before the minus of -5 every character is refused, which keeps the minus
    // first.
    if (caret == 0 && !text.empty() && text[0] == u'-') return false;
    if (c >= u'0' && c <= u'9') return true;
    if (c == DecimalSeparator) return Fractional && text.find(DecimalSeparator) == std::u16string::npos;
    return false;
}
