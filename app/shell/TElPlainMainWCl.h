#pragma once
// A plain main window that stands in for the journal window (TElMainWCl) until the journal is
// part of the program: the program's picture and the menu commands that exist so far, under the
// same names and captions as in the journal window. The program's entry (app/program/main.cpp)
// chooses which main window TElSys makes.

#include "shell/TElWindow.h"

#include <QMainWindow>

class QAction;
class QCloseEvent;

class TElPlainMainWCl : public TElWindow<QMainWindow> {
public:
    explicit TElPlainMainWCl(QWidget* parent = nullptr);

protected:
    // Asks "Выйти из программы?" when the CloseConfirm setting is on.
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddAction(const char* name, const QString& caption);
};
