/*
 * Keeps a fixed list of shortcut texts with their parsed keys and tests key presses against it.
 * IsDBShortCut gets its entry from DBShortCut, which builds the table on the first valid index.
 */
#include "framework/TCVShortCuts.h"

#include <array>

namespace {

// The position is the index callers use. Entries 2 and 16 hold the same keys, so a key press alone
// does not identify an entry.
const char* const Texts[DBShortCutCount] = {"",       "Ctrl+Ins", "Ctrl+Enter", "Ctrl+Del", "Ctrl+O",    "Ctrl+D",
                                            "F3",     "Shift+F3", "Ctrl+U",     "Ctrl+Y",   "Ctrl+F",    "Ctrl+P",
                                            "Ctrl+Q", "F9",       "Ctrl+F9",    "",         "Ctrl+Enter"};

int NormalKey(int key) { return key == Qt::Key_Return ? Qt::Key_Enter : key; }

const std::array<TCVDBShortCutRec, DBShortCutCount>& Table() {
    static const std::array<TCVDBShortCutRec, DBShortCutCount> table = [] {
        std::array<TCVDBShortCutRec, DBShortCutCount> t;
        for (int i = 0; i < DBShortCutCount; ++i) {
            TCVDBShortCutRec& rec = t[size_t(i)];
            rec.Text = Texts[i];
            rec.ShortCut = QKeySequence::fromString(QString::fromLatin1(Texts[i]), QKeySequence::PortableText);
            // An empty text leaves Key at 0, which IsDBShortCut treats as no match.
            if (!rec.ShortCut.isEmpty()) {
                rec.Key = NormalKey(rec.ShortCut[0].key());
                rec.Shift = rec.ShortCut[0].keyboardModifiers();
            }
        }
        return t;
    }();
    return table;
}

} // namespace

const TCVDBShortCutRec& DBShortCut(int index) {
    static const TCVDBShortCutRec none{"", QKeySequence(), 0, Qt::NoModifier};
    return index >= 0 && index < DBShortCutCount ? Table()[size_t(index)] : none;
}

bool IsDBShortCut(int index, int key, Qt::KeyboardModifiers modifiers) {
    const TCVDBShortCutRec& rec = DBShortCut(index);
    // The mask drops the keypad flag, so Ctrl with the keypad's Enter still matches entry 2.
    const Qt::KeyboardModifiers mask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return rec.Key != 0 && rec.Key == NormalKey(key) && (modifiers & mask) == (rec.Shift & mask);
}
