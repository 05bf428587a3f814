#pragma once
// Waits for the next modal window (a message box, a menu) to open and acts on it from inside its
// own event loop.

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Polls every 10 ms until a modal widget is up, then calls `act` with it once.
inline void WhenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

// Polls every 10 ms (for at most 20 s) until `find` gives a widget, then calls `act` with it once:
// for acting on a popup from inside the event loop that shows it, whenever it comes up.
template <typename T> void WhenFound(std::function<T*()> find, std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, find, act, polls] {
        T* found = find();
        if (!found && ++*polls < 2000) return;
        timer->stop();
        timer->deleteLater();
        if (found) act(found);
        else ADD_FAILURE() << "the popup did not open";
    });
    timer->start();
}

// The first visible top-level widget of a kind (a pick-up list, a calendar), or null.
template <typename T> T* VisibleTopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

// The popup menu that is open, or null. Open means shown to the end: the offscreen platform
// activates a window it shows, later, through its event queue; a menu closed before that
// activation arrives would take the activation afterwards, away from the window under it (a
// calendar over the edit then closes as when the user leaves the window).
inline QMenu* OpenMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() && menu->windowHandle() && QGuiApplication::focusWindow() == menu->windowHandle()
               ? menu
               : nullptr;
}
