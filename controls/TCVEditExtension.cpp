/*
 * Turns a line edit into a data-entry box by filtering its events before Qt delivers them. Keys go
 * to KeyDown and then KeyPress, which either swallow them or let the edit act; mouse events drive
 * the hot and pressed state and end in ButtonClick, which writes a picked value back through
 * SetText. Changes to the options or limitation run ApplyMultiLine and then UpdateMargins, in that
 * order, because the layout depends on whether the multi-line box exists. While that box is shown,
 * its events are led into the same handlers and painting goes to it.
 */
#include "controls/TCVEditExtension.h"
#include "controls/TCVEditExtension_p.h"
#include "controls/TCVEditMirror.h"
#include "controls/TCVEditShared.h"

#include "controls/TCVPickUpCalendar.h"
#include "controls/TCVPickUpList.h"
#include "controls/WindowHelpers.h"
#include "controls/base/Helpers.h"
#include "controls/base/TCVEditMask.h"

#include "core/DateTime.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionButton>
#include <qdrawutil.h>

#include <stdexcept>

namespace {

// The format with every character but the kept ones replaced by "9".
QString MaskOfFormat(const std::string& format, const QString& keep) {
    return QString::fromStdU16String(
        TCVEditMask::OfFormat(QString::fromStdString(format).toStdU16String(), keep.toStdU16String()));
}

// The application's style with "*" as the password character.
class TStarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        // No delay, so a typed character is not shown in clear for a moment before it turns into
        // the star.
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

} // namespace

// The null check sits in the initializer of the first member, so the throw comes before Shared is
// acquired. The destructor does not run for a half-built object, so a throw after that point would
// leave the shared count too high.
TCVEditExtension::TCVEditExtension(QLineEdit* edit)
    : QObject(edit), EditBox(edit ? edit : throw std::runtime_error("Неверный родитель")),
      Mirror(std::make_unique<TCVEditMirror>(edit)), Shared(TCVEditShared::Acquire()) {
    // Starting a running timer begins its interval anew, so the action follows the last edit:
    // edits at 0, 200 and 350 ms give one action at 650 ms.
    ActionTimer.setSingleShot(true);
    ActionTimer.setTimerType(Qt::PreciseTimer);
    ActionTimer.setInterval(ActionDelay);
    connect(&ActionTimer, &QTimer::timeout, this, [this] {
        // The action may run a nested loop in which the edit box goes away.
        QPointer<TCVEditExtension> self(this);
        ByChange = true;
        ButtonClick();
        if (self) ByChange = false;
    });
    // textChanged also fires for setText, so masks apply to text set by code; textEdited fires
    // only for the user's own edits, so code that fills the box does not start the delayed action.
    connect(edit, &QLineEdit::textChanged, this, &TCVEditExtension::OnTextChanged);
    connect(edit, &QLineEdit::textEdited, this, &TCVEditExtension::OnTextEdited);
    Mirror->OnTyped = [this](const QString& text) { OnTextEdited(text); };
    // Without tracking, Qt reports moves only while a mouse button is held, and the hot state and
    // button cursor would not follow the pointer.
    edit->setMouseTracking(true);
    edit->setCursor(TextCursor);
    edit->installEventFilter(this);
    UpdateMargins();
}

TCVEditExtension::~TCVEditExtension() {
    Shared->StopCaret(this);
    // A widget does not own the style set on it, so the edit must let go of this one before the
    // PasswordStyle member is destroyed.
    if (PasswordStyle) EditBox->setStyle(nullptr);
    EditBox->removeEventFilter(this);
    Mirror->Hide();
    EditBox->setTextMargins(0, 0, 0, 0);
    EditBox->update();
    // Pairs with Acquire in the constructor and comes last, after StopCaret has used the shared
    // object.
    TCVEditShared::Release();
}

void TCVEditExtension::Assign(const TCVEditExtension& other) {
    Btn = other.Btn;
    ButtonWidth = other.ButtonWidth;
    Action = other.Action;
    Options = other.Options;
    TextCursor = other.TextCursor;
    ButtonCursor = other.ButtonCursor;
    ButtonText = other.ButtonText;
    ButtonBitmap = other.ButtonBitmap;
    OwnStrings = other.OwnStrings;
    ExtStrings = other.ExtStrings;
    for (int i = 0; i < 4; ++i) Margins[i] = other.Margins[i];
    OnBtnClick = other.OnBtnClick;
    AfterPickUp = other.AfterPickUp;
    Mask = other.Mask;
    // This recomputes Mask for the date and time kinds and keeps the copied one for elMask. For
    // any mask kind it also clears the edit, so assigning such settings loses the text already
    // entered.
    SetEnterLimitation(other.Limit);
    if (Limit == elMask) Mask = other.Mask;
    SetCursor(TextCursor);
    ApplyMultiLine();
    UpdateMargins();
}

