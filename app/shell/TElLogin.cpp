#include "shell/TElLogin.h"

#include "controls/WindowHelpers.h"
#include "controls/base/CmdLine.h"
#include "core/Text.h"
#include "dataaccess/SaException.h"
#include "dataaccess/TSaDb.h"
#include "shell/TElExceptCatcher.h"
#include "shell/TElLoginWCl.h"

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
    const std::string configured = CmdLineValue("DefaultPwd=");
    return configured.empty() ? std::string(GARAGIO_DEFAULT_DBA_PASSWORD) : configured;
}

bool TElLogin::Login() {
    if (Db.Active()) Db.SetActive(false);
    TSaConnectParams& params = Db.ConnectParams();
    params.Agent = saCustom;
    params.ConnectParamStr = CmdLineValue("DBParams=");
    Db.SetSaSysDllPath(CmdLineValue("SASysPath="));
    Db.SetSaVersion(sa70);
    Db.OnConnDropped = [](TSaDb*) {
        ShowMessageBox("Произошел разрыв связи! Перезапустите программу!", "О, УЖАС!", MB_ICONERROR);
    };

    if (!LoginDialog) LoginDialog = std::make_unique<TElLoginWCl>();
    LoginDialog->setWindowTitle("Вход в программу");
    LoginDialog->SetPrompt("Введите имя и пароль");
    LoginDialog->SetUserName(QString::fromStdString(CmdLineValue("UserName=")));
    LoginDialog->SetPassword(QString::fromStdString(CmdLineValue("UserPwd=")));
    bool skipDialog = !LoginDialog->UserName().isEmpty() && !LoginDialog->Password().isEmpty();

    const std::string defaultPassword = DefaultPassword();
    do {
        if (!skipDialog && !LoginDialog->Execute()) break;
        skipDialog = false;
        PumpPaintMessages();
        std::string name = LoginDialog->UserName().toStdString();
        std::string password = LoginDialog->Password().toStdString();
        if (name.empty()) name = Administrator;
        if (password.empty()) password = defaultPassword;
        const bool wellKnown = SameTextAnyCase(name, Administrator) && SameTextAnyCase(password, defaultPassword);
        params.LoginUid = name;
        params.LoginPwd = password;
        std::string failure;
        try {
            Db.SetActive(true);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (Db.Active()) {
            FUserName = name;
            if (wellKnown) ShowMessageBox(WellKnownPasswordWarning, "Информация", MB_ICONINFORMATION);
        } else {
            Catcher.ShowError(QString::fromUtf8(ConnectFailed), QString::fromStdString(failure));
        }
    } while (!Db.Active());
    return Db.Active();
}
