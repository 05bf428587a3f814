/*
 * Connects one shared line editor to the field behind whichever value text is active. Activate
 * first writes the value being left, then binds the link to the new text's source and field, and
 * only then lets the base class show the editor. Writes pass through WriteRecord or through the
 * link's own UpdateData, and both end in the handler that sets the field from the editor's text. A
 * refused write stops the move, so the link and the editor stay on the same value.
 */
#include "framework/TCVDBEdit.h"

#include "framework/TCVDBText.h"
#include "framework/TCVFrameworkSettings.h"

#include "core/DateTime.h"
#include "db/TDataSet.h"
#include "db/TDataSource.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TCVDBEditExtension::TCVDBEditExtension(QLineEdit* edit) : TCVEditLabelExtension(edit) {
    Link.OnUpdateData = [this](TFieldDataLink& link) { link.Field()->SetText(Edit()->text().toStdString()); };
}

// The handler is cleared before the source is detached, so unlinking cannot write through an
// editor that is being destroyed.
TCVDBEditExtension::~TCVDBEditExtension() {
    Link.OnUpdateData = nullptr;
    Link.SetDataSource(nullptr);
}

bool TCVDBEditExtension::Pending() const {
    const TField* field = Link.Field();
    return field && Edit()->text() != TCVDBText::FieldText(field);
}

// A change is found by comparing texts at the time of writing, so the link is marked modified just
// before the base handles the update.
void TCVDBEditExtension::TEditorLink::UpdateData() {
    if (Owner.Pending()) SetModified();
    TFieldDataLink::UpdateData();
}

// Without a field there is nothing to write and the result is true, so callers carry on. Each
// attempt also drops an error still waiting from an earlier one.
bool TCVDBEditExtension::WriteRecord(bool report) {
    Deferred = nullptr;
    if (!Link.Field()) return true;
    try {
        Link.UpdateRecord();
        return true;
    } catch (...) {
        // The editor covers the value being edited again; the value stays in editing.
        Place();
        if (report) {
            Edit()->setFocus();
            ReportException(std::current_exception());
        } else {
            Deferred = std::current_exception();
        }
        return false;
    }
}

void TCVDBEditExtension::ReportDeferred() {
    if (!Deferred) return;
    // The error is taken out before the focus moves, so a nested or second queued call finds
    // nothing left to report.
    const std::exception_ptr error = Deferred;
    Deferred = nullptr;
    Edit()->setFocus();
    ReportException(error);
}

void TCVDBEditExtension::Activate(TCVEditProperties* props) {
    if (Active() && props != Active() && !WriteRecord(props != nullptr)) {
        // The focus is moving to another control: the error is shown, and the editor comes back to
        // the value, once the focus has settled - unless that control (OK) reports it first.
        if (!props) QMetaObject::invokeMethod(this, &TCVDBEditExtension::ReportDeferred, Qt::QueuedConnection);
        return;
    }
    // While this is set SetChecked leaves the field alone, so showing a value does not put the
    // record into edit state. It is lowered on an exception too, or later clicks on a check box
    // would not reach the field.
    Activating = true;
    try {
        Bind(props);
        TCVEditLabelExtension::Activate(props);
    } catch (...) {
        Activating = false;
        throw;
    }
    Activating = false;
}

void TCVDBEditExtension::Bind(TCVEditProperties* props) {
    if (props == Active()) return;
    // The name is emptied first so that the old field name is not looked up in the new source. A
    // label that is not a TCVDBText leaves the editor without a field.
    Link.SetFieldName(std::string());
    OnFldBtnClick = nullptr;
    auto* text = props ? qobject_cast<TCVDBText*>(props->Label()) : nullptr;
    if (!text) return;
    Link.SetDataSource(text->DataSource());
    Link.SetFieldName(text->DataField());
    if (auto* dbProps = dynamic_cast<TCVDBEditProperties*>(props)) OnFldBtnClick = dbProps->OnFldBtnClick;
}

void TCVDBEditExtension::ButtonClick() {
    if (!WriteRecord(true)) return;
    if (OnFldBtnClick) OnFldBtnClick(this, Link.Field());
    TCVEditLabelExtension::ButtonClick();
}

void TCVDBEditExtension::SetChecked(bool value) {
    TField* field = Link.Field();
    if (!Activating && field) {
        if (!Link.Edit()) return;
        // A null field differs from both states: setting False on it writes False. If editing or
        // the write is refused, the box keeps its old state.
        if (field->DataType() == ftBoolean && (field->IsNull() || field->AsBoolean() != value)) {
            try {
                field->SetAsBoolean(value);
            } catch (...) {
                ReportException(std::current_exception());
                return;
            }
        }
    }
    TCVEditLabelExtension::SetChecked(value);
}

bool TCVDBEditExtension::EditForKey(QKeyEvent* event) {
    if (!Link.Field() || HasOpt(eoNoKeyBoard)) return true;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Printable text counts from code 32: "a" (97) starts editing, while Ctrl+A is ruled out by
    // its modifier and an arrow key has no text. Shift is not excluded, so capitals count, and the
    // keypad flag was masked out above.
    const bool changes = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace ||
                         (event->key() == Qt::Key_Insert && mods == Qt::ShiftModifier) ||
                         event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
                         (!event->text().isEmpty() && event->text()[0].unicode() >= 32 &&
                          !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
    if (!changes) return true;
    try {
        return Link.Edit();
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

bool TCVDBEditExtension::KeyDown(QKeyEvent* event) {
    if (!EditForKey(event)) return true; // the record cannot be changed: the key goes nowhere
    return TCVEditLabelExtension::KeyDown(event);
}

void TCVDBEditExtension::DoAfterPickUp() {
    if (Link.Field()) Link.Edit();
    TCVEditLabelExtension::DoAfterPickUp();
}

bool TCVDBEditExtension::PickUpCalendar() {
    TField* field = Link.Field();
    if (field && !Link.CanModify()) return false;
    if (!TCVEditLabelExtension::PickUpCalendar()) return false;
    if (field && field->DataType() == ftDateTime) {
        // The text before the first space is read as the date, and Now() - Date() adds the time as
        // a fraction of a day: day 45000 picked at 18:00 becomes 45000.75. Text that is not a date
        // stays as it is.
        TDateTime picked = 0;
        if (TryStrToDate(Edit()->text().section(' ', 0, 0).toStdString(), picked))
            SetText(QString::fromStdString(DateTimeToStr(DateOf(picked) + (Now() - Date()))));
    }
    return true;
}

TCVDBEdit::TCVDBEdit(QWidget* parent) : TCVEditLabel(parent) {
    // The label editor's own extension came from the base's constructor; this one is data-aware.
    setObjectName(QStringLiteral("CVDBEdit"));
    // Switching off and on makes the extension anew through CreateExtension, which by now resolves
    // to this class; the cast in DBExtension relies on that.
    SetHasCVExtension(false);
    SetHasCVExtension(true);
    CVExtension()->SetOpts(CVExtension()->Opts() & ~eoAutoHideBtn);
}
