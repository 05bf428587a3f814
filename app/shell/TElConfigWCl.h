#pragma once
// The settings dialog "Настройки": the four settings of the program as check labels on the page
// "Общие" (the page "Цвет и шрифт" exists but is hidden), with the note on those that need a
// restart.

#include "shell/TElWindow.h"

#include <QDialog>

class QPushButton;
class QTabWidget;
class TCVEditLabel;
class TCVLabel;

class TElConfigWCl : public TElWindow<QDialog> {
public:
    struct TValues {
        bool CloseConfirm;
        bool HideDollars;
        bool CheckNewSprValue;
        bool AutoHotLists;
    };

    explicit TElConfigWCl(QWidget* parent = nullptr);

    // Shows the values, runs the dialog and, on OK, gives back the values as they were left.
    bool Execute(TValues& values);

    // The check labels, in the order of TValues.
    TCVLabel* CheckLabel(int index) const { return Checks[index]; }

private:
    TCVEditLabel* Editor = nullptr;
    TCVLabel* Checks[4] = {};
    QTabWidget* Pages = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
