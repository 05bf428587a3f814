#pragma once
// Waits for the next modal window (a message box, a menu) to open and acts on it from inside its
// own event loop.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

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
