/*
 * Lends one line edit to many labels, with ActiveProps marking the label that has it now. Focus,
 * Tab and clicks can lead to Activate, which writes the old label's caption, loads the new label's
 * settings and text, and has Place lay the box over the label. From then on typed text runs
 * through EditorTextChanged into the caption, while LabelCaptionChanged brings outside changes
 * back. SettingText keeps text loaded by the extension itself from being taken for typing. The
 * label pointers are not owned.
 */
#include "controls/TCVEditLabelExtension.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabelExtension.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

TCVLabelExtension* ExtensionOf(QLabel* label) {
    return label->findChild<TCVLabelExtension*>(QString(), Qt::FindDirectChildrenOnly);
}

// Sets a label's caption the way its owner would, so that its extension reports the change.
void SetLabelText(QLabel* label, const QString& text) {
    const QString old = label->text();
    if (old == text) return;
    label->setText(text);
    if (TCVLabelExtension* ext = ExtensionOf(label)) ext->CaptionChanged(old);
}

} // namespace

TCVEditLabelExtension::TCVEditLabelExtension(QLineEdit* edit) : TCVEditExtension(edit), OwnPalette(edit->palette()) {
    connect(edit, &QLineEdit::textChanged, this, &TCVEditLabelExtension::EditorTextChanged);
    Place();
}

// The labels may outlive this object, so each drops its editor pointer here; otherwise its
// destructor would call Detach on a destroyed extension.
TCVEditLabelExtension::~TCVEditLabelExtension() {
    for (TCVEditProperties* props : Labels) props->EditorGone();
}

QLabel* TCVEditLabelExtension::ActiveLabel() const { return ActiveProps ? ActiveProps->Label() : nullptr; }

void TCVEditLabelExtension::Attach(TCVEditProperties* props) {
    if (Labels.contains(props)) return;
    Labels.append(props);
    if (ExpectedCount > 0 && Labels.size() == ExpectedCount) {
        // All labels of a loaded form are here: put each at its stored place.
        std::stable_sort(Labels.begin(), Labels.end(), [](const TCVEditProperties* a, const TCVEditProperties* b) {
            // No stored order counts as INT_MAX, so such labels go last and, the sort being
            // stable, stay in attach order: 2, -1, 0 becomes 0, 2, -1.
            const int ta = a->StoredTabOrder() < 0 ? INT_MAX : a->StoredTabOrder();
            const int tb = b->StoredTabOrder() < 0 ? INT_MAX : b->StoredTabOrder();
            return ta < tb;
        });
        ExpectedCount = 0;
    }
    Place();
}

void TCVEditLabelExtension::Detach(TCVEditProperties* props) {
    // Cleared before Place runs, so that Place cannot reach through a label that is going away.
    if (ActiveProps == props) ActiveProps = nullptr;
    Labels.removeAll(props);
    Place();
}

void TCVEditLabelExtension::Move(TCVEditProperties* props, int index) {
    const int from = IndexOf(props);
    // While labels are still awaited the move is ignored, because the sort in Attach will use the
    // stored orders. Otherwise the index is clamped: with three labels, 7 means 2.
    if (from < 0 || ExpectedCount > 0) return;
    Labels.move(from, std::clamp(index, 0, int(Labels.size()) - 1));
}

void TCVEditLabelExtension::Place() {
    QLineEdit* editor = Edit();
    const bool visible =
        std::any_of(Labels.begin(), Labels.end(), [](const TCVEditProperties* p) { return p->Editable(); });
    if (ActiveProps && editor->hasFocus() && editor->parentWidget()) {
        QLabel* label = ActiveProps->Label();
        // Goes through global coordinates because the label and the editor may have different
        // parents.
        const QPoint at = editor->parentWidget()->mapFromGlobal(label->mapToGlobal(QPoint(0, 0)));
        editor->setGeometry(QRect(at, label->size()));
        editor->raise();
    } else {
        editor->setGeometry(0, 0, 0, 0);
    }
    if (editor->isHidden() == visible) editor->setVisible(visible);
}

void TCVEditLabelExtension::SetEditorText(const QString& text) {
    // The rollback restores the previous value, not false, so a call from within Activate leaves
    // that method's own guard standing.
    QScopedValueRollback<bool> quiet(SettingText, true);
    SetText(text);
}

