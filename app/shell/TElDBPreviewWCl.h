#pragma once
// The program's host window of the report preview (caption "Просмотр"): a base window of the program that
// remembers its placement under "Forms\ElDBPreviewWCl". It adds nothing else.

#include "shell/TElWindow.h"

#include <QDialog>

class TElDBPreviewWCl : public TElWindow<QDialog> {
public:
    explicit TElDBPreviewWCl(QWidget* parent = nullptr);
};
