#pragma once
// The program-wide pool of record edit windows (one per level of nesting), shared by all record
// controllers: made by the first controller that needs one, freed with the last (TCVCenterShared).

#include "framework/CenterTypes.h"

#include <memory>
#include <vector>

class QWidget;
class TCVDSCenter;
class TCVDSEdit;

class TCVDSEdits {
public:
    TCVDSEdits();
    ~TCVDSEdits();

    // Runs the first window that is not busy (a new one when all are).
    void Run(TRecordKind kind, TCVDSCenter& center, QWidget* control);
    int Count() const { return int(Windows.size()); }
    TCVDSEdit* Item(int index) const;

private:
    std::vector<std::unique_ptr<TCVDSEdit>> Windows;
};
