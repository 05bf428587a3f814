/*
 * Picks an idle record window for each request or adds one, so a run started from inside another
 * gets its own window, and the pool grows only to the deepest nesting.
 */
#include "framework/TCVDSEdits.h"

#include "framework/TCVDSEdit.h"

TCVDSEdits::TCVDSEdits() = default;
TCVDSEdits::~TCVDSEdits() = default;

void TCVDSEdits::Run(TRecordKind kind, TCVDSCenter& center, QWidget* control) {
    TCVDSEdit* window = nullptr;
    for (const auto& w : Windows)
        if (!w->Busy()) {
            window = w.get();
            break;
        }
    if (!window) {
        Windows.push_back(std::make_unique<TCVDSEdit>());
        window = Windows.back().get();
    }
    window->Run(kind, center, control);
}

// An index out of range gives null.
TCVDSEdit* TCVDSEdits::Item(int index) const {
    return index >= 0 && index < Count() ? Windows[size_t(index)].get() : nullptr;
}