void TCVEditExtension::SetBtnType(TCVEditBtn value) {
    Btn = value;
    // The picture belongs to ebBitmap alone: switching to another type drops it, and switching
    // back does not restore it.
    if (Btn != ebBitmap) ButtonBitmap = QPixmap();
    UpdateMargins();
}

void TCVEditExtension::SetBtnWidth(int value) {
    ButtonWidth = value;
    UpdateMargins();
}

void TCVEditExtension::SetOpts(TCVEditOpts value) {
    Options = value;
    ApplyMultiLine();
    UpdateMargins();
}

void TCVEditExtension::SetAlwaysMultiLine(bool value) {
    AlwaysMultiLine = value;
    ApplyMultiLine();
    UpdateMargins();
}

void TCVEditExtension::SetCursor(Qt::CursorShape value) {
    TextCursor = value;
    EditBox->setCursor(value);
    if (Box()) Box()->viewport()->setCursor(value);
}

void TCVEditExtension::SetBtnText(const QString& value) {
    ButtonText = value;
    EditBox->update();
}

void TCVEditExtension::SetBtnBitmap(const QPixmap& value) {
    // A picture given while the type is not ebBitmap is ignored, so the type has to be set first.
    if (Btn == ebBitmap) ButtonBitmap = value;
    EditBox->update();
}

void TCVEditExtension::SetMargin(int index, int value) {
    // Index 0 is left, 1 right, 2 top and 3 bottom. The last two count only in the multi-line box;
    // UpdateMargins gives a single-line edit 0 for both.
    Margins[index] = value;
    UpdateMargins();
}

void TCVEditExtension::SetEnterLimitation(TCVEditEnterLimit value) {
    Limit = value;
    // Date and time masks are built from the format settings as they are now; a later change of
    // those settings reaches the mask only through another call.
    const TFormatSettings& fs = FormatSettings();
    const QString dateSep(QChar(fs.DateSeparator));
    const QString timeSep(QChar(fs.TimeSeparator));
    switch (Limit) {
    case elDateMask: Mask = MaskOfFormat(fs.ShortDateFormat, dateSep); break;
    case elTimeMask: Mask = MaskOfFormat(fs.LongTimeFormat, timeSep); break;
    case elDateTimeMask:
        // The space is kept as a literal between the two parts: formats dd.mm.yyyy and hh:nn:ss
        // give "99.99.9999 99:99:99".
        Mask = MaskOfFormat(fs.ShortDateFormat + " " + fs.LongTimeFormat, dateSep + timeSep + " ");
        break;
    default: break;
    }
    // The old text was not entered under this mask, so the edit starts empty.
    if (IsMaskKind()) EditBox->clear();
    // Brings whatever text was there to "1" or "0", the two values a check box holds.
    if (Limit == elCheckBox) SetChecked(TextIsTrue(EditBox->text().toStdString()));
    ApplyMultiLine();
    UpdateMargins();
}

void TCVEditExtension::SetEnterMask(const QString& value) {
    // The masks of these kinds come from the format settings and cannot be replaced. For kinds
    // other than elMask the value is only stored, and it takes effect once the limitation becomes
    // elMask.
    if (Limit == elDateMask || Limit == elTimeMask || Limit == elDateTimeMask) return;
    Mask = value;
    if (Limit == elMask) EditBox->clear();
}

bool TCVEditExtension::IsChecked() const { return Limit == elCheckBox && TextIsTrue(EditBox->text().toStdString()); }

void TCVEditExtension::SetChecked(bool value) {
    EditBox->setText(value ? QStringLiteral("1") : QStringLiteral("0"));
    EditBox->update();
}

QString TCVEditExtension::ConformToMask(const QString& text, const QString& mask) {
    return QString::fromStdU16String(TCVEditMask(mask.toStdU16String()).Conform(text.toStdU16String()));
}

