/*
 * Blocks the caller in a nested event loop while a popup is open. Run publishes its local loop
 * through the Loop pointer, which is how Stop reaches it and Running sees it, and filters the
 * application's events for clicks outside. Stop only asks the loop to exit, so Running stays true
 * until Run has unwound.
 */
#include "controls/TCVPopupLoop.h"

#include <QApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>

TCVPopupLoop::TCVPopupLoop(QWidget* popup) : Popup(popup) {}

TCVPopupLoop::~TCVPopupLoop() { Stop(); }

void TCVPopupLoop::Run() {
    if (Loop || QCoreApplication::closingDown()) return;
    QEventLoop loop;
    Loop = &loop;
    const auto quit = connect(qApp, &QCoreApplication::aboutToQuit, this, &TCVPopupLoop::Stop);
    qApp->installEventFilter(this);
    loop.exec();
    qApp->removeEventFilter(this);
    disconnect(quit);
    Loop = nullptr;
}

void TCVPopupLoop::Stop() {
    if (Loop) Loop->exit();
}

bool TCVPopupLoop::IsOwn(QWidget* widget) const {
    QWidget* window = widget->window();
    if (window == Popup) return true;
    // An own window may already be destroyed; its pointer then reads null and is skipped.
    for (const QPointer<QWidget>& own : Own)
        if (own && window == own->window()) return true;
    return false;
}

bool TCVPopupLoop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        // The same click also passes here for window objects that are not widgets; only a widget
        // tells whose window was hit.
        if (watched->isWidgetType() && !IsOwn(static_cast<QWidget*>(watched)))
            Stop(); // the click goes on to its target
        return false;
    default: return false;
    }
}

bool TCVPopupLoop::ClosesPopup(const QEvent* event) {
    switch (event->type()) {
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowDeactivate:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return true;
    case QEvent::FocusOut:
        // A menu opening over the popup takes the focus for a moment; that does not end the pick.
        return static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    case QEvent::KeyPress: return static_cast<const QKeyEvent*>(event)->modifiers() & Qt::AltModifier;
    default: return false;
    }
}
