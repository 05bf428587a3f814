#pragma once
// The extension of a grid's in-place editor: always multi-line, an auto-hiding flat button, a left
// margin of 2 and a top margin of 2, and a notice to the grid after each button action. Without
// eoMultyLine it shows no scroll bar; lines wrap only with eoWordWrap.

#include "controls/TCVEditExtension.h"

class TCVGridEditExtension : public TCVEditExtension {
    Q_OBJECT
public:
    explicit TCVGridEditExtension(QLineEdit* edit);

    void ButtonClick() override;

signals:
    // The button's action has run; the grid takes the editor's new value.
    void ButtonActionDone();
};
