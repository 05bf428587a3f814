/*
 * Binds a control to a field by name and tracks whether the control holds an unwritten edit.
 * Activation, layout and name changes all go through UpdateField, which ends in RecordChanged.
 */
#include "db/TFieldDataLink.h"

#include "db/TDataSet.h"

void TFieldDataLink::SetFieldName(const std::string& value) {
    if (value == Name) return;
    Name = value;
    UpdateField();
}

// Finds the field again and lets the control show it anew.
void TFieldDataLink::UpdateField() {
    BoundField = Active() && !Name.empty() ? DataSet()->FindField(Name) : nullptr;
    EditingChanged();
    RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && BoundField && BoundField->CanModify(); }

bool TFieldDataLink::Edit() {
    if (CanModify()) TDataLink::Edit();
    // Checked afresh, since the dataset may not have entered an editing state.
    return Editing() && CanModify();
}

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange(*this);
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
    if (field && field != BoundField) return;
    if (OnDataChange) OnDataChange(*this);
    // Cleared after the handler, so a SetModified call made while the control refreshes does not
    // count as an edit.
    IsModified = false;
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) OnEditingChange(*this);
}

void TFieldDataLink::UpdateData() {
    if (!IsModified) return;
    if (BoundField && OnUpdateData) OnUpdateData(*this);
    IsModified = false;
}
