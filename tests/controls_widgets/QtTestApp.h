#pragma once
// Every GUI test program runs with one QApplication, made before the first test and destroyed
// after the last (offscreen platform).

#include <QApplication>

QApplication& TestApp();

#include <QString>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
