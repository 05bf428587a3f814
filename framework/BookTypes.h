#pragma once
// The reference books' shared vocabulary: the hot list's mode bits and results, the one-book
// window's mode bits and the event by which a book hands the chosen row to its caller.

#include <cstdint>
#include <functional>

class QWidget;
class TDataSet;

// Hot-list mode: a bit set with fixed bit numbers, so applications may give it as a number.
enum THotListMode : uint8_t {
    hlFilter = 1u << 0,   // only the matching rows are listed; without it the current row jumps
    hlBookBtn = 1u << 1,  // the whole-book button; it or Ctrl+Enter closes with hrBook
    hlPageNav = 1u << 2,  // movement keys and the wheel stay among the rows shown
    hlAuto = 1u << 3,     // opened while typing: starts collapsed
    hlPrefix = 1u << 4,   // rows whose value begins with the text
    hlContains = 1u << 5, // rows whose value contains the text (wins over hlPrefix)
    hlTitles = 1u << 6,   // the grid shows column titles
};
using THotListModes = uint8_t;

// How the hot list closed.
enum THotListResult : uint8_t {
    hrNone = 0,   // no choice
    hrChosen = 1, // a row was chosen (never with an empty list)
    hrBook = 2,   // the user asked for the whole book
};

// One-book window mode.
enum TBookSelectMode : uint8_t {
    bmMultiSelect = 1u << 0, // several rows may be marked
};
using TBookSelectModes = uint8_t;

// Called with the book's dataset positioned on the chosen row, the control that shows it (the
// one-book window's grid panel or the hot list's grid, which holds a multi-selection) and the two
// tags the caller passed through (the journal uses Tag1 to tell which book answered).
using TBookSelectEvent = std::function<void(TDataSet& dataSet, QWidget* grid, int tag1, int tag2)>;