void TCVEditExtension::SetText(const QString& text) {
    // Conforming before setText spares listeners of textChanged the raw text, which they would get
    // first if OnTextChanged had to correct it afterwards.
    EditBox->setText(IsMaskKind() ? ConformToMask(text, Mask) : text);
}

// Text set from outside or pasted: a masked edit keeps only what its mask allows.
void TCVEditExtension::OnTextChanged(const QString& text) {
    // The setText below emits textChanged at once and re-enters this method; Conforming stops that
    // second pass. MaskKeyPress sets the same flag around its own setText.
    if (Conforming || !IsMaskKind()) return;
    const QString conformed = ConformToMask(text, Mask);
    if (conformed == text) return;
    Conforming = true;
    const int pos = EditBox->cursorPosition();
    EditBox->setText(conformed);
    // setText moves the caret to the end, so the old position is put back, cut to the new length:
    // position 8 in a text conformed to 5 characters becomes 5.
    EditBox->setCursorPosition(qMin(pos, int(conformed.size())));
    Conforming = false;
}

void TCVEditExtension::OnTextEdited(const QString& text) {
    if (HasOpt(eoBtnActionOnChange) && !text.isEmpty()) ActionTimer.start();
}

bool TCVEditExtension::ButtonVisible() const {
    if (Btn == ebNone) return false;
    // With eoAutoHideBtn the answer changes with the focus, which is why FocusChanged has to
    // recompute the margins.
    return !HasOpt(eoAutoHideBtn) || EditBox->hasFocus();
}

// The place is computed even when the button is hidden, so callers check ButtonVisible first.
// QRect::right() is the last pixel inside, hence the + 1: with right at 97 and a width of 16 the
// button covers 82 to 97.
QRect TCVEditExtension::ButtonRect() const {
    if (Box()) {
        const QRect client = Box()->ClientRect();
        return QRect(client.right() - ButtonWidth + 1, client.top(), ButtonWidth, client.height());
    }
    const int frame =
        EditBox->hasFrame() ? EditBox->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, EditBox) : 0;
    const QRect inner = EditBox->rect().adjusted(frame, frame, -frame, -frame);
    return QRect(inner.right() - ButtonWidth + 1, inner.top(), ButtonWidth, inner.height());
}

void TCVEditExtension::UpdateMargins() {
    if (Box()) {
        // The formatting rectangle: the margins inside the client area, the button on the right.
        Box()->setFrameShape(EditBox->hasFrame() ? QFrame::StyledPanel : QFrame::NoFrame);
        Box()->setGeometry(EditBox->rect());
        // Qt takes left, top, right, bottom while Margins holds left, right, top, bottom, hence
        // the index order 0, 2, 1, 3.
        Box()->setViewportMargins(Margins[0], Margins[2], (ButtonVisible() ? ButtonWidth : 0) + Margins[1], Margins[3]);
        Box()->ensureCursorVisible();
        Box()->update();
        return;
    }
    int right = ButtonVisible() ? ButtonWidth : 0;
    // Leaves no usable room for text, so the "1" or "0" stays out of sight and Paint draws the
    // check mark instead. The value depends on the width, so each resize must recompute it.
    if (Limit == elCheckBox) right = EditBox->width() - 1;
    EditBox->setTextMargins(Margins[0], 0, right + Margins[1], 0);
    EditBox->update();
}

// Calls event() directly, which bypasses event filters; sendEvent would come back to eventFilter
// and recurse without end. The cast to QObject is needed because QWidget makes event() protected.
// The result is true so that a filter returning it stops the normal delivery, which would handle
// the event twice.
bool TCVEditExtension::PassOn(QEvent* event) {
    static_cast<QObject*>(Box() ? static_cast<QWidget*>(Box()) : EditBox)->event(event);
    return true;
}

