#pragma once
// Logging in: the program's users are the database's users, so logging in is connecting to the
// engine with a name and a password. The login sets the database component up from the command
// line ("DBParams=", "SASysPath=") and asks for the name and the password until the connection
// stands or the user gives up. "UserName=" and "UserPwd=" preset the dialog; with both the first
// attempt is made without it, on a worker thread that Start sets off: the password check is slow
// by design, and the program's start goes on meanwhile with what does not need the database.
//
// An empty name means the administrator DBA and an empty password the well-known initial password
// of the administrator, an installation setting (DefaultPassword()); logging in with both warns.
// Passwords are compared by the engine as typed (case-sensitively); only the warning compares
// without regard to case.

#include "shell/TElBase.h"

#include <memory>
#include <string>

class TElConnectAttempt;
class TElExceptCatcher;
class TElLoginWCl;
class TSaDb;

class TElLogin : public TElBase {
public:
    TElLogin(TSaDb& db, TElExceptCatcher& catcher);
    ~TElLogin() override;

    // Sets the database component up and, when the command line gives both the name and the
    // password, starts the first attempt on a worker thread. Until Login (or the destruction) the
    // component belongs to that attempt: the caller must not touch it.
    void Start();
    // Connects (starting the login first unless Start did): takes the result of the first attempt,
    // then asks until the connection stands; false when the user gave up.
    bool Login();

    // The user name that logged in.
    const std::string& UserName() const { return FUserName; }
    // The administrator's well-known initial password: the "DefaultPwd=" key when given, else the
    // build's setting (the same as the engine's init tool's default).
    static std::string DefaultPassword();

    // The dialog, or null before the first login.
    TElLoginWCl* Dialog() const { return LoginDialog.get(); }

private:
    // Sets the connection's user and password (an empty name is the administrator, an empty
    // password the default one); true for the administrator's well-known pair.
    bool TakeCredentials(std::string name, std::string password);

    TSaDb& Db;
    TElExceptCatcher& Catcher;
    std::unique_ptr<TElLoginWCl> LoginDialog;
    std::string FUserName;
    bool FStarted = false;
    // The first attempt while it runs on its worker thread.
    std::unique_ptr<TElConnectAttempt> FFirstAttempt;
    bool FFirstWellKnown = false;
};
