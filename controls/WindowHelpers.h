#pragma once
// Message boxes, window placement, event pumping and small drawing helpers shared by every window.
// Message boxes take the classic message-box flag word (icon, buttons, default button) and answer
// with the classic button codes, so callers written against those flags keep their meaning.

#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QPixmap>
#include <QRect>

#include <string>

class QColor;
class QDialog;
class QPainter;
class QThread;
class QWidget;

// Buttons.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0xF0;
// Default button, counted from the left.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFBUTTON4 = 0x300;
constexpr unsigned MB_DEFMASK = 0xF00;
// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows an application-modal message box over the active window and returns the button pressed.
// Line breaks may be written "\r\n". Closing the box without a button answers Cancel where the box
// has one, OK for a lone OK button, otherwise the last button.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);

// The rectangle at (x, y) of size w x h moved so that its right and bottom edges lie on the desktop,
// then so that its left and top are not outside it. The desktop is the primary screen.
QRect FitRectOnDesktop(int x, int y, int w, int h);
QRect CenterRectIn(int left, int top, int width, int height, int w, int h);
QRect CenterRectOnDesktop(int w, int h);
// Moves the control, keeping its size, to the centre of `over` (a window or any widget), or of the
// desktop when `over` is null.
void CenterControl(QWidget* control, QWidget* over);

// Processes the pending events of this thread.
void PumpMessages(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
// Drops the posted, not yet delivered events of `receiver` of the given type (every type with
// QEvent::None).
void DiscardMessages(QObject* receiver, int eventType);
// Delivers pending paints and other non-input events; keyboard and mouse input stays queued.
void PumpPaintMessages();

// Keyboard, mouse, wheel, touch and tablet events: what FlushInput drops.
bool IsInputEvent(QEvent::Type type);
// Paints what is pending, then drops every pending keyboard and mouse event of the application, so
// that keys and clicks made while the program was busy are not acted on.
void FlushInput();

// Asks the thread to end, waits up to 5000 ms and terminates it when it has not ended. True when it
// ended by itself (or was not running).
bool StopThread(QThread* thread, int exitCode);

// Runs a standard dialog (font, file, print set-up) and answers whether it was accepted; false for
// any other dialog or none.
bool ExecuteDialog(QDialog* dialog);

// A check mark through the middle of the left side, the middle of the bottom side and the top-right
// corner of the square centred in `rect`, with a pen of a seventh of its side.
void DrawCheckMark(QPainter& canvas, const QRect& rect, const QColor& color);

// Fills the image list from a picture made of square frames side by side (count = width div
// height); the colour of the first frame's top-left pixel becomes transparent. False when the
// picture cannot be loaded (the list is then empty).
bool LoadImageStrip(QList<QPixmap>& imageList, const QString& resourceName);
