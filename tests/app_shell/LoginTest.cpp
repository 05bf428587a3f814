// Logging in and the user administration against the installation's database.
#include "ShellFixture.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVLabel.h"
#include "dataaccess/TSaDs.h"
#include "shell/TElConfUserWCl.h"
#include "shell/TElExceptCatcher.h"
#include "shell/TElExceptWCl.h"
#include "shell/TElLogin.h"
#include "shell/TElLoginWCl.h"
#include "shell/TElUserCatalog.h"

#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <filesystem>
#include <thread>

namespace {

const QString Warning = "Внимание! Вы вошли под общеизвестным паролем администратора!\n"
                        "Настоятельно рекомендую сменить пароль администратора\n"
                        "через пункт меню \"Настройки/Логин пользователя\".";
const QString ConnectFailed =
    "Ошибка при подключении. Проверьте правильность ввода имени пользователя и пароля и попробуйте еще раз.";

// The label the shared editor of a dialog is editing.
QLabel* Edited(QWidget* dialog) { return GetEditedLabel(dialog->findChild<TCVEditLabel*>("oCVEditLabel")); }

// Types into the editor of the dialog, then presses Tab (or, for the last field, Enter).
void Fill(QWidget* dialog, const std::vector<QString>& values) {
    auto* editor = dialog->findChild<TCVEditLabel*>("oCVEditLabel");
    for (size_t i = 0; i < values.size(); ++i) {
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        TypeText(editor, values[i]);
        QTest::keyClick(editor, i + 1 < values.size() ? Qt::Key_Tab : Qt::Key_Return);
    }
}

} // namespace

class LoginTest : public ShellTest {
protected:
    // Whether the user can connect to the installation's database (from another process: the
    // program keeps one database component per process).
    bool CanConnect(const std::string& user, const std::string& password) {
        QProcess isql;
        isql.start(GARAGIO_TEST_BIN_DIR "/saisql",
                   {"-c", QString::fromStdString("uid=" + user + ";pwd=" + password + ";dbf=" + Inst.Database()), "-e",
                    "SELECT 1 FROM DUMMY"});
        isql.waitForFinished(30000);
        return isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0;
    }
};

TEST_F(LoginTest, TheAdministratorWithTheInitialPasswordInAnyCaseOfTheNameIsWarned) {
    Args({"UserName=dba", "UserPwd=SQL"});
    auto sys = NewSys();
    QString warning, caption;
    TModalScript script;
    script.Then([&](QWidget* box) {
        warning = BoxText(box);
        caption = box->windowTitle();
        Press(box, "ОК");
    });
    ASSERT_TRUE(sys->Startup());
    EXPECT_EQ(warning, Warning);
    EXPECT_EQ(caption, "Информация");
    EXPECT_EQ(sys->Login()->UserName(), "dba");
    EXPECT_TRUE(sys->IsAdmin());
}