bool TCVEditExtension::eventFilter(QObject* watched, QEvent* event) {
    if (Box() && (watched == Box() || watched == Box()->viewport())) return MultiLineEvent(watched, event);
    if (watched != EditBox) return false;
    switch (event->type()) {
    case QEvent::Paint:
        if (Box()) return true; // covered by the multi-line box
        // The edit paints itself first, then the button or check mark goes on top. Both must
        // happen while the paint event is being delivered, as Qt lets a widget be painted only
        // then.
        if (ButtonVisible() || Limit == elCheckBox) {
            PassOn(event);
            Paint();
            return true;
        }
        return false;
    case QEvent::ShortcutOverride: {
        // Keys this extension acts on must reach it rather than a window shortcut.
        auto* k = static_cast<QKeyEvent*>(event);
        if (IsEnter(k) || k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Tab has to pass untouched: Navigate sends a synthetic Tab through this same filter and
        // relies on the widget's own handling to move the focus.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
        if (KeyDown(k) || KeyPress(k)) return true;
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    // Any mouse activity over the edit, even a plain move, cancels a delayed action still waiting.
    case QEvent::MouseMove: ActionTimer.stop(); return MouseEvent(static_cast<QMouseEvent*>(event));
    case QEvent::Leave:
        if (Hot) {
            Hot = false;
            EditBox->update();
        }
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // The widget handles the focus change first, so that FocusChanged has the last word on
        // caret and selection and sees the new focus state when it asks whether the button is
        // visible.
        PassOn(event);
        FocusChanged(event->type() == QEvent::FocusIn);
        return true;
    case QEvent::Resize: UpdateMargins(); return false;
    case QEvent::Move: ActionTimer.stop(); return false;
    case QEvent::ReadOnlyChange:
        if (Box()) Box()->setReadOnly(EditBox->isReadOnly());
        return false;
    default: return false;
    }
}

QPlainTextEdit* TCVEditExtension::MultiLineBox() const { return Box(); }

bool TCVEditExtension::WantsMultiLine() const {
    // The box can show no password characters: a password stays in the line edit.
    return (HasOpt(eoMultyLine) || AlwaysMultiLine) && Limit != elCheckBox && EditBox->echoMode() == QLineEdit::Normal;
}

// Shows or removes the multi-line box as the options ask, and sets its scrolling.
void TCVEditExtension::ApplyMultiLine() {
    if (!WantsMultiLine()) {
        Mirror->Hide();
        return;
    }
    Mirror->Show(this, TextCursor);
    // A box forced by AlwaysMultiLine alone has no vertical scroll bar; only eoMultyLine shows
    // one.
    Box()->setVerticalScrollBarPolicy(HasOpt(eoMultyLine) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Box()->setLineWrapMode(HasOpt(eoWordWrap) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

TCVEditMultiLine* TCVEditExtension::Box() const { return Mirror->Box(); }

// Events of the multi-line box and its viewport. Keys and focus are handled as the edit's own
// (through the virtual filter, so derived extensions see them too); mouse positions are taken in
// the edit's coordinates, which are the box's.
bool TCVEditExtension::MultiLineEvent(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (watched != Box()) return false;
        if (InClick && event->type() != QEvent::FocusIn) {
            // A pick-up popup opened by the button watches the edit for its keys: they go there.
            QCoreApplication::sendEvent(EditBox, event);
            return true;
        }
        const bool done = eventFilter(EditBox, event);
        // The line edit's own signal, as it gives it when it loses the focus.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            emit EditBox->editingFinished();
        return done;
    }
    case QEvent::Paint:
        if (watched == Box() && ButtonVisible()) {
            PassOn(event);
            Paint();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        ActionTimer.stop();
        auto* m = static_cast<QMouseEvent*>(event);
        // The viewport is inset by the frame and margins, while ButtonRect is in the box's
        // coordinates. With a viewport starting at x = 6, a press at x = 10 inside it becomes 16.
        const QPoint pos = static_cast<QWidget*>(watched)->mapTo(EditBox, m->position().toPoint());
        QMouseEvent mapped(m->type(), pos, m->scenePosition(), m->globalPosition(), m->button(), m->buttons(),
                           m->modifiers(), m->pointingDevice());
        return MouseEvent(&mapped);
    }
    case QEvent::Leave:
        if (watched == Box() && Hot) {
            Hot = false;
            EditBox->setCursor(TextCursor);
            Box()->update();
        }
        return false;
    default: return false;
    }
}

QWidget* TCVEditExtension::Surface() const { return Box() ? static_cast<QWidget*>(Box()) : EditBox; }

void TCVEditExtension::FocusChanged(bool in) {
    ActionTimer.stop();
    // Without AutoSelect the caret goes to the start both on entering and on leaving, which also
    // removes any selection.
    if (AutoSelect() && in) EditBox->selectAll();
    else EditBox->setCursorPosition(0);
    UpdateMargins();
    if (Limit != elCheckBox) return;
    if (in) {
        CaretShown = true;
        Shared->StartCaret(this);
    } else if (Shared->StopCaret(this)) {
        CaretShown = false;
    }
    EditBox->update();
}

void TCVEditExtension::BlinkCaret() {
    CaretShown = !CaretShown;
    EditBox->update();
}

bool TCVEditExtension::KeyDown(QKeyEvent* event) {
    // Keypad keys carry an extra modifier; it is masked out so that the test for no modifiers
    // below also holds for keypad arrows.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Works whether or not the button is visible, and comes before the eoNavEnter test so that
    // Ctrl+Enter does not move the focus.
    if (IsEnter(event) && (mods & Qt::ControlModifier)) {
        ButtonClick();
        return true;
    }
    // Must stand before the mask branch at the end, which would otherwise erase text in an edit
    // that is closed to the keyboard.
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) &&
        (HasOpt(eoNoKeyBoard) || Limit == elCheckBox))
        return true;
    if (HasOpt(eoNavEnter) && IsEnter(event) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        // The focus is about to leave, so a delayed action from the last typing must not run
        // afterwards.
        ActionTimer.stop();
        Navigate(!(mods & Qt::ShiftModifier));
        return true;
    }
    if (HasOpt(eoNavArrows) && mods == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // A multi-line box leaves only from its first line upward or its last line downward.
        const bool down = event->key() == Qt::Key_Down;
        if (Box() && !Mirror->CaretOnEdgeLine(!down)) return false;
        Navigate(down);
        return true;
    }
    // The line edit's own deletion would shift the rest of the text and pull literals out of their
    // places, so the mask does the erasing.
    if (IsMaskKind() && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete))
        return MaskKeyPress(event);
    return false;
}

