#pragma once
// The program's host window of the one-book selection window: a base window of the program that
// remembers its placement under "Forms\ElBookWCl". It adds nothing else.

#include "shell/TElWindow.h"

#include <QDialog>

class TElBookWCl : public TElWindow<QDialog> {
public:
    explicit TElBookWCl(QWidget* parent = nullptr);
};
