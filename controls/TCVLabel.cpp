/*
 * Creates and deletes the label's optional extension on demand and reports caption changes to it.
 */
#include "controls/TCVLabel.h"

TCVLabel::TCVLabel(QWidget* parent) : QLabel(parent) {}

TCVLabel::TCVLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

// Drops the extension while the QLabel part still exists, because its destructor calls the label.
TCVLabel::~TCVLabel() { SetHasCVExtension(false); }

void TCVLabel::SetCaption(const QString& caption) {
    // Kept so that the extension can tell a real change.
    const QString old = text();
    QLabel::setText(caption);
    if (Extension) Extension->CaptionChanged(old);
}

void TCVLabel::SetHasCVExtension(bool value) {
    if (value == HasCVExtension()) return;
    if (value) {
        Extension = CreateExtension();
    } else {
        delete Extension;
        Extension = nullptr;
    }
}

void TCVLabel::SetCVExtension(const TCVLabelExtension& other) {
    if (Extension) Extension->Assign(other);
}

TCVLabelExtension* TCVLabel::CreateExtension() { return new TCVLabelExtension(this); }
