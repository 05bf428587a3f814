/*
 * Holds one label's editing settings and passes the label's notifications on to its editor's
 * extension, doing nothing when there is no editor. SetEditor makes and breaks the link; the
 * destructor goes through it too, so the extension's list keeps no pointer to a dead object.
 * EditorGone covers the opposite order, when the editor dies first.
 */
#include "controls/TCVEditProperties.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"

#include <QLabel>

TCVEditProperties::TCVEditProperties(QLabel* label) : LabelWidget(label) {}

TCVEditProperties::~TCVEditProperties() { SetEditor(nullptr); }

void TCVEditProperties::Assign(const TCVEditProperties& other) {
    BtnType = other.BtnType;
    BtnAction = other.BtnAction;
    EnterLimitation = other.EnterLimitation;
    Opts = other.Opts;
    Strings = other.Strings;
    Color = other.Color;
    SelfColor = other.SelfColor;
    AfterPickUp = other.AfterPickUp;
    OnBtnClick = other.OnBtnClick;
}

TCVEditLabel* TCVEditProperties::Editor() const { return EditorBox; }

void TCVEditProperties::EditorGone() { EditorBox = nullptr; }

void TCVEditProperties::SetEditor(TCVEditLabel* editor) {
    if (editor == EditorBox) return;
    if (EditorBox) EditorBox->LabelExtension()->Detach(this);
    EditorBox = editor;
    if (EditorBox) EditorBox->LabelExtension()->Attach(this);
}

int TCVEditProperties::TabOrder() const { return EditorBox ? EditorBox->LabelExtension()->IndexOf(this) : -1; }

void TCVEditProperties::SetTabOrder(int value) {
    // Kept even without an editor, since Attach sorts by it once the expected labels are there.
    WantedTabOrder = value;
    if (EditorBox) EditorBox->LabelExtension()->Move(this, value);
}

// isHidden looks at the label's own flag, so a label in a window not yet shown still counts as
// visible.
bool TCVEditProperties::Editable() const { return !LabelWidget->isHidden() && LabelWidget->isEnabled(); }

void TCVEditProperties::CaptionChanged() {
    if (EditorBox) EditorBox->LabelExtension()->LabelCaptionChanged(this);
}

void TCVEditProperties::BoundsChanged() {
    if (EditorBox) EditorBox->LabelExtension()->Place();
}

void TCVEditProperties::EditabilityChanged() {
    if (EditorBox) EditorBox->LabelExtension()->LabelEditabilityChanged(this);
}

bool TCVEditProperties::Clicked(const QPoint& pos) {
    return EditorBox && EditorBox->LabelExtension()->LabelClicked(this, pos);
}
