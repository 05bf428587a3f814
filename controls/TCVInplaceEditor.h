#pragma once
// The data grid's in-place editor: an extended edit carrying a TCVGridEditExtension. The grid
// listens to ButtonActionDone to take the value a button action put in.

#include "controls/TCVEdit.h"

class TCVGridEditExtension;

class TCVInplaceEditor : public TCVEdit {
    Q_OBJECT
public:
    explicit TCVInplaceEditor(QWidget* parent = nullptr);

    TCVGridEditExtension* GridExtension() const;

signals:
    void ButtonActionDone();

protected:
    TCVEditExtension* CreateExtension() override;
};
