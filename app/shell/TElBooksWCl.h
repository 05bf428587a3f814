#pragma once
// The program's host window of the books window: a base window of the program that remembers its
// placement under "Forms\ElBooksWCl". It adds nothing else.

#include "shell/TElWindow.h"

#include <QDialog>

class TElBooksWCl : public TElWindow<QDialog> {
public:
    explicit TElBooksWCl(QWidget* parent = nullptr);
};