// True swallows the key, false lets the widget have it. It runs only for keys KeyDown did not
// take.
bool TCVEditExtension::KeyPress(QKeyEvent* event) {
    const QString text = event->text();
    // Works as a list of what may pass: Escape, copy and caret movement, plus Enter in a
    // single-line edit. Everything else, paste included, is swallowed.
    if (HasOpt(eoNoKeyBoard)) {
        if (event->key() == Qt::Key_Escape) return false;
        if (IsEnter(event)) return Box() != nullptr; // no new lines either
        if (event->matches(QKeySequence::Copy)) return false;
        const bool navigation = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                                event->key() == Qt::Key_Home || event->key() == Qt::Key_End ||
                                event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                                event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ||
                                event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        return !navigation;
    }
    // Reached only without eoNoKeyBoard, so that option also blocks toggling with Space; the mouse
    // branch tests it separately.
    if (Limit == elCheckBox) {
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            SetChecked(!IsChecked());
            EditBox->setModified(true);
            return true;
        }
        // Typing, pasting or cutting would break the rule that the text is "1" or "0".
        return !text.isEmpty() || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    }
    // Keys with Ctrl or Alt are commands (paste, cut, undo...), not characters.
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // The range test relies on the number kinds standing together in the enum from elInt to
    // elUFloat. Control characters such as Backspace have codes below 32 and go on to the edit.
    if (Limit >= elInt && Limit <= elUFloat) {
        if (text[0].unicode() < 32) return false;
        return !NumberKeyPress(text);
    }
    if (IsMaskKind() && text[0].unicode() >= 32) return MaskKeyPress(event);
    return false;
}

// Whether a typed character may go into a number of this kind at the caret.
bool TCVEditExtension::NumberKeyPress(const QString& ch) const {
    // A typed character replaces the selection, so it lands at the selection's start rather than
    // at the caret.
    const int pos = EditBox->hasSelectedText() ? EditBox->selectionStart() : EditBox->cursorPosition();
    TCVEditNumberInput rule;
    // elInt is signed only, elFloat is signed and fractional, elUFloat is fractional only, and
    // elUInt is neither.
    rule.Signed = Limit == elInt || Limit == elFloat;
    rule.Fractional = Limit == elFloat || Limit == elUFloat;
    rule.DecimalSeparator = char16_t(QChar(FormatSettings().DecimalSeparator).unicode());
    return rule.Accepts(EditBox->text().toStdU16String(), size_t(pos), ch[0].unicode());
}

