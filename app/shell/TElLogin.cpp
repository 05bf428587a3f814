/*
 * Prepares the database component and logs the user in, asking again until a connection opens or
 * the user cancels. Start sets the parameters and, if the command line gives both name and
 * password, begins connecting on a worker thread. Login takes over that attempt or asks in the
 * dialog and connects on its own thread. FStarted, FFirstAttempt and FFirstWellKnown carry the
 * state between the two, and Login calls Start itself when needed.
 */
#include "shell/TElLogin.h"

#include "controls/WindowHelpers.h"
#include "controls/base/CmdLine.h"
#include "core/Text.h"
#include "dataaccess/SaException.h"
#include "dataaccess/TSaDb.h"
#include "shell/TElConnectAttempt.h"
#include "shell/TElExceptCatcher.h"
#include "shell/TElLoginWCl.h"

#include <utility>

#ifndef GARAGIO_DEFAULT_DBA_PASSWORD
#error "the build passes the administrator's initial password"
#endif

namespace {

const char* const Administrator = "DBA";

const char* const WellKnownPasswordWarning = "Внимание! Вы вошли под общеизвестным паролем администратора!\r\n"
                                             "Настоятельно рекомендую сменить пароль администратора\r\n"
                                             "через пункт меню \"Настройки/Логин пользователя\".";

const char* const ConnectFailed = "Ошибка при подключении. Проверьте правильность ввода имени пользователя и "
                                  "пароля и попробуйте еще раз.";

bool SameTextAnyCase(const std::string& a, const std::string& b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }

} // namespace

TElLogin::TElLogin(TSaDb& db, TElExceptCatcher& catcher) : Db(db), Catcher(catcher) {}

TElLogin::~TElLogin() = default;

std::string TElLogin::DefaultPassword() {
    // A value on the command line takes precedence over the one built in.
    const std::string configured = CmdLineValue("DefaultPwd=");
    return configured.empty() ? std::string(GARAGIO_DEFAULT_DBA_PASSWORD) : configured;
}

void TElLogin::Start() {
    if (Db.Active()) Db.SetActive(false);
    TSaConnectParams& params = Db.ConnectParams();
    params.Agent = saCustom;
    params.ConnectParamStr = CmdLineValue("DBParams=");
    Db.SetSaSysDllPath(CmdLineValue("SASysPath="));
    Db.SetSaVersion(sa70);
    // Set before the attempt starts, because from then on the component belongs to the worker; the
    // attempt parks this handler and gives it back.
    Db.OnConnDropped = [](TSaDb*) {
        ShowMessageBox("Произошел разрыв связи! Перезапустите программу!", "О, УЖАС!", MB_ICONERROR);
    };
    FStarted = true;
    const std::string name = CmdLineValue("UserName="), password = CmdLineValue("UserPwd=");
    // With only one of the two given, no early attempt is made and Login opens the dialog.
    if (name.empty() || password.empty()) return;
    FFirstWellKnown = TakeCredentials(name, password);
    FFirstAttempt = std::make_unique<TElConnectAttempt>(Db);
}

// Fills in blanks, stores the result as login parameters and tells whether it is the administrator
// with the default password. Two blanks become "DBA" with that password and give true; "ivan" with
// a blank password gets the same password but gives false.
bool TElLogin::TakeCredentials(std::string name, std::string password) {
    if (name.empty()) name = Administrator;
    const std::string defaultPassword = DefaultPassword();
    if (password.empty()) password = defaultPassword;
    TSaConnectParams& params = Db.ConnectParams();
    params.LoginUid = name;
    params.LoginPwd = password;
    return SameTextAnyCase(name, Administrator) && SameTextAnyCase(password, defaultPassword);
}

bool TElLogin::Login() {
    if (!FStarted) Start();
    // Cleared so that a later Login runs Start again, which closes an open connection first.
    FStarted = false;
    std::unique_ptr<TElConnectAttempt> attempt = std::move(FFirstAttempt);
    bool wellKnown = FFirstWellKnown;
    if (!LoginDialog) LoginDialog = std::make_unique<TElLoginWCl>();
    LoginDialog->setWindowTitle("Вход в программу");
    LoginDialog->SetPrompt("Введите имя и пароль");
    LoginDialog->SetUserName(QString::fromStdString(CmdLineValue("UserName=")));
    LoginDialog->SetPassword(QString::fromStdString(CmdLineValue("UserPwd=")));
    do {
        if (!attempt) {
            // Leaves the loop with the component inactive, so Login returns false.
            if (!LoginDialog->Execute()) break;
            PumpPaintMessages();
            wellKnown = TakeCredentials(LoginDialog->UserName().toStdString(), LoginDialog->Password().toStdString());
        }
        std::string failure;
        try {
            // The exchange empties attempt before Wait can throw, so the next round opens the
            // dialog instead of waiting twice.
            if (attempt) std::exchange(attempt, nullptr)->Wait();
            else Db.SetActive(true);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // The component's state decides success; the failure text only supplies the details of the
        // error window.
        if (Db.Active()) {
            // Read from the parameters, so a blank entry is recorded as "DBA".
            FUserName = Db.ConnectParams().LoginUid;
            if (wellKnown) ShowMessageBox(WellKnownPasswordWarning, "Информация", MB_ICONINFORMATION);
        } else {
            Catcher.ShowError(QString::fromUtf8(ConnectFailed), QString::fromStdString(failure));
        }
    } while (!Db.Active());
    return Db.Active();
}
