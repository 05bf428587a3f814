#pragma once
// The program's host window of the interactive SQL window: a base window of the program that
// remembers its placement under "Forms\ElISQLWCl". It adds nothing else.

#include "shell/TElWindow.h"

#include <QDialog>

class TElISQLWCl : public TElWindow<QDialog> {
public:
    explicit TElISQLWCl(QWidget* parent = nullptr);
};