// Edits a copy of the text through the mask and writes the whole result back. It returns true even
// when the mask refuses the character, so the line edit cannot insert it by itself.
bool TCVEditExtension::MaskKeyPress(QKeyEvent* event) {
    const TCVEditMask mask(Mask.toStdU16String());
    std::u16string text = EditBox->text().toStdU16String();
    const size_t start = size_t(EditBox->hasSelectedText() ? EditBox->selectionStart() : EditBox->cursorPosition());
    // Without a selection start and end are equal. Selecting 3 characters from position 2 gives
    // start 2 and end 5.
    const size_t end = EditBox->hasSelectedText() ? start + size_t(EditBox->selectedText().size()) : start;
    size_t caret = start;
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        mask.Erase(text, start, end, key == Qt::Key_Backspace, caret);
    else if (!mask.Type(text, start, end, event->text()[0].unicode(), caret)) return true;
    const QString conformed = QString::fromStdU16String(text);
    if (conformed != EditBox->text()) {
        Conforming = true;
        EditBox->setText(conformed);
        Conforming = false;
        // setText clears the modified flag and does not emit textEdited, so both the flag and the
        // delayed action have to be handled here by hand.
        EditBox->setModified(true);
        if (HasOpt(eoBtnActionOnChange) && !conformed.isEmpty()) ActionTimer.start();
    }
    // Comes after setText, which would move the caret to the end, and also runs when the text is
    // unchanged, since the caret may still have to move.
    EditBox->setCursorPosition(int(caret));
    return true;
}

bool TCVEditExtension::MouseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool overButton = ButtonVisible() && ButtonRect().contains(pos);
    switch (event->type()) {
    case QEvent::MouseMove: {
        // Acts only when the pointer crosses the button's edge, so moves within one area cause no
        // cursor change or repaint.
        if (overButton != Hot) {
            Hot = overButton;
            EditBox->setCursor(Hot ? ButtonCursor : TextCursor);
            if (HasOpt(eoFlatBtn)) Surface()->update();
        }
        return Pressed; // while the button is held the selection stays as it is
    }
    case QEvent::MouseButtonPress:
    // A double click counts as a press, so two quick clicks run the button's action twice.
    case QEvent::MouseButtonDblClick:
        if (event->button() == Qt::RightButton && Limit == elCheckBox) return true;
        if (event->button() == Qt::LeftButton && overButton) {
            if (!EditBox->hasFocus()) EditBox->setFocus(Qt::MouseFocusReason);
            Pressed = true;
            Surface()->update();
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton) return Limit == elCheckBox;
        if (Pressed) {
            // Cleared before ButtonClick, because a pick-up may run its own event loop, during
            // which the button would stay drawn as pressed. Letting go outside the button clears
            // the state without any action.
            Pressed = false;
            Surface()->update();
            if (overButton) ButtonClick();
            return true;
        }
        if (Limit == elCheckBox && !HasOpt(eoNoKeyBoard) && !overButton) {
            SetChecked(!IsChecked());
            EditBox->setModified(true);
            return true;
        }
        return false;
    default: return false;
    }
}

void TCVEditExtension::Paint() {
    QPainter p(Surface());
    if (Limit == elCheckBox) {
        QRect area = EditBox->rect().adjusted(2, 2, -2, -2);
        // Keeps the mark clear of the button: for a width of 100, a frame of 2 and a button of 16,
        // the button starts at 82 and the area runs from 2 to 81.
        if (ButtonVisible()) area.setRight(ButtonRect().left() - 1);
        if (IsChecked()) DrawCheckMark(p, area, EditBox->palette().color(QPalette::Text));
        // The focus frame stands in for the text caret; it blinks because BlinkCaret flips
        // CaretShown and repaints.
        if (CaretShown && EditBox->hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(EditBox);
            option.rect = area.adjusted(1, 1, -1, -1);
            option.backgroundColor = Color();
            EditBox->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, EditBox);
        }
    }
    if (ButtonVisible()) PaintButton(p);
}

