/*
 * Gathers window services that controls share. ShowMessageBox turns a flag word into an icon,
 * buttons and a default, and maps the button clicked back to an answer code. The placement
 * functions all end in FitRectOnDesktop, which pushes a rectangle onto the primary screen.
 * FlushInput relies on IsInputEvent to tell what to drop from what to deliver. The last two
 * functions draw a check mark and cut a picture strip into frames.
 */
#include "controls/WindowHelpers.h"

#include "controls/base/Helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

// Text is UTF-8; Answer is the code ShowMessageBox returns for Button.
struct TButtonDef {
    QMessageBox::StandardButton Button;
    const char* Text;
    int Answer;
};

// The buttons of each button kind, left to right, with the Russian captions of the system's boxes.
std::vector<TButtonDef> ButtonsOf(unsigned kind) {
    const TButtonDef ok{QMessageBox::Ok, "ОК", IDOK};
    const TButtonDef cancel{QMessageBox::Cancel, "Отмена", IDCANCEL};
    const TButtonDef abort{QMessageBox::Abort, "Прервать", IDABORT};
    const TButtonDef retry{QMessageBox::Retry, "Повтор", IDRETRY};
    const TButtonDef ignore{QMessageBox::Ignore, "Пропустить", IDIGNORE};
    const TButtonDef yes{QMessageBox::Yes, "Да", IDYES};
    const TButtonDef no{QMessageBox::No, "Нет", IDNO};
    switch (kind) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    // MB_OK and unknown kinds get a lone OK, so the result is never empty; ShowMessageBox relies
    // on that for size() - 1 and back().
    default: return {ok};
    }
}

QMessageBox::Icon IconOf(unsigned flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Swallows every keyboard and mouse event while it is installed on the application.
class TInputDiscarder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return IsInputEvent(event->type()); }
};

QRect DesktopRect() {
    // The whole screen counts, task bar area included; the fixed size serves when there is no
    // screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove: return true;
    default: return false;
    }
}

// The pictures are compiled into this static library; their registration must be pulled in.
static void InitControlsResources() {
    // The static local makes the registration run once, on the first call. The function stands
    // outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(controls);
        return true;
    }();
    (void)done;
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    QString message = QString::fromStdString(text);
    message.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(IconOf(flags), QString::fromStdString(caption), message, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName("CVMessageBox");
    const std::vector<TButtonDef> defs = ButtonsOf(flags & MB_TYPEMASK);
    std::vector<QPushButton*> buttons;
    for (const TButtonDef& def : defs) {
        QPushButton* button = box.addButton(def.Button);
        button->setText(QString::fromUtf8(def.Text));
        buttons.push_back(button);
    }
    // MB_YESNO | MB_DEFBUTTON2 is 0x104, so index 1 makes No the default; with a lone OK the same
    // flag is limited to index 0.
    const size_t def = std::min<size_t>((flags & MB_DEFMASK) >> 8, buttons.size() - 1);
    box.setDefaultButton(buttons[def]);
    QPushButton* escape = buttons.back();
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].Answer == IDCANCEL) escape = buttons[i];
    box.setEscapeButton(escape);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == static_cast<QAbstractButton*>(buttons[i])) return defs[i].Answer;
    return defs.back().Answer;
}

QRect FitRectOnDesktop(int x, int y, int w, int h) {
    const QRect desk = DesktopRect();
    const int right = desk.x() + desk.width();
    const int bottom = desk.y() + desk.height();
    if (x + w > right) x = right - w;
    if (y + h > bottom) y = bottom - h;
    // Left and top are corrected last and so win. On a screen 1920 wide, w = 300 at x = 1800 moves
    // to 1620, while w = 2500 gives -580 and then 0, with the excess off the right.
    x = std::max(x, desk.x());
    y = std::max(y, desk.y());
    return QRect(x, y, w, h);
}

QRect CenterRectIn(int left, int top, int width, int height, int w, int h) {
    // A 300 x 100 window on a 1920 x 1080 desktop lands at (810, 490). A size larger than the area
    // gives a negative offset, which the fit corrects where it leaves the desktop.
    return FitRectOnDesktop(left + (width - w) / 2, top + (height - h) / 2, w, h);
}

QRect CenterRectOnDesktop(int w, int h) {
    const QRect desk = DesktopRect();
    return CenterRectIn(desk.x(), desk.y(), desk.width(), desk.height(), w, h);
}

