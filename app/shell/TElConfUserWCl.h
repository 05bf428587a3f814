#pragma once
// The user administration "Логин пользователя", open to the administrator only: the name of the
// workshop's one ordinary user and its password (twice), or, with the name left empty, a new
// password for the administrator.

#include "shell/TElWindow.h"

#include <QDialog>

class QPushButton;
class TCVEditLabel;
class TCVLabel;
class TElExceptCatcher;
class TSaDb;

class TElConfUserWCl : public TElWindow<QDialog> {
public:
    TElConfUserWCl(TSaDb& db, TElExceptCatcher& catcher, QWidget* parent = nullptr);

    // Clears the fields and shows the window until a change is applied or the user cancels.
    void Run();

private:
    bool Execute();

    TSaDb& Db;
    TElExceptCatcher& Catcher;
    TCVEditLabel* Editor = nullptr;
    TCVLabel* oCVLUserName = nullptr;
    TCVLabel* oCVLUserPwd1 = nullptr;
    TCVLabel* oCVLUserPwd2 = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
