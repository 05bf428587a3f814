#pragma once
// The program's edit box: a line edit that can carry a TCVEditExtension (button, input
// limitations, navigation, delayed action). Windows that need a plain box leave the extension off.

#include "controls/TCVEditExtension.h"

#include <QLineEdit>

class TCVEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCVEdit(QWidget* parent = nullptr);
    ~TCVEdit() override;

    bool HasCVExtension() const { return Extension != nullptr; }
    // True creates the extension (through CreateExtension), false frees it.
    void SetHasCVExtension(bool value);
    // The extension, or null.
    TCVEditExtension* CVExtension() const { return Extension; }
    // Copies the settings of `other` into the existing extension.
    void SetCVExtension(const TCVEditExtension& other);
    // Forwards to the extension.
    void SetOnBtnClick(TCVEditBtnClick handler);

protected:
    virtual TCVEditExtension* CreateExtension();

private:
    TCVEditExtension* Extension = nullptr;
};
