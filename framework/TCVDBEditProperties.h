#pragma once
// The editing settings of a data-aware text (TCVDBText): those of any editable label, the shared
// data-aware editor, and the handler of the field buttons, which gets the editor's extension and
// the field being edited.

#include "controls/TCVEditProperties.h"

#include <functional>

class TCVDBEdit;
class TCVEditExtension;
class TField;

using TFldBtnClick = std::function<void(TCVEditExtension* sender, TField* field)>;

class TCVDBEditProperties : public TCVEditProperties {
public:
    explicit TCVDBEditProperties(QLabel* label) : TCVEditProperties(label) {}

    TCVDBEdit* Editor() const;
    // Moves the label from the old editor to the new one.
    void SetEditor(TCVDBEdit* editor);
    TFldBtnClick OnFldBtnClick;
};
