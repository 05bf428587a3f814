#pragma once
// The data link of a control that edits one field of the active record (an edit box, a check box,
// a text). It finds its field by name whenever the dataset opens or its layout changes, tells the
// control to show the value again when the record or that field changed, and, when the dataset is
// about to post, asks the control to write the edited value if the control marked it modified.

#include "db/TDataLink.h"

#include <functional>
#include <string>

class TFieldDataLink : public TDataLink {
public:
    const std::string& FieldName() const { return Name; }
    void SetFieldName(const std::string& value);
    // The field; none while inactive or when the dataset has no field of that name.
    TField* Field() const { return BoundField; }
    // The control may change the value: the link and the field allow it.
    bool CanModify() const;
    // Puts the dataset into edit state when needed; true when the field can then be changed.
    bool Edit();
    // The control's text differs from the field's value; UpdateRecord then writes it.
    bool Modified() const { return IsModified; }
    void SetModified() { IsModified = true; }
    // Drops the control's pending edit and shows the field's value again.
    void Reset();

    std::function<void(TFieldDataLink& link)> OnDataChange;
    std::function<void(TFieldDataLink& link)> OnEditingChange;
    std::function<void(TFieldDataLink& link)> OnUpdateData;
    std::function<void(TFieldDataLink& link)> OnActiveChange;

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void EditingChanged() override;
    void UpdateData() override;

private:
    void UpdateField();

    std::string Name;
    TField* BoundField = nullptr;
    bool IsModified = false;
};