void TCVEditExtension::PaintButton(QPainter& p) {
    const QRect r = ButtonRect();
    const QPalette& pal = EditBox->palette();
    p.fillRect(r, pal.button());
    // Pressed wins over the flat look. A flat button that is neither pressed nor hot gets no edge,
    // just the fill.
    if (Pressed) qDrawShadePanel(&p, r, pal, true, 1);
    else if (!HasOpt(eoFlatBtn)) qDrawWinButton(&p, r, pal, false);
    else if (Hot) qDrawShadePanel(&p, r, pal, false, 1);
    const int shift = Pressed ? 1 : 0;
    if (Btn >= ebDoProc && Btn <= ebTime) {
        const QList<QPixmap>& images = Shared->ButtonImages();
        // The built-in pictures follow the enum order from ebDoProc, so ebDoProc is 0, ebPickUp 1
        // and ebTime 4; reordering the enum would mix them up. A missing picture leaves the face
        // blank.
        const int index = Btn - ebDoProc;
        if (index < images.size()) {
            const QPixmap& image = images[index];
            p.drawPixmap(r.x() + (r.width() - image.width()) / 2 + shift,
                         r.y() + (r.height() - image.height()) / 2 + shift, image);
        }
    } else if (Btn == ebBitmap && !ButtonBitmap.isNull()) {
        p.drawPixmap(r.x() + (r.width() - ButtonBitmap.width()) / 2, r.y() + (r.height() - ButtonBitmap.height()) / 2,
                     ButtonBitmap);
    } else if (Btn == ebText) {
        p.setFont(EditBox->font());
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(r.translated(shift, shift), Qt::AlignCenter | Qt::TextSingleLine, ButtonText);
    }
}

void TCVEditExtension::ButtonClick() {
    // Pick-ups may process events while open, so a second click or Ctrl+Enter can arrive here
    // before the first is done; it is ignored. MultiLineEvent reads the same flag to route keys to
    // the edit.
    if (InClick) return;
    InClick = true;
    ActionTimer.stop();
    bool picked = false;
    switch (Action) {
    case baPickUpStringList: picked = PickUpList(); break;
    case baPickUpCalendar: picked = PickUpCalendar(); break;
    case baSetCurTime: SetText(QString::fromStdString(TimeToStr(Now()))); break;
    case baNone: break;
    }
    // Only a value picked from the list or calendar sets the modified flag and calls
    // DoAfterPickUp; baSetCurTime does neither. OnBtnClick follows in all cases, even after a
    // cancelled pick-up.
    if (picked) {
        EditBox->setModified(true);
        DoAfterPickUp();
    }
    if (OnBtnClick) OnBtnClick(this);
    // Reset after the handler, so a handler that calls ButtonClick itself does not start the
    // action again.
    InClick = false;
}

void TCVEditExtension::DoAfterPickUp() {
    if (AfterPickUp) AfterPickUp(EditBox);
}

bool TCVEditExtension::PickUpList() {
    TCVPickUpList list;
    list.setFont(Font());
    QString text = EditBox->text();
    const QStringList& items = HasOpt(eoExtStrings) ? ExtStrings : OwnStrings;
    if (!list.PickUp(EditBox, nullptr, text, &items)) return false;
    // Going through SetText fits the chosen item to the mask if there is one. A cancelled list
    // returns earlier and leaves the edit's text alone.
    SetText(text);
    return true;
}

bool TCVEditExtension::PickUpCalendar() {
    TDateTime date = 0;
    // Empty text or text that is no date opens the calendar on today.
    if (!TryStrToDate(EditBox->text().toStdString(), date)) date = Date();
    TCVPickUpCalendar calendar;
    if (!calendar.PickUp(EditBox, nullptr, date)) return false;
    SetText(QString::fromStdString(DateToStr(date)));
    return true;
}

// Moves the focus to the next or previous control of the window, as Tab and Shift+Tab do.
void TCVEditExtension::Navigate(bool forward) {
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    // Goes to the box when there is one, since that widget holds the focus then; eventFilter lets
    // Tab through to it.
    QCoreApplication::sendEvent(Surface(), &tab);
}

void TCVEditExtension::SetPasswordChar(bool password) {
    if (password && !PasswordStyle) {
        PasswordStyle = std::make_unique<TStarPasswordStyle>();
        EditBox->setStyle(PasswordStyle.get());
    } else if (!password && PasswordStyle) {
        // The edit must drop the style before reset() destroys it.
        EditBox->setStyle(nullptr);
        PasswordStyle.reset();
    }
    // Set before ApplyMultiLine, which reads the echo mode to decide whether the box may be shown:
    // a password removes it, and returning to normal brings it back if the options ask for it.
    EditBox->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    ApplyMultiLine();
    UpdateMargins();
}

QFont TCVEditExtension::Font() const { return EditBox->font(); }

QColor TCVEditExtension::Color() const { return EditBox->palette().color(QPalette::Base); }
