#pragma once
// The extension that turns any line edit into the program's data-entry box.
//
// It watches the edit's events (it is installed as the edit's event filter) and adds: a button
// inside the right edge (plain, text, picture or one of five built-in pictures) whose click picks a
// value from a list, a date from a calendar, puts in the current time, or only calls OnBtnClick;
// input limitations (integers, decimals, masks, a check box); moving to the next or previous control
// with Enter and the arrow keys; and an optional delayed button action 300 ms after typing stops.
//
// Multi-line (eoMultyLine, or always for the extensions that ask for it): a text box covers the line
// edit and takes its focus; the line edit keeps the same text, caret and selection, so the edit's
// own interface (text(), setText(), selectAll()...) and the rules below work unchanged. eoWordWrap
// wraps lines at the formatting rectangle, otherwise the box scrolls sideways after the caret.
// A check box and a password are always single-line.
//
// Masks: "#" takes any character, "9" a digit, every other character is a literal the user cannot
// overwrite. A non-empty masked text always has the mask's length; a text that is only the mask's
// blanks and literals becomes empty.

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QLineEdit;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QPlainTextEdit;
class QStyle;
class TCVEditMirror;
class TCVEditMultiLine;
class TCVEditShared;

enum TCVEditBtn { ebNone, ebSimple, ebBitmap, ebText, ebDoProc, ebPickUp, ebDate, ebMoney, ebTime };

// Option bits; a TCVEditOpts value is their combination.
enum TCVEditOpt : unsigned {
    eoAutoHideBtn = 1u << 0,
    eoFlatBtn = 1u << 1,
    eoMultyLine = 1u << 2,
    eoWordWrap = 1u << 3,
    eoNavArrows = 1u << 4,
    eoNavEnter = 1u << 5,
    eoExtStrings = 1u << 6,
    eoNoKeyBoard = 1u << 7,
    eoBtnActionOnChange = 1u << 8,
};
using TCVEditOpts = unsigned;

enum TCVEditEnterLimit {
    elNone,
    elInt,
    elUInt,
    elFloat,
    elUFloat,
    elMask,
    elDateMask,
    elTimeMask,
    elDateTimeMask,
    elCheckBox
};

enum TCVEditBtnAction { baNone, baPickUpStringList, baPickUpCalendar, baSetCurTime };

class TCVEditExtension;
using TCVEditBtnClick = std::function<void(TCVEditExtension* sender)>;
using TNotifyEvent = std::function<void(QObject* sender)>;

class TCVEditExtension : public QObject {
    Q_OBJECT
public:
    static constexpr TCVEditOpts DefaultOpts = eoAutoHideBtn | eoFlatBtn | eoNavArrows | eoNavEnter | eoExtStrings;
    static constexpr int ActionDelay = 300;

    // Takes over the edit; a null edit is refused with std::runtime_error("Неверный родитель").
    explicit TCVEditExtension(QLineEdit* edit);
    ~TCVEditExtension() override;

    QLineEdit* Edit() const { return EditBox; }
    // The multi-line text box shown over the edit, or null while the edit is single-line.
    QPlainTextEdit* MultiLineBox() const;

    // Copies every setting of another extension (not the edit it serves).
    void Assign(const TCVEditExtension& other);

    TCVEditBtn BtnType() const { return Btn; }
    void SetBtnType(TCVEditBtn value);
    int BtnWidth() const { return ButtonWidth; }
    void SetBtnWidth(int value);
    TCVEditBtnAction BtnAction() const { return Action; }
    void SetBtnAction(TCVEditBtnAction value) { Action = value; }
    TCVEditOpts Opts() const { return Options; }
    void SetOpts(TCVEditOpts value);
    bool HasOpt(TCVEditOpt opt) const { return (Options & opt) != 0; }
    Qt::CursorShape Cursor() const { return TextCursor; }
    void SetCursor(Qt::CursorShape value);
    Qt::CursorShape BtnCursor() const { return ButtonCursor; }
    void SetBtnCursor(Qt::CursorShape value) { ButtonCursor = value; }
    TCVEditEnterLimit EnterLimitation() const { return Limit; }
    void SetEnterLimitation(TCVEditEnterLimit value);
    QString BtnText() const { return ButtonText; }
    void SetBtnText(const QString& value);
    QString EnterMask() const { return Mask; }
    void SetEnterMask(const QString& value);
    // The picture of an ebBitmap button; empty for other kinds.
    QPixmap BtnBitmap() const { return ButtonBitmap; }
    void SetBtnBitmap(const QPixmap& value);
    // Values of the pick-up list when eoExtStrings is off.
    QStringList& Strings() { return OwnStrings; }
    // Values of the pick-up list when eoExtStrings is on; set by the owner.
    void SetExtStrings(const QStringList& values) { ExtStrings = values; }
    const QStringList& ExtStringList() const { return ExtStrings; }
    int LeftMargin() const { return Margins[0]; }
    int RightMargin() const { return Margins[1]; }
    int MultiTopMargin() const { return Margins[2]; }
    int MultiBotMargin() const { return Margins[3]; }
    void SetLeftMargin(int value) { SetMargin(0, value); }
    void SetRightMargin(int value) { SetMargin(1, value); }
    void SetMultiTopMargin(int value) { SetMargin(2, value); }
    void SetMultiBotMargin(int value) { SetMargin(3, value); }

