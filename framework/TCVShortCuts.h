#pragma once
// The keyboard shortcuts that grids and record toolbars share, by index:
//   0 column dialog (none)   1 new "Ctrl+Ins"          2 edit "Ctrl+Enter"     3 delete "Ctrl+Del"
//   4 order "Ctrl+O"         5 find "Ctrl+D"           6 find next "F3"        7 find previous "Shift+F3"
//   8 filter "Ctrl+U"        9 remove filter "Ctrl+Y"  10 field menu "Ctrl+F"  11 post "Ctrl+P"
//   12 cancel "Ctrl+Q"       13 view "F9"              14 print record "Ctrl+F9"
//   15 print all (none)      16 open "Ctrl+Enter"
// The texts are parsed once for the whole program, on first use. Enter and the keypad's Enter are
// the same key here.

#include <QKeySequence>
#include <Qt>

struct TCVDBShortCutRec {
    const char* Text; // as written above; empty for none
    QKeySequence ShortCut;
    int Key = 0; // Qt::Key; 0 for none
    Qt::KeyboardModifiers Shift;
};

inline constexpr int DBShortCutCount = 17;

// Entry `index`; an index outside the table gives an entry without a shortcut.
const TCVDBShortCutRec& DBShortCut(int index);
// Whether the key with these modifiers is the shortcut of entry `index`.
bool IsDBShortCut(int index, int key, Qt::KeyboardModifiers modifiers);
