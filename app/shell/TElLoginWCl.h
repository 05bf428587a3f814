#pragma once
// The login dialog "Вход в программу": the name and the password (shown masked) in editable
// labels sharing one editor, "&Готово" to log in and "&Выход" to give up.

#include "shell/TElWindow.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TCVEditLabel;
class TCVLabel;

class TElLoginWCl : public TElWindow<QDialog> {
public:
    explicit TElLoginWCl(QWidget* parent = nullptr);

    QString UserName() const;
    void SetUserName(const QString& name);
    QString Password() const;
    void SetPassword(const QString& password);
    void SetPrompt(const QString& text);

    // Runs the dialog; the password takes the focus when a name is there, else the name.
    bool Execute();

private:
    QLabel* Image1 = nullptr;
    TCVLabel* CVLabel1 = nullptr;
    TCVLabel* CVLabel2 = nullptr;
    TCVLabel* CVLabel3 = nullptr;
    TCVLabel* CVLabel4 = nullptr;
    TCVLabel* CVLabel5 = nullptr;
    TCVEditLabel* Editor = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