    TCVEditBtnClick OnBtnClick;
    TNotifyEvent AfterPickUp;

    // Check-box mode: the text is "1" or "0".
    bool IsChecked() const;
    virtual void SetChecked(bool value);

    // Sets the text from outside: a masked edit brings it into its mask first.
    void SetText(const QString& text);
    // The text brought into a mask (see above).
    static QString ConformToMask(const QString& text, const QString& mask);

    // Whether the button is shown now, and where.
    bool ButtonVisible() const;
    QRect ButtonRect() const;
    bool ButtonPressed() const { return Pressed; }
    bool ButtonHot() const { return Hot; }
    bool ActionPending() const { return ActionTimer.isActive(); }
    // True while the button's action runs because the text changed (eoBtnActionOnChange), not
    // because the user pressed the button.
    bool ActionByChange() const { return ByChange; }

    // Runs the button's action and then OnBtnClick (not re-entered while running).
    virtual void ButtonClick();
    // Recomputes the text margins after focus, size or settings changed.
    void UpdateMargins();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The overridable steps, as the editable-label editor needs them.
    virtual void DoAfterPickUp();
    virtual bool KeyDown(QKeyEvent* event);
    virtual bool KeyPress(QKeyEvent* event);
    virtual void Navigate(bool forward);
    virtual void SetPasswordChar(bool password);
    virtual bool PickUpCalendar();
    virtual bool PickUpList();
    virtual QFont Font() const;
    virtual QColor Color() const;
    virtual bool AutoSelect() const { return false; }

    // Lets the edit (the multi-line box when there is one) handle an event now, then returns true.
    bool PassOn(QEvent* event);
    // Makes the edit multi-line whatever eoMultyLine says (the grid's in-place editor).
    void SetAlwaysMultiLine(bool value);

private:
    bool IsMaskKind() const { return Limit >= elMask && Limit <= elDateTimeMask; }
    bool MaskKeyPress(QKeyEvent* event);
    bool NumberKeyPress(const QString& ch) const;
    bool MouseEvent(QMouseEvent* event);
    void Paint();
    void PaintButton(QPainter& p);
    void SetMargin(int index, int value);
    void FocusChanged(bool in);
    void OnTextChanged(const QString& text);
    void OnTextEdited(const QString& text);
    friend class TCVEditShared; // blinks the check box's focus frame
    void BlinkCaret();
    bool WantsMultiLine() const;
    void ApplyMultiLine();
    bool MultiLineEvent(QObject* watched, QEvent* event);
    TCVEditMultiLine* Box() const;
    QWidget* Surface() const;

    QLineEdit* EditBox;
    std::unique_ptr<TCVEditMirror> Mirror;
    TCVEditShared* Shared; // counted: released by the destructor
    TCVEditBtn Btn = ebNone;
    int ButtonWidth = 16;
    TCVEditBtnAction Action = baNone;
    TCVEditOpts Options = DefaultOpts;
    Qt::CursorShape TextCursor = Qt::IBeamCursor;
    Qt::CursorShape ButtonCursor = Qt::PointingHandCursor;
    TCVEditEnterLimit Limit = elNone;
    QString ButtonText;
    QString Mask;
    QPixmap ButtonBitmap;
    QStringList OwnStrings;
    QStringList ExtStrings;
    int Margins[4] = {0, 0, 0, 0};

    bool Pressed = false;
    bool Hot = false;
    bool InClick = false;
    bool ByChange = false;
    bool Conforming = false;
    bool CaretShown = false;
    std::unique_ptr<QStyle> PasswordStyle;
    QTimer ActionTimer;
    bool AlwaysMultiLine = false;
};
