#pragma once
// Every GUI test program runs with one QApplication, made before the first test and destroyed
// after the last (offscreen platform).

#include <QApplication>

QApplication& TestApp();

#include <QString>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

#include <QTest>

// Types any text (Cyrillic included) into the widget, one key press and release per character.
inline void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        const Qt::Key key =
            c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}
