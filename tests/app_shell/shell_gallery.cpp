// Shows one window of the program's shell for a screenshot:
//   shell_gallery splash|login|about|share|settings|except|main
// It prints "ready X Y W H" (the area worth capturing, in screen coordinates) once the scene is up,
// then runs until it is killed. shoot_shell.sh takes the pictures under Xvfb.

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"
#include "shell/TElApplication.h"
#include "shell/TElArt.h"
#include "shell/TElConfig.h"
#include "shell/TElConfigWCl.h"
#include "shell/TElExceptWCl.h"
#include "shell/TElLoginWCl.h"
#include "shell/TElPlainMainWCl.h"
#include "shell/TElShareWCl.h"
#include "shell/TElSplashWCl.h"

#include <QCheckBox>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Coordinates are those of the rectangle as given, so callers pass screen coordinates.
void Ready(const QRect& r) {
    std::printf("ready %d %d %d %d\n", r.x(), r.y(), r.width(), r.height());
    // When stdout is a pipe it is buffered, and the process stays in its event loop afterwards:
    // without the flush the waiting reader would not get the line.
    std::fflush(stdout);
}

// Reports the window's area once it is on screen and painted.
void ReadyWhenShown(QWidget* w, QRect extra = {}) {
    // The window is the timer's context, so nothing is reported if it is destroyed within the 300
    // ms. The lambda copies its values because this function has returned by the time it runs.
    QTimer::singleShot(300, w, [w, extra] {
        QRect r = w->frameGeometry();
        // The default rectangle is null and leaves the window's own area unchanged; another one
        // widens it to the smallest rectangle holding both.
        if (!extra.isNull()) r = r.united(extra);
        Ready(r);
    });
}

} // namespace

// Each branch builds one window, fills it, shows it and arranges the report. The timers fire only
// once app.exec() runs at the end, so an unknown scene returns 2 without printing "ready".
int main(int argc, char** argv) {
    TElApplication app(argc, argv);
    app.setWindowIcon(QIcon(ProgramIcon(64)));
    const char* scene = argc > 1 ? argv[1] : "splash";
    if (!std::strcmp(scene, "splash")) {
        // The windows are made on the heap because they have to outlive their branch: the event
        // loop that paints them starts after it.
        auto* splash = new TElSplashWCl;
        splash->SetProcess("Загрузка...");
        splash->show();
        ReadyWhenShown(splash);
    } else if (!std::strcmp(scene, "login")) {
        auto* login = new TElLoginWCl;
        login->SetUserName("Мастер");
        login->SetPassword("секрет");
        login->show();
        login->activateWindow();
        auto* editor = login->findChild<TCVEditLabel*>("oCVEditLabel");
        // Both children are found by object name, so those names in the login window must stay in
        // step with this line.
        editor->LabelExtension()->Activate(login->findChild<TCVLabel*>("CVLabel5")->CVExtension()->CVEditProperties());
        ReadyWhenShown(login);
    } else if (!std::strcmp(scene, "about")) {
        auto* about = new TElSplashWCl;
        about->MakeAboutBox();
        about->show();
        ReadyWhenShown(about);
    } else if (!std::strcmp(scene, "share")) {
        auto* share = new TElShareWCl;
        share->show();
        ReadyWhenShown(share);
    } else if (!std::strcmp(scene, "settings")) {
        TElConfig config(nullptr);
        auto* dialog = new TElConfigWCl;
        dialog->CheckLabel(1)->SetCaption("0");
        for (int i : {0, 2, 3}) dialog->CheckLabel(i)->SetCaption("1");
        config.ApplyTo(dialog);
        dialog->show();
        ReadyWhenShown(dialog);
    } else if (!std::strcmp(scene, "except")) {
        auto* except = new TElExceptWCl;
        except->findChild<QCheckBox*>("CheckBox1")->setChecked(true);
        // The zero timer puts this off until the event loop runs. The report is arranged before
        // ShowError, so it still comes if that call does not return until the window is closed.
        QTimer::singleShot(0, except, [except] {
            ReadyWhenShown(except);
            except->ShowError("Ошибка при подключении. Проверьте правильность ввода имени пользователя и пароля и "
                              "попробуйте еще раз.",
                              "-103: Неверное имя пользователя или пароль");
        });
    } else if (!std::strcmp(scene, "main")) {
        auto* main = new TElPlainMainWCl;
        main->resize(760, 420);
        main->show();
        ReadyWhenShown(main);
    } else {
        std::fprintf(stderr, "unknown scene %s\n", scene);
        return 2;
    }
    return app.exec();
}
