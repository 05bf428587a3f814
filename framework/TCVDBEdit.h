#pragma once
// The data-aware editor that the value texts (TCVDBText) of a window share. Placed over the value
// being edited, it edits that value's field: it binds itself to the text's data source and field
// while the text is active, and writes the edited text into the record when editing of the value
// ends (walking to another value, leaving the editor), before a button action, and when the
// dataset posts. A value the field refuses keeps the editor on that value and the error is shown.
//
// Typing, pasting and deleting first put the data source into edit state; a check box (Boolean
// field) sets the field at once; a date picked for a date-time field keeps the current time of
// day. A field button (TCVDBEditProperties::OnFldBtnClick) is called after the record was written,
// before the button's own action.

#include "framework/TCVDBEditProperties.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "db/TFieldDataLink.h"

#include <exception>

class TField;

class TCVDBEditExtension : public TCVEditLabelExtension {
    Q_OBJECT
public:
    explicit TCVDBEditExtension(QLineEdit* edit);
    ~TCVDBEditExtension() override;

    TFldBtnClick OnFldBtnClick;

    // The field being edited; none between values.
    TField* Field() const { return Link.Field(); }
    // Writes a changed text into the field; false, with the editor kept on the value, when the
    // field refuses it (the error is shown when report is set).
    bool WriteRecord(bool report);
    // Whether the editor holds a text that differs from its field's value.
    bool Pending() const;

    void Activate(TCVEditProperties* props) override;
    void ButtonClick() override;
    void SetChecked(bool value) override;

protected:
    bool KeyDown(QKeyEvent* event) override;
    void DoAfterPickUp() override;
    bool PickUpCalendar() override;

private:
    class TEditorLink : public TFieldDataLink {
    public:
        explicit TEditorLink(TCVDBEditExtension& owner) : Owner(owner) {}

    protected:
        void UpdateData() override;

    private:
        TCVDBEditExtension& Owner;
    };

    void Bind(TCVEditProperties* props);
    void ReportDeferred();
    // Puts the data source into edit state for a key that changes the text; false when the record
    // cannot be changed.
    bool EditForKey(QKeyEvent* event);

    TEditorLink Link{*this};
    bool Activating = false;
    // An error of a write made while the focus was leaving, shown once the focus has settled.
    std::exception_ptr Deferred;
};

class TCVDBEdit : public TCVEditLabel {
    Q_OBJECT
public:
    explicit TCVDBEdit(QWidget* parent = nullptr);

    TCVDBEditExtension* DBExtension() const { return static_cast<TCVDBEditExtension*>(CVExtension()); }
    // Forwarded to the extension.
    void SetOnFldBtnClick(TFldBtnClick handler) { DBExtension()->OnFldBtnClick = std::move(handler); }

protected:
    TCVEditExtension* CreateExtension() override { return new TCVDBEditExtension(this); }
};
