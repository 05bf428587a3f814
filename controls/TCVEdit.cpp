/*
 * Creates and frees the optional extension and forwards settings to it; settings given while there
 * is none are dropped.
 */
#include "controls/TCVEdit.h"

TCVEdit::TCVEdit(QWidget* parent) : QLineEdit(parent) {}

// Freed here because the extension's destructor still uses the line edit, which is gone by
// QObject's child cleanup.
TCVEdit::~TCVEdit() { SetHasCVExtension(false); }

void TCVEdit::SetHasCVExtension(bool value) {
    if (value == HasCVExtension()) return;
    if (value) {
        Extension = CreateExtension();
    } else {
        delete Extension;
        Extension = nullptr;
    }
}

void TCVEdit::SetCVExtension(const TCVEditExtension& other) {
    if (Extension) Extension->Assign(other);
}

void TCVEdit::SetOnBtnClick(TCVEditBtnClick handler) {
    if (Extension) Extension->OnBtnClick = std::move(handler);
}

TCVEditExtension* TCVEdit::CreateExtension() { return new TCVEditExtension(this); }
