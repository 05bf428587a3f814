#pragma once
// The shell's GUI tests run with one application object of the program's own kind, made before
// the first test and destroyed after the last, on an offscreen desktop of 1024 x 768.

#include "shell/TElApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <ostream>
#include <vector>

TElApplication& TestApp();

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Types any text (Cyrillic included) into the widget, one key press and release per character.
inline void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        const Qt::Key key =
            c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

// Acts on modal windows as they come up, one step per window: each step is called once with the
// next modal window that comes up (a step that leaves its window open, for instance after a wrong
// click, leaves the next step waiting for another window). The steps run inside the modal
// windows' own event loops.
class TModalScript {
public:
    using TStep = std::function<void(QWidget*)>;

    TModalScript() {
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Poll(); });
        Timer.start();
    }
    TModalScript& Then(TStep step) {
        Steps.push_back(std::move(step));
        return *this;
    }
    // Steps not run yet.
    int Left() const { return int(Steps.size()) - Next; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            Last = nullptr;
            return;
        }
        if (modal == Last || Next >= int(Steps.size())) return;
        Last = modal;
        // The step runs from an event of its own, so that the polling goes on while a window the
        // step opens runs its own event loop.
        QPointer<QWidget> acted = modal;
        QTimer::singleShot(0, &Timer, [this, acted, step = Next++] {
            if (!acted) return;
            Steps[step](acted);
            // A window the step closed may come up again as the next one.
            if (!acted || !acted->isVisible()) Last = nullptr;
        });
    }

    QTimer Timer;
    std::vector<TStep> Steps;
    int Next = 0;
    QPointer<QWidget> Last;
};

// The text of a message box, with its line breaks.
inline QString BoxText(QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    return box ? box->text() : QString();
}

// Presses the button of a message box with that text.
inline void Press(QWidget* w, const QString& caption) {
    if (auto* box = qobject_cast<QMessageBox*>(w))
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption) {
                b->click();
                return;
            }
}