TEST_F(LoginTest, EmptyFieldsMeanTheAdministratorWithTheInitialPassword) {
    auto sys = NewSys();
    QString warning;
    TModalScript script;
    script
        .Then([](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Вход в программу");
            EXPECT_EQ(Edited(dialog)->objectName(), "CVLabel4");
            // Centred on the desktop by its own size.
            const QPoint off =
                dialog->frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
            EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
            QTest::mouseClick(dialog->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        })
        .Then([&](QWidget* box) {
            warning = BoxText(box);
            Press(box, "ОК");
        });
    ASSERT_TRUE(sys->Startup());
    EXPECT_EQ(warning, Warning);
    EXPECT_EQ(sys->Login()->UserName(), "DBA");
}

TEST_F(LoginTest, AWrongPasswordShowsTheErrorAndAsksAgainUntilTheRightOneOrGivingUp) {
    // The first attempt, with the keys of the command line, runs while the start goes on; its
    // failure is shown and asked about as any other. A run that gives up afterwards leaves no
    // clean-end marker (the first, successful, run leaves one).
    for (const bool giveUp : {false, true}) {
        SCOPED_TRACE(giveUp ? "giving up" : "the right password");
        // Passwords are case-sensitive: "sql" is not the password "SQL".
        Args({"UserName=DBA", "UserPwd=sql"});
        auto sys = NewSys();
        QString text, details, focused, warning;
        TModalScript script;
        script
            .Then([&](QWidget* window) {
                auto* except = dynamic_cast<TElExceptWCl*>(window);
                ASSERT_NE(except, nullptr);
                text = except->Text();
                details = except->Details();
                QTest::keyClick(except, Qt::Key_Return);
            })
            .Then([&](QWidget* dialog) {
                auto* login = dynamic_cast<TElLoginWCl*>(dialog);
                ASSERT_NE(login, nullptr);
                EXPECT_EQ(login->UserName(), "DBA");
                focused = Edited(dialog) ? Edited(dialog)->objectName() : QString();
                if (giveUp) QTest::mouseClick(dialog->findChild<QPushButton*>("Button2"), Qt::LeftButton);
                else Fill(dialog, {"SQL"});
            });
        if (!giveUp)
            script.Then([&](QWidget* box) {
                warning = BoxText(box);
                Press(box, "ОК");
            });
        EXPECT_EQ(sys->Startup(), !giveUp);
        EXPECT_EQ(script.Left(), 0);
        EXPECT_EQ(text, ConnectFailed);
        EXPECT_TRUE(details.contains("Неверное имя пользователя или пароль")) << details.toStdString();
        EXPECT_EQ(focused, "CVLabel5");
        EXPECT_EQ(sys->Db()->Active(), !giveUp);
        EXPECT_EQ(sys->MainWindow() != nullptr, !giveUp);
        // The warning compares the password without regard to case, but the one that logged in is
        // the real "SQL".
        EXPECT_EQ(warning, giveUp ? QString() : Warning);
        sys.reset();
        EXPECT_EQ(std::filesystem::exists(Inst.Marker()), !giveUp);
    }
}

// The first attempt runs on a worker thread. The database component's events, whose handlers are
// window code, never run there; they are the component's again once the login has ended.
TEST_F(LoginTest, TheDatabaseEventsStayOnTheWindowsThreadWhileTheFirstAttemptRuns) {
    Args({"UserName=DBA", "UserPwd=SQL"});
    ReadAddCmdLine(Inst.D() + "/Garagio.addcmdline");
    TSaDb db;
    std::vector<std::thread::id> requests;
    db.OnStartRequest = [&](TSaDb*) { requests.push_back(std::this_thread::get_id()); };
    TElExceptCatcher catcher;
    TElLogin login(db, catcher);
    login.Start();
    TModalScript script;
    script.Then([](QWidget* box) { Press(box, "ОК"); });
    ASSERT_TRUE(login.Login());
    EXPECT_EQ(script.Left(), 0);
    TSaDs ds;
    ds.SetSaDb(&db);
    ds.SetDsType(dsQuery);
    ds.SetQuerySql("SELECT 1 FROM DUMMY");
    ds.Open();
    ASSERT_FALSE(requests.empty());
    for (const std::thread::id& thread : requests) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(LoginTest, ANameWithoutPasswordShowsTheDialogWithTheNameFilled) {
    Args({"UserName=Мастер"});
    auto sys = NewSys();
    QString name, focused;
    TModalScript script;
    script.Then([&](QWidget* dialog) {
        name = dynamic_cast<TElLoginWCl*>(dialog)->UserName();
        focused = Edited(dialog)->objectName();
        QTest::keyClick(dialog->findChild<TCVEditLabel*>("oCVEditLabel"), Qt::Key_Escape);
    });
    EXPECT_FALSE(sys->Startup());
    EXPECT_EQ(name, "Мастер");
    EXPECT_EQ(focused, "CVLabel5");
}

TEST_F(LoginTest, UserAdministrationReplacesTheOrdinaryUserInOneGo) {
    auto sys = StartAsAdmin();
    auto administer = [&](std::vector<QString> fields) {
        QString congratulation;
        TModalScript script;
        script
            .Then([&](QWidget* window) {
                EXPECT_EQ(window->windowTitle(), "Логин пользователя");
                EXPECT_EQ(Edited(window)->objectName(), "oCVLUserName");
                Fill(window, fields);
            })
            .Then([&](QWidget* box) {
                congratulation = box->windowTitle() + "|" + BoxText(box);
                Press(box, "ОК");
            });
        sys->ShowUserAdmin();
        return congratulation;
    };
    EXPECT_EQ(administer({"Мастер", "ключ-1", "ключ-1"}), "Поздравления!|Логин пользователя успешно обновлен!");
    EXPECT_TRUE(CanConnect("Мастер", "ключ-1"));
    EXPECT_FALSE(CanConnect("Мастер", "КЛЮЧ-1"));

    administer({"Ученик", "ключ-2", "ключ-2"});
    EXPECT_FALSE(CanConnect("Мастер", "ключ-1"));
    EXPECT_TRUE(CanConnect("Ученик", "ключ-2"));
    EXPECT_EQ(TElUserCatalog(*sys->Db()).GroupMembers(), std::vector<std::string>{"Ученик"});

    // Quotes and statement words in a name and a password are taken as they are.
    const QString name = "O\"Brien\" IDENTIFIED BY 'x' --";
    const QString password = "pa'ss\"w:s1";
    administer({name, password, password});
    EXPECT_TRUE(CanConnect(name.toStdString(), password.toStdString()));
    EXPECT_FALSE(CanConnect("O", "x"));
    EXPECT_FALSE(CanConnect("Ученик", "ключ-2"));
    EXPECT_EQ(TElUserCatalog(*sys->Db()).GroupMembers(), std::vector<std::string>{name.toStdString()});

    // An empty name changes the administrator's password.
    administer({"", "Новый-Пароль", "Новый-Пароль"});
    EXPECT_FALSE(CanConnect("DBA", "SQL"));
    EXPECT_TRUE(CanConnect("DBA", "Новый-Пароль"));
}

TEST_F(LoginTest, UserAdministrationRefusesARepetitionThatDiffers) {
    auto sys = StartAsAdmin();
    QString text, details;
    TModalScript script;
    script.Then([](QWidget* window) {
              Fill(window, {"Мастер", "ключ", "КЛЮЧ"});
          })
        .Then([&](QWidget* window) {
            auto* except = dynamic_cast<TElExceptWCl*>(window);
            ASSERT_NE(except, nullptr);
            text = except->Text();
            details = except->Details();
            except->close();
        })
        .Then([](QWidget* window) {
            // Shown again with the fields as typed; an empty password is refused as well.
            Fill(window, {"Мастер", "", ""});
        })
        .Then([](QWidget* window) { window->close(); })
        .Then([](QWidget* window) { QTest::mouseClick(window->findChild<QWidget*>("oBtnCancel"), Qt::LeftButton); });
    sys->ShowUserAdmin();
    EXPECT_EQ(script.Left(), 0);
    EXPECT_EQ(text, "Пустое имя, пустой пароль или неверный повтор пороля");
    EXPECT_EQ(details, "");
    EXPECT_FALSE(CanConnect("Мастер", "ключ"));
    EXPECT_TRUE(TElUserCatalog(*sys->Db()).GroupMembers().empty());
}

TEST_F(LoginTest, AChangeTheEngineRefusesIsUndoneWholeAndTheWindowAsksAgain) {
    auto sys = StartAsAdmin();
    TElUserCatalog(*sys->Db()).Apply("Мастер", "ключ-1");
    // The administrator's own name as the ordinary user's: the engine refuses to make DBA a
    // member of its own group, after the revoke and the password change have run.
    QString text, typedName;
    TModalScript script;
    script.Then([](QWidget* window) {
              Fill(window, {"dba", "новый", "новый"});
          })
        .Then([&](QWidget* window) {
            auto* except = dynamic_cast<TElExceptWCl*>(window);
            ASSERT_NE(except, nullptr);
            text = except->Text();
            except->close();
        })
        .Then([&](QWidget* window) {
            typedName = window->findChild<TCVLabel*>("oCVLUserName")->Caption();
            QTest::mouseClick(window->findChild<QWidget*>("oBtnCancel"), Qt::LeftButton);
        });
    sys->ShowUserAdmin();
    EXPECT_EQ(script.Left(), 0);
    EXPECT_TRUE(text.contains("замкнуло бы группы в круг")) << text.toStdString();
    EXPECT_EQ(typedName, "dba");
    EXPECT_TRUE(CanConnect("Мастер", "ключ-1"));
    EXPECT_TRUE(CanConnect("DBA", "SQL"));
    EXPECT_FALSE(CanConnect("DBA", "новый"));
    EXPECT_EQ(TElUserCatalog(*sys->Db()).GroupMembers(), std::vector<std::string>{"Мастер"});
}

TEST_F(LoginTest, AnOrdinaryUserIsNoAdministrator) {
    {
        auto sys = StartAsAdmin();
        TElUserCatalog(*sys->Db()).Apply("Мастер", "ключ");
    }
    Args({"UserName=Мастер", "UserPwd=ключ"});
    auto sys = NewSys();
    ASSERT_TRUE(sys->Startup());
    EXPECT_FALSE(sys->IsAdmin());
    for (const char* name : {"oActConfigUser", "oActConfigValid", "oActConfigISQL"})
        EXPECT_FALSE(sys->MainWindow()->findChild<QAction*>(name)->isVisible()) << name;
    // The command does nothing for an ordinary user.
    sys->ShowUserAdmin();
    EXPECT_EQ(sys->UserAdminWindow(), nullptr);
}
