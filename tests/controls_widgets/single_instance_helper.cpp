// A stand-in program start for the single-instance tests:
//   single_instance_helper MARKER ANSWER [hold]
// ANSWER is "yes" or "no" (pressed when the question comes) or "none" (no question expected).
// Prints "asked|caption|text|default" when asked, then "result=1" or "result=0"; with "hold" and a
// true result it prints "ready" and keeps running until its standard input closes.

#include "controls/SingleInstance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    QApplication app(argc, argv);
    const std::string marker = argv[1];
    const QString answer = argv[2];
    const bool hold = argc > 3 && std::string(argv[3]) == "hold";

    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        watch.stop();
        QString text = box->text();
        text.replace('\n', "\\n");
        std::printf("asked|%s|%s|%s\n", qPrintable(box->windowTitle()), qPrintable(text),
                    box->defaultButton() ? qPrintable(box->defaultButton()->text()) : "");
        std::fflush(stdout);
        const QString press = answer == "yes" ? "Да" : "Нет";
        for (QAbstractButton* b : box->buttons())
            if (b->text() == press) b->click();
    });
    watch.start();

    const bool result = CheckSingleInstance(marker);
    watch.stop();
    std::printf("result=%d\n", result ? 1 : 0);
    std::fflush(stdout);
    if (result && hold) {
        std::printf("ready\n");
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {}
    }
    return 0;
}