void TCVEditLabelExtension::Activate(TCVEditProperties* props) {
    QLineEdit* editor = Edit();
    if (props == ActiveProps && editor->hasFocus()) return;
    if (ActiveProps) SetLabelText(ActiveProps->Label(), editor->text());
    // Set before the focus moves, so the FocusIn this causes finds an active label and does not
    // start a walk of its own.
    ActiveProps = props;
    Place();
    if (props) {
        QLabel* label = props->Label();
        // Switching the editor's kind changes its text (a mask clears it, a check box turns it into
        // "0" or "1"): that is the editor's business, not the label's, whose caption comes next.
        QScopedValueRollback<bool> quiet(SettingText, true);
        SetEnterLimitation(props->EnterLimitation);
        SetOpts(props->Opts | eoExtStrings);
        // Starts from the editor's own palette each time, so the previous label's colour does not
        // carry over.
        QPalette pal = OwnPalette;
        if (!props->SelfColor) pal.setColor(QPalette::Base, props->Color);
        editor->setPalette(pal);
        OnBtnClick = props->OnBtnClick;
        SetBtnType(props->BtnType);
        SetBtnAction(props->BtnAction);
        SetExtStrings(props->Strings);
        AfterPickUp = props->AfterPickUp;
        SetEditorText(label->text());
        const TCVLabelExtension* ext = ExtensionOf(label);
        SetPasswordChar(ext && ext->HasOpt(loPassword));
        editor->setToolTip(label->toolTip());
        if (!editor->hasFocus()) editor->setFocus(Qt::OtherFocusReason);
        // The first Place may have run without the focus and shrunk the box to nothing; now it can
        // cover the label.
        Place();
        if (AutoSelect()) editor->selectAll();
        else editor->setCursorPosition(0);
    } else {
        SetEditorText(QString());
        SetExtStrings({});
        SetPasswordChar(false);
        OnBtnClick = nullptr;
        editor->setPalette(OwnPalette);
    }
}

void TCVEditLabelExtension::SetOwnColor(const QColor& color) {
    OwnPalette.setColor(QPalette::Base, color);
    // A label with its own colour keeps showing it; the new one waits in OwnPalette for a later
    // activation.
    if (ActiveProps && !ActiveProps->SelfColor) return;
    QPalette pal = Edit()->palette();
    pal.setColor(QPalette::Base, color);
    Edit()->setPalette(pal);
}

// The start index itself is not tried: with three labels, -1 forward tries 0, 1, 2, and 3 backward
// tries 2, 1, 0. It does not wrap round.
bool TCVEditLabelExtension::WalkFrom(int index, bool forward) {
    const int step = forward ? 1 : -1;
    for (int i = index + step; i >= 0 && i < Labels.size(); i += step) {
        if (Labels[i]->Editable()) {
            Activate(Labels[i]);
            return true;
        }
    }
    return false;
}

void TCVEditLabelExtension::Walk(bool forward) {
    const int start = ActiveProps ? IndexOf(ActiveProps) : (forward ? -1 : int(Labels.size()));
    if (WalkFrom(start, forward)) return;
    // No label left this way: on to the next control of the window.
    PassTab = true;
    TCVEditExtension::Navigate(forward);
    PassTab = false;
    // If the focus is still in the editor, the walk goes round to the other end.
    if (Edit()->hasFocus()) WalkFrom(forward ? -1 : int(Labels.size()), forward);
}

void TCVEditLabelExtension::Navigate(bool forward) { Walk(forward); }

void TCVEditLabelExtension::EditorTextChanged(const QString& text) {
    if (!SettingText && ActiveProps) SetLabelText(ActiveProps->Label(), text);
}

void TCVEditLabelExtension::LabelCaptionChanged(TCVEditProperties* props) {
    // When the caption change came from typing, the texts are already equal, so the box is not
    // reset and the caret stays put.
    if (props == ActiveProps && Edit()->text() != props->Label()->text()) SetEditorText(props->Label()->text());
}

void TCVEditLabelExtension::LabelEditabilityChanged(TCVEditProperties* props) {
    if (props == ActiveProps && !props->Editable()) Activate(nullptr);
    Place();
}

bool TCVEditLabelExtension::LabelClicked(TCVEditProperties* props, const QPoint& pos) {
    if (!props->Editable()) return false;
    Activate(props);
    // Must follow Activate, which selects the whole text and lays the box over the label; only
    // then do label coordinates fit the box.
    Edit()->setCursorPosition(Edit()->cursorPositionAt(pos));
    return true;
}

bool TCVEditLabelExtension::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit()) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !PassTab &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                Walk(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
                return true;
            }
            break;
        }
        case QEvent::FocusIn: {
            TCVEditExtension::eventFilter(watched, event);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Tabbing in starts at the first or last editable label; a label still active from
            // before the focus left is kept.
            if (!ActiveProps && reason == Qt::TabFocusReason) WalkFrom(-1, true);
            else if (!ActiveProps && reason == Qt::BacktabFocusReason) WalkFrom(int(Labels.size()), false);
            else if (reason == Qt::MouseFocusReason) Edit()->selectAll();
            Place();
            return true;
        }
        case QEvent::FocusOut: {
            TCVEditExtension::eventFilter(watched, event);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching to another application or opening a menu keeps the label.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Activate(nullptr);
            Place();
            return true;
        }
        default: break;
        }
    }
    return TCVEditExtension::eventFilter(watched, event);
}

QLabel* GetEditedLabel(TCVEditLabel* editor) { return editor ? editor->LabelExtension()->ActiveLabel() : nullptr; }
