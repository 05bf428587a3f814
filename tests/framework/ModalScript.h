#pragma once
// Acting on modal windows from inside their own event loops.
//
// TBoxAnswers answers the message boxes that come up, in order, by pressing the button with the
// given caption, and records what each box said. OnModal runs a script once a modal window of the
// given object name is up; when the script leaves the window open, it is closed without a result
// so that a failed script cannot hang the test.

#include "QtTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct TBoxSeen {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Default;
};

class TBoxAnswers {
public:
    explicit TBoxAnswers(std::deque<QString> presses = {}) : Presses(std::move(presses)) {
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Poll(); });
        Timer.start();
    }
    void Add(const QString& press) { Presses.push_back(press); }
    // No more answering (another answerer takes over).
    void Stop() { Timer.stop(); }
    const std::vector<TBoxSeen>& Seen() const { return Boxes; }
    int Pending() const { return int(Presses.size()); }

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || Answered.contains(box)) return;
        TBoxSeen seen{box->windowTitle(), box->text(), box->icon(),
                      box->defaultButton() ? box->defaultButton()->text() : QString()};
        Boxes.push_back(seen);
        Answered.append(box);
        const QString press = Presses.empty() ? QString() : Presses.front();
        if (!Presses.empty()) Presses.pop_front();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == press) {
                b->click();
                return;
            }
        box->reject();
    }

    QTimer Timer;
    std::deque<QString> Presses;
    std::vector<TBoxSeen> Boxes;
    QList<QPointer<QMessageBox>> Answered;
};

// Runs `script` once a visible modal window named `name` is up (polling every 5 ms). A script for
// a window opened from within another one of the same name names that one as `besides`: until the
// new window is up, the one it is opened from is still the modal window.
inline void OnModal(const QString& name, std::function<void(QDialog*)> script, const QDialog* besides = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, script, besides] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == besides || !dialog->isVisible() || dialog->objectName() != name) return;
        timer->stop();
        timer->deleteLater();
        QPointer<QDialog> guard(dialog);
        script(dialog);
        if (guard && guard->isVisible()) guard->reject();
    });
    timer->start();
}