void CenterControl(QWidget* control, QWidget* over) {
    if (!control) return;
    QRect area = DesktopRect();
    if (over) area = over->isWindow() ? over->frameGeometry() : QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
    // A window is moved by its frame, a child by its parent's coordinates, hence the two sizes
    // here and the mapping below. A widget that is not a window has a parent, so parentWidget is
    // not null there.
    const QSize size = control->isWindow() ? control->frameGeometry().size() : control->size();
    QRect target = CenterRectIn(area.x(), area.y(), area.width(), area.height(), size.width(), size.height());
    if (control->isWindow()) control->move(target.topLeft());
    else control->move(control->parentWidget()->mapFromGlobal(target.topLeft()));
}

void PumpMessages(QEventLoop::ProcessEventsFlags flags) { QCoreApplication::processEvents(flags); }

void DiscardMessages(QObject* receiver, int eventType) { QCoreApplication::removePostedEvents(receiver, eventType); }

void PumpPaintMessages() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void FlushInput() {
    // Input the application posted itself is dropped on both passes; the window system's stays
    // queued while paints are delivered and is dropped on the second pass.
    TInputDiscarder discarder;
    // Events other than input, timers included, are still delivered, so their handlers can run
    // inside this call.
    qApp->installEventFilter(&discarder);
    PumpPaintMessages();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&discarder);
}

bool StopThread(QThread* thread, int exitCode) {
    if (!thread || thread->isFinished() || !thread->isRunning()) return true;
    // exit takes effect when the thread's event loop gets control; a thread that stays busy runs
    // into the 5000 ms limit.
    thread->exit(exitCode);
    if (thread->wait(5000)) return true;
    // Termination can cut the thread off at any point, before its own cleanup. The second wait has
    // no limit, so that the thread has ended when this returns.
    thread->terminate();
    thread->wait();
    return false;
}

bool ExecuteDialog(QDialog* dialog) {
    if (!dialog) return false;
    // inherits compares class names at run time, so the print dialogs need no headers here. A
    // dialog of another kind is not run at all.
    const bool common = qobject_cast<QFontDialog*>(dialog) || qobject_cast<QFileDialog*>(dialog) ||
                        dialog->inherits("QAbstractPrintDialog") || dialog->inherits("QPageSetupDialog");
    return common && dialog->exec() == QDialog::Accepted;
}

void DrawCheckMark(QPainter& canvas, const QRect& rect, const QColor& color) {
    const int w = rect.width();
    const int h = rect.height();
    const int s = IMin(w, h);
    const int p = IMax(s / 7, 1);
    // For a 21 x 21 rect at (0, 0) the pen is 3, shrink is 3 / 2 + 3 = 4 and side is 13, so the
    // line runs (4, 10), (10, 17), (17, 4). At 6 x 6 side is 0 and nothing is drawn.
    const int shrink = p / 2 + 3;
    const int left = rect.left() + (w - s) / 2 + shrink;
    const int top = rect.top() + (h - s) / 2 + shrink;
    const int side = s - 2 * shrink;
    if (side <= 0) return;
    const QPen saved = canvas.pen();
    canvas.setPen(QPen(color, p, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPoint points[3] = {QPoint(left, top + side / 2), QPoint(left + side / 2, top + side),
                              QPoint(left + side, top)};
    canvas.drawPolyline(points, 3);
    canvas.setPen(saved);
}

bool LoadImageStrip(QList<QPixmap>& imageList, const QString& resourceName) {
    InitControlsResources();
    imageList.clear();
    const QImage strip(resourceName);
    // A strip narrower than it is high would make count 0, and the division by count would fail.
    if (strip.isNull() || strip.height() == 0 || strip.width() < strip.height()) return false;
    // A 95 x 33 strip gives count 2 and frames 47 wide, with the last column unused.
    const int count = strip.width() / strip.height();
    const int frameWidth = strip.width() / count;
    const int frameHeight = strip.height();
    const QColor mask = strip.pixelColor(0, 0);
    for (int i = 0; i < count; ++i) {
        const QImage frame = strip.copy(i * frameWidth, 0, frameWidth, frameHeight);
        QPixmap pixmap = QPixmap::fromImage(frame);
        pixmap.setMask(QBitmap::fromImage(frame.createMaskFromColor(mask.rgb(), Qt::MaskInColor)));
        imageList.append(pixmap);
    }
    return true;
}
