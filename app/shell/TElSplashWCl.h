#pragma once
// The splash window: the program's name and version over its picture, with a line that tells
// what the start is busy with. The same window, with its progress line hidden and its "OK" and
// "Использованное ПО..." buttons shown, is the about box.

#include "shell/TElWindow.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TCVLabel;

class TElSplashWCl : public TElWindow<QDialog> {
public:
    explicit TElSplashWCl(QWidget* parent = nullptr);

    // "Программа "Гаражио" версия 4.0 build (0.0)" from the program's own version.
    static QString VersionCaption();

    // Sets the progress line.
    void SetProcess(const QString& text);
    // Turns the window into the about box: no progress line, the two buttons shown.
    void MakeAboutBox();
    // Opens the list of the software the program uses (the "Использованное ПО..." button).
    void ShowUsedSoftware();

private:
    TCVLabel* CVLabel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* oLblProcess = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;
};
