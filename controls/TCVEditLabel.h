#pragma once
// The edit box that all editable labels of a window share (see TCVEditLabelExtension).

#include "controls/TCVEdit.h"

class TCVEditLabelExtension;

class TCVEditLabel : public TCVEdit {
    Q_OBJECT
public:
    explicit TCVEditLabel(QWidget* parent = nullptr);

    TCVEditLabelExtension* LabelExtension() const;

protected:
    TCVEditExtension* CreateExtension() override;
};
