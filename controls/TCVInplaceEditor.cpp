/*
 * Creates its own extension type and forwards that extension's signal as the editor's own.
 */
#include "controls/TCVInplaceEditor.h"

#include "controls/TCVGridEditExtension.h"

TCVInplaceEditor::TCVInplaceEditor(QWidget* parent) : TCVEdit(parent) {
    setObjectName(QStringLiteral("CVInplaceEditor"));
    SetHasCVExtension(true);
}

TCVGridEditExtension* TCVInplaceEditor::GridExtension() const {
    // The cast is unchecked, so any override of CreateExtension must return a
    // TCVGridEditExtension.
    return static_cast<TCVGridEditExtension*>(CVExtension());
}

TCVEditExtension* TCVInplaceEditor::CreateExtension() {
    auto* ext = new TCVGridEditExtension(this);
    connect(ext, &TCVGridEditExtension::ButtonActionDone, this, &TCVInplaceEditor::ButtonActionDone);
    return ext;
}
